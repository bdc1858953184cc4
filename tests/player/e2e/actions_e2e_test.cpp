// The senders and the action reply handlers against the local game server, from the engine's
// frame loop: a scripted session (upgrade a building, speed it up, train, collect, buy) in
// which each reply must update the records, and a new login afterwards must find the server's
// state equal to what the replies left on the client.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "framework/core/global.h"
#include "framework/popups/tip_panel.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "support/player_records.h"
#include "support/server_world.h"

namespace {

using PS = PlayerSystem;
using P = PlayerData;
using CT = proto::ConditionReference::ConditionType;

class PlayerE2E : public servertest::ServerWorld {
 protected:
  static constexpr const char* kAccount = "builder";
  static constexpr const char* kPassword = "pw-Never-Logged-7";

  PlayerE2E() : ServerWorld("ramparts-player-e2e") {}

  void SetUp() override {
    ServerWorld::SetUp();
    if (HasFatalFailure()) return;
    PS::EventRefreshServerTime.Subscribe(this, [this](int64_t t) { serverTime = t; });
    PS::EventRegister.Subscribe(this, [this] { Saw("Register"); });
    PS::EventPlayerInfo.Subscribe(this, [this] { Saw("PlayerInfo"); });
    PS::EventRefreshBuilding.Subscribe(this, [this](PS::ConditionType t) { Saw("RefreshBuilding(" + std::to_string(t) + ")"); });
    PS::EventBuildingSpeedup.Subscribe(this, [this](PS::ConditionType t) { Saw("BuildingSpeedup(" + std::to_string(t) + ")"); });
    PS::EventRefreshTrainMonster.Subscribe(this, [this] { Saw("RefreshTrainMonster"); });
    PS::EventRefreshYield.Subscribe(this, [this](proto::ItemType t, int n) {
      Saw("RefreshYield(" + std::to_string(t) + ")");
      yieldGained = n;
    });
    PS::EventRefreshResources.Subscribe(this, [this] { Saw("RefreshResources"); });
    PS::EventRefreshShopItem.Subscribe(this, [this](int id, int n) {
      Saw("RefreshShopItem(" + std::to_string(id) + ")");
      shopGained = n;
    });

    PS::EventGetCode.Subscribe(this, [this] { Saw("GetCode"); });
    PS::EventUpdatePassword.Subscribe(this, [this] { Saw("UpdatePassword"); });
    PS::EventRefreshTower.Subscribe(this, [this](std::shared_ptr<TowerData> t) {
      Saw("RefreshTower(" + std::to_string(t ? t->TowerId : -1) + ")");
    });
    PS::EventLevelupTower.Subscribe(this, [this] { Saw("LevelupTower"); });
    PS::EventTowerSpeedup.Subscribe(this, [this] { Saw("TowerSpeedup"); });
    PS::EventMonsterSpeedup.Subscribe(this, [this] { Saw("MonsterSpeedup"); });
    PS::EventRefreshItem.Subscribe(this, [this](proto::ItemType t, int n) {
      Saw("RefreshItem(" + std::to_string(t) + "," + std::to_string(n) + ")");
    });
    PS::EventRefreshPVESettlement.Subscribe(this, [this](std::shared_ptr<const proto::S2CPVESettlement>) {
      Saw("RefreshPVESettlement");
    });
    PS::EventRefreshPVPSettlement.Subscribe(this, [this](std::shared_ptr<const proto::S2CPVPSettlement> m) {
      Saw("RefreshPVPSettlement(" + std::to_string(m->is_victory()) + ")");
    });
    PS::EventGetChapterReward.Subscribe(this, [this](std::shared_ptr<const proto::S2CGetChapterReward> m) {
      Saw("GetChapterReward(" + std::to_string(m->chapter()) + ")");
    });
    PS::EventRefreshDiamond.Subscribe(this, [this](int n) { Saw("RefreshDiamond(" + std::to_string(n) + ")"); });
    PS::EventKeepEmbattle.Subscribe(this, [this] { Saw("KeepEmbattle"); });
    PS::EventMatching.Subscribe(this, [this] { Saw("Matching"); });
    PS::EventRefreshGuideStep.Subscribe(this, [this] { Saw("RefreshGuideStep"); });
    PS::EventRefreshMonsterTowerGuide.Subscribe(this, [this] { Saw("RefreshMonsterTowerGuide"); });
    PS::EventRefreshPVPGuide.Subscribe(this, [this] { Saw("RefreshPVPGuide"); });

    // The transport as the content update leaves it: its start registers the game's handlers.
    ASSERT_NE(HttpGameNetwork::Create(), nullptr);
    Frames(1);
  }

  void TearDown() override {
    for (auto* e : {&PS::EventRegister, &PS::EventPlayerInfo, &PS::EventRefreshTrainMonster, &PS::EventRefreshResources,
                    &PS::EventGetCode, &PS::EventUpdatePassword, &PS::EventLevelupTower, &PS::EventTowerSpeedup,
                    &PS::EventMonsterSpeedup, &PS::EventKeepEmbattle, &PS::EventMatching, &PS::EventRefreshGuideStep,
                    &PS::EventRefreshMonsterTowerGuide, &PS::EventRefreshPVPGuide})
      e->UnsubscribeOwner(this);
    PS::EventRefreshTower.UnsubscribeOwner(this);
    PS::EventRefreshItem.UnsubscribeOwner(this);
    PS::EventRefreshPVESettlement.UnsubscribeOwner(this);
    PS::EventRefreshPVPSettlement.UnsubscribeOwner(this);
    PS::EventGetChapterReward.UnsubscribeOwner(this);
    PS::EventRefreshDiamond.UnsubscribeOwner(this);
    PS::EventRefreshServerTime.UnsubscribeOwner(this);
    PS::EventRefreshBuilding.UnsubscribeOwner(this);
    PS::EventBuildingSpeedup.UnsubscribeOwner(this);
    PS::EventRefreshYield.UnsubscribeOwner(this);
    PS::EventRefreshShopItem.UnsubscribeOwner(this);
    ServerWorld::TearDown();
  }

  void Saw(std::string e) { events.push_back(std::move(e)); }
  // Sends, waits for the reply, and gives the events it raised.
  std::vector<std::string> Do(const std::function<void()>& send) {
    events.clear();
    CloseToast();
    send();
    EXPECT_TRUE(Settle());
    return events;
  }
  std::string Toast() const {
    engine::Node* n = manager->Top ? manager->Top->FindChild("TipPanel") : nullptr;
    if (!n || !n->ActiveSelf()) return "";
    auto* tip = n->GetComponent<TipPanel>();
    return tip && tip->text ? tip->text->GetText() : "";
  }
  void CloseToast() { UIManager::ClosePanel<TipPanel>(Define::UILayer::Top); }
  DateTime ServerNow() const { return DateTime::FromUnixMilliseconds(serverTime); }

  void LogIn() {
    ASSERT_EQ(Do([] { PS::SendLogin(kAccount, kPassword); }), std::vector<std::string>{"PlayerInfo"});
  }

  int64_t serverTime = 0;
  int yieldGained = -1;
  int shopGained = -1;
  std::vector<std::string> events;
};

TEST_F(PlayerE2E, UpgradeSpeedUpTrainCollectBuyEachReplyUpdatesTheRecords) {
  ASSERT_EQ(Do([] { PS::SendRegister(kAccount, kPassword); }), std::vector<std::string>{"Register"});
  LogIn();
  ASSERT_EQ(P::GoldBaseLevel, 1);
  ASSERT_FALSE(P::GoldBaseLevelMarkup);
  ASSERT_FALSE(MonsterSystem::PVPMonsterDatas.empty());

  // Upgrade the gold base: the price is paid, the upgrade runs until a time after now.
  const int gold0 = P::Gold, wood0 = P::Wood, diamond0 = P::Diamond;
  EXPECT_EQ(Do([] { PS::SendLevelupBuilding(CT::GoldBase); }), std::vector<std::string>{"RefreshBuilding(2)"});
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::GoldBaseLevel, 1);
  EXPECT_TRUE(P::GoldBaseLevelMarkup);
  EXPECT_GT(P::GoldBaseLevelTime, ServerNow());
  EXPECT_LT(P::Gold + P::Wood, gold0 + wood0);

  // Speed it up: diamonds pay for the rest, the level is there at once.
  const DateTime finish = P::GoldBaseLevelTime;
  EXPECT_EQ(Do([] { PS::SendBuildingSpeedup(CT::GoldBase); }), std::vector<std::string>{"BuildingSpeedup(2)"});
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::GoldBaseLevel, 2);
  EXPECT_FALSE(P::GoldBaseLevelMarkup);
  EXPECT_LT(P::Diamond, diamond0);
  EXPECT_EQ(P::GoldBaseLevelTime, finish);  // a speed-up leaves the stored time

  // Train one unit of the first monster kind.
  const std::shared_ptr<PVPMonsterData> kind = MonsterSystem::PVPMonsterDatas.front();
  EXPECT_EQ(Do([&] { PS::SendTrainMonster(kind->MonsterId, 1); }), std::vector<std::string>{"RefreshTrainMonster"});
  EXPECT_EQ(Toast(), "");
  EXPECT_TRUE(kind->MonsterTrainMarkup);
  EXPECT_GE(kind->MonsterTrainCount + kind->MonsterCount, 1);
  EXPECT_LE(kind->MonsterTrainTime, ServerNow());

  // Collect the gold base's yield: gold is the server's new total.
  const int goldBefore = P::Gold;
  EXPECT_EQ(Do([] { PS::SendGetYield(proto::ItemType::Gold); }), std::vector<std::string>{"RefreshYield(2)"});
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::Gold, goldBefore + yieldGained);

  // Buy the first shop offer.
  const auto offer = GlobalConfig::GetShopList().at(0);
  const int diamondBefore = P::Diamond, goldBeforeBuy = P::Gold;
  EXPECT_EQ(Do([&] { PS::SendBuyItem(offer->id()); }),
            (std::vector<std::string>{"RefreshResources", "RefreshShopItem(" + std::to_string(offer->id()) + ")"}));
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::Diamond, diamondBefore - offer->buy_item_count());
  EXPECT_EQ(P::Gold, goldBeforeBuy + offer->item_count());
  EXPECT_EQ(shopGained, offer->item_count());

  // What the replies left on the client is what the server holds: a new login from nothing
  // brings the same records.
  const std::string client = playertest::Dump();
  playertest::ResetPlayerState();
  LogIn();
  EXPECT_EQ(playertest::Dump(), client);
}

// A refused action shows its tip and changes nothing on the client or the server.
TEST_F(PlayerE2E, ARefusedSpeedUpShowsItsTipAndChangesNothing) {
  ASSERT_EQ(Do([] { PS::SendRegister(kAccount, kPassword); }), std::vector<std::string>{"Register"});
  LogIn();
  // The food base runs no upgrade: NotLevelupTask.
  const std::string before = playertest::Dump();
  EXPECT_TRUE(Do([] { PS::SendBuildingSpeedup(CT::FoodBase); }).empty());
  EXPECT_EQ(Toast(), Global::LanguageText(71));
  EXPECT_EQ(playertest::Dump(), before);
  playertest::ResetPlayerState();
  LogIn();
  EXPECT_EQ(playertest::Dump(), before);
}

// Every one of the 25 senders against a server on a clock of the test's own, with an opponent to
// match: each reply reaches its handler and changes the records as the server did, and a new
// login at the end finds the server's state equal to the client's.
class AllSenders : public PlayerE2E {
 protected:
  void Configure(devserver::GameOptions& o) override {
    o.clock = [this] { return now.load(); };
    o.seedAccounts = true;
    o.newAccount.gold = o.newAccount.food = o.newAccount.wood = 100000;
    o.newAccount.diamond = 10000;
  }
  void Later(int64_t seconds) { now += seconds * 1000; }
  std::atomic<int64_t> now{1'767'225'600'000};  // 2026-01-01
};

TEST_F(AllSenders, EachSenderReachesTheServerAndItsReplyUpdatesTheRecords) {
  using V = std::vector<std::string>;
  ASSERT_EQ(Do([] { PS::SendRegister(kAccount, kPassword); }), V{"Register"});
  LogIn();
  // The two account requests the screens never send: refused by this server, announced all the same.
  EXPECT_EQ(Do([] { PS::SendGetCode("5550100"); }), V{"GetCode"});
  EXPECT_EQ(Do([] { PS::SendUpdatePassword(kAccount, "another-pw", "0000"); }), V{"UpdatePassword"});

  // Buildings: the main base for diamonds (towers above level 1 need it), the gold base by its
  // refresh.
  EXPECT_EQ(Do([] { PS::SendLevelupBuilding(CT::GoldBase); }), V{"RefreshBuilding(2)"});
  Later(24 * 3600);
  EXPECT_EQ(Do([] { PS::SendRefreshBuilding(CT::GoldBase); }), V{"RefreshBuilding(2)"});
  EXPECT_EQ(P::GoldBaseLevel, 2);
  EXPECT_FALSE(P::GoldBaseLevelMarkup);
  EXPECT_EQ(Do([] { PS::SendLevelupBuilding(CT::MainBase); }), V{"RefreshBuilding(1)"});
  EXPECT_EQ(Do([] { PS::SendBuildingSpeedup(CT::MainBase); }), V{"BuildingSpeedup(1)"});
  EXPECT_EQ(P::MainBaseLevel, 2);
  EXPECT_FALSE(P::MainBaseLevelMarkup);

  // Towers: a level-up finished for diamonds, another one by its refresh once its time passed.
  ASSERT_NE(PS::GetTowerData(101), nullptr);
  ASSERT_NE(PS::GetTowerData(102), nullptr);
  EXPECT_EQ(Do([] { PS::SendLevelupTower(101); }), (V{"RefreshTower(101)", "LevelupTower"}));
  EXPECT_TRUE(PS::GetTowerData(101)->TowerLevelMarkup);
  EXPECT_GT(PS::GetTowerData(101)->TowerLevelTime, ServerNow());
  const int diamonds = P::Diamond;
  EXPECT_EQ(Do([] { PS::SendTowerSpeedup(101); }), V{"TowerSpeedup"});
  EXPECT_EQ(PS::GetTowerData(101)->TowerLevel, 2);
  EXPECT_FALSE(PS::GetTowerData(101)->TowerLevelMarkup);
  ASSERT_NE(PS::GetTowerData(101)->Reference, nullptr);
  EXPECT_EQ(PS::GetTowerData(101)->Reference->tower_level(), 2);
  EXPECT_LT(P::Diamond, diamonds);
  EXPECT_EQ(Do([] { PS::SendLevelupTower(102); }), (V{"RefreshTower(102)", "LevelupTower"}));
  Later(24 * 3600);
  EXPECT_EQ(Do([] { PS::SendRefreshTower(102); }), V{"RefreshTower(102)"});
  EXPECT_EQ(PS::GetTowerData(102)->TowerLevel, 2);
  EXPECT_FALSE(PS::GetTowerData(102)->TowerLevelMarkup);

  // Training: one unit ready by its refresh, the rest for diamonds.
  const std::shared_ptr<PVPMonsterData> kind = MonsterSystem::GetPVPMonsterData(201);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(Do([] { PS::SendTrainMonster(201, 3); }), V{"RefreshTrainMonster"});
  EXPECT_EQ(kind->MonsterTrainCount, 3);
  EXPECT_TRUE(kind->MonsterTrainMarkup);
  Later(31);
  EXPECT_EQ(Do([] { PS::SendRefreshMonster(201); }), V{"RefreshTrainMonster"});
  EXPECT_EQ(kind->MonsterCount, 1);
  EXPECT_EQ(kind->MonsterTrainCount, 2);
  EXPECT_EQ(Do([] { PS::SendMonsterSpeedup(); }), V{"MonsterSpeedup"});
  EXPECT_EQ(kind->MonsterCount, 3);
  EXPECT_EQ(kind->MonsterTrainCount, 0);
  EXPECT_FALSE(kind->MonsterTrainMarkup);

  // Resources: an hour of food, a monster's drop, a video, a purchase.
  const int food = P::Food;
  EXPECT_EQ(Do([] { PS::SendGetYield(proto::ItemType::Food); }), V{"RefreshYield(3)"});
  EXPECT_GT(yieldGained, 0);
  EXPECT_EQ(P::Food, food + yieldGained);
  const auto slime = GlobalConfig::GetPVEMonsterReference(101);
  ASSERT_NE(slime, nullptr);
  const int gold = P::Gold;
  EXPECT_EQ(Do([] { PS::SendGetItem(101); }),
            V{"RefreshItem(" + std::to_string(slime->drop_item_id()) + "," + std::to_string(slime->drop_item_count()) + ")"});
  EXPECT_EQ(P::Gold, gold + slime->drop_item_count());
  EXPECT_EQ(Do([] { PS::SendGetDiamond(); }), (V{"RefreshResources", "RefreshDiamond(5)"}));
  EXPECT_EQ(Do([] { PS::SendBuyItem(1); }), (V{"RefreshResources", "RefreshShopItem(1)"}));

  // PVE: four levels won with three stars open the first chapter's reward box.
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(Do([level] { PS::SendPVESettlement(level, 3); }), V{"RefreshPVESettlement"});
    EXPECT_EQ(P::Custom, level + 1);
    EXPECT_EQ(PS::CustomDatas.at(static_cast<size_t>(level - 1))->Star, 3);
  }
  EXPECT_EQ(Do([] { PS::SendGetChapterReward(1); }), V{"GetChapterReward(1)"});
  EXPECT_EQ(PS::GetChapterReward(1), 1);

  // Tutorial steps as the records hold them.
  P::GuideStep = 16;
  EXPECT_EQ(Do([] { PS::SendGuideStep(); }), V{"RefreshGuideStep"});
  P::MonsterTowerGuide = true;
  EXPECT_EQ(Do([] { PS::SendMonsterTowerGuide(); }), V{"RefreshMonsterTowerGuide"});
  P::PVPGuide = true;
  EXPECT_EQ(Do([] { PS::SendPVPGuide(); }), V{"RefreshPVPGuide"});

  // A layout saved, then reset.
  auto placed = std::make_shared<EmbattleTowerData>();
  placed->TowerId = 101, placed->TowerIndex = 0, placed->Direction = Define::Direction::Up;
  placed->PositionX = 119.9f, placed->PositionY = 20;
  PS::EmbattleTowerDatas = {placed};
  EXPECT_EQ(Do([] { PS::SendKeepEmbattle(false); }), V{"KeepEmbattle"});
  EXPECT_EQ(Do([] { PS::SendKeepEmbattle(true); }), V{"KeepEmbattle"});
  EXPECT_TRUE(PS::EmbattleTowerDatas.empty());

  // PVP: a match against a seed account, won with one monster lost.
  EXPECT_EQ(Do([] { PS::SendMatching(); }), V{"Matching"});
  EXPECT_EQ(ChallengeData::ChallengedAccount.rfind("seed-", 0), 0u) << ChallengeData::ChallengedAccount;
  EXPECT_FALSE(PS::ChallengedEmbattleTowerDatas.empty());
  EXPECT_GT(ChallengeData::MainBaseHp, 0);
  MonsterSystem::AddDeadMonster(201, kind->Reference);
  const int trophies = P::Trophy;
  EXPECT_EQ(Do([] { PS::SendPVPSettlement(true); }), V{"RefreshPVPSettlement(1)"});
  EXPECT_EQ(kind->MonsterCount, 2);
  EXPECT_GT(P::Trophy, trophies);
  ASSERT_EQ(PS::ChallengedDatas.size(), 1u);  // the attack log pushed behind the result
  EXPECT_EQ(PS::ChallengedDatas[0]->ChallengeAccount, kAccount);
  EXPECT_TRUE(PS::ChallengedDatas[0]->Success);

  // No request was refused, and the server holds what the client holds. The opponent of the
  // match is the client's alone.
  for (const auto& l : logs) EXPECT_EQ(l.find("失败"), std::string::npos) << l;
  ChallengeData::ChallengedAccount.clear();
  ChallengeData::MainBaseLevel = ChallengeData::GoldBaseLevel = ChallengeData::FoodBaseLevel = 0;
  ChallengeData::WoodBaseLevel = ChallengeData::MonsterTowerLevel = 0;
  ChallengeData::AddGold = ChallengeData::AddFood = ChallengeData::AddWood = ChallengeData::MainBaseHp = 0;
  ChallengeData::TimeStamp = 0;
  PS::ChallengedTowerDatas.clear();
  PS::ChallengedEmbattleTowerDatas.clear();
  const std::string client = playertest::Dump();
  playertest::ResetPlayerState();
  LogIn();
  EXPECT_EQ(playertest::Dump(), client);
}

}  // namespace
