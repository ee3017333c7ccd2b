// The start-up document's cipher and its parts: Rijndael-256 against libmcrypt,
// Base64, PBKDF2, and StringCipher against a text built with other libraries.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "adsdk/crypto/base64.h"
#include "adsdk/crypto/pbkdf2.h"
#include "adsdk/crypto/rijndael256.h"
#include "adsdk/string_cipher.h"
#include "adsdk/tests/mcrypt_reference.h"

namespace adsdk {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Block = std::array<std::uint8_t, 32>;
using crypto::Rijndael256;
using test::McryptRijndael256;

// The passphrase-case failure test spells this same value in capitals, so the two have to change
// together.
constexpr const char* kPassphrase = "test-passphrase!";  // a test value, 16 ASCII characters

// Takes two digits at a time, "1a3e" giving 0x1a, 0x3e. A trailing odd digit is dropped without
// notice, and a pair such as "zz" makes std::stoi throw, which fails the test that called it.
Bytes fromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The container must hold at least 32 elements: copy_n reads that many without a check. Anything
// beyond the first 32 is ignored.
template <typename Container>
Block blockOf(const Container& c) {
  Block b{};
  std::copy_n(c.begin(), b.size(), b.begin());
  return b;
}

// A generator with a fixed seed, so a failing case number comes back with the same data on the
// next run. The C++ standard fixes the output of mt19937, which keeps the data the same across
// standard libraries too. Adding or reordering draws inside a test changes all the data that
// follows them.
class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  Bytes bytes(std::size_t n) {
    Bytes b(n);
    // One draw for each byte, of which the low 8 bits are kept.
    for (auto& x : b) x = static_cast<std::uint8_t>(engine_());
    return b;
  }
  Block block() { return blockOf(bytes(32)); }

 private:
  std::mt19937 engine_;
};

// --- Rijndael-256 -------------------------------------------------------------

// Key 00..1f, plaintext 20..3f. The expected block was computed with libmcrypt and,
// separately, with a direct transcription of the Rijndael definition (no tables).
TEST(Rijndael256Test, KnownBlock) {
  const Block key = blockOf(fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
  const Block plain = blockOf(fromHex("202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"));
  const Bytes expected = fromHex("1a3ee98d342af3e1f836b541ea69ec86531dd193635347bd5d2868db92cf65c2");
  const Rijndael256 cipher(key);
  Block out{};
  cipher.encryptBlock(plain.data(), out.data());
  EXPECT_EQ(Bytes(out.begin(), out.end()), expected);
  // Input and output are the same buffer here, so this also checks that a block can be deciphered
  // in place.
  cipher.decryptBlock(out.data(), out.data());
  EXPECT_EQ(out, plain);
}

// Compares single blocks under 64 random keys. ECB has no chaining, so a mismatch points at the
// block transform or the key schedule and not at the CBC code.
TEST(Rijndael256Test, BlocksMatchLibmcryptBothWays) {
  McryptRijndael256 reference("ecb");
  ASSERT_TRUE(reference.ok());
  Random random(1);
  for (int i = 0; i < 64; ++i) {
    const Block key = random.block();
    const Block block = random.block();
    const Rijndael256 ours(key);

    Block theirs = block;
    // The reference works in place, so the block goes in and the result comes out through the same
    // variable. The IV is empty because ECB uses none.
    ASSERT_TRUE(reference.encrypt(key, {}, theirs));
    Block mine{};
    ours.encryptBlock(block.data(), mine.data());
    EXPECT_EQ(mine, theirs) << "encrypt, case " << i;

    // Starts again from the random block, not from the ciphertext just made. Deciphering is thus
    // checked by itself, and an error in enciphering cannot cancel one in deciphering.
    theirs = block;
    ASSERT_TRUE(reference.decrypt(key, {}, theirs));
    ours.decryptBlock(block.data(), mine.data());
    EXPECT_EQ(mine, theirs) << "decrypt, case " << i;
  }
}

TEST(Rijndael256Test, CbcMatchesLibmcryptBothWays) {
  McryptRijndael256 reference("cbc");
  ASSERT_TRUE(reference.ok());
  Random random(2);
  // From a single block, where only the IV is chained in, up to 256 blocks or 8192 bytes, where a
  // slip in the chaining would carry on through the blocks after it.
  for (const std::size_t blocks : {1u, 2u, 3u, 17u, 256u}) {
    const Block key = random.block();
    const Block iv = random.block();
    const Bytes data = random.bytes(blocks * 32);
    const Rijndael256 ours(key);

    Bytes theirs = data;
    ASSERT_TRUE(reference.encrypt(key, iv, theirs));
    Bytes mine(data.size());
    // A copy, because cbcEncryptBlocks moves the chain value on as it works, and the untouched IV
    // is needed again for deciphering below.
    Block chain = iv;
    ASSERT_TRUE(ours.cbcEncryptBlocks(chain, data, mine));
    EXPECT_EQ(mine, theirs) << "encrypt, " << blocks << " blocks";
    // CBC mixes the last ciphertext block into the next plaintext block, so a caller can encipher
    // long data in several calls if the chain value ends up equal to that block.
    EXPECT_EQ(chain, blockOf(Bytes(mine.end() - 32, mine.end()))) << "the chain goes on from the last block";

    theirs = data;
    ASSERT_TRUE(reference.decrypt(key, iv, theirs));
    mine = data;
    chain = iv;
    // The hard case for CBC: each plaintext block needs the ciphertext block before it, which has
    // already been overwritten when both spans are the same. The cipher has to keep a copy of it.
    ASSERT_TRUE(ours.cbcDecryptBlocks(chain, mine, mine));  // in place
    EXPECT_EQ(mine, theirs) << "decrypt, " << blocks << " blocks";
  }
}

TEST(Rijndael256Test, CbcBlocksRejectPartialBlocksAndSizeMismatch) {
  const Rijndael256 cipher(Block{});
  Block iv{};
  // Both buffers hold 40 bytes, one block and 8 bytes over, so the sizes agree and the partial
  // block is what gets refused.
  Bytes in(40), out(40);
  EXPECT_FALSE(cipher.cbcEncryptBlocks(iv, in, out));
  EXPECT_FALSE(cipher.cbcDecryptBlocks(iv, in, out));
  // Now the input is two whole blocks, but the output is still 40 bytes and could not take the
  // result.
  in.resize(64);
  EXPECT_FALSE(cipher.cbcDecryptBlocks(iv, in, out));
}

TEST(Rijndael256Test, PaddedCbcMatchesLibmcryptAndRoundTrips) {
  McryptRijndael256 reference("cbc");
  ASSERT_TRUE(reference.ok());
  Random random(3);
  // Lengths on both sides of the block borders. The padding comes to 32, 31, 1, 32, 31, 1 and 32
  // bytes in turn, so both the shortest and the longest run are covered.
  for (const std::size_t length : {0u, 1u, 31u, 32u, 33u, 95u, 96u}) {
    const Block key = random.block();
    const Block iv = random.block();
    const Bytes plain = random.bytes(length);

    Bytes padded = plain;
    // The padding is 1 to 32 bytes and never none: 33 bytes get 31 more, while 32 bytes get a
    // whole extra block. Without that block, text ending in a byte such as 1 could not be told
    // from padding.
    const std::size_t pad = 32 - length % 32;
    padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
    // Enciphers in place, so from here on the variable named padded holds the expected ciphertext.
    ASSERT_TRUE(reference.encrypt(key, iv, padded));

    const Bytes mine = crypto::cbcEncrypt(key, iv, plain);
    EXPECT_EQ(mine, padded) << "length " << length;
    EXPECT_EQ(crypto::cbcDecrypt(key, iv, mine), plain) << "length " << length;
  }
}

struct PaddingCase {
  const char* name;
  Bytes lastBlock;  // the deciphered last block
};
// GoogleTest picks this function up by its name and argument type, and failure messages then show
// the case name in place of a dump of the bytes.
void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }

class CbcPaddingTest : public testing::TestWithParam<PaddingCase> {};

// Each last block is enciphered as it is, without padding, so that cbcDecrypt
// finds exactly these bytes at the end.
TEST_P(CbcPaddingTest, BadPaddingFailsWithoutThrowing) {
  const Block key{1, 2, 3};
  const Block iv{4, 5, 6};
  // A harmless first block, so the block under test is the second and last one and is deciphered
  // against ciphertext, not against the IV.
  Bytes plain(32, 'x');
  plain.insert(plain.end(), GetParam().lastBlock.begin(), GetParam().lastBlock.end());
  Bytes cipher(plain.size());
  Block chain = iv;
  ASSERT_TRUE(Rijndael256(key).cbcEncryptBlocks(chain, plain, cipher));
  EXPECT_EQ(crypto::cbcDecrypt(key, iv, cipher), std::nullopt);
}

// A block of one repeated byte with its end replaced: block('a', {4, 3, 4, 4}) is 28 times 'a' and
// then those four bytes. The tail may have at most 32 bytes, since a longer one would be written
// before the start of the vector.
Bytes block(std::uint8_t fill, std::initializer_list<std::uint8_t> tail) {
  Bytes b(32, fill);
  std::copy(tail.begin(), tail.end(), b.end() - static_cast<std::ptrdiff_t>(tail.size()));
  return b;
}

// Valid padding is a last byte n from 1 to 32 with the last n bytes all equal to n. The first
// three cases put n out of range. In the others n is in range but one byte of the run differs:
// {'a', 2} announces two bytes, and the one before the last is not 2.
INSTANTIATE_TEST_SUITE_P(Cases, CbcPaddingTest,
                         testing::Values(PaddingCase{"LastByteZero", block('a', {0})},
                                         PaddingCase{"LastByteAboveBlock", block('a', {33})},
                                         PaddingCase{"LastByteFF", block('a', {0xff})},
                                         PaddingCase{"ShortRunOfTwo", block('a', {'a', 2})},
                                         PaddingCase{"ShortRunOfFour", block('a', {4, 3, 4, 4})},
                                         PaddingCase{"WholeBlockOneOff", block(32, {31, 32})},
                                         PaddingCase{"WholeBlockFirstByteOff",
                                                     [] {
                                                       // Round brackets matter: this is 32 bytes of value
                                                       // 32, a valid whole block of padding, where braces
                                                       // would give two bytes. Changing the first byte then
                                                       // spoils the one farthest from the end, which a
                                                       // check that stops early would miss.
                                                       Bytes b(32, 32);
                                                       b[0] = 0;
                                                       return b;
                                                     }()}),
                         [](const testing::TestParamInfo<PaddingCase>& info) { return info.param.name; });

// The padding rule adds at least one byte, so even an empty text gives 32 bytes of ciphertext and
// an empty input cannot be valid. 33 and 63 lie just above one block and just below two.
TEST(Rijndael256Test, CbcDecryptRejectsEmptyAndPartialCiphertext) {
  const Block key{}, iv{};
  EXPECT_EQ(crypto::cbcDecrypt(key, iv, Bytes{}), std::nullopt);
  EXPECT_EQ(crypto::cbcDecrypt(key, iv, Bytes(33)), std::nullopt);
  EXPECT_EQ(crypto::cbcDecrypt(key, iv, Bytes(63)), std::nullopt);
}

// --- Base64 -------------------------------------------------------------------

struct Base64Case {
  const char* text;
  Bytes bytes;
};
void PrintTo(const Base64Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Base64Test : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, EncodesAndDecodes) {
  EXPECT_EQ(crypto::base64Encode(GetParam().bytes), GetParam().text);
  // For the empty text the decoder must return an optional that holds an empty vector. Returning
  // nullopt would compare unequal, so "nothing to decode" stays distinct from "not Base64".
  EXPECT_EQ(crypto::base64Decode(GetParam().text), GetParam().bytes);
}

// The RFC 4648 examples, and the two characters beyond letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rfc4648, Base64Test,
    testing::Values(Base64Case{"", {}}, Base64Case{"Zg==", bytesOf("f")}, Base64Case{"Zm8=", bytesOf("fo")},
                    Base64Case{"Zm9v", bytesOf("foo")}, Base64Case{"Zm9vYg==", bytesOf("foob")},
                    Base64Case{"Zm9vYmE=", bytesOf("fooba")}, Base64Case{"Zm9vYmFy", bytesOf("foobar")},
                    Base64Case{"+/8=", {0xfb, 0xff}}, Base64Case{"AAD/", {0x00, 0x00, 0xff}}));

// The parameter is a std::string and not a C string because one case has a zero byte in the
// middle, which would end a C string early.
class Base64InvalidTest : public testing::TestWithParam<std::string> {};

// The stray-bit cases differ from valid text by one character: "Zg==" is "f", while "Zh==" sets a
// bit that belongs to no output byte. Accepting it would let two texts stand for the same bytes.
TEST_P(Base64InvalidTest, IsRejected) { EXPECT_EQ(crypto::base64Decode(GetParam()), std::nullopt); }

using namespace std::string_literals;

// All but the first three have a length that is a multiple of four, so each fails
// for its own reason.
INSTANTIATE_TEST_SUITE_P(Cases, Base64InvalidTest,
                         testing::Values("Zg"s, "Zg="s, "Zm9vY"s,                 // not whole groups
                                         "Zm9vYmF\n"s, " Zm9vYmF"s, "Zm9 Yg=="s,  // white space
                                         "Zm9v\r\nYg"s, "\tZm9vYg="s,             // line break, tab
                                         "Zg==Zg=="s,                             // padding before the end
                                         "Z==="s, "===="s,                        // too much padding
                                         "Zh=="s, "Zm9="s,  // stray bits under the padding
                                         "Zm-v"s, "Zm_v"s,  // the URL-safe alphabet
                                         "Zm9v\xc3\xa9"s
                                         "AA"s,
                                         "Zm9v\0AAA"s));

// --- PBKDF2-HMAC-SHA1 ------------------------------------------------------------

struct Pbkdf2Case {
  // Password and salt are std::string so that the vector with zero bytes inside both keeps its
  // full length.
  std::string password;
  std::string salt;
  int iterations;
  const char* keyHex;
};
void PrintTo(const Pbkdf2Case& c, std::ostream* os) { *os << c.iterations << " iterations, " << c.keyHex; }

class Pbkdf2Test : public testing::TestWithParam<Pbkdf2Case> {};

TEST_P(Pbkdf2Test, MatchesRfc6070) {
  const Pbkdf2Case& c = GetParam();
  // The expected hex text sets the output length: 40 digits ask for 20 bytes, 50 for 25 and 32 for
  // 16. SHA-1 yields 20 bytes at a time, so 25 needs a second PBKDF2 block cut short, and 16 needs
  // the first one cut.
  Bytes key(std::string_view(c.keyHex).size() / 2);
  ASSERT_TRUE(crypto::pbkdf2HmacSha1(c.password, bytesOf(c.salt), c.iterations, key));
  EXPECT_EQ(key, fromHex(c.keyHex));
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Pbkdf2Test,
    testing::Values(Pbkdf2Case{"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
                    Pbkdf2Case{"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
                    Pbkdf2Case{"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
                    Pbkdf2Case{"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
                               "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
                    Pbkdf2Case{"pass\0word"s, "sa\0lt"s, 4096, "56fa6aa75548099dcc37d7f03425e0c3"}));

TEST(Pbkdf2ArgumentsTest, RejectsNoIterationsAndNoOutput) {
  // Filled with a value other than zero, so the check after the call proves that a refused
  // derivation clears the buffer and leaves no old bytes that might pass for a key.
  Bytes key(32, 0xaa);
  EXPECT_FALSE(crypto::pbkdf2HmacSha1("password", bytesOf("salt"), 0, key));
  EXPECT_EQ(key, Bytes(32, 0));
  EXPECT_FALSE(crypto::pbkdf2HmacSha1("password", bytesOf("salt"), 1, std::span<std::uint8_t>{}));
}

// --- StringCipher ---------------------------------------------------------------

// The enciphered text built without any of our cipher code: OpenSSL's PBKDF2 and
// Base64, libmcrypt's Rijndael-256, the layout and padding written out here.
std::string encipherIndependently(const Bytes& plain, const std::string& passphrase, const Block& salt,
                                  const Block& iv) {
  Block key{};
  // 1000 iterations and a 32-byte key have to match what StringCipher uses, or the texts built
  // here could not be read by it. OpenSSL returns 1 on success. EXPECT is used because the ASSERT
  // macros only work in functions that return void.
  EXPECT_EQ(PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(), 32, 1000,
                              EVP_sha1(), 32, key.data()),
            1);
  Bytes body = plain;
  // 40 bytes of text leave 8 in the second block, so 24 bytes of value 24 are added and the body
  // becomes 64 bytes.
  const std::size_t pad = 32 - plain.size() % 32;
  body.insert(body.end(), pad, static_cast<std::uint8_t>(pad));
  McryptRijndael256 reference("cbc");
  EXPECT_TRUE(reference.encrypt(key, iv, body));
  // The layout is 32 bytes of salt, 32 of IV, then the ciphertext. Salt and IV travel in the clear
  // because the reader needs them to derive the key and start the chain.
  Bytes all(salt.begin(), salt.end());
  all.insert(all.end(), iv.begin(), iv.end());
  all.insert(all.end(), body.begin(), body.end());
  // Four characters for each started group of three bytes, plus one for the zero byte that
  // EVP_EncodeBlock writes at the end. 128 bytes need 172 + 1. The returned count leaves out that
  // zero byte, so the resize trims the string to 172.
  std::string text(4 * ((all.size() + 2) / 3) + 1, '\0');
  text.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                                       all.data(), static_cast<int>(all.size()))));
  return text;
}

// The inverse, to look inside what Encrypt produced.
Bytes decipherIndependently(const std::string& text, const std::string& passphrase) {
  // Larger than needed, since decoding turns four characters into three bytes. It is cut to size
  // below.
  Bytes all(text.size(), 0);
  const int n = EVP_DecodeBlock(all.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  // Salt, IV and one block of ciphertext make 96 bytes, the least that an enciphered text can
  // hold.
  EXPECT_GE(n, 96);
  // EVP_DecodeBlock counts whole groups of three: 128 bytes are encoded with one '=', decode to
  // 129, and lose that one byte here. Left in, it would make the body a partial block.
  all.resize(static_cast<std::size_t>(n) -
             std::count(text.end() - 2, text.end(), '='));  // EVP keeps pad bytes
  Block key{};
  EXPECT_EQ(PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), all.data(), 32, 1000,
                              EVP_sha1(), 32, key.data()),
            1);
  Bytes body(all.begin() + 64, all.end());
  McryptRijndael256 reference("cbc");
  EXPECT_TRUE(reference.decrypt(key, Bytes(all.begin() + 32, all.begin() + 64), body));
  return body;  // padding left in place
}

// The letters a to z over and over, so blocks that are swapped or shifted show up in a comparison.
// Each letter is one byte, so n is the exact length in bytes.
std::string repeated(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

class StringCipherRoundTripTest : public testing::TestWithParam<std::string> {};

TEST_P(StringCipherRoundTripTest, DecryptGivesBackWhatEncryptTook) {
  const std::string& text = GetParam();
  const std::string enciphered = StringCipher::Encrypt(text, kPassphrase);
  // An empty result means failure. Even the empty text has to give a non-empty one, as salt, IV
  // and a block of padding are still written.
  ASSERT_FALSE(enciphered.empty());
  // For the empty text this line alone proves little, because Decrypt also returns an empty string
  // on failure. The independent deciphering below settles that case.
  EXPECT_EQ(StringCipher::Decrypt(enciphered, kPassphrase), text);

  // Salt, IV, then whole blocks holding the text and its padding.
  const std::size_t expectedBytes = 64 + (text.size() / 32 + 1) * 32;
  // 31 bytes of text give 96 bytes and 128 characters; 32 bytes need another block for the padding
  // and give 128 bytes and 172 characters.
  EXPECT_EQ(enciphered.size(), (expectedBytes + 2) / 3 * 4);
  const Bytes body = decipherIndependently(enciphered, kPassphrase);
  ASSERT_EQ(body.size(), expectedBytes - 64);
  EXPECT_EQ(std::string(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(text.size())), text);
  // The last byte states the padding length, which is 32 when the text fills its blocks exactly.
  EXPECT_EQ(body.back(), 32 - text.size() % 32);
}

// The repeated texts sit just below, on and just above one and two blocks, where the padding
// length jumps. The text with umlauts and other scripts has more bytes than characters, so a
// length counted in characters would show.
INSTANTIATE_TEST_SUITE_P(Texts, StringCipherRoundTripTest,
                         testing::Values("", "x", "<xml xmlURL=\"https://example.invalid/ads.xml\"/>",
                                         "Grüße aus Köln, 東京, 🚚 — ½", repeated(31), repeated(32),
                                         repeated(33), repeated(63), repeated(64), repeated(65),
                                         repeated(2048)));

TEST(StringCipherTest, DecryptsATextBuiltByOtherLibraries) {
  Random random(4);
  const std::string text = "<config xmlURL=\"https://example.invalid/c.xml\"/>\nÜmlaut ✓";
  // The order in which the two random blocks are drawn is up to the compiler, so salt and IV may
  // trade values. Either way the text is valid and the test means the same.
  const std::string enciphered =
      encipherIndependently(bytesOf(text), kPassphrase, random.block(), random.block());
  EXPECT_EQ(StringCipher::Decrypt(enciphered, kPassphrase), text);
}

// Equal texts must not be recognisable as equal once enciphered, so Encrypt has to draw fresh
// random values for each call.
TEST(StringCipherTest, SameTextTwiceGivesDifferentTexts) {
  const std::string a = StringCipher::Encrypt("same", kPassphrase);
  const std::string b = StringCipher::Encrypt("same", kPassphrase);
  EXPECT_NE(a, b);
  EXPECT_EQ(StringCipher::Decrypt(a, kPassphrase), "same");
  EXPECT_EQ(StringCipher::Decrypt(b, kPassphrase), "same");

  // Salt and IV are separate draws, not one value twice.
  const auto decoded = crypto::base64Decode(a);
  ASSERT_TRUE(decoded);
  // Compares bytes 0 to 31, the salt, with bytes 32 to 63, the IV.
  EXPECT_FALSE(std::equal(decoded->begin(), decoded->begin() + 32, decoded->begin() + 32));
}

// The refusal shows as an empty string, which cannot be mistaken for an enciphered text because
// those are never empty.
TEST(StringCipherTest, EncryptRefusesTextThatIsNotUtf8) {
  EXPECT_EQ(StringCipher::Encrypt("caf\xe9", kPassphrase), "");           // Latin-1
  EXPECT_EQ(StringCipher::Encrypt("\xed\xa0\x80", kPassphrase), "");      // a surrogate
  EXPECT_EQ(StringCipher::Encrypt("\xc0\xaf", kPassphrase), "");          // overlong '/'
  EXPECT_EQ(StringCipher::Encrypt("\xf4\x90\x80\x80", kPassphrase), "");  // above U+10FFFF
  EXPECT_EQ(StringCipher::Encrypt("\xe2\x82", kPassphrase), "");          // cut short
}

struct FailureCase {
  const char* name;
  std::string cipherText;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StringCipherFailureTest : public testing::TestWithParam<FailureCase> {};

// Decrypt reports no reason, and its failure value equals a deciphered empty text. The cases that
// carry enciphered text therefore hold non-empty text, so a missing check would show as a result
// other than "".
TEST_P(StringCipherFailureTest, GivesTheEmptyString) {
  EXPECT_EQ(StringCipher::Decrypt(GetParam().cipherText, kPassphrase), "");
}

// Steps of 7 from the seed: seed 1 gives 1, 8, 15 and so on up to 218. Larger seeds wrap round at
// 256. Fixed values keep the failure cases the same in each run, and seeds 1 and 2 differ in each
// byte.
Block fixedBlock(std::uint8_t seed) {
  Block b{};
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + 7 * i);
  return b;
}

// A valid text with its decoded bytes cut or extended, then encoded again.
std::string reshaped(std::size_t keepBytes, std::size_t appendBytes) {
  // 40 letters and 24 bytes of padding make 64 bytes of ciphertext, so the decoded text has 128
  // bytes: salt, IV and two blocks.
  const std::string good =
      encipherIndependently(bytesOf(repeated(40)), kPassphrase, fixedBlock(1), fixedBlock(2));
  Bytes all = *crypto::base64Decode(good);
  // The minimum lets a caller pass a large number such as 1000 for "keep all"; a plain resize
  // would add zero bytes instead.
  all.resize(std::min(keepBytes, all.size()));
  all.insert(all.end(), appendBytes, 0x5a);
  // Encoding again keeps the Base64 itself valid, so what Decrypt has to refuse is the length of
  // the decoded data.
  return crypto::base64Encode(all);
}

// A wrong key turns the text into noise, and noise can end in valid-looking padding about once in
// 256 tries. With fixed salt and IV the outcome is settled once and does not change from run to
// run.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringCipherFailureTest,
    testing::Values(
        FailureCase{"WrongPassphrase", encipherIndependently(bytesOf(repeated(40)), "other-passphrase",
                                                             fixedBlock(1), fixedBlock(2))},
        FailureCase{"PassphraseOfOtherCase", encipherIndependently(bytesOf(repeated(40)), "TEST-PASSPHRASE!",
                                                                   fixedBlock(1), fixedBlock(2))},
        FailureCase{"Empty", ""}, FailureCase{"NotBase64", "this is not base64!"},
        FailureCase{"Base64WithLineBreaks",
                    [] {
                      std::string t = reshaped(1000, 0);
                      // The first break goes after 64 characters. The second position, 130, counts
                      // those 64, the two break characters and 64 more, so both lines have the
                      // same length. The text grows from 172 to 176 characters, still a multiple
                      // of four, so its length alone does not give it away.
                      t.insert(64, "\r\n");
                      t.insert(130, "\r\n");
                      return t;
                    }()},
        FailureCase{"FewerThan64Bytes", reshaped(63, 0)}, FailureCase{"SaltAndIvOnly", reshaped(64, 0)},
        FailureCase{"CiphertextNotWholeBlocks", reshaped(1000, 1)},
        FailureCase{"LastBlockCut", reshaped(64 + 64 - 1, 0)},
        FailureCase{"ValidPaddingButNotUtf8", encipherIndependently({'o', 'k', 0xff, 0xfe}, kPassphrase,
                                                                    fixedBlock(1), fixedBlock(2))}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adsdk
