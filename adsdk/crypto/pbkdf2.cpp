/*
 * Wraps OpenSSL's key derivation and random generator behind spans, checking lengths before they
 * are narrowed to the library's int parameters and wiping the output on failure.
 */
#include "adsdk/crypto/pbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace adsdk::crypto {

bool pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> out) {
  const bool sizesFit = password.size() <= INT_MAX && salt.size() <= INT_MAX && out.size() <= INT_MAX;
  // OpenSSL reads a null password as "no password"; an empty one needs a valid pointer.
  static const char kNoBytes = 0;
  const char* pass = password.empty() ? &kNoBytes : password.data();
  // The order matters: && stops before the casts when a length exceeds INT_MAX, so no truncated
  // length reaches the library.
  const bool ok =
      sizesFit && iterations >= 1 && !out.empty() &&
      PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha1(), static_cast<int>(out.size()), out.data()) == 1;
  if (!ok && !out.empty()) OPENSSL_cleanse(out.data(), out.size());
  return ok;
}

bool secureRandomBytes(std::span<std::uint8_t> out) {
  // An empty request counts as success here, while pbkdf2HmacSha1 reports empty output as failure.
  if (out.empty()) return true;
  const bool ok = out.size() <= INT_MAX && RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
  if (!ok) OPENSSL_cleanse(out.data(), out.size());
  return ok;
}

}  // namespace adsdk::crypto
