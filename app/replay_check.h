// --verify-replay: replays a recorded drive headless from the showroom, as
// the drive started, and checks it against the file's snapshots and result.
#pragma once

#include "app/options.h"

namespace app {

// Prints the result, or the first divergence, or why the file is refused.
// 0: the drive matches its claim; 1: it diverged or came to another result;
// 2: the file is refused (damaged, another game version, another course).
int verifyReplay(const RunOptions& options);

}  // namespace app
