/*
 * Compares a `FloatLine`, a prefix and a float put together as one text, with the same prefix
 * joined to what `floatText` returns, over ordinary, extreme and non-finite values.
 */
#include "course/log_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace course {
namespace {

TEST(LogTextTest, FloatLineSpellsTheFloatAsFloatTextDoes) {
  const float cases[] = {60,
                         60.3f,
                         1e-05f,
                         -1.00062405e-36f,  // as long as a spelling gets
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::infinity(),
                         std::nanf("")};
  for (const float value : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(FloatLine("NOS :", value).text(), "NOS :" + floatText(value));
  }
  // Written-out results catch a mistake that both spellings share.
  EXPECT_EQ(FloatLine("NOS :", 60.25f).text(), "NOS :60.25");
  EXPECT_EQ(FloatLine("", 60).text(), "60");
  const std::string longPrefix(32, 'x');  // the most room a prefix is given
  // The longest case: 32 characters of prefix and 15 of number, 47 in all, must come out uncut.
  EXPECT_EQ(FloatLine(longPrefix, -1.00062405e-36f).text(), longPrefix + "-1.00062405e-36");
}

}  // namespace
}  // namespace course
