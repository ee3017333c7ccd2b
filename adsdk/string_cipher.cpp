/*
 * Turns text into self-contained Base64 under a passphrase and back. Encrypt() draws a salt and an
 * initialisation vector, derives a key from passphrase and salt, and puts both in front of the
 * ciphertext, so Decrypt() can cut them off and derive the same key again. Both check their input
 * before the costly key derivation and give up with an empty string at the first step that fails.
 */
#include "adsdk/string_cipher.h"

#include <openssl/crypto.h>

#include <span>
#include <vector>

#include "adsdk/crypto/base64.h"
#include "adsdk/crypto/pbkdf2.h"
#include "adsdk/crypto/rijndael256.h"

namespace adsdk {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Well-formed UTF-8 as RFC 3629 has it: shortest forms only, no surrogates,
// nothing above U+10FFFF.
bool isUtf8(Bytes s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = s[i];
    std::size_t extra = 0;
    std::uint8_t low = 0x80;  // allowed range of the first continuation byte
    std::uint8_t high = 0xbf;
    if (b < 0x80) {
      extra = 0;
    } else if (b >= 0xc2 && b <= 0xdf) {
      extra = 1;
    } else if (b >= 0xe0 && b <= 0xef) {
      extra = 2;
      if (b == 0xe0) low = 0xa0;   // no overlong three-byte forms
      if (b == 0xed) high = 0x9f;  // no surrogates
    } else if (b >= 0xf0 && b <= 0xf4) {
      extra = 3;
      if (b == 0xf0) low = 0x90;   // no overlong four-byte forms
      if (b == 0xf4) high = 0x8f;  // nothing above U+10FFFF
    } else {
      return false;
    }
    // i < s.size() holds here, so the subtraction cannot wrap; a text cut off inside a character
    // ends here, before s[i + k] would read past the end.
    if (s.size() - i - 1 < extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const std::uint8_t c = s[i + k];
      // Only the first continuation byte has the narrowed range: E0 80 80 fails because 80 is
      // below A0, while E0 A0 80 passes.
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf)) return false;
    }
    i += extra + 1;
  }
  return true;
}

Bytes bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The derived key, wiped when it goes.
struct DerivedKey {
  std::array<std::uint8_t, StringCipher::kKeySize> bytes{};
  bool ok = false;
  DerivedKey(std::string_view passPhrase, Bytes salt)
      : ok(crypto::pbkdf2HmacSha1(passPhrase, salt, StringCipher::kIterations, bytes)) {}
  ~DerivedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
  // Copying is off so that the key bytes stay in this one object, whose destructor wipes them.
  DerivedKey(const DerivedKey&) = delete;
  DerivedKey& operator=(const DerivedKey&) = delete;
};

}  // namespace

std::string StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
  const std::optional<std::vector<std::uint8_t>> decoded = crypto::base64Decode(cipherText);
  // first() and subspan() are undefined on a span that is too short, so the size is settled before
  // either is called.
  if (!decoded || decoded->size() < kSaltSize + kIvSize) return {};
  const Bytes all(*decoded);
  const Bytes ciphertext = all.subspan(kSaltSize + kIvSize);
  // Exactly 64 decoded bytes leave an empty ciphertext, which passes here as 0 % 32 is 0.
  if (ciphertext.size() % crypto::Rijndael256::kBlockSize != 0) return {};

  const DerivedKey key(passPhrase, all.first(kSaltSize));
  if (!key.ok) return {};
  std::optional<std::vector<std::uint8_t>> plain =
      crypto::cbcDecrypt(key.bytes, all.subspan(kSaltSize).first<kIvSize>(), ciphertext);
  if (!plain) return {};
  std::string text;
  if (isUtf8(*plain)) text.assign(plain->begin(), plain->end());
  // The vector would otherwise release its memory with the plaintext still in it.
  OPENSSL_cleanse(plain->data(), plain->size());
  return text;
}

std::string StringCipher::Encrypt(std::string_view plainText, std::string_view passPhrase) {
  if (!isUtf8(bytesOf(plainText))) return {};
  const auto salt = Generate256BitsOfRandomEntropy();
  const auto iv = Generate256BitsOfRandomEntropy();
  if (!salt || !iv) return {};

  const DerivedKey key(passPhrase, *salt);
  if (!key.ok) return {};
  const std::vector<std::uint8_t> ciphertext = crypto::cbcEncrypt(key.bytes, *iv, bytesOf(plainText));

  std::vector<std::uint8_t> all;
  all.reserve(kSaltSize + kIvSize + ciphertext.size());
  all.insert(all.end(), salt->begin(), salt->end());
  all.insert(all.end(), iv->begin(), iv->end());
  all.insert(all.end(), ciphertext.begin(), ciphertext.end());
  return crypto::base64Encode(all);
}

std::optional<std::array<std::uint8_t, 32>> StringCipher::Generate256BitsOfRandomEntropy() {
  std::array<std::uint8_t, 32> bytes;
  if (!crypto::secureRandomBytes(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace adsdk
