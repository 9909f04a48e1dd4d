// Lenient URL reference parsing: the refusals a person's typing deserves, percent-encoding of
// the rest, then the strict parser and its percent-decoding.
#include "scan/lenient_url.h"

#include <exception>

#include <boost/url/parse.hpp>

namespace corvanto {

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The bytes of the grammar's alphabet that may stand anywhere in a reference ('[', ']' and '#'
// are decided by their place).
bool isPlainUrlByte(unsigned char c) {
  if (c >= 0x80) return false;
  if (isAsciiLetter(static_cast<char>(c)) || (c >= '0' && c <= '9')) return true;
  switch (c) {
  case '-':
  case '.':
  case '_':
  case '~':
  case ':':
  case '/':
  case '?':
  case '@':
  case '!':
  case '$':
  case '&':
  case '\'':
  case '(':
  case ')':
  case '*':
  case '+':
  case ',':
  case ';':
  case '=':
  case '%':
    return true;
  default:
    return false;
  }
}

bool percentSignsAreWellFormed(std::string_view raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') continue;
    if (i + 2 >= raw.size() || !isHexDigit(raw[i + 1]) || !isHexDigit(raw[i + 2])) return false;
  }
  return true;
}

// False when text before the first ':' is meant as a scheme and is not one.
bool schemeIsWellFormed(std::string_view raw) {
  const std::size_t end = raw.find_first_of(":/?#");
  if (end == std::string_view::npos || raw[end] != ':') return true; // no scheme
  const std::string_view scheme = raw.substr(0, end);
  if (scheme.empty() || !isAsciiLetter(scheme.front())) return false;
  for (char c : scheme) {
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}

// Where the host of `raw` is ("//" after an optional scheme, up to the next '/', '?' or '#'), as
// [begin, end); an empty range when it has none.
std::pair<std::size_t, std::size_t> authorityRange(std::string_view raw) {
  std::size_t at = 0;
  const std::size_t colon = raw.find_first_of(":/?#");
  if (colon != std::string_view::npos && raw[colon] == ':') at = colon + 1;
  if (raw.substr(at, 2) != "//") return {0, 0};
  const std::size_t begin = at + 2;
  std::size_t end = raw.find_first_of("/?#", begin);
  if (end == std::string_view::npos) end = raw.size();
  return {begin, end};
}

} // namespace

std::string EncodeTypedUrl(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto [hostBegin, hostEnd] = authorityRange(raw);
  bool fragment = false;
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    bool keep = isPlainUrlByte(c);
    if (c == '#') {
      keep = !fragment; // the first one starts the fragment
      fragment = true;
    } else if (c == '[' || c == ']') {
      keep = i >= hostBegin && i < hostEnd; // an IP literal
    }
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> LenientUrlPath(std::string_view raw) {
  for (char c : raw)
    if (isControl(static_cast<unsigned char>(c))) return std::nullopt;
  if (!percentSignsAreWellFormed(raw) || !schemeIsWellFormed(raw)) return std::nullopt;
  const std::string encoded = EncodeTypedUrl(raw);
  try {
    auto parsed = boost::urls::parse_uri_reference(encoded);
    if (!parsed) return std::nullopt;
    return std::string(parsed->path()); // percent-decoded; '+' stays '+'
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

} // namespace corvanto
