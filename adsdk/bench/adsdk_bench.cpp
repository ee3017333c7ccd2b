// Rijndael-256 CBC against libmcrypt's, and deciphering a start-up document
// against the key derivation alone (which should be nearly all of its cost).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "adsdk/crypto/rijndael256.h"
#include "adsdk/string_cipher.h"
#include "adsdk/tests/mcrypt_reference.h"

namespace {

using Block = std::array<std::uint8_t, 32>;

constexpr std::size_t kMiB = 1 << 20;
constexpr const char* kPassphrase = "bench-passphrase";  // a benchmark value, not the game's

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::vector<std::uint8_t> b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(engine());
  return b;
}

Block randomBlock(unsigned seed) {
  Block b;
  const auto bytes = randomBytes(b.size(), seed);
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}

// 1 MiB of ciphertext: 1 MiB less one byte of plaintext and one byte of padding.
struct CbcInput {
  Block key = randomBlock(1);
  Block iv = randomBlock(2);
  std::vector<std::uint8_t> ciphertext = adsdk::crypto::cbcEncrypt(key, iv, randomBytes(kMiB - 1, 3));
};

const CbcInput& cbcInput() {
  static const CbcInput input;
  return input;
}

// Key set-up, deciphering into a fresh buffer and the padding check, as the game does.
void BM_Rijndael256CbcDecrypt1MiB(benchmark::State& state) {
  const CbcInput& in = cbcInput();
  for (auto _ : state) {
    auto plain = adsdk::crypto::cbcDecrypt(in.key, in.iv, in.ciphertext);
    if (!plain || plain->size() != kMiB - 1) state.SkipWithError("deciphering failed");
    benchmark::DoNotOptimize(plain->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_Rijndael256CbcDecrypt1MiB)->Unit(benchmark::kMicrosecond);

// libmcrypt deciphers in place, so each round copies the ciphertext into a fresh
// buffer first; key set-up is part of its init, as in ours.
void BM_Rijndael256CbcDecrypt1MiB_Baseline(benchmark::State& state) {
  const CbcInput& in = cbcInput();
  adsdk::test::McryptRijndael256 reference("cbc");
  if (!reference.ok()) state.SkipWithError("libmcrypt has no rijndael-256");
  for (auto _ : state) {
    std::vector<std::uint8_t> buffer(in.ciphertext);
    if (!reference.decrypt(in.key, in.iv, buffer)) state.SkipWithError("deciphering failed");
    const std::uint8_t pad = buffer.back();
    buffer.resize(buffer.size() - pad);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_Rijndael256CbcDecrypt1MiB_Baseline)->Unit(benchmark::kMicrosecond);

// About 2 KiB of start-up document.
std::string startupDocument() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ads xmlURL=\"https://example.invalid/ads/config.xml\"";
  for (int i = 0; xml.size() < 2000; ++i)
    xml += "\n     attribute" + std::to_string(i) + "=\"value number " + std::to_string(i) + "\"";
  return xml + "/>\n";
}

const std::string& enciphered() {
  static const std::string text = adsdk::StringCipher::Encrypt(startupDocument(), kPassphrase);
  return text;
}

void BM_DecipherStartupDocument(benchmark::State& state) {
  const std::string& text = enciphered();
  for (auto _ : state) {
    std::string plain = adsdk::StringCipher::Decrypt(text, kPassphrase);
    if (plain.empty()) state.SkipWithError("deciphering failed");
    benchmark::DoNotOptimize(plain.data());
  }
}
BENCHMARK(BM_DecipherStartupDocument)->Unit(benchmark::kMicrosecond);

// The same key derivation through OpenSSL alone: 1000 rounds, 32 bytes.
void BM_DecipherStartupDocument_Baseline(benchmark::State& state) {
  const Block salt = randomBlock(4);
  const std::string passphrase = kPassphrase;
  Block key;
  for (auto _ : state) {
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(), 32,
                          adsdk::StringCipher::kIterations, EVP_sha1(), 32, key.data()) != 1)
      state.SkipWithError("PBKDF2 failed");
    benchmark::DoNotOptimize(key.data());
  }
}
BENCHMARK(BM_DecipherStartupDocument_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
