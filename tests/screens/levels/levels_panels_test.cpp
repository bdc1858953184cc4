// The level select and the reward popup shown directly, with the player records filled by hand:
// tabs and level rows made once and reused, the chapter of the current level, star totals,
// locked levels, the reward boxes and the reward slots; a capture of each for a look by eye.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "screens/levels/custom_panel.h"
#include "screens/levels/reward_panel.h"
#include "screens/levels/panel_parts.h"
#include "support/player_state.h"
#include "support/screen_art.h"

namespace {

using L = Define::UILayer;
// Rows and tabs are children named by their index from 0, so a path is one of these two plus a
// slash and the index.
constexpr const char* kContent = "Canvas/UI/CustomPanel/Customs/ScrollView/Viewport/Content";
constexpr const char* kTabs = "Canvas/UI/CustomPanel/Chapters/ScrollView/Viewport/Content";

// Shows the level select on records filled by hand, with no server involved. A test calls Levels,
// and Reward where needed, sets the open and current level, and then calls Show, so that the panel
// finds its data when it opens.
class LevelSelect : public screentest::ArtWorld {
 protected:
  void SetUp() override {
    ArtWorld::SetUp();
    // The player records are static and outlive a test, so they are reset both here and in
    // TearDown to keep one test's levels out of the next.
    playertest::ResetPlayerState();
    PlayerSystem::EventChangeCustom.Subscribe(this, [this] { ++changes; });
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be removed before the fixture is destroyed;
    // otherwise a later event would call into a dead object.
    PlayerSystem::EventChangeCustom.UnsubscribeOwner(this);
    playertest::ResetPlayerState();
    ArtWorld::TearDown();
  }
  // `chapters` chapters of ten levels; stars by level from `stars` (the rest 0).
  void Levels(int chapters, const std::vector<int>& stars) {
    // Replaces the chapters and levels but leaves the reward records alone, so a test may call it
    // again to change the list.
    PlayerSystem::ChapterDatas.clear();
    PlayerSystem::CustomDatas.clear();
    for (int c = 1; c <= chapters; ++c) {
      PlayerSystem::ChapterDatas.push_back(c);
      for (int k = 1; k <= 10; ++k) {
        auto d = std::make_shared<CustomData>();
        d->Chapter = c;
        // Levels are numbered through all chapters: the first level of chapter 2 is (2 - 1) * 10 +
        // 1 = 11.
        d->Custom = (c - 1) * 10 + k;
        // Level numbers start at 1 and the vector at 0, so level 3 takes stars[2]. Levels past the
        // end of `stars` keep the default.
        if (d->Custom <= static_cast<int>(stars.size())) d->Star = stars[d->Custom - 1];
        PlayerSystem::CustomDatas.push_back(d);
      }
    }
  }
  void Reward(int chapter, int reward) {
    auto r = std::make_shared<ChapterRewardData>();
    r->Chapter = chapter;
    r->Reward = reward;
    PlayerSystem::ChapterRewardDatas.push_back(r);
  }
  CustomPanel* Show() {
    auto* p = UIManager::ShowPanel<CustomPanel>(L::UI);
    // The frames let the panel settle before texts, sizes and positions are read from it.
    Frames(2);
    return p;
  }
  // The index counts within the chapter shown, so row 0 is level 1 in chapter 1 but level 11 in
  // chapter 2.
  engine::Node* Row(int i) { return Driver().Find(std::string(kContent) + "/" + std::to_string(i)); }
  // A missing node, image or sprite gives an empty name, so a wrong path fails the comparison
  // instead of crashing the test.
  std::string Sprite(engine::Node* n) {
    auto* im = n ? n->GetComponent<engine::ui::Image>() : nullptr;
    return im && im->GetSprite() ? im->GetSprite()->name : "";
  }
  engine::Vec2 Size(engine::Node* n) { return engine::ui::RectTransform::Of(n)->Size(); }
  int changes = 0;
};

// The expected values follow (custom - 1) / 10 + 1 in integer division: 10 gives 1 and 11 gives 2.
// Level 0, with no level set yet, still belongs to chapter 1.
TEST(LevelSelectRules, ChapterOfTheCurrentLevel) {
  struct Case {
    int custom, chapter;
  } cases[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}};
  for (const auto& c : cases) EXPECT_EQ(CustomPanel::ChapterOf(c.custom), c.chapter) << c.custom;
}

// Every {0} is replaced, while other placeholders and a lone brace are left as they are, so an odd
// text passes through unchanged.
TEST(LevelSelectRules, NumberFormatsTakeZeroOnly) {
  EXPECT_EQ(panelparts::FormatZero("第{0}章", "3"), "第3章");
  EXPECT_EQ(panelparts::FormatZero("{0}/{0} {1} {", "7"), "7/7 {1} {");
  EXPECT_EQ(panelparts::FormatZero("no number", "7"), "no number");
}

// The open level 25 lies in chapter 3 and the current level 11 in chapter 2, so opening chapter 2
// proves that the current level decides.
TEST_F(LevelSelect, OpensTheChapterOfTheCurrentLevelWithItsTabChosen) {
  Levels(3, {});
  PlayerData::Custom = 25;
  PlayerData::CurrentCustom = 11;
  auto* p = Show();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->chapter, 2);
  EXPECT_EQ(Driver().TextOf("Canvas/UI/CustomPanel/Title"), "关卡");
  for (int i = 0; i < 3; ++i) {
    engine::Node* tab = Driver().Find(std::string(kTabs) + "/" + std::to_string(i));
    ASSERT_NE(tab, nullptr) << i;
    EXPECT_EQ(Driver().TextOf(tab->Path() + "/Text"), "第" + std::to_string(i + 1) + "章");
    EXPECT_EQ(Sprite(tab), i == 1 ? "button" : "yellowbutton") << i;
  }
  EXPECT_EQ(Driver().TextOf(std::string(kContent) + "/0/Text"), "第11关");
  EXPECT_EQ(Driver().TextOf(std::string(kContent) + "/9/Text"), "第20关");

  // A tap on the first tab shows chapter 1 and moves the chosen look there.
  Tap(Driver().Find(std::string(kTabs) + "/0"));
  Frames(30);
  EXPECT_EQ(p->chapter, 1);
  EXPECT_EQ(Sprite(Driver().Find(std::string(kTabs) + "/0")), "button");
  EXPECT_EQ(Sprite(Driver().Find(std::string(kTabs) + "/1")), "yellowbutton");
  EXPECT_EQ(Driver().TextOf(std::string(kContent) + "/0/Text"), "第1关");
}

// Three levels with 3, 3 and 2 stars make 8 out of 10 * 3 = 30, and the bar shows the same
// fraction. Level 4 is open but has no stars yet, so its row is all dark.
TEST_F(LevelSelect, StarTotalBarAndRowStars) {
  Levels(2, {3, 3, 2});
  PlayerData::Custom = 4;
  PlayerData::CurrentCustom = 4;
  auto* p = Show();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Driver().TextOf("Canvas/UI/CustomPanel/Stars"), "8/30");
  EXPECT_FLOAT_EQ(p->rewardBar->Value(), 8.0f / 30.0f);
  // Star s of a row is lit when s is below the level's stars, so 2 stars light the first two and
  // leave the third dark.
  const char* want[4][3] = {{"smallstar", "smallstar", "smallstar"},
                            {"smallstar", "smallstar", "smallstar"},
                            {"smallstar", "smallstar", "smallblackstar"},
                            {"smallblackstar", "smallblackstar", "smallblackstar"}};
  for (int r = 0; r < 4; ++r)
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(Sprite(Row(r)->Find("Stars/" + std::to_string(s))), want[r][s]) << r << "/" << s;
  for (int s = 0; s < 3; ++s)
    EXPECT_EQ(Sprite(Driver().Find("Canvas/UI/CustomPanel/RewardStar" + std::to_string(s))), "smallstar");
}

TEST_F(LevelSelect, LevelsAboveTheOpenOneAreGreyAndCannotBeChosen) {
  Levels(1, {3, 1});
  PlayerData::Custom = 3;
  PlayerData::CurrentCustom = 3;
  auto* p = Show();
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 10; ++i) {
    auto* im = Row(i)->GetComponent<engine::ui::Image>();
    auto* b = Row(i)->GetComponent<engine::ui::Button>();
    // Row i shows level i + 1 and level 3 is the open one, so rows 0 to 2 can be chosen and row 3
    // is the first locked. The grey material and the disabled button must change at the same row.
    const bool locked = i + 1 > 3;
    EXPECT_EQ(im->GetMaterial() != nullptr, locked) << i;
    EXPECT_EQ(b->IsInteractable(), !locked) << i;
  }
  Shot("levels_select.png");
  // The open tile is drawn blue, the locked one grey; its stars too.
  auto [ox, oy] = Centre(Row(2));
  auto [lx, ly] = Centre(Row(3));
  const auto open = At(ox, oy + 12), locked = At(lx, ly + 12);
  // The margin keeps a grey tile, whose blue and red are close, from passing as blue.
  EXPECT_GT(open.b, open.r + 60) << open;
  EXPECT_TRUE(locked.Greyish()) << locked;
  auto [sx, sy] = Centre(Row(0)->Find("Stars/1"));
  const auto star = At(sx, sy);
  EXPECT_GT(star.r, 200) << "gold star " << star;
  // Gold needs high red and low blue. Without the blue limit a white star would pass too.
  EXPECT_LT(star.b, 120) << star;

  // A locked level does nothing; the open one becomes the level of the next battle.
  Tap(Row(5));
  Frames(30);
  EXPECT_EQ(PlayerData::CurrentCustom, 3);
  // The counter shows that the tap on level 6 raised no change event either, besides leaving the
  // current level alone.
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(p->node().ActiveSelf());
  PlayerData::CurrentCustom = 3;
  Tap(Row(1));
  Frames(30);
  EXPECT_EQ(PlayerData::CurrentCustom, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(p->node().ActiveSelf());
}

// Walks the boxes through a normal state, a state above the number of boxes, and a chapter with no
// reward record at all. The order matters, since the second case is judged by what the first one
// left on screen.
TEST_F(LevelSelect, RewardBoxesFollowTheChapterState) {
  Levels(2, {});
  PlayerData::Custom = PlayerData::CurrentCustom = 1;
  // The state is the number of opened boxes: 2 opens boxes 0 and 1 and leaves box 2 closed.
  Reward(1, 2);
  Reward(2, 5);
  auto* p = Show();
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 3; ++i) {
    engine::Node* box = Driver().Find("Canvas/UI/CustomPanel/Rewards/" + std::to_string(i));
    EXPECT_EQ(Sprite(box), i < 2 ? "openbox" : "closebox") << i;
    // The two box pictures differ in size, so the node has to be resized together with its sprite
    // or one of them would be stretched.
    EXPECT_EQ(Size(box), i < 2 ? engine::Vec2(64, 59) : engine::Vec2(61, 50)) << i;
  }
  Shot("levels_rewards.png");
  // State 5 of chapter 2 leaves the boxes as chapter 1 left them.
  PlayerSystem::OnSetCustoms(2);
  Frames(1);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Sprite(Driver().Find("Canvas/UI/CustomPanel/Rewards/" + std::to_string(i))), i < 2 ? "openbox" : "closebox");
  // No entry for a chapter: nothing claimed.
  PlayerSystem::ChapterDatas.push_back(3);
  // Chapter 3 has an entry in the chapter list only, with neither levels nor a reward record, so
  // both empty cases are met in one call.
  PlayerSystem::OnSetCustoms(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Sprite(Driver().Find("Canvas/UI/CustomPanel/Rewards/" + std::to_string(i))), "closebox");
  // A chapter without levels: 0/0 and an empty bar.
  EXPECT_EQ(Driver().TextOf("Canvas/UI/CustomPanel/Stars"), "0/0");
  // With no levels the total is 0, and a plain floating-point 0 / 0 would give NaN, which is not
  // equal to 0 and would fail here.
  EXPECT_EQ(p->rewardBar->Value(), 0.0f);
}

TEST_F(LevelSelect, RowsAreMadeOnceAndReused) {
  Levels(3, {});
  PlayerData::Custom = PlayerData::CurrentCustom = 1;
  auto* p = Show();
  ASSERT_EQ(p->chapters.size(), 3u);
  ASSERT_EQ(p->customs.size(), 10u);
  // Copies of the pointer lists, to be compared after the panel has been closed and shown again
  // with fewer entries.
  const auto tabs = p->chapters;
  const auto rows = p->customs;
  UIManager::ClosePanel<CustomPanel>(L::UI);
  // Levels are stored in chapter order, so cutting the list to four keeps levels 1 to 4 and leaves
  // chapter 2 without any. The star total then becomes 4 * 3 = 12.
  Levels(2, {});
  // The level list of chapter 1 shrinks to four levels.
  PlayerSystem::CustomDatas.resize(4);
  // The checks go on using `p` from the first show, which relies on closing the panel hiding it
  // and not destroying it.
  Show();
  EXPECT_EQ(p->chapters, tabs);
  EXPECT_EQ(p->customs, rows);
  EXPECT_TRUE(tabs[1]->node().ActiveSelf());
  EXPECT_FALSE(tabs[2]->node().ActiveSelf());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rows[i]->node().ActiveSelf(), i < 4) << i;
  EXPECT_EQ(Driver().TextOf("Canvas/UI/CustomPanel/Stars"), "0/12");
}

TEST_F(LevelSelect, AClaimedRewardShowsItsGainsAndOpensTheBox) {
  Levels(1, {3, 3, 3, 3});
  PlayerData::Custom = PlayerData::CurrentCustom = 5;
  // Shown before the reward record exists, so the box starts closed and can only open because the
  // panel reacts to the event raised below.
  Show();
  Reward(1, 1);
  auto reply = std::make_shared<proto::S2CGetChapterReward>();
  reply->set_chapter(1);
  reply->set_reward(1);
  // A gain of 0 takes no slot, and fields that are not set read as 0 in protobuf. Only gold and
  // wood remain, so they move up into slots 0 and 1.
  reply->set_add_diamond(0);
  reply->set_add_gold(100);
  reply->set_add_wood(50);
  PlayerSystem::EventGetChapterReward.Raise(reply);
  Frames(2);
  auto* r = UIManager::GetPanel<RewardPanel>(L::UI);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Sprite(Driver().Find("Canvas/UI/CustomPanel/Rewards/0")), "openbox");
  EXPECT_EQ(Sprite(Driver().Find("Canvas/UI/CustomPanel/Rewards/1")), "closebox");
  const std::string items = "Canvas/UI/RewardPanel/Items/";
  EXPECT_EQ(Sprite(Driver().Find(items + "0")), "gold");
  EXPECT_EQ(Driver().TextOf(items + "0/Count"), "100");
  EXPECT_EQ(Sprite(Driver().Find(items + "1")), "wood");
  EXPECT_EQ(Driver().TextOf(items + "1/Count"), "50");
  EXPECT_EQ(Size(Driver().Find(items + "0")), engine::Vec2(64, 64)) << "the sprite's own size";
  for (int i = 2; i < 6; ++i) EXPECT_EQ(Driver().Find(items + std::to_string(i)), nullptr) << i;
  Shot("levels_reward_popup.png");
  auto [gx, gy] = Centre(Driver().Find(items + "0"));
  const auto coin = At(gx, gy + 8);
  EXPECT_GT(coin.r, 180) << "gold coin " << coin;

  // All six gains fill all six slots in their order.
  reply = std::make_shared<proto::S2CGetChapterReward>();
  // Each gain has its own amount, numbered in slot order, so slot i must read i + 1 and two
  // swapped fields would be noticed.
  reply->set_add_diamond(1);
  reply->set_add_gold(2);
  reply->set_add_food(3);
  reply->set_add_wood(4);
  reply->set_add_exp(5);
  reply->set_add_honer(6);
  // Shown again while the first popup is still open, so the slots have to grow from two to six and
  // drop their old contents.
  UIManager::ShowPanel<RewardPanel>(L::UI, {std::shared_ptr<const proto::S2CGetChapterReward>(reply)});
  const char* sprites[] = {"diamond", "gold", "food", "wood", "exp", "honer"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Sprite(Driver().Find(items + std::to_string(i))), sprites[i]);
    EXPECT_EQ(Driver().TextOf(items + std::to_string(i) + "/Count"), std::to_string(i + 1));
  }
  Tap(Driver().Find("Canvas/UI/RewardPanel/ConfirmButton"));
  Frames(30);
  // `r` was fetched before the second show, so this also confirms that the same panel object
  // served both replies.
  EXPECT_FALSE(r->node().ActiveSelf());
}

}  // namespace
