// The identity rule for comparing two inventories: both fingerprints known and different means
// two installations, and no comparison is made. Shared by every front end that compares.
#pragma once

#include <string>

namespace corvanto {

enum class Installations {
  Same,         // both fingerprints known and equal
  Different,    // both known and different: the comparison is refused
  Unverifiable, // at least one unknown: the user must vouch for it
};

inline Installations CompareInstallations(const std::string& before, const std::string& after) {
  if (before.empty() || after.empty()) {
    return Installations::Unverifiable;
  }
  return before == after ? Installations::Same : Installations::Different;
}

// The refusal of two installations: its title and the sentence every front end shows first.
inline constexpr const char* kDifferentInstallationsTitle = "Instalaciones distintas";
inline constexpr const char* kDifferentInstallationsText =
    "La captura corresponde a otra instancia de Home Assistant.";

} // namespace corvanto
