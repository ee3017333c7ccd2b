// Checks for programmer's mistakes, such as scene wiring that names an object
// or component that is not there. `BY_ASSERT(cond, what)` stops the program
// with the condition, `what` and the place on stderr when the check fails and
// assertions are on: in builds without NDEBUG, and in any build when the
// environment sets BY_ASSERTIONS=1 (the test suite does). Otherwise a failed
// check writes one log line and the program goes on. Bad data and platform
// failures are not checked this way: they have typed errors and fallbacks.
#pragma once

namespace engine {

bool assertionsOn();
[[noreturn]] void assertionFailedFatal(const char* condition, const char* what, const char* file, int line);
void assertionFailedLogged(const char* condition, const char* what, const char* file, int line);

}  // namespace engine

#define BY_ASSERT(condition, what)                                                                          \
  do {                                                                                                      \
    if (!(condition)) {                                                                                     \
      if (::engine::assertionsOn()) ::engine::assertionFailedFatal(#condition, (what), __FILE__, __LINE__); \
      ::engine::assertionFailedLogged(#condition, (what), __FILE__, __LINE__);                              \
    }                                                                                                       \
  } while (false)
