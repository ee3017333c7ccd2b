/*
 * Checks which scenario documents are accepted and which are refused, and that a refusal is told
 * in one line. The same rules are reached by three ways in: parseScenario takes parsed JSON,
 * parseScenarioText raw text and loadScenario a path, and each gives either a scenario or an error
 * text. Operations and scene names are looked up while parsing, so the fixture registers Counter
 * and fills the catalogue first, and the table-driven suites inherit both. The cost check starts
 * this same test program again under callgrind and compares two instruction counts.
 */
#include "app/scenario.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/base/tests/test_support.h"
#include "engine/core/behaviour.h"
#include "engine/core/reflection.h"
#include "scenes/scenes.h"

namespace {

using nlohmann::json;

// One operation for each kind of argument: none, an integer and text. The bodies are empty because
// the tests only parse calls and never run them.
class Counter : public engine::Behaviour {
  BY_BEHAVIOUR(Counter)
 public:
  void bump() {}
  void pick(int) {}
  void say(std::string) {}
};

class ScenarioParse : public ::testing::Test {
 protected:
  // Runs once for each suite built on this fixture, so the same names are registered several times
  // in one process.
  static void SetUpTestSuite() {
    engine::Reflection::add<Counter>("bump", &Counter::bump);
    engine::Reflection::add<Counter>("pick", &Counter::pick);
    engine::Reflection::add<Counter>("say", &Counter::say);
  }
  // Knows two scene names, so a load of "Moon" is refused. The frame time keeps its default.
  app::ScenarioCatalogue catalogue{[](const std::string& s) { return s == "Start" || s == "GUI"; }};
};

TEST_F(ScenarioParse, AcceptsEveryStepKind) {
  const json doc = json::parse(R"({"network":"offline","steps":[
    {"prefs":{"cashin":5,"name":"x"}}, {"load":"GUI"}, {"run":1.5}, {"frames":3},
    {"call":"Counter.bump"}, {"call":"Counter.pick","arg":4}, {"call":"Counter.say","arg":"hi"},
    {"click":"PlayBtn"}, {"teleport":{"object":"Player","to":"Endpoint"}},
    {"autopilot":true}, {"network":"online"}, {"dump":"end"}, {"settle":2.5}]})");
  std::string error;
  const auto s = app::parseScenario(doc, catalogue, &error);
  ASSERT_TRUE(s) << error;
  // The value comes from the top of the document; the later network step to "online" is a step of
  // its own and leaves it alone.
  EXPECT_EQ(s->online, false);
  ASSERT_EQ(s->steps.size(), 13u);
  // std::get throws when a step holds another type, so each of these lines also checks that the
  // step kept its place and kind.
  const auto& prefs = std::get<app::PrefsStep>(s->steps[0]);
  // The JSON library keeps object keys sorted, so "cashin" comes before "name" however the
  // document orders them.
  ASSERT_EQ(prefs.values.size(), 2u);
  EXPECT_EQ(std::get<int>(prefs.values[0].second), 5);
  EXPECT_EQ(std::get<std::string>(prefs.values[1].second), "x");
  EXPECT_EQ(std::get<int>(std::get<app::CallStep>(s->steps[5]).arg), 4);
  EXPECT_EQ(std::get<app::TeleportStep>(s->steps[8]).to, "Endpoint");
  EXPECT_DOUBLE_EQ(std::get<app::SettleStep>(s->steps[12]).seconds, 2.5);
}

// Every game operation is known once the folders have registered them, before
// any scene is built: a scenario that calls behaviours of later scenes is accepted.
TEST(ScenarioGameOperations, AreKnownBeforeAnySceneIsBuilt) {
  // Must come before parsing, as a call to an unregistered class or operation is refused there.
  scenes::registerOperations();
  const app::ScenarioCatalogue scenes{[](const std::string& s) { return s == "GUI" || s == "GamePlay"; }};
  const json doc = json::parse(R"({"steps":[{"load":"GUI"},{"run":2},{"call":"GUIs.OnPlay"},
    {"call":"NativeAdScene.initialization"},{"load":"GamePlay"},{"call":"Clouds.DensitySlider","arg":"0.5"},
    {"call":"Shadows.SetNoise"},{"call":"ControlLayout.useWheel"},{"call":"MediationAds.showBanner"}]})");
  std::string error;
  EXPECT_TRUE(app::parseScenario(doc, scenes, &error)) << error;
}

struct BadCase {
  // Becomes the end of the test's name, where gtest accepts only letters, digits and underscores,
  // with no repeats within the suite.
  const char* name;
  const char* document;
  const char* expected;  // the one line, or its start
};

class ScenarioRefused : public ScenarioParse, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ScenarioRefused, WithOneLineNamingTheStep) {
  std::string error;
  // The document must be valid JSON, or this line throws before the scenario rules are reached.
  // Broken text belongs in the file cases below.
  const json doc = json::parse(GetParam().document);
  EXPECT_FALSE(app::parseScenario(doc, catalogue, &error));
  EXPECT_EQ(error.rfind(GetParam().expected, 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Steps count from 1, and "?" stands where the kind is unknown. TwoKinds names frames although run
// is written first, because the library sorts keys. The numbers sit just past a limit: 4294967296
// is 2^32, too large for 32 bits, and 18446744073709551615 is 2^64 - 1, which would turn into -1
// as a signed 64-bit value. A run of 1e19 s at 1/60 s a frame is 6e20 frames, more than 64 bits
// can count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioRefused,
    ::testing::Values(
        BadCase{"NotAnObject", R"([1,2])", "a scenario is a JSON object"},
        BadCase{"NoSteps", R"({"network":"online"})", "a scenario has a \"steps\" array"},
        BadCase{"BadNetwork", R"({"network":"wifi","steps":[]})", "network is"},
        BadCase{"UnknownField", R"({"steps":[],"speed":2})", "unknown scenario field \"speed\""},
        BadCase{"UnknownKind", R"({"steps":[{"frames":1},{"jump":3}]})",
                "step 2 (?): unknown step kind \"jump\""},
        BadCase{"TwoKinds", R"({"steps":[{"run":1,"frames":2}]})", "step 1 (frames): a step has one kind"},
        BadCase{"FloatPref", R"({"steps":[{"prefs":{"cashin":1.5}}]})", "step 1 (prefs): \"cashin\" must be"},
        BadCase{"HugePref", R"({"steps":[{"prefs":{"cashin":4294967296}}]})",
                "step 1 (prefs): \"cashin\" is outside"},
        BadCase{"UnknownScene", R"({"steps":[{"load":"Moon"}]})", "step 1 (load): no scene \"Moon\""},
        BadCase{"NegativeRun", R"({"steps":[{"run":-1}]})", "step 1 (run): "},
        BadCase{"FractionalFrames", R"({"steps":[{"frames":2.5}]})", "step 1 (frames): "},
        BadCase{"UnknownClass", R"({"steps":[{"call":"Nobody.bump"}]})", "step 1 (call): no class Nobody"},
        BadCase{"UnknownOperation", R"({"steps":[{"call":"Counter.fly"}]})",
                "step 1 (call): no operation Counter.fly"},
        BadCase{"NoDot", R"({"steps":[{"call":"Counter"}]})", "step 1 (call): call names"},
        BadCase{"ArgToNoArgOperation", R"({"steps":[{"call":"Counter.bump","arg":1}]})",
                "step 1 (call): Counter.bump takes no"},
        BadCase{"TextToIntOperation", R"({"steps":[{"call":"Counter.pick","arg":"x"}]})",
                "step 1 (call): Counter.pick takes an integer"},
        BadCase{"MissingArg", R"({"steps":[{"call":"Counter.pick"}]})", "step 1 (call): Counter.pick needs"},
        BadCase{"ArgOnOtherKind", R"({"steps":[{"frames":1,"arg":2}]})", "step 1 (frames): only a call"},
        BadCase{"TeleportShape", R"({"steps":[{"teleport":{"object":"A"}}]})", "step 1 (teleport): "},
        BadCase{"AutopilotNotBool", R"({"steps":[{"autopilot":"yes"}]})", "step 1 (autopilot): "},
        // Unsigned values above the signed 64-bit range would wrap to negative ones.
        BadCase{"WrappingPref", R"({"steps":[{"prefs":{"level_number":18446744073709551615}}]})",
                "step 1 (prefs): \"level_number\" is outside the 32-bit range"},
        BadCase{"WrappingArg", R"({"steps":[{"call":"Counter.pick","arg":18446744073709551615}]})",
                "step 1 (call): arg is outside the 32-bit range"},
        BadCase{"RunBeyondAnyFrameCount", R"({"steps":[{"frames":1},{"run":1e19},{"dump":"x"}]})",
                "step 2 (run): run of 1e+19 s is more frames than can be run"},
        BadCase{"FramesBeyondAnyCount", R"({"steps":[{"frames":18446744073709551615}]})",
                "step 1 (frames): frames of 18446744073709551615 is more than can be run"},
        BadCase{"SettleForNoTime", R"({"steps":[{"settle":0}]})", "step 1 (settle): "},
        // A name holding a line break still gives one line.
        BadCase{"KindWithALineBreak", R"({"steps":[{"a\nb":1}]})", "step 1 (?): unknown step kind \"a\\nb\""},
        BadCase{"FieldWithALineBreak", R"({"steps":[],"x\ny":1})", "unknown scenario field \"x\\ny\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A run of 1 s is counted in the run's own frame time: what fits at 1/60 s may
// not fit at a much shorter frame.
TEST_F(ScenarioParse, RunIsCountedInTheRunsFrameTime) {
  // At 1/60 s a frame this is 6e16 frames, which a 64-bit count holds; at 1e-5 s it is 1e20, which
  // none does.
  const json doc = json::parse(R"({"steps":[{"run":1e15}]})");
  std::string error;
  EXPECT_TRUE(app::parseScenario(doc, catalogue, &error)) << error;
  // A copy, so that the fixture's own catalogue keeps the default frame time.
  app::ScenarioCatalogue fine = catalogue;
  fine.frameTime = 1e-5;
  EXPECT_FALSE(app::parseScenario(doc, fine, &error));
  EXPECT_EQ(error.rfind("step 1 (run): ", 0), 0u) << error;
}

// A case for loadScenario, which needs something on disk. The word PATH in expected stands for the
// file's path, known only once the test has made its folder.
struct FileCase {
  const char* name;
  const char* text;      // the file's text; null: the path is a folder
  const char* expected;  // the one line, or its start
};

class ScenarioFileRefused : public ScenarioParse, public ::testing::WithParamInterface<FileCase> {
 protected:
  // Each case gets a folder of its own, so the folder case and the file cases can use the same
  // name in it.
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_P(ScenarioFileRefused, WithOneLine) {
  const std::filesystem::path path = dir_ / "scenario.json";
  if (GetParam().text)
    std::ofstream(path) << GetParam().text;
  else
    std::filesystem::create_directory(path);
  std::string error;
  EXPECT_FALSE(app::loadScenario(path.string(), catalogue, &error));
  std::string expected = GetParam().expected;
  // Replaces the four letters of PATH. Messages that name a step hold no path and are compared as
  // they stand.
  if (const size_t at = expected.find("PATH"); at != std::string::npos)
    expected.replace(at, 4, path.string());
  EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Repeated keys can be tested only from text: once parsed, a JSON object holds each key a single
// time. A repeat inside a step is reported with the step's number and kind, one at the top with
// the file's path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioFileRefused,
    ::testing::Values(FileCase{"Folder", nullptr, "the scenario PATH is a folder, not a file"},
                      FileCase{"NotJson", "{\"steps\":[", "the scenario PATH: not valid JSON"},
                      FileCase{"KeyTwiceInAStep", R"({"steps":[{"frames":1},{"run":1,"run":2}]})",
                               "step 2 (run): duplicate key \"run\""},
                      FileCase{"KeyTwiceInsideAStep", R"({"steps":[{"prefs":{"cashin":1,"cashin":2}}]})",
                               "step 1 (prefs): duplicate key \"cashin\""},
                      FileCase{"KeyTwiceAtTheTop", R"({"steps":[],"network":"online","steps":[]})",
                               "the scenario PATH has a duplicate key \"steps\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioParse, AFileWithDistinctKeysInEachObjectLoads) {
  char pattern[] = "/tmp/brambleyard-scenario-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path path = std::filesystem::path(pattern) / "s.json";
  // The same key in different objects is no repeat.
  std::ofstream(path) << R"({"steps":[{"prefs":{"a":1}},{"prefs":{"a":2}},{"frames":1}]})";
  std::string error;
  const auto s = app::loadScenario(path.string(), catalogue, &error);
  // Removed before the checks, so a failing one does not leave the folder behind.
  std::filesystem::remove_all(pattern);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->steps.size(), 3u);
}

// A comma goes before each step but the first: n = 2 gives {"steps":[{"frames":0},{"frames":0}]},
// and n = 0 an empty array.
std::string framesSteps(size_t n) {
  std::string text = R"({"steps":[)";
  for (size_t i = 0; i < n; ++i) text += i ? R"(,{"frames":0})" : R"({"frames":0})";
  return text + "]}";
}

// Checks a scenario of $BY_SCENARIO_STEPS frame steps once; the linear check
// below runs it under callgrind, which counts the instructions of the check alone.
TEST_F(ScenarioParse, DISABLED_CheckOnce) {
  // The size comes through the environment, as gtest gives a test no arguments. Without the
  // variable the test stops here, before the null pointer is used.
  const char* steps = std::getenv("BY_SCENARIO_STEPS");
  ASSERT_NE(steps, nullptr);
  const std::string text = framesSteps(std::stoul(steps));
  std::string error;
  EXPECT_TRUE(app::parseScenarioText(text, "s.json", catalogue, &error)) << error;
}

// Instructions callgrind counted inside app::parseScenarioText while this test
// program checked a scenario of `steps` steps; nothing when that failed.
std::optional<long long> checkInstructions(size_t steps) {
  const engine::test::TempFolder tmp;
  // Written by valgrind when the child ends, so it is read only after the command has returned.
  const std::filesystem::path out = tmp / "callgrind.out";
  // /proc/<pid>/exe is the program now running, so the child is this same binary wherever it lies.
  // The process id is put in here because /proc/self would mean another process inside the
  // command. Collection is toggled at parseScenarioText, which leaves start-up and the building of
  // the text out of the count.
  const std::string command =
      "BY_SCENARIO_STEPS=" + std::to_string(steps) +
      " valgrind --tool=callgrind --toggle-collect='app::parseScenarioText*' --callgrind-out-file=" +
      out.string() + " /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_also_run_disabled_tests --gtest_filter=ScenarioParse.DISABLED_CheckOnce >" +
      (tmp / "log").string() + " 2>&1";
  // Also non-zero when the child's own test fails, so a refused scenario gives no count.
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::ifstream in(out);
  // "summary: " is nine characters long, so substr(9) starts at the number.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("summary: ", 0) == 0) return std::stoll(line.substr(9));
  return std::nullopt;
}

// Checking twice the steps costs about twice the work (it once grew with the
// square). The work is an instruction count, the same on every machine;
// valgrind comes with the project's packages (tools/install-deps.sh).
TEST_F(ScenarioParse, CheckingGrowsLinearlyWithTheSteps) {
#ifdef BY_SANITIZED
  // Leaves the test at once, so nothing below runs in such a build.
  GTEST_SKIP() << "valgrind cannot run a sanitized binary; the plain build counts the check";
#endif
  // A missing valgrind is a failure, not a skip, so the check cannot drop out unnoticed.
  ASSERT_EQ(std::system("valgrind --version >/dev/null 2>&1"), 0) << "valgrind is missing: make deps";
  const std::optional<long long> a = checkInstructions(4000), b = checkInstructions(8000);
  ASSERT_TRUE(a && b) << "callgrind gave no count";
  // Guards the division, and catches a count of zero, as when the toggle pattern matches no
  // function.
  ASSERT_GT(*a, 0);
  // Twice the steps gives a ratio near 2 for linear work, about 2.17 for n log n and about 4 for a
  // square, so 2.3 refuses the square with room for small differences.
  EXPECT_LT(static_cast<double>(*b) / static_cast<double>(*a), 2.3) << *a << " then " << *b;
}

TEST_F(ScenarioParse, RefusesWhatNoScenarioHolds) {
  std::string error;
  // NUL bytes after the document: the parser would stop at the first one.
  const std::string padded = std::string(R"({"steps":[]})") + std::string(64, '\0');
  EXPECT_FALSE(app::parseScenarioText(padded, "s.json", catalogue, &error));
  EXPECT_EQ(error, "the scenario s.json: holds a NUL byte");
  // An unknown key is quoted cut to 80 characters, not echoed whole.
  std::string longKey = R"({"steps":[{")";
  // 10u << 20 is 10485760, a key of ten million characters and more.
  longKey += std::string(10u << 20, 'k');
  longKey += R"(":1}]})";
  EXPECT_FALSE(app::parseScenarioText(longKey, "s.json", catalogue, &error));
  // The cut is marked after the closing quote: 80 times k, then the quote, then three dots.
  std::string expected = R"(step 1 (?): unknown step kind ")";
  expected += std::string(80, 'k');
  expected += R"("...)";
  EXPECT_EQ(error, expected);
  // One step above the limit of 100000.
  EXPECT_FALSE(app::parseScenarioText(framesSteps(100001), "s.json", catalogue, &error));
  EXPECT_EQ(error, "a scenario has at most 100000 steps");
  std::string deep = R"({"steps":)";
  // The brackets are never closed, yet the error must be the depth and not the syntax, so the
  // nesting has to be noticed before the end of the text.
  deep += std::string(100000, '[');
  EXPECT_FALSE(app::parseScenarioText(deep, "s.json", catalogue, &error));
  EXPECT_EQ(error, "the scenario s.json: nested deeper than 64 levels");
}

TEST_F(ScenarioParse, AFifoOrADeviceIsRefusedAtOnce) {
  char pattern[] = "/tmp/brambleyard-scenario-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path fifo = std::filesystem::path(pattern) / "fifo.json";
  // Nothing opens the other end, so a plain open for reading would block and hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(app::loadScenario(fifo.string(), catalogue, &error));  // no writer: it would wait for ever
  EXPECT_EQ(error, "the scenario " + fifo.string() + " is not a regular file");
  // This device never reaches an end of file, so reading it whole would not finish; the kind of
  // file has to be checked before its content.
  EXPECT_FALSE(app::loadScenario("/dev/zero", catalogue, &error));
  EXPECT_EQ(error, "the scenario /dev/zero is not a regular file");
  std::filesystem::remove_all(pattern);
}

}  // namespace
