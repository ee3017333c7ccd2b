/*
 * Encodes a Replay as a magic, a version, tagged records with lengths and a closing CRC-32,
 * decodes such bytes with strict checks, and describes the first difference between two snapshots.
 * Writer and Reader are mirror images: the order of puts in encodeReplay has to match the order of
 * gets in the read functions. Inputs and loose bodies are stored as changes against the record of
 * their kind before, so both sides carry the same running state, and records can only be decoded
 * from the start. A separate process-wide observer is told of replay actions as they are noted.
 */
#include "engine/base/replay_file.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace engine {

namespace {

constexpr char kMagic[4] = {'B', 'Y', 'R', 'P'};
constexpr std::size_t kMaxWheels = 32;
constexpr std::size_t kMaxLooseBodies = 4096;
constexpr std::size_t kMaxGameVersion = 64;
enum Tag : std::uint8_t { kHeader = 'H', kInput = 'I', kAction = 'A', kSnapshot = 'S', kResult = 'R' };
// Which controls an input record carries.
enum ControlBit : std::uint8_t {
  kThrottleBit = 1,
  kSteerEasedBit = 2,
  kSteerDirectBit = 4,
  kHandbrakeBit = 8,
  kAutopilotBit = 16
};

// Table-driven CRC-32, a byte a step. The table is built once, on the first call, by running each
// index through eight single-bit steps of the reflected polynomial.
std::uint32_t crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : bytes) c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The unsigned integer of a type's width, for its bytes.
template <class T>
using Unsigned =
    std::conditional_t<sizeof(T) == 1, std::uint8_t,
                       std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                          std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

class Writer {
 public:
  std::string out;
  // Little-endian, whatever the host; floats as their IEEE-754 bits.
  template <class T>
  void put(T value) {
    static_assert(std::is_arithmetic_v<T>);
    const auto bits = std::bit_cast<Unsigned<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }
  void floats(const float* v, int n) {
    for (int i = 0; i < n; ++i) put(v[i]);
  }
  void body(const BodySnapshot& b) {
    floats(b.position, 3);
    floats(b.rotation, 4);
    floats(b.velocity, 3);
    floats(b.angularVelocity, 3);
  }
  // A record: its tag, its payload's length, the payload `fill` writes.
  template <class Fill>
  void record(Tag tag, Fill fill) {
    put(static_cast<std::uint8_t>(tag));
    // The payload's length is unknown until fill has run, so four zero bytes hold its place and
    // are patched after. With lengthAt 7 and a payload of 5 bytes, out ends at 16, and 16 - 7 - 4
    // gives 5.
    const std::size_t lengthAt = out.size();
    put(std::uint32_t{0});
    fill();
    const auto length = static_cast<std::uint32_t>(out.size() - lengthAt - 4);
    for (std::size_t i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
};

// A cursor over bytes it does not own. The first read past the end clears ok_ for good; from then
// on reads return zero or empty and the position stays put, so a caller can read a run of fields
// and test ok() once after them.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == bytes_.size(); }
  template <class T>
  T get() {
    static_assert(std::is_arithmetic_v<T>);
    if (!ok_ || bytes_.size() - at_ < sizeof(T)) {
      ok_ = false;
      return T{};
    }
    Unsigned<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= static_cast<Unsigned<T>>(static_cast<std::uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += sizeof(T);
    return std::bit_cast<T>(bits);
  }
  void floats(float* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = get<float>();
  }
  std::string text(std::size_t length) {
    // Compares with what is left before copying, so a huge length from a damaged file allocates
    // nothing. at_ never passes the size, so the subtraction cannot wrap.
    if (!ok_ || bytes_.size() - at_ < length) {
      ok_ = false;
      return {};
    }
    std::string s(bytes_.substr(at_, length));
    at_ += length;
    return s;
  }
  void body(BodySnapshot& b) {
    floats(b.position, 3);
    floats(b.rotation, 4);
    floats(b.velocity, 3);
    floats(b.angularVelocity, 3);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

bool finite(const BodySnapshot& b) {
  for (const float* v : {b.position, b.velocity, b.angularVelocity})
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(v[i])) return false;
  for (const float r : b.rotation)
    if (!std::isfinite(r)) return false;
  return true;
}

// Fills the header in the order encodeReplay writes it. Range checks come after the length check,
// since a short record leaves zeros in the fields it lacks.
std::optional<ReplayHeader> readHeader(Reader& r, std::string* error) {
  ReplayHeader h;
  const auto versionLength = r.get<std::uint8_t>();
  if (versionLength > kMaxGameVersion) {
    *error = "game version longer than 64 bytes";
    return std::nullopt;
  }
  h.gameVersion = r.text(versionLength);
  h.level = r.get<std::int32_t>();
  h.courseHash = r.get<std::uint64_t>();
  h.vehicleModel = r.get<std::int32_t>();
  h.parkingMode = r.get<std::int32_t>();
  h.trailer = r.get<std::int32_t>();
  h.seed = r.get<std::uint64_t>();
  h.frameTime = r.get<double>();
  if (!r.ok() || !r.atEnd()) {
    *error = "header record of the wrong length";
    return std::nullopt;
  }
  // Stated as a negated range so that a NaN, for which both comparisons are false, is refused too.
  if (!(h.frameTime >= 0.0001 && h.frameTime <= 1)) {
    *error = "frame time out of range 0.0001..1";
    return std::nullopt;
  }
  if (h.level < 0 || h.level > 99 || h.vehicleModel < 0 || h.vehicleModel > 99 || h.parkingMode < 0 ||
      h.parkingMode > 1 || h.trailer < 0 || h.trailer > 99) {
    *error = "level, vehicle model, parking mode or trailer out of range";
    return std::nullopt;
  }
  return h;
}

// An input record holds only the controls that changed, so the result starts as a copy of held,
// the controls of the input before, and the marked fields overwrite it.
bool readInput(Reader& r, ReplayInput& in, const ReplayControls& held, std::string* error) {
  in.frame = r.get<std::uint32_t>();
  const auto bits = r.get<std::uint8_t>();
  in.controls = held;
  // 0x1F is 1 + 2 + 4 + 8 + 16, the five ControlBit values. An unknown bit would announce a field
  // of unknown size, so the record is refused before its fields are read; a new control has to
  // widen this mask.
  if (bits & ~0x1F) {
    *error = "input record with unknown controls";
    return false;
  }
  if (bits & kThrottleBit) in.controls.throttle = r.get<float>();
  if (bits & kSteerEasedBit) in.controls.steerEased = r.get<float>();
  if (bits & kSteerDirectBit) in.controls.steerDirect = r.get<float>();
  if (bits & kHandbrakeBit) in.controls.handbrake = r.get<std::uint8_t>() != 0;
  if (bits & kAutopilotBit) in.controls.autopilot = r.get<std::uint8_t>() != 0;
  if (!r.ok() || !r.atEnd()) {
    *error = "input record of the wrong length";
    return false;
  }
  for (const float v : {in.controls.throttle, in.controls.steerEased, in.controls.steerDirect})
    if (!(v >= -1 && v <= 1)) {
      *error = "input at frame " + std::to_string(in.frame) + " out of range -1..1";
      return false;
    }
  return true;
}

// Loose bodies are stored as a mask of those written in full, a bit a body
// from the lowest; the others are as in the snapshot before, which has as many
// (most lie at rest: BM_Level14Recording/1, the replay's bytes a minute).
std::size_t maskBytes(std::size_t bodies) { return (bodies + 7) / 8; }

// Compares bits, not values, so 0 and -0 differ. A needless difference only costs the bytes of a
// body written in full, while treating different bits as equal would alter the replay.
bool sameBody(const BodySnapshot& a, const BodySnapshot& b) {
  return std::memcmp(&a, &b, sizeof(BodySnapshot)) == 0;
}

// previous is the snapshot decoded just before, or null for the first; bodies not marked in the
// mask are copied from it, so snapshots have to be read in file order.
bool readSnapshot(Reader& r, ReplaySnapshot& s, const ReplaySnapshot* previous, std::string* error) {
  s.frame = r.get<std::uint32_t>();
  r.body(s.vehicle.body);
  const auto wheels = r.get<std::uint8_t>();
  if (wheels > kMaxWheels) {
    *error = "snapshot with more than 32 wheels";
    return false;
  }
  s.vehicle.wheels.resize(wheels);
  for (WheelSnapshot& w : s.vehicle.wheels) {
    w.suspensionLength = r.get<float>();
    w.spin = r.get<float>();
    w.steerAngle = r.get<float>();
  }
  const auto loose = r.get<std::uint16_t>();
  if (loose > kMaxLooseBodies) {
    *error = "snapshot with more than 4096 loose bodies";
    return false;
  }
  if (!r.ok()) {
    *error = "snapshot record cut short";
    return false;
  }
  std::vector<std::uint8_t> written(maskBytes(loose));
  for (std::uint8_t& byte : written) byte = r.get<std::uint8_t>();
  // The last byte's spare bits have to be zero. With 10 bodies the second byte uses bits 0 and 1,
  // so anything left after a shift by 2 is an error; a multiple of 8 has no spare bits to test.
  if (loose % 8 && !written.empty() && (written.back() >> (loose % 8)) != 0) {
    *error = "snapshot marks loose bodies past its count";
    return false;
  }
  s.looseBodies.resize(loose);
  for (std::size_t i = 0; i < loose; ++i) {
    // Body 10 is bit 2 of byte 1. A clear bit takes the body from the previous snapshot, which
    // must hold the same count for the index to stand for the same body.
    if (written[i / 8] >> (i % 8) & 1) {
      r.body(s.looseBodies[i]);
    } else if (previous && previous->looseBodies.size() == loose) {
      s.looseBodies[i] = previous->looseBodies[i];
    } else {
      *error =
          "snapshot at frame " + std::to_string(s.frame) + " keeps loose bodies no earlier snapshot holds";
      return false;
    }
  }

  s.clock = r.get<float>();
  s.barrierHits = r.get<std::uint16_t>();
  s.recoveries = r.get<std::uint16_t>();
  s.nitroTaken = r.get<std::uint16_t>();
  s.stunts = r.get<std::uint16_t>();
  s.bayHold = r.get<float>();
  const auto trailer = r.get<std::uint8_t>();
  s.vehicle.hasTrailer = trailer == 1;
  if (s.vehicle.hasTrailer) {
    r.body(s.vehicle.trailer);
    s.vehicle.hitchAngle = r.get<float>();
  }
  if (!r.ok() || !r.atEnd() || trailer > 1) {
    *error = "snapshot record of the wrong length";
    return false;
  }
  bool allFinite = finite(s.vehicle.body) && std::isfinite(s.clock) && std::isfinite(s.bayHold) &&
                   finite(s.vehicle.trailer) && std::isfinite(s.vehicle.hitchAngle);
  for (const BodySnapshot& b : s.looseBodies) allFinite = allFinite && finite(b);
  if (!allFinite) {
    *error = "snapshot at frame " + std::to_string(s.frame) + " holds a number that is not finite";
    return false;
  }
  return true;
}

bool readResult(Reader& r, ReplayResult& res, std::string* error) {
  res.frames = r.get<std::uint32_t>();
  const auto completed = r.get<std::uint8_t>();
  res.completed = completed != 0;
  res.timeMs = r.get<std::int32_t>();
  res.stars = r.get<std::int32_t>();
  res.barrierHits = r.get<std::int32_t>();
  res.accuracy = r.get<std::int32_t>();
  if (!r.ok() || !r.atEnd() || completed > 1) {
    *error = "result record of the wrong length";
    return false;
  }
  // accuracy may be -1 besides 0 to 100. The cap on frames also bounds the frame numbers of the
  // other records, since decodeReplay refuses those past res.frames.
  if (res.frames > kMaxReplayFrames || res.timeMs < 0 || res.stars < 0 || res.stars > 3 ||
      res.barrierHits < 0 || res.accuracy < -1 || res.accuracy > 100) {
    *error = "result out of range";
    return false;
  }
  return true;
}

// Records only the first difference: once out holds text, later calls return at once, so callers
// can chain comparisons without testing between them.
void compareFloat(std::string& out, const std::string& what, float expected, float actual, float tolerance) {
  if (!out.empty()) return;
  // A difference equal to the tolerance passes; a NaN on either side fails the test and is
  // reported.
  if (std::fabs(expected - actual) <= tolerance) return;
  out = what + " " + std::to_string(expected) + " vs " + std::to_string(actual);
}

void compareBody(std::string& out, const std::string& what, const BodySnapshot& e, const BodySnapshot& a,
                 float tolerance) {
  static const char* kAxis[] = {"x", "y", "z", "w"};
  for (int i = 0; i < 3; ++i)
    compareFloat(out, what + " position " + kAxis[i], e.position[i], a.position[i], tolerance);
  for (int i = 0; i < 4; ++i)
    compareFloat(out, what + " rotation " + kAxis[i], e.rotation[i], a.rotation[i], tolerance);
  for (int i = 0; i < 3; ++i)
    compareFloat(out, what + " velocity " + kAxis[i], e.velocity[i], a.velocity[i], tolerance);
  for (int i = 0; i < 3; ++i)
    compareFloat(out, what + " angular velocity " + kAxis[i], e.angularVelocity[i], a.angularVelocity[i],
                 tolerance);
}

std::function<void(ReplayAction)>& actionObserver() {
  static std::function<void(ReplayAction)> observer;
  return observer;
}

}  // namespace

void setReplayActionObserver(std::function<void(ReplayAction)> observer) {
  actionObserver() = std::move(observer);
}

// Does nothing while no observer is set, so callers need not check.
void noteReplayAction(ReplayAction action) {
  if (const auto& observer = actionObserver()) observer(action);
}

std::uint32_t replayChecksum(std::string_view bytes) { return crc32(bytes); }

std::uint64_t contentHash(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : bytes) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Each list has to be sorted by frame already, since nothing is sorted here and decodeReplay
// refuses frames that go back. Counts are narrowed to one byte for wheels and two for loose
// bodies, so they have to stay within kMaxWheels and kMaxLooseBodies for the result to decode.
std::string encodeReplay(const Replay& replay) {
  Writer w;
  w.out.append(kMagic, 4);
  w.put(kReplayFormatVersion);
  const ReplayHeader& h = replay.header;
  w.record(kHeader, [&] {
    const std::string version = h.gameVersion.substr(0, kMaxGameVersion);
    w.put(static_cast<std::uint8_t>(version.size()));
    w.out += version;
    w.put(h.level);
    w.put(h.courseHash);
    w.put(h.vehicleModel);
    w.put(h.parkingMode);
    w.put(h.trailer);
    w.put(h.seed);
    w.put(h.frameTime);
  });
  // Inputs, actions and snapshots interleave in frame order, as they were recorded.
  std::size_t nextSnapshot = 0, nextAction = 0;
  const ReplaySnapshot* previous = nullptr;
  // Writes pending actions, then pending snapshots, up to and including frame. Both cursors only
  // move forward, so each is written once. Before an input at frame 120 come those at 100 and 120,
  // while one at 121 waits. The decoder checks frame order within each kind, not across kinds.
  const auto putSnapshotsUpTo = [&](std::uint64_t frame) {
    for (; nextAction < replay.actions.size() && replay.actions[nextAction].frame <= frame; ++nextAction) {
      const ReplayActionAt& a = replay.actions[nextAction];
      w.record(kAction, [&] {
        w.put(a.frame);
        w.put(static_cast<std::uint8_t>(a.action));
      });
    }
    for (; nextSnapshot < replay.snapshots.size() && replay.snapshots[nextSnapshot].frame <= frame;
         ++nextSnapshot) {
      const ReplaySnapshot& s = replay.snapshots[nextSnapshot];
      w.record(kSnapshot, [&] {
        w.put(s.frame);
        w.body(s.vehicle.body);
        w.put(static_cast<std::uint8_t>(s.vehicle.wheels.size()));
        for (const WheelSnapshot& wheel : s.vehicle.wheels) {
          w.put(wheel.suspensionLength);
          w.put(wheel.spin);
          w.put(wheel.steerAngle);
        }
        const std::size_t loose = s.looseBodies.size();
        // The same test readSnapshot makes before it copies a body; if the two disagreed, a body
        // left out here could not be restored.
        const bool keepable = previous && previous->looseBodies.size() == loose;
        std::vector<std::uint8_t> written(maskBytes(loose));
        for (std::size_t i = 0; i < loose; ++i)
          if (!keepable || !sameBody(s.looseBodies[i], previous->looseBodies[i]))
            written[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        // The count goes ahead of the mask because the reader works out the mask's size from it.
        w.put(static_cast<std::uint16_t>(loose));
        for (const std::uint8_t byte : written) w.put(byte);
        for (std::size_t i = 0; i < loose; ++i)
          if (written[i / 8] >> (i % 8) & 1) w.body(s.looseBodies[i]);

        w.put(s.clock);
        w.put(s.barrierHits);
        w.put(s.recoveries);
        w.put(s.nitroTaken);
        w.put(s.stunts);
        w.put(s.bayHold);
        w.put(static_cast<std::uint8_t>(s.vehicle.hasTrailer));
        if (s.vehicle.hasTrailer) {
          w.body(s.vehicle.trailer);
          w.put(s.vehicle.hitchAngle);
        }
      });
      previous = &s;
    }
  };
  // Both sides start from a default ReplayControls, so the first record carries just what differs
  // from the defaults. Changing those defaults would change what existing files decode to.
  ReplayControls held;
  for (const ReplayInput& in : replay.inputs) {
    putSnapshotsUpTo(in.frame);
    const ReplayControls& c = in.controls;
    // With throttle and handbrake changed, bits is 1 + 8 = 9 and the payload is 4 + 1 + 4 + 1 = 10
    // bytes. An input with no change is still written, with bits 0.
    std::uint8_t bits = 0;
    if (c.throttle != held.throttle) bits |= kThrottleBit;
    if (c.steerEased != held.steerEased) bits |= kSteerEasedBit;
    if (c.steerDirect != held.steerDirect) bits |= kSteerDirectBit;
    if (c.handbrake != held.handbrake) bits |= kHandbrakeBit;
    if (c.autopilot != held.autopilot) bits |= kAutopilotBit;
    w.record(kInput, [&] {
      w.put(in.frame);
      w.put(bits);
      if (bits & kThrottleBit) w.put(c.throttle);
      if (bits & kSteerEasedBit) w.put(c.steerEased);
      if (bits & kSteerDirectBit) w.put(c.steerDirect);
      if (bits & kHandbrakeBit) w.put(static_cast<std::uint8_t>(c.handbrake));
      if (bits & kAutopilotBit) w.put(static_cast<std::uint8_t>(c.autopilot));
    });
    held = c;
  }
  // Flushes what lies after the last input, or everything when there are no inputs; the result
  // record has to come last.
  putSnapshotsUpTo(UINT64_MAX);
  const ReplayResult& res = replay.result;
  w.record(kResult, [&] {
    w.put(res.frames);
    w.put(static_cast<std::uint8_t>(res.completed));
    w.put(res.timeMs);
    w.put(res.stars);
    w.put(res.barrierHits);
    w.put(res.accuracy);
  });
  // The sum is taken before put appends it, so it covers the magic, the version and every record
  // but not itself.
  w.put(crc32(w.out));
  return w.out;
}

// error has to point to a string: it is written on each failure and left alone on success. Nothing
// of a partly read replay is returned.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string* error) {
  std::string why;
  const auto fail = [&](const std::string& line) {
    *error = line;
    return std::nullopt;
  };
  if (bytes.size() > kMaxReplayBytes) return fail("larger than 64 MiB");
  // 10 is 4 for the magic, 2 for the version and 4 for the checksum, so the substr calls below
  // stay in range.
  if (bytes.size() < 10 || std::memcmp(bytes.data(), kMagic, 4) != 0) return fail("not a replay file");
  const auto version = Reader(bytes.substr(4, 2)).get<std::uint16_t>();
  // Tested ahead of the checksum, so a file of another version is named as such rather than as
  // damaged.
  if (version != kReplayFormatVersion)
    return fail("replay format version " + std::to_string(version) + ", this build reads " +
                std::to_string(kReplayFormatVersion));
  const auto storedCrc = Reader(bytes.substr(bytes.size() - 4)).get<std::uint32_t>();
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  if (crc32(body) != storedCrc) return fail("damaged (checksum mismatch): cut short or altered");

  Replay replay;
  Reader records(body.substr(6));
  bool haveHeader = false, haveResult = false;
  ReplayControls held;
  while (!records.atEnd()) {
    const auto tag = records.get<std::uint8_t>();
    const auto length = records.get<std::uint32_t>();
    const std::string payload = records.text(length);
    if (!records.ok()) return fail("record cut short");
    if (haveResult) return fail("data after the result record");
    Reader r(payload);
    if (!haveHeader && tag != kHeader) return fail("no header record first");
    switch (tag) {
      case kHeader: {
        if (haveHeader) return fail("a second header record");
        auto header = readHeader(r, &why);
        if (!header) return fail(why);
        replay.header = *header;
        haveHeader = true;
        break;
      }
      case kInput: {
        ReplayInput in;
        if (!readInput(r, in, held, &why)) return fail(why);
        if (!replay.inputs.empty() && in.frame <= replay.inputs.back().frame)
          return fail("input frames not rising at frame " + std::to_string(in.frame));
        held = in.controls;
        replay.inputs.push_back(in);
        break;
      }
      case kSnapshot: {
        ReplaySnapshot s;
        // back() is read before the push_back below, which may move the snapshots; s keeps its own
        // copies of the bodies.
        if (!readSnapshot(r, s, replay.snapshots.empty() ? nullptr : &replay.snapshots.back(), &why))
          return fail(why);
        if (!replay.snapshots.empty() && s.frame <= replay.snapshots.back().frame)
          return fail("snapshot frames not rising at frame " + std::to_string(s.frame));
        replay.snapshots.push_back(std::move(s));
        break;
      }
      case kAction: {
        ReplayActionAt a;
        a.frame = r.get<std::uint32_t>();
        const auto action = r.get<std::uint8_t>();
        if (!r.ok() || !r.atEnd()) return fail("action record of the wrong length");
        // Codes start at 1, and the cast below relies on this range.
        if (action < 1 || action > kReplayActionCount)
          return fail("unknown action " + std::to_string(action));
        // Equal frames pass, unlike for inputs and snapshots, so several actions can share a
        // frame.
        if (!replay.actions.empty() && a.frame < replay.actions.back().frame)
          return fail("action frames falling at frame " + std::to_string(a.frame));
        a.action = static_cast<ReplayAction>(action);
        replay.actions.push_back(a);
        break;
      }
      case kResult:
        if (!readResult(r, replay.result, &why)) return fail(why);
        haveResult = true;
        break;
      default:
        return fail("unknown record " + std::to_string(tag));
    }
  }
  if (!haveResult) return fail("no result record");
  const std::uint32_t frames = replay.result.frames;
  // Each list is in frame order, so its last entry speaks for all; an entry at the frame count
  // itself passes.
  if ((!replay.inputs.empty() && replay.inputs.back().frame > frames) ||
      (!replay.actions.empty() && replay.actions.back().frame > frames) ||
      (!replay.snapshots.empty() && replay.snapshots.back().frame > frames))
    return fail("records past the last frame " + std::to_string(frames));
  return replay;
}

// Returns empty text when the two agree, otherwise the first difference found in the order
// vehicle, wheels, loose bodies, clock, trailer, counts, bay hold. The frame numbers are not
// compared.
std::string compareSnapshots(const ReplaySnapshot& e, const ReplaySnapshot& a, float tolerance) {
  std::string out;
  compareBody(out, "vehicle", e.vehicle.body, a.vehicle.body, tolerance);
  if (out.empty() && e.vehicle.wheels.size() != a.vehicle.wheels.size())
    out = "wheel count " + std::to_string(e.vehicle.wheels.size()) + " vs " +
          std::to_string(a.vehicle.wheels.size());
  // The test of out also protects the indexing: after a count mismatch the loop does not start, so
  // the shorter list is not read past its end.
  for (std::size_t i = 0; out.empty() && i < e.vehicle.wheels.size(); ++i) {
    const std::string wheel = "wheel " + std::to_string(i);
    compareFloat(out, wheel + " suspension", e.vehicle.wheels[i].suspensionLength,
                 a.vehicle.wheels[i].suspensionLength, tolerance);
    compareFloat(out, wheel + " spin", e.vehicle.wheels[i].spin, a.vehicle.wheels[i].spin, tolerance);
    compareFloat(out, wheel + " steer", e.vehicle.wheels[i].steerAngle, a.vehicle.wheels[i].steerAngle,
                 tolerance);
  }
  if (out.empty() && e.looseBodies.size() != a.looseBodies.size())
    out = "loose body count " + std::to_string(e.looseBodies.size()) + " vs " +
          std::to_string(a.looseBodies.size());
  for (std::size_t i = 0; out.empty() && i < e.looseBodies.size(); ++i)
    compareBody(out, "loose body " + std::to_string(i), e.looseBodies[i], a.looseBodies[i], tolerance);
  compareFloat(out, "level clock", e.clock, a.clock, tolerance);
  if (out.empty() && e.vehicle.hasTrailer != a.vehicle.hasTrailer)
    out = std::string("trailer ") + (e.vehicle.hasTrailer ? "hitched vs not" : "not hitched vs hitched");
  if (e.vehicle.hasTrailer && a.vehicle.hasTrailer) {
    compareBody(out, "trailer", e.vehicle.trailer, a.vehicle.trailer, tolerance);
    compareFloat(out, "hitch angle", e.vehicle.hitchAngle, a.vehicle.hitchAngle, tolerance);
  }
  // Counts have to match exactly; the tolerance is for floats.
  const std::pair<const char*, std::pair<int, int>> counts[] = {
      {"barrier hits", {e.barrierHits, a.barrierHits}},
      {"recoveries", {e.recoveries, a.recoveries}},
      {"nitro pickups taken", {e.nitroTaken, a.nitroTaken}},
      {"stunts", {e.stunts, a.stunts}}};
  for (const auto& [what, n] : counts)
    if (out.empty() && n.first != n.second)
      out = std::string(what) + " " + std::to_string(n.first) + " vs " + std::to_string(n.second);
  compareFloat(out, "bay hold", e.bayHold, a.bayHold, tolerance);
  return out;
}

}  // namespace engine
