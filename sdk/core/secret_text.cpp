// Masking of secret-like settings.
#include "sdk/core/secret_text.h"

namespace sdk {

std::string MaskSecret(std::string_view secret) {
    constexpr std::size_t Shown = 4;
    constexpr std::size_t ShortestShown = 2 * Shown + 1; // showing 4 of 8 would give half away
    std::string masked = "\xE2\x80\xA6";                 // "…"
    if (secret.size() >= ShortestShown) masked += secret.substr(secret.size() - Shown);
    masked += " (" + std::to_string(secret.size()) + " characters)";
    return masked;
}

} // namespace sdk
