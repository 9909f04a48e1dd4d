// Windows path grammar: volume names, lexical cleaning, directory part, relative paths.
#include "base/windows_path.h"

#include <cstddef>
#include <vector>

#include "base/ascii.h"

namespace corvanto {

namespace winpath {
namespace {

// The elements of a path without its volume, and whether it starts at a root. Empty and "."
// elements are dropped and ".." is resolved as far as the text allows.
struct Elements {
  // Set when the text after the volume starts with a separator; Clean and Dir then write one '\'
  // after the volume.
  bool Rooted = false;
  // Views into the text given to cleanElements, so that text must outlive these names.
  std::vector<std::string_view> Names;
};

Elements cleanElements(std::string_view rest) {
  Elements e;
  e.Rooted = !rest.empty() && IsSeparator(rest[0]);
  std::size_t i = 0;
  // Trace of "\a\.\b\..\..\..": a and b are kept, ".." pops b, ".." pops a, and the last ".." is
  // dropped at the root, leaving Rooted with no names. Unrooted "..\a\..\.." gives "..", "..".
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i]))
      ++i;
    std::size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end]))
      ++end;
    const std::string_view name = rest.substr(i, end - i);
    i = end;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // A ".." that is already kept cannot be undone by another one, so leading ".." elements pile
      // up as written.
      if (!e.Names.empty() && e.Names.back() != "..") {
        e.Names.pop_back();
        continue;
      }
      if (e.Rooted) continue; // nothing above a root
    }
    e.Names.push_back(name);
  }
  return e;
}

// A relative path whose first element reads as a drive ("C:", "C:x") would name a volume once
// joined: such a path starts with ".\" so that it stays relative and cleans to itself.
bool looksLikeDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && IsAsciiLetter(name[0]);
}

std::string joined(const std::vector<std::string_view>& names, std::size_t from = 0) {
  std::string out;
  for (std::size_t k = from; k < names.size(); ++k) {
    if (k > from) out.push_back('\\');
    out.append(names[k]);
  }
  return out;
}

std::string withBackslashes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// True only for a volume that starts with two separators and has more after them, so "C:" and ""
// never count.
bool isUncVolume(std::string_view vol) {
  return vol.size() > 2 && IsSeparator(vol[0]) && IsSeparator(vol[1]);
}

} // namespace

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view VolumeName(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':' && IsAsciiLetter(p[0])) return p.substr(0, 2);
  // Requires exactly two leading separators and then a name: "\\" alone and "\\\x" give no volume.
  if (p.size() < 3 || !IsSeparator(p[0]) || !IsSeparator(p[1]) || IsSeparator(p[2])) return {};
  std::size_t i = 2;
  while (i < p.size() && !IsSeparator(p[i]))
    ++i; // server
  // "\\server" with no share: the whole text is the volume.
  if (i == p.size()) return p;
  ++i;
  while (i < p.size() && !IsSeparator(p[i]))
    ++i; // share
  return p.substr(0, i);
}

std::string Clean(std::string_view p) {
  const std::string_view vol = VolumeName(p);
  std::string out = withBackslashes(vol);
  const std::string_view rest = p.substr(vol.size());
  // A bare UNC volume gets neither a trailing '\' nor ".", so "\\srv\share" stays as it is.
  if (rest.empty() && isUncVolume(vol)) return out;
  const Elements e = cleanElements(rest);
  if (e.Rooted)
    out.push_back('\\');
  else if (vol.empty() && !e.Names.empty() && looksLikeDrive(e.Names[0]))
    out.append(".\\");
  out.append(joined(e.Names));
  // Empty relative result: "" becomes "." and a bare "C:" becomes "C:.".
  if (!e.Rooted && e.Names.empty()) out.push_back('.');
  return out;
}

std::string Dir(std::string_view p) {
  const std::string_view vol = VolumeName(p);
  std::size_t i = p.size();
  // Steps back to just past the last separator, dropping the last element. For "C:\x", i stops at
  // 3, rest is "\", and the result is "C:\".
  while (i > vol.size() && !IsSeparator(p[i - 1]))
    --i;
  const std::string_view rest = p.substr(vol.size(), i - vol.size());
  const Elements e = cleanElements(rest);
  std::string d = e.Rooted ? "\\" : "";
  if (!e.Rooted && vol.empty() && !e.Names.empty() && looksLikeDrive(e.Names[0])) d = ".\\";
  d.append(joined(e.Names));
  if (d.empty()) {
    // "\\srv\share" with nothing after it returns the volume alone, not the volume with ".".
    if (isUncVolume(vol)) return withBackslashes(vol);
    d = ".";
  }
  return withBackslashes(vol) + d;
}

Result<std::string> Rel(std::string_view base, std::string_view target) {
  const std::string b = Clean(base);
  const std::string t = Clean(target);
  const std::string_view bv = VolumeName(b);
  const std::string_view tv = VolumeName(t);
  // Both volumes are empty for relative paths, and drive letters match in either case.
  if (!EqualFoldAscii(bv, tv))
    return {{}, MakeError(ErrKind::Other, "las rutas están en volúmenes distintos")};
  // The cleaned strings b and t are split again; their views stay valid while b and t live.
  const Elements be = cleanElements(std::string_view(b).substr(bv.size()));
  const Elements te = cleanElements(std::string_view(t).substr(tv.size()));
  if (be.Rooted != te.Rooted)
    return {{},
            MakeError(ErrKind::Other, "no se puede relacionar una ruta absoluta con una relativa")};
  std::size_t common = 0;
  while (common < be.Names.size() && common < te.Names.size() &&
         EqualFoldAscii(be.Names[common], te.Names[common]))
    ++common;
  std::string out;
  for (std::size_t k = common; k < be.Names.size(); ++k) {
    // A ".." left in base would need the name of the folder above it, which the text lacks. For
    // example, Rel("..\a", "b") fails here.
    if (be.Names[k] == "..")
      return {{}, MakeError(ErrKind::Other, "no se puede relacionar la ruta con su base")};
    if (!out.empty()) out.push_back('\\');
    out.append("..");
  }
  const std::string down = joined(te.Names, common);
  // With no ".." steps, a target element such as "C:x" would read as a volume, so the result
  // becomes ".\C:x". Example: Rel("C:\a\b", "C:\a\c\d") has common = 1, giving ".." and "c\d", so
  // the result is "..\c\d".
  if (out.empty() && common < te.Names.size() && looksLikeDrive(te.Names[common])) out = ".";
  if (!out.empty() && !down.empty()) out.push_back('\\');
  out.append(down);
  if (out.empty()) out = ".";
  return {out, {}};
}

std::string FromFinalPathForm(std::string_view p) {
  // substr on text shorter than four characters returns it shorter, so short input simply fails
  // the comparison.
  if (p.substr(0, 4) != "\\\\?\\") return std::string(p);
  const std::string_view rest = p.substr(4);
  if (rest.size() >= 4 && EqualFoldAscii(rest.substr(0, 4), "UNC\\"))
    return "\\\\" + std::string(rest.substr(4));
  return std::string(rest);
}

} // namespace winpath

} // namespace corvanto
