// The regular expressions of the extended scan.
#include "scan/scan_patterns.h"

#include <locale>

namespace corvanto {

namespace {

boost::regex compile(const char* pattern) {
  boost::regex re;
  re.imbue(std::locale::classic());
  re.assign(pattern, boost::regex::perl);
  return re;
}

} // namespace

const boost::regex& resourceRE() {
  // The excluded characters are spelled out: space, tab, line feed, form feed, carriage return,
  // quotes, angle brackets and '#'.
  static const boost::regex re = compile(R"(/(?:hacsfiles|local/community)/[^ \t\n\f\r"'<>#]+)");
  return re;
}

const boost::regex& notifyTelegramRE() {
  static const boost::regex re = compile(R"((?i)\bnotify\.telegram\b)");
  return re;
}

const boost::regex& legacyTelegramPlatformRE() {
  static const boost::regex re = compile(R"((?i)\bplatform\s*:\s*telegram\b)");
  return re;
}

const boost::regex& hacsTemplateRE() {
  static const boost::regex re = compile(R"((?i)integration_entities\s*\(\s*['"]hacs['"]\s*\))");
  return re;
}

const boost::regex& defineCustomElementRE() {
  static const boost::regex re =
      compile(R"((?i)customElements\.define\s*\(\s*['"]([a-z][a-z0-9-]{1,80})['"])");
  return re;
}

const boost::regex& githubAddressRE() {
  // \A and \z: Boost's ^ and $ would also match at line breaks inside the text.
  static const boost::regex re = compile(
      R"((?i)\Ahttps?://(?:www\.)?github\.com/([A-Za-z0-9_.-]+)/([A-Za-z0-9_.-]+)(?:/|\z))");
  return re;
}

const boost::regex& repositoryNameRE() {
  static const boost::regex re = compile(R"(\A[A-Za-z0-9_.-]+/[A-Za-z0-9_.-]+\z)");
  return re;
}

} // namespace corvanto
