// Rijndael with a 256-bit block and a 256-bit key (Nb = 8, Nk = 8, 14 rounds),
// and CBC over whole buffers with PKCS #7 padding.
//
// This is the wide-block member of the Rijndael family, not AES: AES fixes the
// block at 128 bits, so no AES library can read the publisher's documents. The
// state is eight 4-byte columns; byte 4c + r of a block is row r of column c,
// as in the original Rijndael definition (and libmcrypt's "rijndael-256").
// With Nb = 8 the rows shift by 1, 3 and 4 columns (AES: 1, 2, 3).
//
// Speed and memory access. The rounds are table-driven: per direction four
// rotated copies of one 256-word T-table (4 KiB), and for the last decryption
// round a 256-byte inverse S-box (the last encryption round takes its S-box bytes
// from the encryption tables). The tables are 64-byte aligned, and before each
// block one byte of every cache line of them is read (64 lines to encrypt, 68 to
// decrypt). So the set of lines a block touches is the same whatever the key and
// data, and its look-ups find their lines loaded: an observer who evicts lines
// between blocks, or times a block's cache misses, learns nothing. Not closed: an observer that watches
// single lines while a block runs (flushing or priming lines from another core or the sibling hyper-thread
// between look-ups), and cache-bank timing; a bitsliced or vector-permute cipher
// would close those at several times the cost. The sweep costs about 5 % of CBC
// decryption (3.80 ms against 3.99 ms per MiB on the development machine).
// Key expansion, once per key, reads the tables without the sweep.
//
// Round keys are wiped when a Rijndael256 goes away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace adsdk::crypto {

class Rijndael256 {
 public:
  static constexpr std::size_t kBlockSize = 32;  // bytes
  static constexpr std::size_t kKeySize = 32;    // bytes
  static constexpr int kRounds = 14;

  explicit Rijndael256(std::span<const std::uint8_t, kKeySize> key);
  ~Rijndael256();
  Rijndael256(const Rijndael256&) = delete;
  Rijndael256& operator=(const Rijndael256&) = delete;

  // One block; `in` and `out` may be the same buffer.
  void encryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void decryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

  // CBC over whole blocks, no padding: `in.size()` must be a multiple of the block
  // and `out` as long as `in` (false, nothing written, otherwise). `in` and `out`
  // may be the same buffer; partial overlap is not allowed. `iv` is the chaining
  // value and is advanced, so consecutive calls continue one CBC stream.
  bool cbcEncryptBlocks(std::span<std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out) const;
  bool cbcDecryptBlocks(std::span<std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out) const;

 private:
  static constexpr std::size_t kScheduleWords = 8 * (kRounds + 1);
  alignas(64) std::array<std::uint32_t, kScheduleWords> encryptKeys_;
  alignas(64) std::array<std::uint32_t, kScheduleWords> decryptKeys_;
};

// CBC with PKCS #7 padding: the output is the next multiple of 32 bytes above the
// plaintext's length (a whole block of padding when it is already a multiple).
std::vector<std::uint8_t> cbcEncrypt(std::span<const std::uint8_t, Rijndael256::kKeySize> key,
                                     std::span<const std::uint8_t, Rijndael256::kBlockSize> iv,
                                     std::span<const std::uint8_t> plaintext);

// Nothing when the ciphertext is empty or not a multiple of 32 bytes, or when the
// padding is not valid PKCS #7 (the usual sign of a wrong key). The padding check
// reads all of the last block whatever its content.
std::optional<std::vector<std::uint8_t>> cbcDecrypt(std::span<const std::uint8_t, Rijndael256::kKeySize> key,
                                                    std::span<const std::uint8_t, Rijndael256::kBlockSize> iv,
                                                    std::span<const std::uint8_t> ciphertext);

}  // namespace adsdk::crypto
