// The icons' and the mini-ad panel's operations reached by name, as buttons,
// delayed calls and scenario steps reach them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adsdk/adsdk_operations.h"
#include "adsdk/mini_ad_hide.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/screen_fader.h"
#include "adsdk/slide_show.h"
#include "adsdk/tests/icon_test_support.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/web/url_opener.h"

namespace adsdk {
namespace {

// Operations are looked up by class and operation name, run on live objects, and judged by their
// effect on the object, the log or the addresses opened. The lookup uses the object's own class
// name, so the two classes that both have HideMiniAd must each reach their own. Registration has
// to come before the first lookup. The URL handler and the icon statics are shared by the whole
// process, so the test puts them back at its end.
void call(engine::Behaviour& b, const char* op, const engine::OperationArg& arg = {}) {
  const engine::Operation* operation = engine::Reflection::find(b.className(), op);
  ASSERT_NE(operation, nullptr) << b.className() << "." << op;
  EXPECT_FALSE(operation->isStatic);
  operation->call(&b, arg);
}

TEST(MiniAdOperationsTest, NamedOperationsReachTheRightObjects) {
  registerAdsdkOperations();
  engine::test::LogCapture log;
  std::vector<std::string> opened;
  engine::UrlOpener::setHandler([&](const std::string& url) { opened.push_back(url); });
  test::resetIconStatics();
  MiniADdIcon2_script::miniicon_url = "market://details?id=com.pub.beta";
  MiniADdIcon3_script::miniicon_url = "market://details?id=com.pub.gamma";

  engine::Engine e;
  engine::SceneObject& iconObject = e.scene().create("Icon");
  auto& fader = iconObject.addComponent<ScreenFader>();
  auto& icon = iconObject.addComponent<MiniADdIcon2_script>();
  engine::SceneObject& panel = e.scene().create("Panel");
  auto& show = panel.addComponent<SlideShow>();
  show.MiniAdPanel = &panel;
  engine::SceneObject& picture = e.scene().create("Picture");
  auto& hide = picture.addComponent<MiniAd_Hide>();
  e.frame(1.0 / 64);

  call(icon, "OnMiniaddicon");
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.pub.beta"});
  call(icon, "setforth");
  EXPECT_EQ(iconObject.transform.position(), (engine::Vec3{4, 0, 0}));
  call(icon, "goblack");
  EXPECT_EQ(log.lines, std::vector<std::string>{"gb0"});

  call(fader, "FadeToBlack", std::string("0.8"));
  EXPECT_TRUE(fader.DoFade);
  EXPECT_FLOAT_EQ(fader.fadeSpeed, 0.8f);
  call(fader, "FadeToClear", 2);
  EXPECT_TRUE(fader.UnDoFade);
  EXPECT_FLOAT_EQ(fader.fadeSpeed, 2.0f);

  call(show, "HideMiniAd");
  EXPECT_FALSE(panel.activeSelf());
  call(hide, "HideMiniAd");
  EXPECT_FALSE(picture.activeSelf());

  engine::UrlOpener::setHandler({});
  test::resetIconStatics();
}

}  // namespace
}  // namespace adsdk
