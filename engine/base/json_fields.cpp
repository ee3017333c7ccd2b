/*
 * Parses a JSON text into a tree with bounded depth and reads its values through checked getters
 * that throw JsonError. parseJsonDocument drives the library's event parser into BoundedBuilder,
 * which counts nesting, tells the optional watch and passes each event on to the tree builder.
 * JsonField then walks the finished tree: every child field gets the file name and a longer path,
 * so that fail can say where the problem is. The getters check the type first and the range
 * second, and the ...Or forms build on find.
 */
#include "engine/base/json_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

using nlohmann::json;

// The library's tree builder with the depth bound and the watch in front of it.
// (Its callback parser is not used: it scans the whole parent after each
// object, so a list of n objects costs n squared.)
class BoundedBuilder {
 public:
  // The false turns off the library's exceptions: a syntax error makes the parse return false, and
  // parseJsonDocument throws its own error.
  BoundedBuilder(json& result, JsonWatch* watch) : dom_(result, false), watch_(watch) {}

  bool null() { return scalar() && dom_.null(); }
  bool boolean(bool v) { return scalar() && dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return scalar() && dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return scalar() && dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return scalar() && dom_.number_float(v, s);
  }
  bool string(json::string_t& v) { return scalar() && dom_.string(v); }
  bool binary(json::binary_t& v) { return scalar() && dom_.binary(v); }
  bool start_object(std::size_t n) { return begin(false) && dom_.start_object(n); }
  bool key(json::string_t& k) {
    if (watch_) watch_->key(k);
    return dom_.key(k);
  }
  bool end_object() { return end() && dom_.end_object(); }
  bool start_array(std::size_t n) { return begin(true) && dom_.start_array(n); }
  bool end_array() { return end() && dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    // The position is kept here because the tree builder does not hand it back; parseJsonDocument
    // puts it in its message.
    errorAt_ = position;
    return dom_.parse_error(position, token, e);
  }

  bool tooDeep() const { return tooDeep_; }
  std::size_t errorAt() const { return errorAt_; }

 private:
  bool scalar() {
    if (watch_) watch_->scalar();
    return true;
  }
  bool begin(bool isArray) {
    // 64 open objects or arrays pass and the 65th is refused, before the watch or the tree sees
    // it.
    if (++depth_ > kMaxJsonDepth) {
      tooDeep_ = true;
      return false;  // stops the parse
    }
    if (watch_) watch_->begin(isArray);
    return true;
  }
  bool end() {
    --depth_;
    if (watch_) watch_->end();
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  JsonWatch* watch_;
  int depth_ = 0;
  bool tooDeep_ = false;
  std::size_t errorAt_ = 0;
};

std::string located(const std::string& file, const std::string& path, const std::string& problem) {
  return file + ": " + (path.empty() ? "" : path + ": ") + problem;
}

// How much of `text` a message keeps: kMaxQuotedChars bytes, backed up so
// that no UTF-8 sequence is split.
std::size_t keptLength(std::string_view text) {
  if (text.size() <= kMaxQuotedChars) return text.size();
  // text[cut] is the first byte dropped. While it is a continuation byte the cut lies inside a
  // character, so it moves back: with a 3-byte character at bytes 79 to 81, cut goes from 80 to 79
  // and the whole character is left out.
  std::size_t cut = kMaxQuotedChars;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

std::string cutInput(std::string_view text) {
  const std::size_t keep = keptLength(text);
  return std::string(text.substr(0, keep)) + (keep < text.size() ? "..." : "");
}

std::string quoteInput(std::string_view text) {
  const std::size_t keep = keptLength(text);
  // After a cut the dots stand outside the closing quote, so they cannot be taken for part of the
  // input.
  return "\"" + std::string(text.substr(0, keep)) + (keep < text.size() ? "\"..." : "\"");
}

const char* jsonTypeName(const json& v) {
  if (v.is_number()) return "a number";
  if (v.is_boolean()) return "true/false";
  if (v.is_string()) return "a string";
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  return "null";
}

json parseJsonDocument(std::string_view text, const std::string& file, JsonWatch* watch) {
  if (text.find('\0') != std::string_view::npos) throw JsonError(file + ": holds a NUL byte");
  json result;
  BoundedBuilder builder(result, watch);
  const bool ok = json::sax_parse(text.data(), text.data() + text.size(), &builder);
  // Tested first, since stopping for depth also makes the parse return false and would otherwise
  // be reported as invalid JSON.
  if (builder.tooDeep())
    throw JsonError(file + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  if (!ok || result.is_discarded())
    throw JsonError(file + ": not valid JSON (at byte " + std::to_string(builder.errorAt()) + ")");
  return result;
}

JsonField::JsonField(const nlohmann::json& value, std::string file, std::string path)
    : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

void JsonField::fail(const std::string& problem) const { throw JsonError(located(file_, path_, problem)); }

void JsonField::expected(const char* what) const {
  fail(std::string("expected ") + what + ", got " + jsonTypeName(*value_));
}

std::string JsonField::childPath(std::string_view key) const {
  // Under "pieces[4]" the key "size" gives "pieces[4].size"; at the top level, where the path is
  // empty, it gives just "size".
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void JsonField::expectObject() const {
  if (!value_->is_object()) expected("an object");
}

bool JsonField::has(std::string_view key) const {
  expectObject();
  return value_->contains(key);
}

std::optional<JsonField> JsonField::find(std::string_view key) const {
  expectObject();
  const auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  return JsonField(*it, file_, childPath(key));
}

JsonField JsonField::at(std::string_view key) const {
  std::optional<JsonField> member = find(key);
  // There is no value to point at, so a temporary field borrows the parent's value just to carry
  // the child's path into the message. fail does not return, so the dereference below has a
  // member.
  if (!member) JsonField(*value_, file_, childPath(key)).fail("missing");
  return *member;
}

void JsonField::onlyKeys(std::initializer_list<std::string_view> known) const {
  onlyKeys(std::vector<std::string>(known.begin(), known.end()));
}

void JsonField::onlyKeys(const std::vector<std::string>& known) const {
  expectObject();
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool found = false;
    for (const std::string& k : known) found = found || k == it.key();
    // The first unknown key in the object's order ends the check. The key itself is input, so it
    // is shortened before it enters the path.
    if (!found) JsonField(*it, file_, childPath(cutInput(it.key()))).fail("unknown field");
  }
}

std::vector<JsonField> JsonField::elements(std::size_t most) const {
  if (!value_->is_array()) expected("an array");
  // Checked before building the list, as each element carries its own copies of the file name and
  // path.
  if (value_->size() > most) fail("more than " + std::to_string(most) + " elements");
  std::vector<JsonField> out;
  out.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i)
    out.emplace_back((*value_)[i], file_, path_ + "[" + std::to_string(i) + "]");
  return out;
}

double JsonField::number() const {
  if (!value_->is_number()) expected("a number");
  const double d = value_->get<double>();
  if (!std::isfinite(d)) fail("out of range");
  return d;
}

float JsonField::floatNumber() const {
  const double d = number();
  // Compared as a double before the cast, because converting a value beyond a float's range is
  // undefined: 1e39 is refused here.
  if (std::fabs(d) > std::numeric_limits<float>::max()) fail("out of range");
  return static_cast<float>(d);
}

int JsonField::integer(int least, int most) const {
  // The test is on how the number was written: 3 passes, while 3.0 is stored as floating point and
  // refused.
  if (!value_->is_number_integer()) expected("a whole number");
  bool fits;
  // The parser stores whole numbers without a minus sign as unsigned, up to 64 bits, so they are
  // compared unsigned. A negative bound would turn huge in that cast, hence the sign tests first:
  // for -5..10, the value 7 passes as 7 <= 10 and least <= 0, while a negative `most` refuses
  // every unsigned value.
  if (value_->is_number_unsigned()) {
    const std::uint64_t n = value_->get<std::uint64_t>();
    fits = most >= 0 && n <= static_cast<std::uint64_t>(most) &&
           (least <= 0 || n >= static_cast<std::uint64_t>(least));
  } else {
    const long long n = value_->get<long long>();
    fits = n >= least && n <= most;
  }
  if (!fits) fail("whole number out of range " + std::to_string(least) + ".." + std::to_string(most));
  // The range lies within int, so this conversion loses nothing.
  return value_->get<int>();
}

bool JsonField::boolean() const {
  if (!value_->is_boolean()) expected("true/false");
  return value_->get<bool>();
}

std::string JsonField::string() const {
  if (!value_->is_string()) expected("a string");
  return value_->get<std::string>();
}

std::array<float, 3> JsonField::vec3() const {
  if (!value_->is_array() || value_->size() != 3) fail("expected 3 numbers");
  std::array<float, 3> v{};
  const std::vector<JsonField> parts = elements();
  for (std::size_t i = 0; i < 3; ++i) v[i] = parts[i].floatNumber();
  return v;
}

float JsonField::floatOr(std::string_view key, float fallback) const {
  // Only an absent key gives the fallback. A member that is present with the wrong type, null
  // included, still throws; the other ...Or getters behave the same.
  const std::optional<JsonField> f = find(key);
  return f ? f->floatNumber() : fallback;
}

int JsonField::integerOr(std::string_view key, int fallback, int least, int most) const {
  const std::optional<JsonField> f = find(key);
  return f ? f->integer(least, most) : fallback;
}

bool JsonField::booleanOr(std::string_view key, bool fallback) const {
  const std::optional<JsonField> f = find(key);
  return f ? f->boolean() : fallback;
}

std::string JsonField::stringOr(std::string_view key, const std::string& fallback) const {
  const std::optional<JsonField> f = find(key);
  return f ? f->string() : fallback;
}

}  // namespace engine
