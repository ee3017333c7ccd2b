// The trailers file: the shipped rigs read, and a bad field is named with the file.
#include "world/trailer_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/json_fields.h"

namespace world {
namespace {

// Entries are looked up by position, which works because parseTrailerModels keeps the file's
// order; reordering the shipped rigs breaks these checks. The size is asserted first so that a
// short list stops the test before it is indexed.
TEST(TrailerFileTest, TheShippedRigsRead) {
  const auto rigs = loadTrailerModels(BY_SOURCE_DIR "/assets/trailers.json");
  ASSERT_EQ(rigs.size(), 3u);
  EXPECT_EQ(rigs[0].settings.hitch, vehicle::HitchKind::Kingpin);
  EXPECT_EQ(rigs[0].towedBy, 9);
  EXPECT_EQ(rigs[1].settings.hitch, vehicle::HitchKind::Drawbar);
  EXPECT_EQ(rigs[1].body.style, TrailerStyle::Farm);
  EXPECT_EQ(rigs[2].body.style, TrailerStyle::Pole);
  EXPECT_EQ(rigs[2].settings.wheels.size(), 4u);
}

TEST(TrailerFileTest, ErrorsNameTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* field;
  };
  // Every entry but the first gives "towedBy", since readTrailer reads that required field early
  // and its absence would hide the error meant to be tested. The misplaced "colour" belongs inside
  // "body", so the entry's key list refuses it.
  const Case cases[] = {
      {R"({"trailers": [{"name": "x"}]})", "trailers[0].towedBy"},
      {R"({"trailers": [{"towedBy": 1, "hitch": "rope"}]})", "trailers[0].hitch"},
      {R"({"trailers": [{"towedBy": 1, "mass": "heavy"}]})", "trailers[0].mass"},
      {R"({"trailers": [{"towedBy": 1, "wheels": [{"radius": 0.5, "grip": 2}]}]})", "trailers[0].wheels[0]"},
      {R"({"trailers": [{"towedBy": 1, "body": {"style": "tank"}}]})", "trailers[0].body.style"},
      {R"({"trailers": [{"towedBy": 1, "yawLimit": 120}]})", "yawLimit"},
      {R"({"trailers": [{"towedBy": 1, "colour": [1, 0, 0]}]})", "colour"},
      {R"({"trailers": []})", "trailers"},
  };
  for (const Case& c : cases) {
    try {
      parseTrailerModels(c.text, "trailers.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const engine::JsonError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this demands the
      // file name as a prefix, while the field may stand anywhere.
      EXPECT_EQ(what.rfind("trailers.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace world
