#include "engine/base/assert.h"

#include <gtest/gtest.h>

namespace {

// The suite runs with assertions on: a wiring mistake stops the program, naming it.
TEST(AssertTest, AFailedCheckStopsTheProgramWithWhatWasExpected) {
  ASSERT_TRUE(engine::assertionsOn());
  int* missing = nullptr;
  EXPECT_DEATH(BY_ASSERT(missing, "the goal carries the level score"),
               "the goal carries the level score \\(missing failed\\)");
  int present = 1;
  BY_ASSERT(&present, "never fires");
}

}  // namespace
