// What static colliders cost the physics step, in instructions counted by
// callgrind over physics-step-probe (static_cost_probe.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Instructions of the probe's counted steps with `boxes` far static boxes.
long long stepInstructions(int boxes) {
  const std::string out =
      ::testing::TempDir() + "static_cost." + std::to_string(::getpid()) + "." + std::to_string(boxes);
  const std::string command =
      "valgrind --tool=callgrind '--toggle-collect=*stepRun*' --callgrind-out-file=" + out +
      " " BY_BIN_DIR "/physics-step-probe " + std::to_string(boxes) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(out);
  long long total = -1;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("summary: ", 0) == 0) total = std::stoll(line.substr(9));
  std::remove(out.c_str());
  return total;
}

TEST(StaticCostTest, FarStaticBoxesAddLittleToTheStep) {
#ifdef BY_SANITIZED
  GTEST_SKIP() << "valgrind cannot run a sanitized binary; the plain build counts the step";
#endif
  const long long none = stepInstructions(0);
  const long long many = stepInstructions(2000);
  ASSERT_GT(none, 0) << "valgrind is needed (tools/install-deps.sh installs it)";
  ASSERT_GT(many, 0);
  // 7.9x when Bullet walked every object each step.
  EXPECT_LE(static_cast<double>(many), 1.2 * static_cast<double>(none)) << none << " -> " << many;
}

}  // namespace
