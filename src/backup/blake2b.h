// BLAKE2b with key, salt and personalisation. The crypto library offers keyed BLAKE2b but not the
// salt and personalisation fields of the parameter block, which the backup key derivation uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvanto {

// The digest of `message` of `outBytes` (1 to 64) bytes. `key` holds at most 64 bytes; `salt` and
// `personal` at most 16 each and are padded with zero bytes to 16, as the reference interface
// does. Longer inputs are cut to their limits.
std::string Blake2b(std::string_view message, std::size_t outBytes, std::string_view key,
                    std::string_view salt, std::string_view personal);

} // namespace corvanto
