// The content reader's refusals: each names the file and the field, never
// dumps the bad value, and a hostile document (deep nesting, NUL bytes) is
// refused while it is parsed.
#include "engine/base/json_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The message of reading `text` with `read`, or "accepted".
template <class Read>
std::string errorOf(const std::string& text, Read read) {
  try {
    const nlohmann::json doc = parseJsonDocument(text, "level_03.json");
    read(JsonField(doc, "level_03.json"));
  } catch (const JsonError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(JsonDocument, RefusesNestingBeyondTheBoundAndNulBytes) {
  EXPECT_NO_THROW(parseJsonDocument(nested(kMaxJsonDepth), "f.json"));
  const auto read = [](const JsonField&) {};
  EXPECT_EQ(errorOf(nested(kMaxJsonDepth + 1), read), "level_03.json: nested deeper than 64 levels");
  // Deep enough that building or printing it recursively would overflow the stack.
  EXPECT_EQ(errorOf(nested(1000000), read), "level_03.json: nested deeper than 64 levels");
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += R"({"a":)";
  EXPECT_EQ(errorOf(objects, read), "level_03.json: nested deeper than 64 levels");
  EXPECT_EQ(errorOf(std::string("{}\0{\"x\"", 7), read), "level_03.json: holds a NUL byte");
  EXPECT_EQ(errorOf("{", read), "level_03.json: not valid JSON (at byte 2)");
}

struct FieldCase {
  const char* text;
  void (*read)(const JsonField&);
  const char* error;
};

TEST(JsonField, ErrorsNameTheFileAndThePath) {
  const std::string longText(5000, 'x');
  const FieldCase cases[] = {
      {R"({"pieces": [{}, {}, {}, {}, {"size": [1, 2]}]})",
       [](const JsonField& f) { f.at("pieces").elements()[4].at("size").vec3(); },
       "level_03.json: pieces[4].size: expected 3 numbers"},
      {R"({"level": "five"})", [](const JsonField& f) { f.at("level").integer(); },
       "level_03.json: level: expected a whole number, got a string"},
      {R"({"level": 15})", [](const JsonField& f) { f.at("level").integer(0, 14); },
       "level_03.json: level: whole number out of range 0..14"},
      {R"({"yaw": 1e300})", [](const JsonField& f) { f.at("yaw").floatNumber(); },
       "level_03.json: yaw: out of range"},
      {R"({"start": {}})", [](const JsonField& f) { f.at("start").at("position"); },
       "level_03.json: start.position: missing"},
      {R"([1])", [](const JsonField& f) { f.at("level"); },
       "level_03.json: expected an object, got an array"},
      {R"({"list": [1, 2, 3]})", [](const JsonField& f) { f.at("list").elements(2); },
       "level_03.json: list: more than 2 elements"},
      {R"({"on": 1})",
       [](const JsonField& f) {
         EXPECT_TRUE(f.booleanOr("off", true));
         f.booleanOr("on", false);
       },
       "level_03.json: on: expected true/false, got a number"},
  };
  for (const FieldCase& c : cases) EXPECT_EQ(errorOf(c.text, c.read), c.error) << c.text;
}

TEST(JsonField, NeverQuotesMoreThanEightyCharactersOfInput) {
  // A bad value is named by its type, however big; a long unknown key is cut.
  const std::string big(100000, 'x');
  std::string sizeText = R"({"size": [")";
  sizeText += big;
  sizeText += R"(", 1, 2]})";
  EXPECT_EQ(errorOf(sizeText, [](const JsonField& f) { f.at("size").vec3(); }),
            "level_03.json: size[0]: expected a number, got a string");
  const std::string error =
      errorOf(std::string(R"({")") + big + R"(": 1})", [](const JsonField& f) { f.onlyKeys({"level"}); });
  EXPECT_EQ(error, std::string("level_03.json: ") + std::string(kMaxQuotedChars, 'x') + "...: unknown field");
  EXPECT_EQ(quoteInput(big), std::string("\"") + std::string(kMaxQuotedChars, 'x') + "\"...");
  // A cut never splits a character: 79 bytes, then a two-byte one across the limit.
  std::string accented(79, 'a');
  accented +=
      "\xc3\xa9"
      "b";
  std::string cut(79, 'a');
  cut += "...";
  EXPECT_EQ(cutInput(accented), cut);
  EXPECT_EQ(quoteInput("short"), "\"short\"");
}

}  // namespace
}  // namespace engine
