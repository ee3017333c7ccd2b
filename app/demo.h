// The headless demo: the demo course driven by the autopilot, then a summary.
#pragma once

namespace app {

class Session;

// Returns the process exit code.
int runHeadlessDemo(Session& session);

}  // namespace app
