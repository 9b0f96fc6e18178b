// Secret-like settings (the advert SDK key) never appear in logs or messages in the clear.
#pragma once

#include <string>
#include <string_view>

namespace sdk {

/// A form of `secret` safe to log: its last four characters and its length, e.g.
/// "…wXyZ (86 characters)"; a secret of eight characters or fewer shows none of them.
[[nodiscard]] std::string MaskSecret(std::string_view secret);

} // namespace sdk
