#include "app/scenario.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflection.h"
#include "scenes/scenes.h"

namespace {

using nlohmann::json;

class Counter : public engine::Behaviour {
  BY_BEHAVIOUR(Counter)
 public:
  void bump() {}
  void pick(int) {}
  void say(std::string) {}
};

class ScenarioParse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::Reflection::add<Counter>("bump", &Counter::bump);
    engine::Reflection::add<Counter>("pick", &Counter::pick);
    engine::Reflection::add<Counter>("say", &Counter::say);
  }
  app::ScenarioCatalogue catalogue{[](const std::string& s) { return s == "Start" || s == "GUI"; }};
};

TEST_F(ScenarioParse, AcceptsEveryStepKind) {
  const json doc = json::parse(R"({"network":"offline","steps":[
    {"prefs":{"cashin":5,"name":"x"}}, {"load":"GUI"}, {"run":1.5}, {"frames":3},
    {"call":"Counter.bump"}, {"call":"Counter.pick","arg":4}, {"call":"Counter.say","arg":"hi"},
    {"click":"PlayBtn"}, {"teleport":{"object":"Player","to":"Endpoint"}},
    {"autopilot":true}, {"network":"online"}, {"dump":"end"}]})");
  std::string error;
  const auto s = app::parseScenario(doc, catalogue, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->online, false);
  ASSERT_EQ(s->steps.size(), 12u);
  const auto& prefs = std::get<app::PrefsStep>(s->steps[0]);
  ASSERT_EQ(prefs.values.size(), 2u);
  EXPECT_EQ(std::get<int>(prefs.values[0].second), 5);
  EXPECT_EQ(std::get<std::string>(prefs.values[1].second), "x");
  EXPECT_EQ(std::get<int>(std::get<app::CallStep>(s->steps[5]).arg), 4);
  EXPECT_EQ(std::get<app::TeleportStep>(s->steps[8]).to, "Endpoint");
}

// Every game operation is known once the folders have registered them, before
// any scene is built: a scenario that calls behaviours of later scenes is accepted.
TEST(ScenarioGameOperations, AreKnownBeforeAnySceneIsBuilt) {
  scenes::registerOperations();
  const app::ScenarioCatalogue scenes{[](const std::string& s) { return s == "GUI" || s == "GamePlay"; }};
  const json doc = json::parse(R"({"steps":[{"load":"GUI"},{"run":2},{"call":"GUIs.OnPlay"},
    {"call":"NativeAdScene.initialization"},{"load":"GamePlay"},{"call":"Clouds.DensitySlider","arg":"0.5"},
    {"call":"Shadows.SetNoise"},{"call":"ControlLayout.useWheel"},{"call":"MediationAds.showBanner"}]})");
  std::string error;
  EXPECT_TRUE(app::parseScenario(doc, scenes, &error)) << error;
}

struct BadCase {
  const char* name;
  const char* document;
  const char* expected;  // the one line, or its start
};

class ScenarioRefused : public ScenarioParse, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ScenarioRefused, WithOneLineNamingTheStep) {
  std::string error;
  const json doc = json::parse(GetParam().document);
  EXPECT_FALSE(app::parseScenario(doc, catalogue, &error));
  EXPECT_EQ(error.rfind(GetParam().expected, 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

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
        BadCase{"AutopilotNotBool", R"({"steps":[{"autopilot":"yes"}]})", "step 1 (autopilot): "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
