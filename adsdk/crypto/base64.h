// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and '=' padding, RFC 4648 § 4.
//
// Decoding is strict, so that one byte sequence has exactly one text: the length
// must be a multiple of four, '=' may only close the last group (one or two of
// them), the bits that padding leaves over must be zero, and any other character,
// white space and line breaks included, is an error. Callers that read text from
// a file and want to allow surrounding white space trim it themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace adsdk::crypto {

std::string base64Encode(std::span<const std::uint8_t> bytes);

// Nothing when `text` is not canonical Base64 as described above.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace adsdk::crypto
