// The vehicle showroom: prices shown and charged, buying, paging with its
// wrap-around, quick presses, and selecting a model to drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driving_scene.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"

namespace driving {
namespace {

using test_support::DrivingScene;
using Models = std::vector<int>;

// The showroom on `model`, as paging would leave it.
void showModel(DrivingScene& s, int model) {
  // The old model is switched off while ModleNum still names it; setting the number first would
  // leave two models on and break the modelsOn checks.
  s.models[static_cast<size_t>(s.ui->ModleNum)]->setActive(false);
  s.ui->ModleNum = model;
  s.models[static_cast<size_t>(model)]->setActive(true);
  // Price text, buttons and lock follow ModleNum, so they are refreshed only once the new number
  // is in place.
  s.ui->CarCheck();
}

void expectOwnedState(const DrivingScene& s) {
  EXPECT_FALSE(s.buybtn->activeSelf());
  EXPECT_TRUE(s.selectbtn->activeSelf());
  EXPECT_FALSE(s.lock->activeSelf());
}

void expectLockedState(const DrivingScene& s) {
  EXPECT_TRUE(s.buybtn->activeSelf());
  EXPECT_FALSE(s.selectbtn->activeSelf());
  EXPECT_TRUE(s.lock->activeSelf());
}

// One model for sale: its number, the stored key that marks it owned, the price as the label
// spells it (with a leading space) and the coins taken for it.
struct PriceCase {
  int model;
  const char* key;
  const char* shown;
  int charged;
};

// Model 0 has no row because it is owned from the start. Shown and charged prices are listed
// separately so that a label and a charge that drift apart fail the test.
const PriceCase kPriceCases[] = {
    {1, "car1", " 1500", 1500}, {2, "car2", " 2000", 2000}, {3, "car3", " 2500", 2500},
    {4, "car4", " 3000", 3000}, {5, "car5", " 3500", 3500}, {6, "car6", " 4000", 4000},
    {7, "car7", " 4500", 4500}, {8, "car8", " 5000", 5000}, {9, "car9", " 6000", 6000},
};

// The lower limit of a successful purchase: with exactly 1500 coins model 1 is bought and the
// balance ends at 0. Coins are stored before start, and each row gets a scene of its own so no
// purchase carries over.
TEST(ShowroomTest, ABalanceEqualToThePriceBuysTheModel) {
  for (const PriceCase& c : kPriceCases) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    DrivingScene s;
    DrivingScene::setInt("cashin", c.charged);
    s.start();
    showModel(s, c.model);
    EXPECT_EQ(s.ui->CashRequired->text, c.shown);
    expectLockedState(s);

    s.ui->buyCars();
    EXPECT_EQ(DrivingScene::getInt("cashin"), 0);
    EXPECT_EQ(DrivingScene::getInt(c.key), 1);
    EXPECT_EQ(s.ui->cash->text, " 0");
    EXPECT_TRUE(s.purchased->activeSelf());
    EXPECT_FALSE(s.lowCash->activeSelf());
    expectOwnedState(s);
    EXPECT_EQ(s.ui->CashRequired->text, c.shown) << "the price text stays";
  }
}

// The other side of the same limit: 1499 coins for model 1 must leave the balance, the ownership
// key and the locked display as they were, with only the low-cash notice added.
TEST(ShowroomTest, OneCoinShortBuysNothing) {
  for (const PriceCase& c : kPriceCases) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    DrivingScene s;
    DrivingScene::setInt("cashin", c.charged - 1);
    s.start();
    showModel(s, c.model);
    s.ui->buyCars();
    EXPECT_EQ(DrivingScene::getInt("cashin"), c.charged - 1);
    EXPECT_EQ(DrivingScene::getInt(c.key), 0);
    EXPECT_EQ(s.ui->cash->text, " " + std::to_string(c.charged - 1));
    EXPECT_TRUE(s.lowCash->activeSelf());
    EXPECT_FALSE(s.purchased->activeSelf());
    expectLockedState(s);
  }
}

// A disk that fills up half-way through the purchase: the coins stay, nothing is
// bought, and the player sees it was not saved.
TEST(ShowroomTest, APurchaseThatCannotBeSavedKeepsTheCoins) {
  // With 0 the first write already fails; with 1 a single write gets through before the failure,
  // which is the case where coins and ownership could come apart. Both must read as they did
  // before the press.
  for (int steps : {0, 1}) {
    SCOPED_TRACE("writes fail after " + std::to_string(steps));
    DrivingScene s;
    DrivingScene::setInt("cashin", 1500);
    s.start();
    showModel(s, 1);
    engine::PreferenceStore::failWritesAfterForTesting(steps);
    s.ui->buyCars();
    // The failure setting is static, not part of the scene, so it is put back before the next
    // round or test can inherit it.
    engine::PreferenceStore::failWritesAfterForTesting(-1);
    EXPECT_EQ(DrivingScene::getInt("cashin"), 1500);
    EXPECT_EQ(DrivingScene::getInt("car1"), 0);
    EXPECT_EQ(s.ui->cash->text, " 1500");
    EXPECT_TRUE(s.saveFailed->activeSelf());
    EXPECT_FALSE(s.purchased->activeSelf());
    expectLockedState(s);
  }
}

// No showModel here: the scene starts on model 0, which has no price. Even 100000 coins get the
// low-cash answer, nothing is charged, and the label keeps its initial text.
TEST(ShowroomTest, BuyingTheFreeModelAnswersLowBalance) {
  DrivingScene s;
  DrivingScene::setInt("cashin", 100000);
  s.start();
  s.ui->buyCars();
  EXPECT_TRUE(s.lowCash->activeSelf());
  EXPECT_EQ(DrivingScene::getInt("cashin"), 100000);
  expectOwnedState(s);
  EXPECT_EQ(s.ui->CashRequired->text, "price");
}

// Only a stored 1 counts as owned. A check for non-zero would wrongly unlock the model for 2 and
// -1.
TEST(ShowroomTest, OwnershipNeedsExactlyOne) {
  struct Case {
    int stored;
    bool owned;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.stored);
    DrivingScene s;
    DrivingScene::setInt("car5", c.stored);
    s.start();
    showModel(s, 5);
    if (c.owned)
      expectOwnedState(s);
    else
      expectLockedState(s);
  }
}

// The first purchase takes all 1500 coins, so the attempt on model 2 one second later fails. At
// 2.9 s both notices are up; at 3.1 s both are gone, although the second is only 2.1 s old.
TEST(ShowroomTest, NoticesHideThreeSecondsOfGameTimeAfterAnAttempt) {
  DrivingScene s;
  DrivingScene::setInt("cashin", 1500);
  s.start();
  showModel(s, 1);
  s.ui->buyCars();  // bought
  s.run(1);
  showModel(s, 2);
  s.ui->buyCars();  // too few coins left
  EXPECT_TRUE(s.purchased->activeSelf());
  EXPECT_TRUE(s.lowCash->activeSelf());
  s.run(1.9);
  EXPECT_TRUE(s.purchased->activeSelf());
  s.run(0.2);  // the first attempt's textoff hides both
  EXPECT_FALSE(s.purchased->activeSelf());
  EXPECT_FALSE(s.lowCash->activeSelf());
}

// No frames are run between a press and its checks, because a wrap at either end takes effect
// immediately, unlike a step between neighbours.
TEST(ShowroomTest, PagingWrapsAroundAtBothEnds) {
  DrivingScene s;
  s.start();
  s.ui->PreviousModleBtn();  // from 0: at once
  EXPECT_EQ(s.ui->ModleNum, 9);
  EXPECT_EQ(s.modelsOn(), Models{9});
  EXPECT_EQ(s.ui->CashRequired->text, " 6000");
  expectLockedState(s);

  s.ui->NextModleBtn();  // from 9: at once
  EXPECT_EQ(s.ui->ModleNum, 0);
  EXPECT_EQ(s.modelsOn(), Models{0});
  expectOwnedState(s);
}

// Model 2 is owned beforehand so that the walk 0, 1, 2, 1 passes from locked to owned and back,
// proving the buttons are refreshed on every arrival.
TEST(ShowroomTest, NextShowsTheOldModelDuringItsWaitAndPreviousShowsNone) {
  DrivingScene s;
  DrivingScene::setInt("car2", 1);
  s.start();

  s.ui->NextModleBtn();
  EXPECT_EQ(s.ui->ModleNum, 0);
  EXPECT_EQ(s.modelsOn(), Models{0});
  s.frames(1);
  EXPECT_EQ(s.ui->ModleNum, 1);
  EXPECT_EQ(s.modelsOn(), Models{1});
  EXPECT_EQ(s.ui->CashRequired->text, " 1500");
  expectLockedState(s);

  s.ui->NextModleBtn();
  s.frames(1);
  EXPECT_EQ(s.modelsOn(), Models{2});
  expectOwnedState(s);

  s.ui->PreviousModleBtn();
  // Going back hides the model at the press, but ModleNum stays 2 until the frame has run; going
  // forward keeps both the old model and the old number until then.
  EXPECT_TRUE(s.modelsOn().empty());
  EXPECT_EQ(s.ui->ModleNum, 2);
  s.frames(1);
  EXPECT_EQ(s.ui->ModleNum, 1);
  EXPECT_EQ(s.modelsOn(), Models{1});
  expectLockedState(s);
}

// Presses made during a pending step must add up and still wrap. From 8, two nexts go 8, 9, 0;
// from 1, two previous go 1, 0, 9.
TEST(ShowroomTest, QuickPressesEachMoveOneModelAndStayInTheShowroom) {
  struct Case {
    const char* name;
    int from;
    const char* presses;  // 'n' next, 'p' previous, all within one wait
    int to;
  };
  const Case cases[] = {
      {"two nexts from 8 wrap", 8, "nn", 0},      {"two previous from 1 wrap", 1, "pp", 9},
      {"two previous in the middle", 5, "pp", 3}, {"next then previous", 5, "np", 5},
      {"previous then next from 0", 0, "pn", 0},  {"three nexts from 7", 7, "nnn", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrivingScene s;
    s.start();
    showModel(s, c.from);
    // No frame runs between presses, so a later press arrives while an earlier step is still
    // waiting.
    for (const char* p = c.presses; *p; ++p) *p == 'n' ? s.ui->NextModleBtn() : s.ui->PreviousModleBtn();
    s.frames(2);
    EXPECT_EQ(s.ui->ModleNum, c.to);
    EXPECT_EQ(s.modelsOn(), Models{c.to});
  }
}

TEST(ShowroomTest, SelectStoresTheModelAndSwitchesToDriving) {
  DrivingScene s;
  DrivingScene::setInt("car3", 1);
  s.start();
  showModel(s, 3);
  bool showroomUpAtWrite = false;
  // The listener notes whether the showroom panel is still up at the moment MNum is written, which
  // the end state alone could not show. It captures a local by reference, so it is removed right
  // after the press.
  const int listener = engine::PreferenceStore::addWriteListener(
      [&](const std::string& key, const engine::PreferenceStore::Value&) {
        if (key == "MNum") showroomUpAtWrite = s.selectionPanel->activeSelf();
      });

  s.ui->ModleSelctionBtn();
  engine::PreferenceStore::removeWriteListener(listener);
  EXPECT_EQ(DrivingScene::getInt("MNum"), 3);
  EXPECT_TRUE(showroomUpAtWrite) << "stored before the panels change";
  EXPECT_FALSE(s.selectionPanel->activeSelf());
  EXPECT_TRUE(s.rcPanel->activeSelf());
  EXPECT_TRUE(s.rccam->activeSelf());
  EXPECT_FALSE(s.carscam->activeSelf());
  EXPECT_FALSE(s.garage->activeSelf());
  EXPECT_TRUE(s.loading->activeSelf());
  EXPECT_EQ(s.modelsOn(), Models{3}) << "the model shown is the one driven";
  EXPECT_EQ(engine::Time::timeScale(), 1);

  // The loading screen lasts about four seconds: still up at 3.9, gone by 4.1.
  s.run(3.9);
  EXPECT_TRUE(s.loading->activeSelf());
  s.run(0.2);
  EXPECT_FALSE(s.loading->activeSelf());

  // The next load starts with the selected model.
  s.ui->OnRestart();
  s.frames(2);
  EXPECT_EQ(s.ui->ModleNum, 3);
  EXPECT_EQ(s.modelsOn(), Models{3});
}

}  // namespace
}  // namespace driving
