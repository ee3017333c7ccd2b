// The password-based cipher of the start-up document.
//
// Enciphered text is Base64 (standard alphabet, '=' padding, nothing else) of
//
//   salt (32 bytes) | initialisation vector (32 bytes) | ciphertext (n x 32 bytes)
//
// The key is PBKDF2-HMAC-SHA1 of the passphrase's UTF-8 bytes with the salt,
// 1000 iterations, 32 bytes; the cipher is Rijndael with a 256-bit block and key
// in CBC mode with PKCS #7 padding (see crypto/rijndael256.h). Texts are UTF-8.
//
// Nothing is logged, and no error escapes: a failure is the empty string, which
// the caller cannot tell from an enciphered empty text (it has no use for one).
// The class holds no state; the passphrase comes from the setting
// "cipher_passphrase".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace adsdk {

class StringCipher {
 public:
  static constexpr std::size_t kSaltSize = 32;  // bytes
  static constexpr std::size_t kIvSize = 32;    // bytes, one cipher block
  static constexpr std::size_t kKeySize = 32;   // bytes
  static constexpr int kIterations = 1000;      // PBKDF2 rounds

  // The plaintext, or the empty string when the text is not Base64, holds fewer
  // than 64 bytes or a ciphertext that is not whole blocks, when the padding is
  // wrong after deciphering (a wrong passphrase, almost always), or when the
  // plaintext is not valid UTF-8 (the rare wrong passphrase that gets past the
  // padding check).
  static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase);

  // Base64 of a fresh random salt, a fresh random initialisation vector and the
  // ciphertext, so two calls on one text give different results. The empty string
  // when `plainText` is not valid UTF-8 or no random bytes are to be had.
  static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);

  // 32 bytes from the secure random source; nothing if it fails.
  static std::optional<std::array<std::uint8_t, 32>> Generate256BitsOfRandomEntropy();
};

}  // namespace adsdk
