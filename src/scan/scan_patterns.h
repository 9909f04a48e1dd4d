// The regular expressions of the extended scan, compiled once on first use.
//
// All are compiled with the classic locale so that letter case, \b and \s are ASCII only,
// whatever locale the program runs under. Matching may throw (Boost.Regex gives up on
// pathological input); callers catch at the call.
#pragma once

#include <boost/regex.hpp>

namespace corvanto {

// A dashboard resource reference in a YAML line.
const boost::regex& resourceRE();

// The three YAML constructs, in the order they are tried.
const boost::regex& notifyTelegramRE();
const boost::regex& legacyTelegramPlatformRE();
const boost::regex& hacsTemplateRE();

// A custom element definition in a script (`defineCustomElement`); group 1 is the name.
const boost::regex& defineCustomElementRE();

// A repository web address of the GitHub service; groups 1 and 2 are owner and name.
const boost::regex& githubAddressRE();

// A plain "owner/name".
const boost::regex& repositoryNameRE();

} // namespace corvanto
