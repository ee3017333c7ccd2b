// libmcrypt's "rijndael-256", an implementation independent of ours, for the
// cipher tests and as the benchmark's baseline. Not part of the product.
#pragma once

#include <mcrypt.h>

#include <cstdint>
#include <span>

namespace adsdk::test {

class McryptRijndael256 {
 public:
  // `mode` is libmcrypt's mode name: "ecb" or "cbc".
  explicit McryptRijndael256(const char* mode)
      : td_(mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>(mode),
                               nullptr)) {}
  ~McryptRijndael256() {
    if (td_ != MCRYPT_FAILED) mcrypt_module_close(td_);
  }
  McryptRijndael256(const McryptRijndael256&) = delete;
  McryptRijndael256& operator=(const McryptRijndael256&) = delete;

  bool ok() const { return td_ != MCRYPT_FAILED; }

  // One message, in place, from a fresh start with `key` (32 bytes) and `iv`
  // (32 bytes; ignored, and may be empty, in ECB mode). No padding.
  bool encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
               std::span<std::uint8_t> buffer) {
    return run(key, iv, buffer, false);
  }
  bool decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
               std::span<std::uint8_t> buffer) {
    return run(key, iv, buffer, true);
  }

 private:
  bool run(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
           std::span<std::uint8_t> buffer, bool decrypting) {
    if (!ok() || key.size() != 32 || (!iv.empty() && iv.size() != 32)) return false;
    // libmcrypt copies key and IV; its parameters are not const-qualified.
    void* ivPointer = iv.empty() ? nullptr : const_cast<std::uint8_t*>(iv.data());
    if (mcrypt_generic_init(td_, const_cast<std::uint8_t*>(key.data()), 32, ivPointer) < 0) return false;
    const int size = static_cast<int>(buffer.size());
    const int rc =
        decrypting ? mdecrypt_generic(td_, buffer.data(), size) : mcrypt_generic(td_, buffer.data(), size);
    mcrypt_generic_deinit(td_);
    return rc == 0;
  }

  MCRYPT td_;
};

}  // namespace adsdk::test
