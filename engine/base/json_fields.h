// The one strict reader of JSON content: a whole document is parsed with its
// nesting bounded, then read field by field through typed getters.
//
//   const nlohmann::json doc = engine::parseJsonDocument(text, "level_03.json");
//   const engine::JsonField root(doc, "level_03.json");
//   const float length = root.at("length").number();
//   for (const engine::JsonField& piece : root.at("pieces").elements()) piece.at("size").vec3();
//
// Every error is a JsonError with one line "FILE: PATH: PROBLEM", for example
// "level_03.json: pieces[4].size: expected 3 numbers". A message never holds
// the bad value itself, only its type ("got a string"); input text quoted in a
// message (a key, a name) is cut to kMaxQuotedChars by quoteInput.
//
// parseJsonDocument refuses, besides invalid JSON, nesting deeper than
// kMaxJsonDepth and NUL bytes (the parser would take a NUL for the end of the
// text and accept whatever follows it). It builds the tree in one pass whose
// cost grows with the size of the text only.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Objects and arrays inside each other at most this deep.
inline constexpr int kMaxJsonDepth = 64;
// Input text in a message (keys, names) is cut to this many characters.
inline constexpr std::size_t kMaxQuotedChars = 80;

// `text` cut to kMaxQuotedChars, with "..." after a cut.
std::string cutInput(std::string_view text);
// The same in double quotes.
std::string quoteInput(std::string_view text);

// A short name of a value's type for messages: "a number", "a string", "an object"...
const char* jsonTypeName(const nlohmann::json& value);

// Sees the structure of a document while it is parsed (for checks a tree no
// longer shows, such as a key given twice). Depth 0 is the top level.
class JsonWatch {
 public:
  virtual ~JsonWatch() = default;
  virtual void begin(bool /*isArray*/) {}
  virtual void end() {}
  virtual void key(const std::string& /*key*/) {}
  virtual void scalar() {}
};

// The document in `text`; throws JsonError "FILE: not valid JSON (...)",
// "FILE: nested deeper than 64 levels" or "FILE: holds a NUL byte".
nlohmann::json parseJsonDocument(std::string_view text, const std::string& file, JsonWatch* watch = nullptr);

// One value of a parsed document with the path that leads to it. Borrows the
// value: the document must outlive it.
class JsonField {
 public:
  JsonField(const nlohmann::json& value, std::string file, std::string path = {});

  const nlohmann::json& json() const { return *value_; }
  const std::string& path() const { return path_; }
  const std::string& file() const { return file_; }

  // Members of an object (an error when this is not one).
  bool has(std::string_view key) const;
  JsonField at(std::string_view key) const;  // "missing" when absent
  std::optional<JsonField> find(std::string_view key) const;
  // A key outside `known` is an error naming it (typos are not ignored).
  void onlyKeys(std::initializer_list<std::string_view> known) const;
  void onlyKeys(const std::vector<std::string>& known) const;

  // The elements of an array, at most `most` of them (more is an error).
  std::vector<JsonField> elements(std::size_t most = SIZE_MAX) const;

  double number() const;      // finite
  float floatNumber() const;  // finite and within a float's range
  int integer(int least = INT_MIN, int most = INT_MAX) const;
  bool boolean() const;
  std::string string() const;
  std::array<float, 3> vec3() const;  // [x, y, z] of float numbers
  void expectObject() const;

  // The member's value, or `fallback` when the key is absent.
  float floatOr(std::string_view key, float fallback) const;
  int integerOr(std::string_view key, int fallback, int least = INT_MIN, int most = INT_MAX) const;
  bool booleanOr(std::string_view key, bool fallback) const;
  std::string stringOr(std::string_view key, const std::string& fallback) const;

  // Throws JsonError "FILE: PATH: problem".
  [[noreturn]] void fail(const std::string& problem) const;

 private:
  std::string childPath(std::string_view key) const;
  [[noreturn]] void expected(const char* what) const;

  const nlohmann::json* value_;
  std::string file_;
  std::string path_;
};

}  // namespace engine
