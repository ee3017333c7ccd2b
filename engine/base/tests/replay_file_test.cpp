// The replay format on its own: every record kind round-trips bit for bit in
// host-independent little-endian bytes, and each kind of damage is refused
// with its one line.
#include "engine/base/replay_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Builds a replay with at least one record of each kind, filled with values that a careless
// encoding would lose. The tests below depend on its details, such as the frame numbers and which
// loose body moves, so a change here can alter their expected bytes and messages.
Replay sample() {
  Replay r;
  r.header.gameVersion = "v";
  r.header.level = 14;
  // Eight different bytes, so a swapped, repeated or dropped one shows.
  r.header.courseHash = 0x0123456789ABCDEFull;
  r.header.vehicleModel = 9;
  r.header.parkingMode = 1;
  r.header.trailer = 1;
  r.header.seed = 77;
  r.header.frameTime = 1.0 / 60.0;
  // Negative zero and the smallest denormal survive only if the float's bits are kept; rounding,
  // text or flush-to-zero would change them.
  r.inputs = {{0, {1, 0, 0, false, false}},
              {5, {-0.25f, 0.5f, -1, true, false}},
              {9, {-0.25f, -0.0f, std::numeric_limits<float>::denorm_min(), false, true}}};
  using A = ReplayAction;
  // Two actions share frame 3, so their order within a frame has to survive as well.
  r.actions = {{3, A::Recover}, {3, A::NextCamera}, {7, A::Pause}, {8, A::Resume}, {40, A::Retry}};
  ReplaySnapshot plain;
  plain.frame = 0;
  plain.vehicle.body.position[0] = 1104.53f;
  plain.vehicle.body.rotation[1] = 0.7071f;
  plain.vehicle.wheels = {{0.4f, 12.5f, -0.2f}, {0.41f, 12.6f, 0.2f}};
  plain.looseBodies.resize(2);
  plain.looseBodies[1].angularVelocity[2] = -3.5f;
  plain.clock = 0.5f;
  // Starting from a copy leaves loose body 1 identical in both snapshots, which is what lets the
  // encoder refer back to the earlier one.
  ReplaySnapshot rig = plain;
  rig.frame = 30;
  rig.vehicle.hasTrailer = true;
  rig.vehicle.trailer.velocity[2] = 4.25f;
  rig.vehicle.hitchAngle = -0.3f;
  rig.looseBodies[0].position[1] = 2.5f;  // moved; body 1 rests as before
  rig.barrierHits = 2;
  rig.recoveries = 1;
  rig.nitroTaken = 3;
  rig.stunts = 1;
  rig.bayHold = 0.75f;
  // Order matters: the second snapshot leans on the first for its resting body.
  r.snapshots = {plain, rig};
  r.result = {41, true, 24300, 2, 2, 84};
  return r;
}

// Each byte passes through uint8_t because char may be signed; 0xEF would otherwise widen to
// 0xFFFFFFEF and spoil the upper bytes. The caller must make sure four bytes are there from `at`.
std::uint32_t getU32(const std::string& bytes, std::size_t at) {
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= std::uint32_t(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  return n;
}

// Each record's tag and the offset of its length field.
std::vector<std::pair<char, std::size_t>> records(const std::string& bytes) {
  std::vector<std::pair<char, std::size_t>> out;
  // Records begin after four magic bytes and a two-byte version. With just the four-byte checksum
  // left, at + 4 equals the size and the walk stops.
  for (std::size_t at = 6; at + 4 < bytes.size();) {
    const std::uint32_t n = getU32(bytes, at + 1);
    out.emplace_back(bytes[at], at + 1);
    // One tag byte and four length bytes precede the n payload bytes.
    at += 5 + n;
  }
  return out;
}

// Overwrites four existing bytes, low byte first, and never grows the string.
void putU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The last four bytes hold the checksum of all before them. Recomputing it after an edit lets the
// decoder get past that check to the damage under test. The input must be at least four bytes
// long.
std::string resealed(std::string bytes) {
  bytes.resize(bytes.size() - 4);
  const std::uint32_t crc = replayChecksum(bytes);
  bytes.resize(bytes.size() + 4);
  putU32(bytes, bytes.size() - 4, crc);
  return bytes;
}

// The first record of `tag` one byte shorter, checksum made good again.
std::string cutRecord(const std::string& bytes, char tag) {
  for (const auto& [t, lengthAt] : records(bytes))
    if (t == tag) {
      const std::uint32_t n = getU32(bytes, lengthAt);
      std::string cut = bytes;
      // Length and payload shrink together, so the records that follow still start where the walk
      // expects them and this record alone is wrong. The payload must not be empty, or n - 1 would
      // wrap.
      putU32(cut, lengthAt, n - 1);
      cut.erase(lengthAt + 4 + n - 1, 1);
      return resealed(cut);
    }
  // Marks the test failed yet hands back usable bytes, so the remaining cases still run.
  ADD_FAILURE() << "no record " << tag;
  return bytes;
}

// The first record of `tag` removed, checksum made good again.
std::string withoutRecord(const std::string& bytes, char tag) {
  for (const auto& [t, lengthAt] : records(bytes))
    if (t == tag) {
      std::string out = bytes;
      // The tag sits one byte before the length field, so the erased span covers tag, length and
      // payload.
      out.erase(lengthAt - 1, 5 + getU32(bytes, lengthAt));
      return resealed(out);
    }
  ADD_FAILURE() << "no record " << tag;
  return bytes;
}

TEST(ReplayFile, EveryRecordKindRoundTripsBitForBit) {
  const Replay r = sample();
  const std::string bytes = encodeReplay(r);
  std::string error;
  const auto back = decodeReplay(bytes, &error);
  ASSERT_TRUE(back) << error;
  // Encoding the decoded replay again compares everything that is written, down to the bit. A
  // field the encoder left out would go unnoticed, hence the direct field checks after it.
  EXPECT_EQ(encodeReplay(*back), bytes);
  EXPECT_EQ(back->header.courseHash, r.header.courseHash);
  EXPECT_EQ(back->header.trailer, 1);
  EXPECT_EQ(back->header.frameTime, r.header.frameTime);
  ASSERT_EQ(back->inputs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back->inputs[i].controls, r.inputs[i].controls) << i;
  // Float equality treats -0 and 0 as the same, so the sign bit is asked for directly.
  EXPECT_TRUE(std::signbit(back->inputs[2].controls.steerEased)) << "-0 stays -0";
  EXPECT_EQ(back->actions, r.actions);
  ASSERT_EQ(back->snapshots.size(), 2u);
  EXPECT_FALSE(back->snapshots[0].vehicle.hasTrailer);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(compareSnapshots(r.snapshots[i], back->snapshots[i], 0), "") << i;
  EXPECT_EQ(back->snapshots[1].vehicle.hitchAngle, -0.3f);
  EXPECT_EQ(back->snapshots[1].looseBodies[0].position[1], 2.5f);
  EXPECT_EQ(back->snapshots[1].looseBodies[1].angularVelocity[2], -3.5f) << "carried from the one before";
  EXPECT_EQ(back->result, r.result);
}

// A loose body as it was in the snapshot before is not written again.
TEST(ReplayFile, RestingLooseBodiesAreNotRewritten) {
  Replay moving = sample();
  // Body 0 already differs between the sample's snapshots, so this makes body 1 the one extra body
  // to be written.
  moving.snapshots[1].looseBodies[1].position[0] = 7;
  const std::size_t body = 13 * sizeof(float);
  // The sizes differ by exactly 13 floats, 52 bytes where a float takes four, so marking a body as
  // kept or written costs the same either way.
  EXPECT_EQ(encodeReplay(moving).size(), encodeReplay(sample()).size() + body);
}

// The bytes are defined, not the host's layout: magic, version 3 little-endian,
// the header's level and frame time as little-endian integers and IEEE bits.
TEST(ReplayFile, BytesAreLittleEndianWhateverTheHost) {
  const std::string bytes = encodeReplay(sample());
  // The explicit length is needed because the text contains a zero byte, where a plain C string
  // would end.
  EXPECT_EQ(bytes.substr(0, 7), std::string("BYRP\x03\x00H", 7));
  // H, length, then: version length 1, "v", level 14.
  EXPECT_EQ(bytes.substr(11, 6), std::string("\x01v\x0e\x00\x00\x00", 6));
  // The course hash follows, low byte first.
  EXPECT_EQ(bytes.substr(17, 8), std::string("\xEF\xCD\xAB\x89\x67\x45\x23\x01", 8));
  // 1/60 as a double is 0x3F91111111111111.
  EXPECT_NE(bytes.find(std::string("\x11\x11\x11\x11\x11\x11\x91\x3F", 8)), std::string::npos);
}

// Each expected message is compared whole. The bad magic and newer version cases keep their stale
// checksum yet expect their own messages, so the decoder must look at both before the checksum.
TEST(ReplayFile, DamageIsRefusedInOneLine) {
  const std::string good = encodeReplay(sample());
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string newer = good;
  newer[4] = 4;
  std::string longer = good;
  // Claims a payload of 1,048,576 bytes, far more than the file has; the case reseals it so that
  // the length is what gets refused.
  putU32(longer, records(good)[1].second, 1u << 20);
  std::string flipped = good;
  // Flips a single bit and leaves the checksum alone, so the mismatch itself is what is reported.
  flipped[good.size() / 2] ^= 0x10;
  Replay manyWheels = sample();
  // One more than the decoder's limit of 32. The encoder writes it without complaint, with a valid
  // checksum.
  manyWheels.snapshots[0].vehicle.wheels.resize(33);
  Replay badAction = sample();
  badAction.actions[0].action = static_cast<ReplayAction>(9);
  // Removing the first 'S' record drops the snapshot at frame 0, so the one at frame 30 refers to
  // a resting body nobody has supplied. Cutting nine bytes off the end leaves four unrelated bytes
  // where the checksum is read.
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"bad magic", badMagic, "not a replay file"},
      {"newer version", newer, "replay format version 4, this build reads 3"},
      {"kept bodies with nothing before", withoutRecord(good, 'S'),
       "snapshot at frame 30 keeps loose bodies no earlier snapshot holds"},
      {"record longer than the file", resealed(longer), "record cut short"},
      {"count over the cap", encodeReplay(manyWheels), "snapshot with more than 32 wheels"},
      {"unknown action", encodeReplay(badAction), "unknown action 9"},
      {"checksum", flipped, "damaged (checksum mismatch): cut short or altered"},
      {"cut short", good.substr(0, good.size() - 9), "damaged (checksum mismatch): cut short or altered"},
      {"header cut", cutRecord(good, 'H'), "header record of the wrong length"},
      {"input cut", cutRecord(good, 'I'), "input record of the wrong length"},
      {"action cut", cutRecord(good, 'A'), "action record of the wrong length"},
      {"snapshot cut", cutRecord(good, 'S'), "snapshot record of the wrong length"},
      {"result cut", cutRecord(good, 'R'), "result record of the wrong length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that a message from the case before cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(decodeReplay(c.bytes, &error));
    EXPECT_EQ(error, c.says);
  }
}

}  // namespace
}  // namespace engine
