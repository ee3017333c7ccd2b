// Fuzz entry: the replay file reader (engine::decodeReplay), as --verify-replay
// reads a file. Any bytes are either decoded or refused with one line;
// a decoded replay, encoded again, decodes to the same drive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto replay = engine::decodeReplay(bytes, &error);
  if (!replay) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const auto again = engine::decodeReplay(engine::encodeReplay(*replay), &error);
  if (!again || !(again->result == replay->result) || again->inputs.size() != replay->inputs.size() ||
      again->snapshots.size() != replay->snapshots.size() || again->header.seed != replay->header.seed)
    std::abort();
  return 0;
}
