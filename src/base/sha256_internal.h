// Shared by the platform SHA-256 files: the hexadecimal form of a raw digest.
#pragma once

#include <cstddef>
#include <string>

namespace corvanto {

std::string DigestHex(const unsigned char* digest, std::size_t n);

} // namespace corvanto
