/*
 * Base fixture for tests that feed serialized replies to player handlers and check what they leave
 * behind. A test usually sets up a starting state with MidGame, turns a message into bytes with
 * Body, passes them to a handler through Feed, then compares events, Toast and Logged with what it
 * expects. The player state, event lists and log sink are global, so SetUp and TearDown must undo
 * each other exactly. Reference data is loaded before a test body runs because Monster looks its
 * records up.
 */
#pragma once
// A headless world with a panel manager (the toast shows on its Top layer), the compiled
// reference data, the log captured, every player event recorded as text, and the player state
// back to a fresh process around each test.
#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "framework/core/global.h"
#include "framework/popups/tip_panel.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "support/player_records.h"
#include "support/framework_harness.h"
#include "support/player_state.h"
#include "support/table_test_util.h"

namespace actiontest {

using playertest::Dump;

using Bytes = std::vector<uint8_t>;
using Handler = void (*)(int32_t, const std::string&, const Bytes&, int32_t);

// Works for a message type with SerializeAsString. The bytes are copied by length, so zero bytes
// inside the message survive.
template <class W>
Bytes Body(const W& w) {
  const std::string s = w.SerializeAsString();
  return Bytes(s.begin(), s.end());
}

class ActionReplies : public fwtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    GlobalConfig::InitBin();
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it must
    // cope with a half-prepared fixture.
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));
    manager = MakeManager();
    Global::IsShowLog = true;
    engine::log::SetEnabled(true);
    // The sink holds this fixture's address, so TearDown has to remove it before the fixture is
    // destroyed.
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
    // Resetting comes before subscribing, so whatever the reset raises stays out of the recorded
    // events.
    playertest::ResetPlayerState();
    RecordEvents();
  }
  void TearDown() override {
    // Unsubscribing comes first, so the reset below is not recorded and no callback outlives the
    // fixture.
    ForgetEvents();
    playertest::ResetPlayerState();
    engine::log::SetSink(nullptr);
    World::TearDown();
  }

  // Calls the handler as the transport does: the record's own body, its size.
  static void Feed(Handler h, int32_t id, const Bytes& body) { h(id, "session", body, static_cast<int32_t>(body.size())); }

  // The toast's text, or "" when none is up.
  std::string Toast() const {
    // A closed toast stays in the layer as a hidden node, so finding it is not enough; it must
    // also be active.
    engine::Node* n = manager->Top ? manager->Top->FindChild("TipPanel") : nullptr;
    if (!n || !n->ActiveSelf()) return "";
    auto* tip = n->GetComponent<TipPanel>();
    return tip && tip->text ? tip->text->GetText() : "";
  }
  // If no toast was ever shown, this builds one and hides it, and Toast still returns an empty
  // string.
  void CloseToast() { UIManager::ClosePanel<TipPanel>(Define::UILayer::Top); }
  // Matches a whole line, not a part of one, so the expected text must be complete.
  bool Logged(std::string_view line) const {
    for (const auto& l : logs)
      if (l == line) return true;
    return false;
  }

  // Compares the pointer, not the tower id. A handler that raises its event with a fresh record
  // gives "new" even if a record with the same id is in the list. The check runs while the event
  // is being raised, so it also shows whether the record was added before the event.
  static std::string Listed(const std::shared_ptr<TowerData>& t) {
    for (const auto& x : PlayerSystem::TowerDatas)
      if (x == t) return "listed";
    return "new";
  }

  // Subscribes to the player events with this fixture as owner and turns each into one line of
  // text, in the order raised. A new subscription here needs its counterpart in ForgetEvents.
  void RecordEvents() {
    using PS = PlayerSystem;
    // Makes a callback for events without arguments. The inner lambda keeps its own copy of the
    // text, because the parameter is gone by the time the event fires.
    auto name = [this](std::string n) { return [this, n] { events.push_back(n); }; };
    // Records id, level and list membership: tower 101 at level 2, already in the list, reads
    // "RefreshTower(101,2,listed)".
    PS::EventRefreshTower.Subscribe(this, [this](std::shared_ptr<TowerData> t) {
      events.push_back(t ? "RefreshTower(" + std::to_string(t->TowerId) + "," + std::to_string(t->TowerLevel) + "," +
                               Listed(t) + ")"
                         : "RefreshTower(null)");
    });
    PS::EventLevelupTower.Subscribe(this, name("LevelupTower"));
    // The argument is dropped, so a test sees that the event fired but not with which value.
    PS::EventRefreshMainBaseHp.Subscribe(this, [this](int) { events.push_back("RefreshMainBaseHp"); });
    PS::EventShakeScreen.Subscribe(this, name("ShakeScreen"));
    PS::EventRefreshTowerItem.Subscribe(this, name("RefreshTowerItem"));
    PS::EventShowWeight.Subscribe(this, name("ShowWeight"));
    PS::EventLogin.Subscribe(this, name("Login"));
    PS::EventGetCode.Subscribe(this, name("GetCode"));
    PS::EventRegister.Subscribe(this, name("Register"));
    PS::EventUpdatePassword.Subscribe(this, name("UpdatePassword"));
    PS::EventPlayerInfo.Subscribe(this, name("PlayerInfo"));
    // The enum converts to its number, so expected lines contain the numeric value and not the
    // name.
    PS::EventRefreshBuilding.Subscribe(
        this, [this](PS::ConditionType t) { events.push_back("RefreshBuilding(" + std::to_string(t) + ")"); });
    PS::EventRefreshTrainMonster.Subscribe(this, name("RefreshTrainMonster"));
    PS::EventRefreshYield.Subscribe(this, [this](proto::ItemType t, int n) {
      events.push_back("RefreshYield(" + std::to_string(t) + "," + std::to_string(n) + ")");
    });
    PS::EventRefreshItem.Subscribe(this, [this](proto::ItemType t, int n) {
      events.push_back("RefreshItem(" + std::to_string(t) + "," + std::to_string(n) + ")");
    });
    // A handler may raise this with no message; the null check records that as its own line
    // instead of dereferencing it.
    PS::EventRefreshPVESettlement.Subscribe(this, [this](std::shared_ptr<const proto::S2CPVESettlement> m) {
      events.push_back(m ? "RefreshPVESettlement(" + std::to_string(m->current_custom()) + "," +
                               std::to_string(m->add_gold()) + ")"
                         : "RefreshPVESettlement(null)");
    });
    PS::EventRefreshPVPSettlement.Subscribe(this, [this](std::shared_ptr<const proto::S2CPVPSettlement> m) {
      events.push_back(m ? "RefreshPVPSettlement(" + std::to_string(m->is_victory()) + "," +
                               std::to_string(m->add_gold()) + ")"
                         : "RefreshPVPSettlement(null)");
    });
    PS::EventKeepEmbattle.Subscribe(this, name("KeepEmbattle"));
    PS::EventMatching.Subscribe(this, name("Matching"));
    // Which door was meant is not recorded, here or for OpenDoor.
    PS::EventCloseDoor.Subscribe(this, [this](Define::Door) { events.push_back("CloseDoor"); });
    PS::EventOpenDoor.Subscribe(this, [this](Define::Door) { events.push_back("OpenDoor"); });
    PS::EventRefreshResources.Subscribe(this, name("RefreshResources"));
    PS::EventRefreshGuideStep.Subscribe(this, name("RefreshGuideStep"));
    PS::EventMonsterTowerGuide.Subscribe(this, name("MonsterTowerGuide"));
    PS::EventBuildingSpeedup.Subscribe(
        this, [this](PS::ConditionType t) { events.push_back("BuildingSpeedup(" + std::to_string(t) + ")"); });
    PS::EventTowerSpeedup.Subscribe(this, name("TowerSpeedup"));
    PS::EventMonsterSpeedup.Subscribe(this, name("MonsterSpeedup"));
    PS::EventSetCustoms.Subscribe(this, [this](int) { events.push_back("SetCustoms"); });
    PS::EventGetChapterReward.Subscribe(this, [this](std::shared_ptr<const proto::S2CGetChapterReward> m) {
      events.push_back(m ? "GetChapterReward(" + std::to_string(m->chapter()) + "," + std::to_string(m->add_diamond()) +
                               ")"
                         : "GetChapterReward(null)");
    });
    PS::EventChangeCustom.Subscribe(this, name("ChangeCustom"));
    PS::EventRefreshDiamond.Subscribe(this, [this](int n) { events.push_back("RefreshDiamond(" + std::to_string(n) + ")"); });
    PS::EventRefreshShopItem.Subscribe(this, [this](int id, int n) {
      events.push_back("RefreshShopItem(" + std::to_string(id) + "," + std::to_string(n) + ")");
    });
    PS::EventRefreshMonsterTowerGuide.Subscribe(this, name("RefreshMonsterTowerGuide"));
    PS::EventRefreshPVPGuide.Subscribe(this, name("RefreshPVPGuide"));
  }
  // Mirrors RecordEvents entry by entry. The events are static and outlive the fixture, so one
  // left out would keep a callback to a destroyed object and could fire in a later test.
  void ForgetEvents() {
    using PS = PlayerSystem;
    PS::EventRefreshTower.UnsubscribeOwner(this);
    PS::EventLevelupTower.UnsubscribeOwner(this);
    PS::EventRefreshMainBaseHp.UnsubscribeOwner(this);
    PS::EventShakeScreen.UnsubscribeOwner(this);
    PS::EventRefreshTowerItem.UnsubscribeOwner(this);
    PS::EventShowWeight.UnsubscribeOwner(this);
    PS::EventLogin.UnsubscribeOwner(this);
    PS::EventGetCode.UnsubscribeOwner(this);
    PS::EventRegister.UnsubscribeOwner(this);
    PS::EventUpdatePassword.UnsubscribeOwner(this);
    PS::EventPlayerInfo.UnsubscribeOwner(this);
    PS::EventRefreshBuilding.UnsubscribeOwner(this);
    PS::EventRefreshTrainMonster.UnsubscribeOwner(this);
    PS::EventRefreshYield.UnsubscribeOwner(this);
    PS::EventRefreshItem.UnsubscribeOwner(this);
    PS::EventRefreshPVESettlement.UnsubscribeOwner(this);
    PS::EventRefreshPVPSettlement.UnsubscribeOwner(this);
    PS::EventKeepEmbattle.UnsubscribeOwner(this);
    PS::EventMatching.UnsubscribeOwner(this);
    PS::EventCloseDoor.UnsubscribeOwner(this);
    PS::EventOpenDoor.UnsubscribeOwner(this);
    PS::EventRefreshResources.UnsubscribeOwner(this);
    PS::EventRefreshGuideStep.UnsubscribeOwner(this);
    PS::EventMonsterTowerGuide.UnsubscribeOwner(this);
    PS::EventBuildingSpeedup.UnsubscribeOwner(this);
    PS::EventTowerSpeedup.UnsubscribeOwner(this);
    PS::EventMonsterSpeedup.UnsubscribeOwner(this);
    PS::EventSetCustoms.UnsubscribeOwner(this);
    PS::EventGetChapterReward.UnsubscribeOwner(this);
    PS::EventChangeCustom.UnsubscribeOwner(this);
    PS::EventRefreshDiamond.UnsubscribeOwner(this);
    PS::EventRefreshShopItem.UnsubscribeOwner(this);
    PS::EventRefreshMonsterTowerGuide.UnsubscribeOwner(this);
    PS::EventRefreshPVPGuide.UnsubscribeOwner(this);
  }

  // Records before the reply: a player mid-game.
  static std::shared_ptr<TowerData> Tower(int id, int level, bool markup = false, int64_t finishMs = 0) {
    auto t = std::make_shared<TowerData>();
    t->TowerId = id;
    t->TowerLevelMarkup = markup;
    // The default of 0 gives the epoch, which suits a tower with no upgrade running.
    t->TowerLevelTime = DateTime::FromUnixMilliseconds(finishMs);
    // The level goes through its setter, unlike the other values, and is set once they are in
    // place.
    t->SetTowerLevel(level);
    return t;
  }
  static std::shared_ptr<PVPMonsterData> Monster(int id, int count, int queued, bool markup, int64_t startMs) {
    auto m = std::make_shared<PVPMonsterData>();
    m->MonsterId = id;
    m->MonsterCount = count;
    m->MonsterTrainCount = queued;
    m->MonsterTrainMarkup = markup;
    m->MonsterTrainTime = DateTime::FromUnixMilliseconds(startMs);
    // Needs the reference tables from SetUp, so a unit made before they are loaded would not get
    // its record.
    m->Reference = GlobalConfig::GetPVPMonsterReference(id);
    return m;
  }
  // Fills the global player state with a fixed starting point. Call it once per test, on state
  // that has just been reset: the level list is appended to, so a second call would leave 24
  // entries instead of 12.
  static void MidGame() {
    using P = PlayerData;
    P::Gold = 1000, P::Diamond = 100, P::Food = 900, P::Wood = 800, P::Exp = 5, P::Honor = 6;
    P::Custom = P::CurrentCustom = 12, P::Trophy = 40, P::Ranking = 7, P::Vip = 1;
    P::MainBaseLevel = 2, P::GoldBaseLevel = 1, P::FoodBaseLevel = 1, P::WoodBaseLevel = 1, P::MonsterTowerLevel = 1;
    // The gold base is in the middle of an upgrade that ends at kFinish; the other buildings have
    // none set here.
    P::GoldBaseLevelMarkup = true;
    P::GoldBaseLevelTime = DateTime::FromUnixMilliseconds(kFinish);
    P::GuideStep = 16;
    // One tower is upgrading and one is idle, so a test can address either case.
    PlayerSystem::TowerDatas = {Tower(101, 1, true, kFinish), Tower(102, 2)};
    // Unit 201 has 3 ready and 2 in training since kStart; unit 202 has none of either, the empty
    // case.
    MonsterSystem::PVPMonsterDatas = {Monster(201, 3, 2, true, kStart), Monster(202, 0, 0, false, 0)};
    for (int l = 1; l <= 12; ++l) {
      auto c = std::make_shared<CustomData>();
      // Levels 1 to 10 belong to chapter 1, and 11 and 12 to chapter 2.
      c->Chapter = l <= 10 ? 1 : 2;
      c->Custom = l;
      // Levels 1 to 11 get 2 stars and level 12 gets 3, so chapter 1 totals 20 stars and chapter 2
      // totals 5.
      c->Star = l == 12 ? 3 : (l < 12 ? 2 : 0);
      PlayerSystem::CustomDatas.push_back(c);
    }
    auto r = std::make_shared<ChapterRewardData>();
    r->Chapter = 1;
    r->Reward = 1;
    // Chapter 1 has a reward record and chapter 2 has none, so both the existing and the missing
    // entry can be tested.
    PlayerSystem::ChapterRewardDatas = {r};
  }

  // Fixed times in Unix milliseconds, so expected values do not depend on the clock. kFinish is
  // 600,000 ms, or ten minutes, after kStart.
  static constexpr int64_t kStart = 1'700'000'000'000;   // a unit's training start
  static constexpr int64_t kFinish = 1'700'000'600'000;  // an upgrade's end
  // Five minutes after kFinish, for a reply that brings a time different from the stored one.
  static constexpr int64_t kLater = 1'700'000'900'000;

  // Set in SetUp; Toast reads its Top layer without checking the manager itself for null.
  UIManager* manager = nullptr;
  // Filled by the log sink from SetUp on, so it may already hold lines from before the handler was
  // called.
  std::vector<std::string> logs;
  // Keeps the order in which events were raised, so comparing the whole list also checks their
  // sequence.
  std::vector<std::string> events;
};

}  // namespace actiontest
