#include "adsdk/crypto/rijndael256.h"

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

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

// A column is a little-endian word: row 0 in the low byte. The table word for x is
// what a row-0 byte x adds to its column after SubBytes and MixColumns: (2s, s, s, 3s).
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

// The four column positions of a round each get their own copy of the table,
// rotated: byte 1 of a column is row 1, and its contribution is the row-0 word
// rotated left by 8 bits, and so on. Four tables cost 4 KiB, and 48 more cache
// lines to sweep per block, but save the three rotations per column that a single
// table needs; on balance CBC decryption is about a tenth faster.
struct RoundTables {
  std::array<std::array<std::uint32_t, 256>, 4> row;
};

constexpr RoundTables rotations(const std::array<std::uint32_t, 256>& t) {
  RoundTables r{};
  for (int x = 0; x < 256; ++x) {
    r.row[0][x] = t[x];
    for (int k = 1; k < 4; ++k) r.row[k][x] = t[x] << (8 * k) | t[x] >> (32 - 8 * k);
  }
  return r;
}

alignas(64) constexpr RoundTables kEncrypt = rotations(makeEncryptTable());
alignas(64) constexpr RoundTables kDecrypt = rotations(makeDecryptTable());
alignas(64) constexpr std::array<std::uint8_t, 256> kInverseSBox = kBoxes.inverse;

// Reads one byte of every cache line of a table before a block, so that the lines
// a block touches are the same for every block. The reads are volatile, or the
// compiler would fold them away (the tables are constants), and spelled out one by
// one rather than looped, so that they cost a load each and no loop.
template <std::size_t... Line>
inline void touchLines(const void* table, std::index_sequence<Line...>) {
  const volatile std::uint8_t* bytes = static_cast<const volatile std::uint8_t*>(table);
  ((void)bytes[Line * 64], ...);
}

inline void touchEncryptTables() { touchLines(&kEncrypt, std::make_index_sequence<sizeof(kEncrypt) / 64>{}); }

inline void touchDecryptTables() {
  touchLines(&kDecrypt, std::make_index_sequence<sizeof(kDecrypt) / 64>{});
  touchLines(kInverseSBox.data(), std::make_index_sequence<sizeof(kInverseSBox) / 64>{});
}

static_assert(sizeof(RoundTables) % 64 == 0 && sizeof(kInverseSBox) % 64 == 0);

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

// A round is written from the inputs' side: the four bytes of input column j go to
// output columns j, j - 1, j - 3 and j - 4 when encrypting (ShiftRows for Nb = 8
// moves rows 1, 2, 3 left by 1, 3, 4) and to j, j + 1, j + 3, j + 4 when
// decrypting. Each input word is then read once and dropped, so the sixteen words
// of two states do not all have to be live at once, which keeps them in registers.
// The rounds are spelled out and the state is named variables (s0..s7, t0..t7) for
// the same reason: an indexed array would go to memory.
#define BY_SPREAD(tables, x, a, b, c, d)      \
  do {                                        \
    a ^= (tables).row[0][(x)&0xff];           \
    b ^= (tables).row[1][((x) >> 8) & 0xff];  \
    c ^= (tables).row[2][((x) >> 16) & 0xff]; \
    d ^= (tables).row[3][(x) >> 24];          \
  } while (false)

#define BY_START(out, k)                                                                                \
  out##0 = (k)[0], out##1 = (k)[1], out##2 = (k)[2], out##3 = (k)[3], out##4 = (k)[4], out##5 = (k)[5], \
  out##6 = (k)[6], out##7 = (k)[7]

#define BY_ENCRYPT_ROUND(in, out, k)                            \
  do {                                                          \
    BY_START(out, k);                                           \
    BY_SPREAD(kEncrypt, in##0, out##0, out##7, out##5, out##4); \
    BY_SPREAD(kEncrypt, in##1, out##1, out##0, out##6, out##5); \
    BY_SPREAD(kEncrypt, in##2, out##2, out##1, out##7, out##6); \
    BY_SPREAD(kEncrypt, in##3, out##3, out##2, out##0, out##7); \
    BY_SPREAD(kEncrypt, in##4, out##4, out##3, out##1, out##0); \
    BY_SPREAD(kEncrypt, in##5, out##5, out##4, out##2, out##1); \
    BY_SPREAD(kEncrypt, in##6, out##6, out##5, out##3, out##2); \
    BY_SPREAD(kEncrypt, in##7, out##7, out##6, out##4, out##3); \
  } while (false)

#define BY_DECRYPT_ROUND(in, out, k)                            \
  do {                                                          \
    BY_START(out, k);                                           \
    BY_SPREAD(kDecrypt, in##0, out##0, out##1, out##3, out##4); \
    BY_SPREAD(kDecrypt, in##1, out##1, out##2, out##4, out##5); \
    BY_SPREAD(kDecrypt, in##2, out##2, out##3, out##5, out##6); \
    BY_SPREAD(kDecrypt, in##3, out##3, out##4, out##6, out##7); \
    BY_SPREAD(kDecrypt, in##4, out##4, out##5, out##7, out##0); \
    BY_SPREAD(kDecrypt, in##5, out##5, out##6, out##0, out##1); \
    BY_SPREAD(kDecrypt, in##6, out##6, out##7, out##1, out##2); \
    BY_SPREAD(kDecrypt, in##7, out##7, out##0, out##2, out##3); \
  } while (false)

// The last encryption round has no MixColumns: it takes the S-box byte that each
// rotated table word holds in the right row (row r of row[k] is 1 x S for
// r - k = 1 or 2, modulo 4), so it reads no other table.
#define BY_ENCRYPT_LAST_SPREAD(x, a, b, c, d)               \
  do {                                                      \
    a ^= kEncrypt.row[3][(x)&0xff] & 0x000000ffu;           \
    b ^= kEncrypt.row[0][((x) >> 8) & 0xff] & 0x0000ff00u;  \
    c ^= kEncrypt.row[1][((x) >> 16) & 0xff] & 0x00ff0000u; \
    d ^= kEncrypt.row[2][(x) >> 24] & 0xff000000u;          \
  } while (false)

#define BY_DECRYPT_LAST_SPREAD(x, a, b, c, d)                   \
  do {                                                          \
    a ^= std::uint32_t{kInverseSBox[(x)&0xff]};                 \
    b ^= std::uint32_t{kInverseSBox[((x) >> 8) & 0xff]} << 8;   \
    c ^= std::uint32_t{kInverseSBox[((x) >> 16) & 0xff]} << 16; \
    d ^= std::uint32_t{kInverseSBox[(x) >> 24]} << 24;          \
  } while (false)

#define BY_ENCRYPT_LAST(in, out, k)                                \
  do {                                                             \
    BY_START(out, k);                                              \
    BY_ENCRYPT_LAST_SPREAD(in##0, out##0, out##7, out##5, out##4); \
    BY_ENCRYPT_LAST_SPREAD(in##1, out##1, out##0, out##6, out##5); \
    BY_ENCRYPT_LAST_SPREAD(in##2, out##2, out##1, out##7, out##6); \
    BY_ENCRYPT_LAST_SPREAD(in##3, out##3, out##2, out##0, out##7); \
    BY_ENCRYPT_LAST_SPREAD(in##4, out##4, out##3, out##1, out##0); \
    BY_ENCRYPT_LAST_SPREAD(in##5, out##5, out##4, out##2, out##1); \
    BY_ENCRYPT_LAST_SPREAD(in##6, out##6, out##5, out##3, out##2); \
    BY_ENCRYPT_LAST_SPREAD(in##7, out##7, out##6, out##4, out##3); \
  } while (false)

#define BY_DECRYPT_LAST(in, out, k)                                \
  do {                                                             \
    BY_START(out, k);                                              \
    BY_DECRYPT_LAST_SPREAD(in##0, out##0, out##1, out##3, out##4); \
    BY_DECRYPT_LAST_SPREAD(in##1, out##1, out##2, out##4, out##5); \
    BY_DECRYPT_LAST_SPREAD(in##2, out##2, out##3, out##5, out##6); \
    BY_DECRYPT_LAST_SPREAD(in##3, out##3, out##4, out##6, out##7); \
    BY_DECRYPT_LAST_SPREAD(in##4, out##4, out##5, out##7, out##0); \
    BY_DECRYPT_LAST_SPREAD(in##5, out##5, out##6, out##0, out##1); \
    BY_DECRYPT_LAST_SPREAD(in##6, out##6, out##7, out##1, out##2); \
    BY_DECRYPT_LAST_SPREAD(in##7, out##7, out##0, out##2, out##3); \
  } while (false)

// Thirteen full rounds from s through t and back, ending in t.
#define BY_THIRTEEN_ROUNDS(ROUND, k) \
  do {                               \
    ROUND(s, t, (k) + 8);            \
    ROUND(t, s, (k) + 16);           \
    ROUND(s, t, (k) + 24);           \
    ROUND(t, s, (k) + 32);           \
    ROUND(s, t, (k) + 40);           \
    ROUND(t, s, (k) + 48);           \
    ROUND(s, t, (k) + 56);           \
    ROUND(t, s, (k) + 64);           \
    ROUND(s, t, (k) + 72);           \
    ROUND(t, s, (k) + 80);           \
    ROUND(s, t, (k) + 88);           \
    ROUND(t, s, (k) + 96);           \
    ROUND(s, t, (k) + 104);          \
  } while (false)

std::uint32_t subWord(std::uint32_t w) {
  return std::uint32_t{kBoxes.forward[byteOf(w, 0)]} | std::uint32_t{kBoxes.forward[byteOf(w, 1)]} << 8 |
         std::uint32_t{kBoxes.forward[byteOf(w, 2)]} << 16 |
         std::uint32_t{kBoxes.forward[byteOf(w, 3)]} << 24;
}

// InvMixColumns of one column, through the decryption tables: the S-box, then the
// tables' inverse S-box and InvMixColumns.
std::uint32_t invMixColumn(std::uint32_t w) {
  return kDecrypt.row[0][kBoxes.forward[byteOf(w, 0)]] ^ kDecrypt.row[1][kBoxes.forward[byteOf(w, 1)]] ^
         kDecrypt.row[2][kBoxes.forward[byteOf(w, 2)]] ^ kDecrypt.row[3][kBoxes.forward[byteOf(w, 3)]];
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
  std::uint32_t s0 = load32(in) ^ rk[0], s1 = load32(in + 4) ^ rk[1], s2 = load32(in + 8) ^ rk[2],
                s3 = load32(in + 12) ^ rk[3], s4 = load32(in + 16) ^ rk[4], s5 = load32(in + 20) ^ rk[5],
                s6 = load32(in + 24) ^ rk[6], s7 = load32(in + 28) ^ rk[7];
  std::uint32_t t0, t1, t2, t3, t4, t5, t6, t7;
  BY_THIRTEEN_ROUNDS(BY_ENCRYPT_ROUND, rk);
  BY_ENCRYPT_LAST(t, s, rk + 8 * kRounds);
  store32(out, s0), store32(out + 4, s1), store32(out + 8, s2), store32(out + 12, s3);
  store32(out + 16, s4), store32(out + 20, s5), store32(out + 24, s6), store32(out + 28, s7);
}

void Rijndael256::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  touchDecryptTables();
  const std::uint32_t* rk = decryptKeys_.data();
  std::uint32_t s0 = load32(in) ^ rk[0], s1 = load32(in + 4) ^ rk[1], s2 = load32(in + 8) ^ rk[2],
                s3 = load32(in + 12) ^ rk[3], s4 = load32(in + 16) ^ rk[4], s5 = load32(in + 20) ^ rk[5],
                s6 = load32(in + 24) ^ rk[6], s7 = load32(in + 28) ^ rk[7];
  std::uint32_t t0, t1, t2, t3, t4, t5, t6, t7;
  BY_THIRTEEN_ROUNDS(BY_DECRYPT_ROUND, rk);
  BY_DECRYPT_LAST(t, s, rk + 8 * kRounds);
  store32(out, s0), store32(out + 4, s1), store32(out + 8, s2), store32(out + 12, s3);
  store32(out + 16, s4), store32(out + 20, s5), store32(out + 24, s6), store32(out + 28, s7);
}

#undef BY_SPREAD
#undef BY_START
#undef BY_ENCRYPT_ROUND
#undef BY_DECRYPT_ROUND
#undef BY_ENCRYPT_LAST_SPREAD
#undef BY_DECRYPT_LAST_SPREAD
#undef BY_ENCRYPT_LAST
#undef BY_DECRYPT_LAST
#undef BY_THIRTEEN_ROUNDS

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
