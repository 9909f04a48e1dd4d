// Printing and selection helpers for report records in the analysis tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "analysis/report.h"

namespace corvanto {

inline void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{" << LevelWord(f.Level) << ", " << f.Code << ", \"" << f.Title << "\", \"" << f.Detail
      << "\", \"" << f.Action << "\"}";
}

inline void PrintTo(const ManualCheck& g, std::ostream* os) {
  *os << "{" << g.ID << ", " << GuideCategory(g.Kind) << ", \"" << g.Name << "\", \"" << g.Evidence
      << "\", \"" << g.Unknown << "\", [";
  for (const std::string& s : g.Steps)
    *os << "\"" << s << "\" ";
  *os << "], \"" << g.Expected << "\", \"" << g.IfFails << "\"}";
}

// The codes of `findings`, in order.
inline std::vector<std::string> codesOf(const std::vector<Finding>& findings) {
  std::vector<std::string> codes;
  for (const Finding& f : findings)
    codes.push_back(f.Code);
  return codes;
}

// The findings whose code is `code`, in order.
inline std::vector<Finding> withCode(const std::vector<Finding>& findings,
                                     const std::string& code) {
  std::vector<Finding> out;
  for (const Finding& f : findings) {
    if (f.Code == code) out.push_back(f);
  }
  return out;
}

// The guide IDs and names, as "ID name", in order.
inline std::vector<std::string> guideLabels(const std::vector<ManualCheck>& guides) {
  std::vector<std::string> out;
  for (const ManualCheck& g : guides)
    out.push_back(g.ID + " " + g.Name);
  return out;
}

// The findings as the report shows them, one block each: level and code, title, detail and,
// when there is one, action; blocks are separated by an empty line.
inline std::string listing(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) {
    if (!out.empty()) out += "\n";
    out += std::string(LevelWord(f.Level)) + " " + f.Code + "\n" + f.Title + "\n" + f.Detail + "\n";
    if (!f.Action.empty()) out += f.Action + "\n";
  }
  return out;
}

} // namespace corvanto
