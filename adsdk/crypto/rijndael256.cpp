#include "adsdk/crypto/rijndael256.h"

#include <openssl/crypto.h>

#include <cstring>

namespace adsdk::crypto {
namespace {

// --- Tables, built at compile time from the field arithmetic ----------------

constexpr std::uint8_t xtime(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t gfMul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t p = 0;
  while (b != 0) {
    if (b & 1) p ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return p;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
  return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

struct SBoxes {
  std::array<std::uint8_t, 256> forward{};
  std::array<std::uint8_t, 256> inverse{};
};

constexpr SBoxes makeSBoxes() {
  // Powers of the generator 3 give logarithms, and so inverses: 1/x = 3^(255 - log x).
  std::array<std::uint8_t, 256> power{};
  std::array<std::uint8_t, 256> log{};
  std::uint8_t p = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = p;
    log[p] = static_cast<std::uint8_t>(i);
    p = static_cast<std::uint8_t>(p ^ xtime(p));  // times 3
  }
  SBoxes boxes;
  for (int x = 0; x < 256; ++x) {
    // The multiplicative inverse (0 maps to 0), then the affine map.
    const std::uint8_t inv = x == 0 ? 0 : power[(255 - log[x]) % 255];
    const auto s =
        static_cast<std::uint8_t>(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
    boxes.forward[x] = s;
    boxes.inverse[s] = static_cast<std::uint8_t>(x);
  }
  return boxes;
}

constexpr SBoxes kBoxes = makeSBoxes();

// A column is a little-endian word: row 0 in the low byte. kEncrypt[x] is what a
// row-0 byte x adds to its column after SubBytes and MixColumns, (2s, s, s, 3s);
// rows 1 to 3 use the same word rotated left by 8, 16 and 24 bits.
constexpr std::array<std::uint32_t, 256> makeEncryptTable() {
  std::array<std::uint32_t, 256> t{};
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = kBoxes.forward[x];
    t[x] = std::uint32_t{gfMul(s, 2)} | std::uint32_t{s} << 8 | std::uint32_t{s} << 16 |
           std::uint32_t{gfMul(s, 3)} << 24;
  }
  return t;
}

// The same for InvSubBytes and InvMixColumns: (14s, 9s, 13s, 11s).
constexpr std::array<std::uint32_t, 256> makeDecryptTable() {
  std::array<std::uint32_t, 256> t{};
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = kBoxes.inverse[x];
    t[x] = std::uint32_t{gfMul(s, 14)} | std::uint32_t{gfMul(s, 9)} << 8 | std::uint32_t{gfMul(s, 13)} << 16 |
           std::uint32_t{gfMul(s, 11)} << 24;
  }
  return t;
}

alignas(64) constexpr std::array<std::uint32_t, 256> kEncryptTable = makeEncryptTable();
alignas(64) constexpr std::array<std::uint32_t, 256> kDecryptTable = makeDecryptTable();
alignas(64) constexpr std::array<std::uint8_t, 256> kInverseSBox = kBoxes.inverse;

constexpr std::size_t kCacheLine = 64;

// Reads one word of every cache line of the round tables, so that every block
// touches all of them whatever its data. Volatile, or the compiler drops the reads.
inline void touchEncryptTables() {
  const volatile std::uint32_t* t = kEncryptTable.data();
  for (std::size_t i = 0; i < 256; i += kCacheLine / sizeof(std::uint32_t)) (void)t[i];
}

inline void touchDecryptTables() {
  const volatile std::uint32_t* t = kDecryptTable.data();
  for (std::size_t i = 0; i < 256; i += kCacheLine / sizeof(std::uint32_t)) (void)t[i];
  const volatile std::uint8_t* s = kInverseSBox.data();
  for (std::size_t i = 0; i < 256; i += kCacheLine) (void)s[i];
}

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr std::uint8_t byteOf(std::uint32_t w, int row) { return static_cast<std::uint8_t>(w >> (8 * row)); }

inline std::uint32_t load32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline void store32(std::uint8_t* p, std::uint32_t w) {
  p[0] = byteOf(w, 0);
  p[1] = byteOf(w, 1);
  p[2] = byteOf(w, 2);
  p[3] = byteOf(w, 3);
}

// Rows 1, 2 and 3 of output column c come from input columns c + 1, c + 3 and
// c + 4 (ShiftRows for Nb = 8); decryption reads c - 1, c - 3 and c - 4.
inline std::uint32_t encryptColumn(const std::uint32_t* s, int c) {
  return kEncryptTable[byteOf(s[c], 0)] ^ rotl(kEncryptTable[byteOf(s[(c + 1) & 7], 1)], 8) ^
         rotl(kEncryptTable[byteOf(s[(c + 3) & 7], 2)], 16) ^
         rotl(kEncryptTable[byteOf(s[(c + 4) & 7], 3)], 24);
}

inline std::uint32_t encryptLastColumn(const std::uint32_t* s, int c) {
  // Byte 1 of a table word is the plain S-box value.
  return (kEncryptTable[byteOf(s[c], 0)] >> 8 & 0xff) | (kEncryptTable[byteOf(s[(c + 1) & 7], 1)] & 0xff00) |
         (kEncryptTable[byteOf(s[(c + 3) & 7], 2)] << 8 & 0xff0000) |
         (kEncryptTable[byteOf(s[(c + 4) & 7], 3)] << 16 & 0xff000000);
}

inline std::uint32_t decryptColumn(const std::uint32_t* s, int c) {
  return kDecryptTable[byteOf(s[c], 0)] ^ rotl(kDecryptTable[byteOf(s[(c + 7) & 7], 1)], 8) ^
         rotl(kDecryptTable[byteOf(s[(c + 5) & 7], 2)], 16) ^
         rotl(kDecryptTable[byteOf(s[(c + 4) & 7], 3)], 24);
}

inline std::uint32_t decryptLastColumn(const std::uint32_t* s, int c) {
  return std::uint32_t{kInverseSBox[byteOf(s[c], 0)]} |
         std::uint32_t{kInverseSBox[byteOf(s[(c + 7) & 7], 1)]} << 8 |
         std::uint32_t{kInverseSBox[byteOf(s[(c + 5) & 7], 2)]} << 16 |
         std::uint32_t{kInverseSBox[byteOf(s[(c + 4) & 7], 3)]} << 24;
}

// The eight columns of one round spelled out: they are independent, so the loads
// of all eight overlap, and the column offsets become constants.
#define BY_EIGHT_COLUMNS(out, column, state, keys) \
  do {                                             \
    out[0] = column(state, 0) ^ (keys)[0];         \
    out[1] = column(state, 1) ^ (keys)[1];         \
    out[2] = column(state, 2) ^ (keys)[2];         \
    out[3] = column(state, 3) ^ (keys)[3];         \
    out[4] = column(state, 4) ^ (keys)[4];         \
    out[5] = column(state, 5) ^ (keys)[5];         \
    out[6] = column(state, 6) ^ (keys)[6];         \
    out[7] = column(state, 7) ^ (keys)[7];         \
  } while (false)

std::uint32_t subWord(std::uint32_t w) {
  return std::uint32_t{kBoxes.forward[byteOf(w, 0)]} | std::uint32_t{kBoxes.forward[byteOf(w, 1)]} << 8 |
         std::uint32_t{kBoxes.forward[byteOf(w, 2)]} << 16 |
         std::uint32_t{kBoxes.forward[byteOf(w, 3)]} << 24;
}

// InvMixColumns of one column, through the decryption table: S-box, then the
// table's inverse S-box and InvMixColumns.
std::uint32_t invMixColumn(std::uint32_t w) {
  return kDecryptTable[kBoxes.forward[byteOf(w, 0)]] ^ rotl(kDecryptTable[kBoxes.forward[byteOf(w, 1)]], 8) ^
         rotl(kDecryptTable[kBoxes.forward[byteOf(w, 2)]], 16) ^
         rotl(kDecryptTable[kBoxes.forward[byteOf(w, 3)]], 24);
}

}  // namespace

Rijndael256::Rijndael256(std::span<const std::uint8_t, kKeySize> key) {
  constexpr int nk = 8;
  for (int i = 0; i < nk; ++i) encryptKeys_[i] = load32(key.data() + 4 * i);
  std::uint8_t rcon = 1;
  for (std::size_t i = nk; i < kScheduleWords; ++i) {
    std::uint32_t t = encryptKeys_[i - 1];
    if (i % nk == 0) {
      t = subWord(rotl(t, 24)) ^ rcon;  // RotWord moves byte 1 to row 0
      rcon = xtime(rcon);
    } else if (i % nk == 4) {
      t = subWord(t);  // the extra step of keys longer than six words
    }
    encryptKeys_[i] = encryptKeys_[i - nk] ^ t;
  }

  // Equivalent inverse cipher: round keys in reverse order, the inner ones passed
  // through InvMixColumns so that decryption rounds have the encryption shape.
  for (int round = 0; round <= kRounds; ++round) {
    for (int c = 0; c < 8; ++c) {
      const std::uint32_t w = encryptKeys_[8 * (kRounds - round) + c];
      decryptKeys_[8 * round + c] = (round == 0 || round == kRounds) ? w : invMixColumn(w);
    }
  }
}

Rijndael256::~Rijndael256() {
  OPENSSL_cleanse(encryptKeys_.data(), sizeof(encryptKeys_));
  OPENSSL_cleanse(decryptKeys_.data(), sizeof(decryptKeys_));
}

void Rijndael256::encryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  touchEncryptTables();
  const std::uint32_t* rk = encryptKeys_.data();
  std::uint32_t s[8];
  std::uint32_t t[8];
  for (int c = 0; c < 8; ++c) s[c] = load32(in + 4 * c) ^ rk[c];
  for (int round = 1; round < kRounds; round += 2) {
    BY_EIGHT_COLUMNS(t, encryptColumn, s, rk + 8 * round);
    if (round + 1 == kRounds) {
      BY_EIGHT_COLUMNS(s, encryptLastColumn, t, rk + 8 * kRounds);
      break;
    }
    BY_EIGHT_COLUMNS(s, encryptColumn, t, rk + 8 * (round + 1));
  }
  for (int c = 0; c < 8; ++c) store32(out + 4 * c, s[c]);
}

void Rijndael256::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  touchDecryptTables();
  const std::uint32_t* rk = decryptKeys_.data();
  std::uint32_t s[8];
  std::uint32_t t[8];
  for (int c = 0; c < 8; ++c) s[c] = load32(in + 4 * c) ^ rk[c];
  for (int round = 1; round < kRounds; round += 2) {
    BY_EIGHT_COLUMNS(t, decryptColumn, s, rk + 8 * round);
    if (round + 1 == kRounds) {
      BY_EIGHT_COLUMNS(s, decryptLastColumn, t, rk + 8 * kRounds);
      break;
    }
    BY_EIGHT_COLUMNS(s, decryptColumn, t, rk + 8 * (round + 1));
  }
  for (int c = 0; c < 8; ++c) store32(out + 4 * c, s[c]);
}

bool Rijndael256::cbcEncryptBlocks(std::span<std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                                   std::span<std::uint8_t> out) const {
  if (in.size() % kBlockSize != 0 || out.size() != in.size()) return false;
  std::uint8_t chain[kBlockSize];
  std::memcpy(chain, iv.data(), kBlockSize);
  for (std::size_t at = 0; at < in.size(); at += kBlockSize) {
    for (std::size_t i = 0; i < kBlockSize; ++i) chain[i] ^= in[at + i];
    encryptBlock(chain, chain);
    std::memcpy(out.data() + at, chain, kBlockSize);
  }
  std::memcpy(iv.data(), chain, kBlockSize);
  return true;
}

bool Rijndael256::cbcDecryptBlocks(std::span<std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                                   std::span<std::uint8_t> out) const {
  if (in.size() % kBlockSize != 0 || out.size() != in.size()) return false;
  std::uint8_t chain[kBlockSize];
  std::uint8_t next[kBlockSize];
  std::uint8_t plain[kBlockSize];
  std::memcpy(chain, iv.data(), kBlockSize);
  for (std::size_t at = 0; at < in.size(); at += kBlockSize) {
    // Keep the ciphertext block before `out` (maybe the same memory) overwrites it.
    std::memcpy(next, in.data() + at, kBlockSize);
    decryptBlock(next, plain);
    for (std::size_t i = 0; i < kBlockSize; ++i) out[at + i] = plain[i] ^ chain[i];
    std::memcpy(chain, next, kBlockSize);
  }
  std::memcpy(iv.data(), chain, kBlockSize);
  OPENSSL_cleanse(plain, sizeof(plain));
  return true;
}

std::vector<std::uint8_t> cbcEncrypt(std::span<const std::uint8_t, Rijndael256::kKeySize> key,
                                     std::span<const std::uint8_t, Rijndael256::kBlockSize> iv,
                                     std::span<const std::uint8_t> plaintext) {
  constexpr std::size_t block = Rijndael256::kBlockSize;
  const std::size_t pad = block - plaintext.size() % block;  // 1..32, never 0
  std::vector<std::uint8_t> buffer(plaintext.size() + pad, static_cast<std::uint8_t>(pad));
  if (!plaintext.empty()) std::memcpy(buffer.data(), plaintext.data(), plaintext.size());
  std::array<std::uint8_t, block> chain;
  std::memcpy(chain.data(), iv.data(), block);
  Rijndael256(key).cbcEncryptBlocks(chain, buffer, buffer);
  return buffer;
}

std::optional<std::vector<std::uint8_t>> cbcDecrypt(std::span<const std::uint8_t, Rijndael256::kKeySize> key,
                                                    std::span<const std::uint8_t, Rijndael256::kBlockSize> iv,
                                                    std::span<const std::uint8_t> ciphertext) {
  constexpr std::size_t block = Rijndael256::kBlockSize;
  if (ciphertext.empty() || ciphertext.size() % block != 0) return std::nullopt;
  std::vector<std::uint8_t> plain(ciphertext.size());
  std::array<std::uint8_t, block> chain;
  std::memcpy(chain.data(), iv.data(), block);
  Rijndael256(key).cbcDecryptBlocks(chain, ciphertext, plain);

  // The last byte n must be 1..32 and the last n bytes must all be n. Every byte of
  // the last block is looked at, whatever n says, and without an early exit.
  const std::uint8_t* last = plain.data() + plain.size() - block;
  const std::uint8_t n = last[block - 1];
  unsigned bad = static_cast<unsigned>(n == 0) | static_cast<unsigned>(n > block);
  for (std::size_t i = 0; i < block; ++i) {
    const unsigned inPadding = static_cast<unsigned>(block - i <= n);
    bad |= inPadding & static_cast<unsigned>(last[i] != n);
  }
  if (bad != 0) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  plain.resize(plain.size() - n);
  return plain;
}

}  // namespace adsdk::crypto
