// The tool's version, the one place it is written. Every inventory and every report carries it.
// Release builds (CORVANTO_RELEASE, set by the presets that make the release files) say the
// release version; every other build says it is a development build of it. The build reads both
// texts from here for the project version, the Windows version resources and the release file
// names.
#pragma once

// Macros only so that the two texts below are one literal each, built at compile time.
#define CORVANTO_VERSION_NUMBER "3.4.2"
#define CORVANTO_DEVELOPMENT_SUFFIX "-dev-private"

namespace corvanto {

#if defined(CORVANTO_RELEASE)
inline constexpr bool kReleaseBuild = true;
inline constexpr const char* kToolVersion = CORVANTO_VERSION_NUMBER;
#else
inline constexpr bool kReleaseBuild = false;
inline constexpr const char* kToolVersion = CORVANTO_VERSION_NUMBER CORVANTO_DEVELOPMENT_SUFFIX;
#endif

} // namespace corvanto
