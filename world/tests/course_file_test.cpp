// Hostile course files are refused with one line naming the file: deep
// nesting (which once overflowed the stack printing the bad value), devices
// and FIFOs in the course's place, and more boxes than a course can hold.
#include "world/course_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/json_fields.h"

namespace {

namespace fs = std::filesystem;

std::string errorOf(void (*read)(const std::string&), const std::string& arg) {
  try {
    read(arg);
  } catch (const engine::JsonError& e) {
    return e.what();
  }
  return "accepted";
}

void parse(const std::string& text) { world::parseCourse(text, "level_03.json"); }
void load(const std::string& path) { world::loadCourse(path); }

TEST(CourseFile, DeepNestingIsRefusedNotPrinted) {
  std::string deep = R"({"level": )";
  for (int i = 0; i < 200000; ++i) deep += "[";
  EXPECT_EQ(errorOf(parse, deep), "level_03.json: nested deeper than 64 levels");
  // Nesting within the bound, where a number belongs: named by its type only.
  EXPECT_EQ(errorOf(parse, R"({"level": [[[[[[1]]]]]]})"),
            "level_03.json: level: expected a whole number, got an array");
}

TEST(CourseFile, ListsLongerThanACourseHoldsAreRefused) {
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(BY_SOURCE_DIR "/assets/courses/level_03.json"));
  EXPECT_NO_THROW(world::parseCourse(doc.dump(), "level_03.json"));
  doc["pieces"] = nlohmann::json::array();
  for (size_t i = 0; i <= world::kMaxCourseItems; ++i) doc["pieces"].push_back(nlohmann::json::object());
  EXPECT_EQ(errorOf(parse, doc.dump()), "level_03.json: pieces: more than 1024 elements");
}

TEST(CourseFile, OnlyARegularFileWithinTheCapIsRead) {
  char pattern[] = "/tmp/brambleyard-course-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  fs::create_symlink("/dev/zero", dir / "zero.json");
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  {
    std::ofstream big(dir / "big.json");
    big << std::string(world::kMaxCourseFileBytes + 1, ' ');
  }
  EXPECT_EQ(errorOf(load, (dir / "zero.json").string()),
            "the course " + (dir / "zero.json").string() + " is not a regular file");
  EXPECT_EQ(errorOf(load, (dir / "fifo.json").string()),
            "the course " + (dir / "fifo.json").string() + " is not a regular file");
  EXPECT_EQ(errorOf(load, (dir / "big.json").string()),
            "the course " + (dir / "big.json").string() + " is larger than 4 MiB");
  fs::remove_all(dir);
}

}  // namespace
