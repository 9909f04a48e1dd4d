// Joining path texts. Paths are UTF-8 strings inside the product.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// `dir` and `name` joined by the platform separator, without a second separator when `dir`
// already ends with one ('/' counts on every platform). Nothing is cleaned; `name` is kept as is.
std::string JoinPath(std::string_view dir, std::string_view name);

// `base` joined with `name` by the platform separator, then cleaned lexically ("a//b/../c" ->
// "a/c" with the platform separator).
std::string JoinClean(std::string_view base, std::string_view name);

} // namespace corvanto
