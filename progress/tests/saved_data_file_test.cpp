/*
 * Runs the export, the check and the import against a real preference store in a temporary folder.
 * The tests fill the store through its own calls, pass text through the functions and then read
 * the store again, because what matters is what it holds afterwards and not just the returned
 * result. Key names are written out as literals, so renaming a stored key, which would cut players
 * off from their old saves, shows up here.
 */
#include "progress/saved_data_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/tests/test_support.h"
#include "engine/prefs/prefs.h"

namespace {

using engine::PreferenceStore;

// Each test gets a new fixture and so its own folder and database file, but the store is reached
// through static calls, so it has to be closed after one test before the next opens its own.
class SavedDataFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PreferenceStore::open((folder.path() / "prefs.db").string())); }
  // Runs before the fixture's members are destroyed, so the store is closed while the folder
  // object still exists.
  void TearDown() override { PreferenceStore::close(); }
  engine::test::TempFolder folder;
};

// A save taken from one store restores coins, levels and settings into a fresh one.
TEST_F(SavedDataFileTest, ExportThenImportRestoresProgress) {
  PreferenceStore::setInt("cashin", 1234);
  PreferenceStore::setInt("compare", 7);
  PreferenceStore::setInt("car3", 1);
  PreferenceStore::setInt("stars_4", 3);
  PreferenceStore::setInt("graphics_quality", 2);
  PreferenceStore::setString("BundleIdentifier", "com.example");  // rewritten each start: not saved
  const std::string file = progress::exportSavedData();
  EXPECT_EQ(file.find("BundleIdentifier"), std::string::npos);

  // Without this the old values would still be there, and the checks below would pass even if the
  // import wrote nothing.
  PreferenceStore::deleteAll();
  std::string message;
  ASSERT_TRUE(progress::importSavedData(file, message)) << message;
  // A missing integer reads 0, so each value expected here is nonzero: a key lost on the way
  // cannot pass for a restored one.
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 1234);
  EXPECT_EQ(PreferenceStore::getInt("compare"), 7);
  EXPECT_EQ(PreferenceStore::getInt("car3"), 1);
  EXPECT_EQ(PreferenceStore::getInt("stars_4"), 3);
  EXPECT_EQ(PreferenceStore::getInt("graphics_quality"), 2);
}

// Any fault anywhere in the file refuses all of it, and the store keeps every value.
TEST_F(SavedDataFileTest, RefusesDamagedForeignAndOutOfRangeFilesWhole) {
  const std::string head = R"({"format": "brambleyard-saved-data", "version": 1, "values": )";
  const struct {
    const char* what;
    std::string text;
  } bad[] = {
      {"not JSON", "{\"format\": \"brambleyard-saved-data\", "},
      {"empty", ""},
      {"a list", "[1, 2]"},
      {"another format", R"({"format": "other-game", "version": 1, "values": {"cashin": 5}})"},
      {"no format", R"({"version": 1, "values": {"cashin": 5}})"},
      {"a newer version", R"({"format": "brambleyard-saved-data", "version": 2, "values": {"cashin": 5}})"},
      {"no values", R"({"format": "brambleyard-saved-data", "version": 1})"},
      {"no progress", head + "{}}"},
      {"a foreign key", head + R"({"cashin": 5, "web_probe": 1})"},
      {"a start-up string's key", head + R"({"cashin": 5, "BundleIdentifier": 1})"},
      {"a level past the last", head + R"({"cashin": 5, "compare": 16})"},
      {"negative coins", head + R"({"cashin": -1})"},
      {"coins past 32 bits", head + R"({"cashin": 2147483648})"},
      {"a fraction", head + R"({"cashin": 5, "stars_2": 1.5})"},
      {"a string value", head + R"({"cashin": "5"})"},
      {"a record of no level", head + R"({"cashin": 5, "stars_15": 1})"},
      {"too little sensitivity", head + R"({"cashin": 5, "steering_sensitivity": 49})"},
  };
  PreferenceStore::setInt("cashin", 300);
  PreferenceStore::setInt("compare", 2);
  // The whole store is compared after each case, so an added key would show as well as a changed
  // value.
  const auto before = PreferenceStore::snapshot();
  for (const auto& c : bad) {
    std::string message;
    EXPECT_FALSE(progress::importSavedData(c.text, message)) << c.what;
    EXPECT_NE(message.find("Nothing was changed"), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(PreferenceStore::snapshot(), before) << c.what;
  }
}

// The highest values the game produces are accepted at their ranges' ends.
TEST_F(SavedDataFileTest, AcceptsValuesAtTheEndsOfTheirRanges) {
  const std::string text = R"({"format": "brambleyard-saved-data", "version": 1, "values":
      {"cashin": 2147483647, "level_number": 15, "compare": 15, "MNum": 9, "camera_view": 4,
       "steering_sensitivity": 150, "best_time_14": 0}})";
  // Only the check runs, so these extreme values are not written to the store.
  const progress::SavedDataCheck check = progress::checkSavedData(text);
  EXPECT_TRUE(check.problem.empty()) << check.problem;
  // One write for each of the seven entries: none was skipped without a message.
  EXPECT_EQ(check.writes.size(), 7u);
}

// A failing write leaves the store as it was.
TEST_F(SavedDataFileTest, AFailedWriteChangesNothing) {
  PreferenceStore::setInt("cashin", 10);
  PreferenceStore::failWritesAfterForTesting(1);
  std::string message;
  EXPECT_FALSE(progress::importSavedData(
      R"({"format": "brambleyard-saved-data", "version": 1, "values": {"cashin": 99, "compare": 3}})",
      message));
  // The setting belongs to the class and not to one opened store, so it is put back before the
  // test ends.
  PreferenceStore::failWritesAfterForTesting(-1);
  EXPECT_EQ(PreferenceStore::getInt("cashin"), 10);
  // This key was absent before the import, so it must be absent again and not merely read as 0.
  EXPECT_FALSE(PreferenceStore::hasKey("compare"));
}

}  // namespace
