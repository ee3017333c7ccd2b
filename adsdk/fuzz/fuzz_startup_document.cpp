// Fuzz entry: arbitrary bytes as the enciphered text of a start-up document.
// StringCipher::Decrypt must return (the empty string, nearly always) without
// crashing, reading out of bounds or throwing, whatever it is given.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adsdk/string_cipher.h"

// A value for fuzzing only; seeds/valid.txt is enciphered with it.
constexpr std::string_view kFuzzPassphrase = "fuzz-passphrase!";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string plain = adsdk::StringCipher::Decrypt(text, kFuzzPassphrase);
  (void)plain;
  return 0;
}
