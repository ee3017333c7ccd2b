/*
 * Converts bytes to Base64 text and back, passing each group of three bytes or four 6-bit values
 * through the low 24 bits of one word. The encoder indexes the alphabet directly, and the decoder
 * uses a reverse table computed from that same alphabet at compile time, so the two directions
 * cannot disagree.
 */
#include "adsdk/crypto/base64.h"

#include <array>

namespace adsdk::crypto {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xff;

constexpr std::array<std::uint8_t, 256> makeValues() {
  std::array<std::uint8_t, 256> v{};
  // Zero is the value of 'A', so characters outside the alphabet need a marker beyond 0..63.
  v.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return v;
}

constexpr std::array<std::uint8_t, 256> kValues = makeValues();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group =
        std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += kAlphabet[group >> 6 & 63];
    text += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - at;
  if (rest > 0) {
    const std::uint32_t group =
        std::uint32_t{bytes[at]} << 16 | (rest == 2 ? std::uint32_t{bytes[at + 1]} << 8 : 0);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  // Empty text passes and yields an empty vector, not nullopt.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool lastGroup = at + 4 == text.size();
    // Padding is allowed only as "x=" or "==" at the very end.
    std::size_t padding = 0;
    if (lastGroup && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    // '=' is not in the alphabet, so one in any other position reaches the lookup and is rejected.
    for (std::size_t i = 0; i < 4 - padding; ++i) {
      // Where char is signed, a byte above 0x7f would be a negative index without the cast.
      const std::uint8_t v = kValues[static_cast<unsigned char>(text[at + i])];
      if (v == kInvalid) return std::nullopt;
      group |= std::uint32_t{v} << (18 - 6 * i);
    }
    // "TQ==" holds 19 and 16, so group is 0x4d0000 and gives the byte 0x4d; "TR==" gives 0x4d1000,
    // whose leftover 0x1000 is refused below.
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
    // Bits below the last whole byte must be zero, or two texts would give one result.
    if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) return std::nullopt;
  }
  return bytes;
}

}  // namespace adsdk::crypto
