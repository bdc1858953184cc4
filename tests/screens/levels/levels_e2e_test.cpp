// The level select against the local game server: the levels and stars the server pushed, a
// level picked with a tap becomes the level the battle plays and reports, and a chapter reward
// is claimed once; the next claim is refused with its tip.
#include <gtest/gtest.h>

#include <string>

#include "battle/world/world_fixture.h"
#include "framework/popups/tip_panel.h"
#include "screens/levels/custom_panel.h"
#include "screens/levels/reward_panel.h"

namespace {

using L = Define::UILayer;
constexpr const char* kPanel = "Canvas/UI/CustomPanel";
constexpr const char* kRows = "Canvas/UI/CustomPanel/Customs/ScrollView/Viewport/Content/";

class LevelsE2E : public worldtest::WorldPanel {
 protected:
  // The account's open level and the stars of its first levels, written into the server's store,
  // then a new login so that the client gets them as a player would.
  void Progress(int open, const std::vector<int>& stars) {
    const std::string id = std::to_string(AccountId(account));
    Sql("UPDATE accounts SET custom = " + std::to_string(open) + " WHERE id = " + id);
    for (std::size_t i = 0; i < stars.size(); ++i)
      Sql("INSERT OR REPLACE INTO customs (account_id, custom, star) VALUES (" + id + ", " + std::to_string(i + 1) +
          ", " + std::to_string(stars[i]) + ")");
    ASSERT_NO_FATAL_FAILURE(Relogin());
  }
  int StoredStar(int custom) {
    const int64_t id = AccountId(account);
    return static_cast<int>(game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT star FROM customs WHERE account_id = ? AND custom = ?");
      s.Bind(1, id).Bind(2, custom);
      return s.Step() ? s.Int(0) : int64_t{-1};
    }));
  }
  int StoredReward(int chapter) {
    const int64_t id = AccountId(account);
    return static_cast<int>(game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT reward FROM chapter_rewards WHERE account_id = ? AND chapter = ?");
      s.Bind(1, id).Bind(2, chapter);
      return s.Step() ? s.Int(0) : int64_t{0};
    }));
  }
  std::string Sprite(const std::string& path) {
    engine::Node* n = Drive().Find(path);
    auto* im = n ? n->GetComponent<engine::ui::Image>() : nullptr;
    return im && im->GetSprite() ? im->GetSprite()->name : "";
  }
};

TEST_F(LevelsE2E, APickedLevelIsTheOneTheBattlePlaysAndReports) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_NO_FATAL_FAILURE(Progress(3, {3, 1}));
  ASSERT_EQ(PlayerData::CurrentCustom, 3);
  BattlePanel* world = ShowWorld();
  ASSERT_NE(world, nullptr);

  ASSERT_NE(UIManager::ShowPanel<CustomPanel>(L::UI), nullptr);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kPanel) + "/Stars"), "4/30");
  EXPECT_EQ(Drive().TextOf(std::string(kRows) + "0/Text"), "第1关");
  EXPECT_EQ(Sprite(std::string(kRows) + "0/Stars/2"), "smallstar");
  EXPECT_EQ(Sprite(std::string(kRows) + "1/Stars/1"), "smallblackstar");
  EXPECT_TRUE(SavePng("levels_select").size());

  // Level 4 is not open: the tap does nothing.
  Tap(std::string(kRows) + "3");
  Frames(30);
  EXPECT_EQ(PlayerData::CurrentCustom, 3);
  ASSERT_NE(Drive().Find(kPanel), nullptr);
  // Level 2 is.
  Tap(std::string(kRows) + "1");
  Frames(30);
  EXPECT_EQ(PlayerData::CurrentCustom, 2);
  EXPECT_EQ(Drive().Find(kPanel), nullptr) << "the select closes";

  // The wave start: the battle plays level 2's waves...
  BattleSystem::OnStartGame();
  Frames(1);
  ASSERT_TRUE(world->waveReference);
  EXPECT_EQ(world->waveReference->custom(), 2);
  EXPECT_EQ(world->maxWave, GlobalConfig::GetWaveCount(2));
  // ...and, its last wave over with the base whole, reports level 2 with three stars.
  world->wave = world->maxWave + 1;
  world->isCreateMonsterComplete = true;
  for (auto& m : MonsterSystem::Monsters)
    if (m.Get()) m.Get()->SetRestore(true);
  MonsterSystem::Monsters.clear();
  ASSERT_TRUE(RunUntil([&] { return Received(ProtoID::C2SPVESettlement) == 1 && Idle(); }));
  EXPECT_EQ(StoredStar(2), 3);
  EXPECT_EQ(StoredStar(1), 3);
  ASSERT_EQ(results.size(), 1u) << "the result screen follows the reply";
}

TEST_F(LevelsE2E, AChapterRewardIsClaimedOnce) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  ASSERT_NO_FATAL_FAILURE(Progress(5, {3, 3, 2, 2}));
  ASSERT_NE(UIManager::ShowPanel<CustomPanel>(L::UI), nullptr);
  Frames(2);
  EXPECT_EQ(Drive().TextOf(std::string(kPanel) + "/Stars"), "10/30");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Sprite(std::string(kPanel) + "/Rewards/" + std::to_string(i)), "closebox");

  const int diamonds = PlayerData::Diamond, gold = PlayerData::Gold;
  std::shared_ptr<const proto::S2CGetChapterReward> reply;
  PlayerSystem::EventGetChapterReward.Subscribe(this, [&](std::shared_ptr<const proto::S2CGetChapterReward> r) { reply = r; });
  Tap(std::string(kPanel) + "/GetRewardsButton");
  Frames(30);
  ASSERT_TRUE(RunUntilIdle());
  PlayerSystem::EventGetChapterReward.UnsubscribeOwner(this);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(StoredReward(1), 1);
  EXPECT_EQ(PlayerSystem::GetChapterReward(1), 1);
  EXPECT_EQ(Sprite(std::string(kPanel) + "/Rewards/0"), "openbox");
  EXPECT_EQ(Sprite(std::string(kPanel) + "/Rewards/1"), "closebox");
  ASSERT_NE(Drive().Find("Canvas/UI/RewardPanel"), nullptr) << "the popup lists the gains";
  EXPECT_EQ(PlayerData::Diamond, diamonds + reply->add_diamond());
  EXPECT_EQ(PlayerData::Gold, gold + reply->add_gold());
  // One slot per gain above 0, in the reply's order, each with its amount.
  std::vector<std::pair<std::string, int>> gains;
  for (auto [sprite, amount] : {std::pair<const char*, int>{"diamond", reply->add_diamond()},
                                {"gold", reply->add_gold()}, {"food", reply->add_food()}, {"wood", reply->add_wood()},
                                {"exp", reply->add_exp()}, {"honer", reply->add_honer()}})
    if (amount > 0) gains.emplace_back(sprite, amount);
  ASSERT_FALSE(gains.empty()) << "the first box of chapter 1 grants something";
  for (int i = 0; i < 6; ++i) {
    const std::string slot = "Canvas/UI/RewardPanel/Items/" + std::to_string(i);
    if (i >= static_cast<int>(gains.size())) {
      EXPECT_EQ(Drive().Find(slot), nullptr) << slot;
      continue;
    }
    EXPECT_EQ(Sprite(slot), gains[i].first);
    EXPECT_EQ(Drive().TextOf(slot + "/Count"), std::to_string(gains[i].second));
  }
  EXPECT_TRUE(SavePng("levels_reward").size());
  Tap("Canvas/UI/RewardPanel/ConfirmButton");
  Frames(30);
  EXPECT_EQ(Drive().Find("Canvas/UI/RewardPanel"), nullptr);

  // Ten stars open one box only: the second claim is refused with the tip and changes nothing.
  Tap(std::string(kPanel) + "/GetRewardsButton");
  Frames(30);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SGetChapterReward), 2);
  EXPECT_EQ(StoredReward(1), 1);
  EXPECT_EQ(Drive().TextOf("Canvas/Top/TipPanel/Frame/Text"), "星星数量不足");
  EXPECT_EQ(Drive().Find("Canvas/UI/RewardPanel"), nullptr) << "no popup for a refusal";
  EXPECT_EQ(Sprite(std::string(kPanel) + "/Rewards/1"), "closebox");
}

}  // namespace
