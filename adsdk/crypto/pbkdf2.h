// Key derivation and random bytes, both from OpenSSL's libcrypto.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace adsdk::crypto {

// PBKDF2 (RFC 2898) with HMAC-SHA1: fills `out` with key bytes derived from the
// password's bytes and the salt. False when `iterations` is below 1, `out` is
// empty, or the library fails; `out` is then zeroed.
bool pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> out);

// Fills `out` from the operating system's cryptographically secure source
// (through OpenSSL's DRBG). False, and `out` zeroed, if none is available.
bool secureRandomBytes(std::span<std::uint8_t> out);

}  // namespace adsdk::crypto
