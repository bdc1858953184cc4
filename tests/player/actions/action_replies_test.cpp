// The handlers of the replies to the player's actions, as tables of (reply, records before) ->
// (records after, events raised, toast). Reply bodies are written by the server's own
// libprotobuf classes; the records before are a player mid-game (MidGame), and each case names
// only what its reply changes: every other record must come out as it went in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "action_replies_fixture.h"
#include "battle.pb.h"
#include "guide.pb.h"
#include "monster.pb.h"
#include "resource.pb.h"
#include "upgrade.pb.h"

namespace actiontest {
namespace {

using PS = PlayerSystem;
using P = PlayerData;

// One row of a table, filled by position in the order of the fields. The last two fields have
// defaults, so a row may stop after its events; a row that needs before must also write out its
// tip, which is why some rows carry a bare 0 in front of it.
struct Case {
  std::string name;
  Handler handler;
  int32_t id;
  Bytes reply;
  // Left empty ({}) when the reply must change no record. Run then compares against the untouched
  // starting records, so an empty after is a strict expectation and not a skipped check.
  std::function<void()> after;  // applied to the records before: the records expected after
  std::vector<std::string> events;
  int tip = 0;                        // language text of the toast; 0: no toast
  // Runs twice per case, once for the expected records and once for the real ones, so it must give
  // the same result from the same start each time.
  std::function<void()> before = {};  // more records before, on top of MidGame
};

// Checks a handler by comparing two dumps of the whole player state: one with the expected changes
// made by hand, one left by the handler. A field the handler touches by mistake therefore fails
// the case if the dump shows it, even though no row mentions it.
class ActionTable : public ActionReplies {
 protected:
  // The records are global, so both states are built one after the other in the same place: first
  // the expected one, kept as text, then the same start again for the handler. Rows do not depend
  // on each other, because both passes begin with a reset.
  void Run(const Case& c) {
    SCOPED_TRACE(c.name);
    playertest::ResetPlayerState();
    MidGame();
    if (c.before) c.before();
    if (c.after) c.after();
    // Has to be taken before the second reset, which wipes the hand-made changes. The text is all
    // that survives of them.
    const std::string want = Dump();

    playertest::ResetPlayerState();
    MidGame();
    if (c.before) c.before();
    // Clears what the previous row left behind. Without this, an earlier event or a toast still
    // open would be counted as this reply's own.
    events.clear();
    CloseToast();
    Feed(c.handler, c.id, c.reply);
    // EXPECT and not ASSERT, so that a row that fails still reports its events and toast and the
    // rows after it still run.
    EXPECT_EQ(Dump(), want);
    EXPECT_EQ(events, c.events);
    // With tip 0 the expected text is empty, so a row without a tip also checks that no toast is
    // open.
    EXPECT_EQ(Toast(), c.tip ? Global::LanguageText(c.tip) : std::string());
  }
  void RunAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) Run(c);
  }
};

DateTime At(int64_t ms) { return DateTime::FromUnixMilliseconds(ms); }
// Takes a position in the list, not a tower id: in these tables 0 is tower 101 and 1 is tower 102.
// The pointer is shared with the list, so writing through it changes the record itself, and at()
// throws if MidGame has fewer towers.
std::shared_ptr<TowerData> Mine(int i) { return PS::TowerDatas.at(static_cast<size_t>(i)); }
// Also a position: 0 is monster 201 and 1 is monster 202. Position 2 exists just in the row whose
// before step appends an entry.
std::shared_ptr<PVPMonsterData> Stock(int i) { return MonsterSystem::PVPMonsterDatas.at(static_cast<size_t>(i)); }

// ---- Towers and buildings -----------------------------------------------------------------

TEST_F(ActionTable, TowersAndBuildings) {
  wire::S2CRefreshTower refresh;
  refresh.set_success(true);
  refresh.set_tower_id(101);
  refresh.set_tower_level(2);
  refresh.set_tower_level_markup(false);
  // A copy that differs in one field, so the two rows differ only in whether the tower is found.
  // The other rows for a tower outside the list use id 150 in the same way.
  wire::S2CRefreshTower refreshUnknown = refresh;
  refreshUnknown.set_tower_id(150);

  wire::S2CLevelupTower levelup;
  levelup.set_error_code(wire::S2CLevelupTower::OK);
  // Totals after the payment, not amounts to subtract: the row expects exactly 100, 700, 900 and
  // 650 in the records.
  levelup.set_diamond(100), levelup.set_gold(700), levelup.set_food(900), levelup.set_wood(650);
  levelup.set_tower_id(102), levelup.set_tower_level(2), levelup.set_tower_level_markup(true);
  levelup.set_tower_level_time_stamp(kLater);
  wire::S2CLevelupTower levelupUnknown = levelup;
  levelupUnknown.set_tower_id(150);

  wire::S2CRefreshBuilding building;
  // Condition type 2 selects the gold base. Elsewhere in this test 3 selects the food base and 5
  // the monster tower.
  building.set_success(true), building.set_condition_type(2), building.set_level(2), building.set_markup(false);
  wire::S2CRefreshBuilding building7 = building;
  // Type 7 matches no building, so level 2 must land nowhere, yet the event still carries the 7.
  building7.set_condition_type(7);

  wire::S2CLevelupBuilding levelupBuilding;
  levelupBuilding.set_error_code(wire::S2CLevelupBuilding::OK);
  levelupBuilding.set_diamond(99), levelupBuilding.set_gold(500), levelupBuilding.set_food(400);
  levelupBuilding.set_wood(300), levelupBuilding.set_condition_type(5), levelupBuilding.set_level(1);
  levelupBuilding.set_markup(true), levelupBuilding.set_time_stamp(kLater);

  // All five pairs in the reply; only the food base's is taken.
  wire::S2CBuildingSpeedup speedup;
  speedup.set_error_code(wire::S2CBuildingSpeedup::OK);
  speedup.set_condition_type(3), speedup.set_diamond(80);
  // The nines are decoys. With condition type 3, a 9 in any building's level would show that the
  // handler took a pair which was not asked for.
  speedup.set_main_base_level(9), speedup.set_main_base_level_markup(true);
  speedup.set_gold_base_level(9), speedup.set_gold_base_level_markup(false);
  speedup.set_food_base_level(2), speedup.set_food_base_level_markup(false);
  speedup.set_wood_base_level(9), speedup.set_wood_base_level_markup(true);
  speedup.set_monster_tower_level(9), speedup.set_monster_tower_level_markup(true);
  // The same reply with one field changed: now the gold pair (9, false) is the one to take, and
  // the food base's 2 becomes a decoy.
  wire::S2CBuildingSpeedup speedupGold = speedup;
  speedupGold.set_condition_type(2);
  wire::S2CBuildingSpeedup speedupNone = speedup;
  // Zero selects no building, so of all the values in the reply only the 80 diamonds may reach the
  // records.
  speedupNone.set_condition_type(0);

  wire::S2CTowerSpeedup towerSpeedup;
  towerSpeedup.set_error_code(wire::S2CTowerSpeedup::OK);
  towerSpeedup.set_diamond(70), towerSpeedup.set_tower_id(101), towerSpeedup.set_tower_level(2);
  towerSpeedup.set_tower_level_markup(false);
  wire::S2CTowerSpeedup towerSpeedupUnknown = towerSpeedup;
  towerSpeedupUnknown.set_tower_id(150);

  RunAll({
      {"18 refresh: the listed tower takes level, markup and its row; its finish time stays", &PS::OnRefreshTower, 18,
       Body(refresh),
       [] {
         // Goes through the setter, not the plain field, because the tower's reference row has to
         // follow its level. The finish time is not touched here, which makes its staying the same
         // part of the check.
         Mine(0)->SetTowerLevel(2);
         Mine(0)->TowerLevelMarkup = false;
       },
       {"RefreshTower(101,2,listed)"}},
      {"18 refresh of a tower not in the list: an empty record", &PS::OnRefreshTower, 18, Body(refreshUnknown), {},
       {"RefreshTower(0,0,new)"}},
      {"20 level-up: resources, level, markup and finish time", &PS::OnLevelupTower, 20, Body(levelup),
       [] {
         P::Diamond = 100, P::Gold = 700, P::Food = 900, P::Wood = 650;
         Mine(1)->SetTowerLevel(2);
         Mine(1)->TowerLevelMarkup = true;
         Mine(1)->TowerLevelTime = At(kLater);
       },
       {"RefreshTower(102,2,listed)", "LevelupTower"}},
      {"20 level-up of a tower not in the list: resources, an empty record", &PS::OnLevelupTower, 20,
       Body(levelupUnknown), [] { P::Diamond = 100, P::Gold = 700, P::Food = 900, P::Wood = 650; },
       {"RefreshTower(0,0,new)", "LevelupTower"}},
      {"22 refresh: level and markup of that building; its time stays", &PS::OnRefreshBuilding, 22, Body(building),
       [] { P::GoldBaseLevel = 2, P::GoldBaseLevelMarkup = false; }, {"RefreshBuilding(2)"}},
      {"22 refresh of condition type 7: nothing stored, the event all the same", &PS::OnRefreshBuilding, 22,
       Body(building7), {}, {"RefreshBuilding(7)"}},
      {"24 level-up: resources, level, markup, finish time", &PS::OnLevelupBuilding, 24, Body(levelupBuilding),
       [] {
         P::Diamond = 99, P::Gold = 500, P::Food = 400, P::Wood = 300;
         // Condition type 5 maps to the monster tower, whose flag is MonsterTowerMarkup, without
         // the Level that the other buildings' flags have in their names.
         P::MonsterTowerLevel = 1, P::MonsterTowerMarkup = true, P::MonsterTowerLevelTime = At(kLater);
       },
       {"RefreshBuilding(5)"}},
      {"46 speed-up: diamonds and the pair of that building only", &PS::OnBuildingSpeedup, 46, Body(speedup),
       [] { P::Diamond = 80, P::FoodBaseLevel = 2, P::FoodBaseLevelMarkup = false; }, {"BuildingSpeedup(3)"}},
      {"46 speed-up of the running gold base: its time stays", &PS::OnBuildingSpeedup, 46, Body(speedupGold),
       [] { P::Diamond = 80, P::GoldBaseLevel = 9, P::GoldBaseLevelMarkup = false; }, {"BuildingSpeedup(2)"}},
      {"46 speed-up without a known building: diamonds only", &PS::OnBuildingSpeedup, 46, Body(speedupNone),
       [] { P::Diamond = 80; }, {"BuildingSpeedup(0)"}},
      {"48 speed-up: diamonds, level, markup and row; time stays", &PS::OnTowerSpeedup, 48, Body(towerSpeedup),
       [] {
         P::Diamond = 70;
         Mine(0)->SetTowerLevel(2);
         Mine(0)->TowerLevelMarkup = false;
       },
       {"TowerSpeedup"}},
      {"48 speed-up of a tower not in the list: diamonds only", &PS::OnTowerSpeedup, 48, Body(towerSpeedupUnknown),
       [] { P::Diamond = 70; }, {"TowerSpeedup"}},
  });
}

// ---- Training -----------------------------------------------------------------------------

TEST_F(ActionTable, Training) {
  wire::S2CRefreshMonster refresh;
  refresh.set_success(true), refresh.set_monster_id(201), refresh.set_monster_count(4);
  refresh.set_monster_train_count(1), refresh.set_monster_train_markup(true);
  refresh.set_monster_train_time_stamp(kLater);

  wire::S2CTrainMonster train;
  train.set_error_code(wire::S2CTrainMonster::OK);
  // Diamond 100 and wood 800 are missing from the expected changes below, since they equal what
  // MidGame starts with. If MidGame's amounts change, these two have to follow.
  train.set_diamond(100), train.set_gold(950), train.set_food(850), train.set_wood(800);
  train.set_monster_id(202), train.set_monster_count(0), train.set_monster_train_count(1);
  train.set_monster_train_markup(true), train.set_monster_train_time_stamp(kStart);

  wire::S2CMonsterSpeedup speedup;
  speedup.set_error_code(wire::S2CMonsterSpeedup::OK);
  speedup.set_diamond(50);
  auto* a = speedup.add_monster();
  a->set_monster_id(201), a->set_monster_count(6), a->set_monster_train_count(0);
  // The finish time sent here is a decoy: a speed-up must leave the stored start time alone, so
  // kLater must not turn up in the dump.
  a->set_monster_train_markup(false), a->set_monster_train_time_stamp(kLater);
  auto* b = speedup.add_monster();
  // No stock entry has id 299. The count of 9 must be dropped without adding an entry and without
  // stopping the update of 201.
  b->set_monster_id(299), b->set_monster_count(9);

  RunAll({
      {"28 refresh: every entry of that id, with the new unit's start", &PS::OnRefreshMonster, 28, Body(refresh),
       [] {
         // Position 0 is MidGame's entry for monster 201 and position 2 the second one that this
         // row's before step appends. Both must change, so a handler that stops at the first match
         // fails.
         for (int i : {0, 2}) {
           Stock(i)->MonsterCount = 4, Stock(i)->MonsterTrainCount = 1, Stock(i)->MonsterTrainMarkup = true;
           Stock(i)->MonsterTrainTime = At(kLater);
         }
       },
       {"RefreshTrainMonster"}, 0,
       [] { MonsterSystem::PVPMonsterDatas.push_back(Monster(201, 0, 0, false, 0)); }},
      {"30 train: resources and the kind's training state", &PS::OnTrainMonster, 30, Body(train),
       [] {
         P::Gold = 950, P::Food = 850;
         Stock(1)->MonsterTrainCount = 1, Stock(1)->MonsterTrainMarkup = true, Stock(1)->MonsterTrainTime = At(kStart);
       },
       {"RefreshTrainMonster"}},
      {"50 speed-up: diamonds, counts and flags; start times stay; an unknown id is skipped", &PS::OnMonsterSpeedup,
       50, Body(speedup),
       [] {
         P::Diamond = 50;
         Stock(0)->MonsterCount = 6, Stock(0)->MonsterTrainCount = 0, Stock(0)->MonsterTrainMarkup = false;
       },
       {"MonsterSpeedup"}},
  });
}

// ---- Resources, rewards and shop ----------------------------------------------------------

TEST_F(ActionTable, ResourcesRewardsAndShop) {
  // Builds the reply from the new total and the gain. They go different ways: for gold 1200 with a
  // gain of 200, the record becomes 1200 and the 200 appears only in the event. Adding the gain to
  // the total would give 1400 and fail.
  auto yield = [](wire::ItemType t, int count, int add) {
    wire::S2CGetYield m;
    m.set_success(true), m.set_item_type(t), m.set_count(count), m.set_add_count(add);
    return Body(m);
  };
  wire::S2CGetItem drop;
  drop.set_success(true), drop.set_item_type(wire::Wood), drop.set_count(820), drop.set_add_count(20);
  wire::S2CGetItem dropExp = drop;
  // Same amounts, different kind: experience from a drop is announced as type 5 with 20, but the
  // total of 820 must not be stored as experience or as wood.
  dropExp.set_item_type(wire::Exp);

  auto reward = [](int chapter, int claimed) {
    wire::S2CGetChapterReward m;
    m.set_error_code(wire::S2CGetChapterReward::OK);
    m.set_chapter(chapter), m.set_reward(claimed);
    // The field is called honer in this reply and in the battle results, but honor in the purchase
    // reply. Each of them that is stored ends up in P::Honor.
    m.set_diamond(120), m.set_gold(1100), m.set_food(1000), m.set_wood(900), m.set_exp(15), m.set_honer(16);
    // The 20 in the expected events is this diamond gain. The records take the totals above, so
    // diamonds end at 120 and the gains are not added on top.
    m.set_add_diamond(20), m.set_add_gold(100);
    return Body(m);
  };
  // Shared by both reward rows: the resources are taken whether the chapter was already listed or
  // had to be appended.
  auto rewardResources = [] { P::Diamond = 120, P::Gold = 1100, P::Food = 1000, P::Wood = 900, P::Exp = 15, P::Honor = 16; };

  wire::S2CGetDiamond diamond;
  diamond.set_success(true), diamond.set_diamond(150), diamond.set_add_diamond(50);

  wire::S2CBuyItem buy;
  buy.set_success(true), buy.set_diamond(60), buy.set_gold(1500), buy.set_food(900), buy.set_wood(800);
  buy.set_exp(7), buy.set_honor(8), buy.set_shop_id(6), buy.set_add_item_count(500);

  RunAll({
      {"32 gold yield: the new total", &PS::OnGetYield, 32, yield(wire::Gold, 1200, 200), [] { P::Gold = 1200; },
       {"RefreshYield(2,200)"}},
      {"32 food yield", &PS::OnGetYield, 32, yield(wire::Food, 950, 50), [] { P::Food = 950; }, {"RefreshYield(3,50)"}},
      {"32 wood yield", &PS::OnGetYield, 32, yield(wire::Wood, 860, 60), [] { P::Wood = 860; }, {"RefreshYield(4,60)"}},
      {"32 diamond yield: nothing stored, the event all the same", &PS::OnGetYield, 32, yield(wire::Diamond, 7, 5), {},
       {"RefreshYield(1,5)"}},
      {"34 wood drop", &PS::OnGetItem, 34, Body(drop), [] { P::Wood = 820; }, {"RefreshItem(4,20)"}},
      {"34 experience drop: nothing stored", &PS::OnGetItem, 34, Body(dropExp), {}, {"RefreshItem(5,20)"}},
      {"54 reward of a listed chapter", &PS::OnGetChapterReward, 54, reward(1, 2),
       [&] {
         // The first record in MidGame's list is chapter 1, and its claimed count is overwritten
         // with the reply's 2.
         PS::ChapterRewardDatas.at(0)->Reward = 2;
         rewardResources();
       },
       {"GetChapterReward(1,20)"}},
      {"54 reward of a chapter the list lacks: appended", &PS::OnGetChapterReward, 54, reward(2, 1),
       [&] {
         // A separate record is built for the expectation, because the handler has to create its
         // own. It goes to the end of the list, after the chapters already there.
         auto r = std::make_shared<ChapterRewardData>();
         r->Chapter = 2, r->Reward = 1;
         PS::ChapterRewardDatas.push_back(r);
         rewardResources();
       },
       {"GetChapterReward(2,20)"}},
      {"56 video diamonds: resources first, then the gain", &PS::OnGetDiamond, 56, Body(diamond),
       [] { P::Diamond = 150; }, {"RefreshResources", "RefreshDiamond(50)"}},
      {"58 purchase: every resource, then the offer's gain", &PS::OnBuyItem, 58, Body(buy),
       [] { P::Diamond = 60, P::Gold = 1500, P::Food = 900, P::Wood = 800, P::Exp = 7, P::Honor = 8; },
       {"RefreshResources", "RefreshShopItem(6,500)"}},
  });
}

// ---- Battle results and PVP ---------------------------------------------------------------

TEST_F(ActionTable, BattleResultsAndMatching) {
  auto pve = [](int level, int star) {
    // The level just played varies per row, while the highest level is fixed at 13, so the rows
    // can tell which of the two reaches which record.
    wire::S2CPVESettlement m;
    m.set_success(true), m.set_max_custom(13), m.set_current_custom(level), m.set_star(star);
    m.set_diamond(110), m.set_gold(1300), m.set_food(1000), m.set_wood(900), m.set_exp(25), m.set_honer(26);
    m.set_add_gold(300);
    return Body(m);
  };
  auto pveResources = [] {
    // Both progress fields take the reply's maximum, 13, and not the level played. That holds for
    // the replay of level 12 and for level 30 alike.
    P::Custom = P::CurrentCustom = 13;
    P::Diamond = 110, P::Gold = 1300, P::Food = 1000, P::Wood = 900, P::Exp = 25, P::Honor = 26;
  };

  wire::S2CPVPSettlement pvp;
  pvp.set_success(true), pvp.set_is_victory(true);
  // Decoys: a PVP result must not touch diamonds, experience or honour, so a 999 in the dump means
  // one of them was stored.
  pvp.set_diamond(999), pvp.set_exp(999), pvp.set_honer(999);
  pvp.set_gold(1400), pvp.set_food(1100), pvp.set_wood(1000), pvp.set_trophy(45), pvp.set_ranking(3);
  pvp.set_add_gold(400);
  auto* left = pvp.add_monster();
  // Of this entry only the count of 1 is to be taken. The training count of 7 and the flag are
  // there to show that a PVP result leaves training as it was.
  left->set_monster_id(201), left->set_monster_count(1), left->set_monster_train_count(7);
  left->set_monster_train_markup(false);
  // An id that is not in the stock, which must be passed over without adding an entry.
  pvp.add_monster()->set_monster_id(299);

  wire::S2CKeepEmbattle keep;
  keep.set_success(true);

  wire::S2CMatching match;
  match.set_error_code(wire::S2CMatching::OK);
  match.set_main_base_level(3), match.set_gold_base_level(2), match.set_food_base_level(2);
  match.set_wood_base_level(1), match.set_monster_tower_level(1);
  match.set_add_gold(300), match.set_add_food(200), match.set_add_wood(100);
  auto* t1 = match.add_challenged_tower();
  t1->set_tower_id(101), t1->set_tower_level(2);
  auto* t2 = match.add_challenged_tower();
  t2->set_tower_id(102), t2->set_tower_level(1);
  auto* e1 = match.add_embattle_tower();
  // Direction 1 on the wire is expected as Direction::Up in the record, and the negative y checks
  // that the sign survives.
  e1->set_tower_id(101), e1->set_tower_index(1), e1->set_direction(1), e1->set_position_x(120);
  e1->set_position_y(-40);
  auto* e2 = match.add_embattle_tower();
  e2->set_tower_id(102), e2->set_tower_index(2), e2->set_direction(0), e2->set_position_x(0), e2->set_position_y(10);
  match.set_challenged_account("rival");
  match.set_time_stamp(kStart);

  // An earlier opponent, replaced whole.
  auto earlierOpponent = [] {
    // Leaves an opponent with tower 103 behind, so that the match has something to replace. If the
    // handler appended to the lists instead of replacing them, 103 would still be in the dump.
    ChallengeData::ChallengedAccount = "old";
    PS::ChallengedTowerDatas = {Tower(103, 1)};
    auto e = std::make_shared<EmbattleTowerData>();
    e->TowerId = 103;
    PS::ChallengedEmbattleTowerDatas = {e};
  };

  RunAll({
      {"36 PVE result: level 12 gets 2 stars though it had 3", &PS::OnPVESettlement, 36, pve(12, 2),
       [&] {
         // The list starts at level 1, so level 12 is at position 11. The stars go from 3 down to
         // 2: the reply's value is stored as it is, and no best result is kept on the client.
         PS::CustomDatas.at(11)->Star = 2;
         pveResources();
       },
       {"RefreshPVESettlement(12,300)"}},
      {"36 PVE result for a level the list lacks: appended outside every chapter", &PS::OnPVESettlement, 36,
       pve(30, 1),
       [&] {
         auto c = std::make_shared<CustomData>();
         // Chapter 0 is written out because the reply names no chapter: a level that is added this
         // way belongs to none.
         c->Chapter = 0, c->Custom = 30, c->Star = 1;
         PS::CustomDatas.push_back(c);
         pveResources();
       },
       {"RefreshPVESettlement(30,300)"}},
      {"38 PVP result: diamonds stay; the stock left; training state stays", &PS::OnPVPSettlement, 38, Body(pvp),
       [] {
         P::Gold = 1400, P::Food = 1100, P::Wood = 1000, P::Trophy = 45, P::Ranking = 3;
         // Monster 201 is the only stock entry to change, and only in its count.
         Stock(0)->MonsterCount = 1;
       },
       {"RefreshPVPSettlement(1,400)"}},
      {"40 layout kept", &PS::OnKeepEmbattle, 40, Body(keep), {}, {"KeepEmbattle"}},
      {"42 match: the opponent, its towers and rows, its layout, the hp of its main base", &PS::OnMatching, 42,
       Body(match),
       [] {
         ChallengeData::ChallengedAccount = "rival";
         ChallengeData::MainBaseLevel = 3, ChallengeData::GoldBaseLevel = 2, ChallengeData::FoodBaseLevel = 2;
         ChallengeData::WoodBaseLevel = 1, ChallengeData::MonsterTowerLevel = 1;
         ChallengeData::AddGold = 300, ChallengeData::AddFood = 200, ChallengeData::AddWood = 100;
         ChallengeData::MainBaseHp = 220;  // main base level 3 in building_level.xml
         ChallengeData::TimeStamp = kStart;
         PS::ChallengedTowerDatas = {Tower(101, 2), Tower(102, 1)};
         auto a = std::make_shared<EmbattleTowerData>();
         a->TowerId = 101, a->TowerIndex = 1, a->Direction = Define::Direction::Up, a->PositionX = 120, a->PositionY = -40;
         auto b = std::make_shared<EmbattleTowerData>();
         // Direction and x are left at their defaults, which must match the zeros sent for the
         // second tower.
         b->TowerId = 102, b->TowerIndex = 2, b->PositionY = 10;
         PS::ChallengedEmbattleTowerDatas = {a, b};
       },
       {"Matching"}, 0, earlierOpponent},
  });
}

// ---- Tutorial -----------------------------------------------------------------------------

TEST_F(ActionTable, Tutorial) {
  wire::S2CGuideStep step;
  step.set_success(true), step.set_guide_step(5);
  wire::S2CMonsterTowerGuide mt;
  mt.set_success(true), mt.set_monster_tower_guide(true);
  wire::S2CPVPGuide pvp;
  pvp.set_success(true), pvp.set_pvp_guide(true);
  RunAll({
      {"60 guide step", &PS::OnGuideStep, 60, Body(step), [] { P::GuideStep = 5; }, {"RefreshGuideStep"}},
      {"62 monster-tower tutorial", &PS::OnMonsterTowerGuide, 62, Body(mt), [] { P::MonsterTowerGuide = true; },
       {"RefreshMonsterTowerGuide"}},
      {"64 PVP tutorial", &PS::OnPVPGuide, 64, Body(pvp), [] { P::PVPGuide = true; }, {"RefreshPVPGuide"}},
  });
}

// ---- Failure codes ------------------------------------------------------------------------

// Each failure code of each handler: its toast, no record changed, no event. The refusal
// carries resources and levels that must not be taken.
TEST_F(ActionTable, EveryFailureCodeShowsItsTipAndChangesNothing) {
  // One handler with its pairs of failure code and language text id. Each pair becomes a full Case
  // below, so every refusal gets the same check of records, events and toast.
  struct Table {
    const char* name;
    Handler handler;
    int32_t id;
    std::vector<std::pair<int, int>> codeTips;
  };
  // Tower and building level-ups share this list. Codes have no meaning across lists: text 36
  // belongs to code 9 here but to code 3 in the speed-up list b, so a handler needs the list of
  // its own reply.
  const std::vector<std::pair<int, int>> a = {{2, 30}, {3, 29}, {4, 31},  {5, 32},  {6, 33},  {7, 34},
                                              {8, 35}, {9, 36}, {10, 37}, {11, 38}, {12, 39}, {13, 40}};
  // Differs from list a in two places: code 3 shows text 43 instead of 29, and code 13 shows 53
  // instead of 40.
  const std::vector<std::pair<int, int>> t = {{2, 30}, {3, 43}, {4, 31},  {5, 32},  {6, 33},  {7, 34},
                                              {8, 35}, {9, 36}, {10, 37}, {11, 38}, {12, 39}, {13, 53}};
  // For the two speed-ups that finish an upgrade. Text 71 is what a building speed-up shows when
  // that building has no upgrade running.
  const std::vector<std::pair<int, int>> b = {{2, 30}, {3, 36}, {4, 40}, {5, 71}};
  const std::vector<Table> tables = {
      {"20 tower level-up (A)", &PS::OnLevelupTower, 20, a},
      {"24 building level-up (A)", &PS::OnLevelupBuilding, 24, a},
      {"30 training (T)", &PS::OnTrainMonster, 30, t},
      {"46 building speed-up (B)", &PS::OnBuildingSpeedup, 46, b},
      {"48 tower speed-up (B)", &PS::OnTowerSpeedup, 48, b},
      {"50 monster speed-up", &PS::OnMonsterSpeedup, 50, {{2, 30}, {3, 36}, {4, 72}}},
      {"54 chapter reward", &PS::OnGetChapterReward, 54, {{2, 30}, {3, 87}, {4, 88}}},
      {"42 matching", &PS::OnMatching, 42, {{2, 37}, {3, 58}}},
  };
  for (const auto& table : tables) {
    std::vector<Case> cases;
    // The reply is written as raw protobuf bytes, each pair a tag and a one-byte value: 0x08 is
    // field 1, 0x10 field 2, up to 0x38 for field 7. One body thus serves every handler in the
    // table, whatever its fields are called. A code or value above 127 would need more than one
    // byte.
    for (const auto& [code, tip] : table.codeTips) {
      // error_code, then the fields 2.. of the reply as a success would carry them.
      Bytes reply = {0x08, static_cast<uint8_t>(code), 0x10, 5, 0x18, 2, 0x20, 3, 0x28, 1, 0x30, 101, 0x38, 2};
      // The after function and the event list are both empty, so the values in fields 2 to 7 must
      // leave no trace and the toast is the only effect.
      cases.push_back({std::string(table.name) + " code " + std::to_string(code), table.handler, table.id, reply, {},
                       {}, tip});
    }
    // Codes the handler does not list, and a reply without a code (empty, or totals alone):
    // silence, and no total set to what the reply lacks.
    for (const Bytes& reply : {Bytes{0x08, 14}, Bytes{0x08, 0}, Bytes{0x08, 99}, Bytes{}, Bytes{0x10, 5, 0x18, 2}})
      cases.push_back({std::string(table.name) + " unlisted code", table.handler, table.id, reply, {}, {}, 0});
    RunAll(cases);
  }
}

// The texts behind three of the codes, as the player reads them.
TEST_F(ActionTable, RefusalTipsReadAsThePlayerSeesThem) {
  // Feeds the handler directly, since only the wording matters here. Code 9 leads to text 36 in
  // list a. Run is not there to close the toast, so the test does it between the steps.
  Feed(&PS::OnLevelupTower, 20, {0x08, 9});
  EXPECT_EQ(Toast(), "钻石不足");
  CloseToast();
  Feed(&PS::OnTrainMonster, 30, {0x08, 13});
  EXPECT_EQ(Toast(), "怪物容量已满");
  CloseToast();
  // The same code 13 as for training just above, with a different text: 40 from list a here, 53
  // from list t there.
  Feed(&PS::OnLevelupBuilding, 24, {0x08, 13});
  EXPECT_EQ(Toast(), "已经是最高等级");
}

// ---- Parse failures and refusals by flag --------------------------------------------------

struct Texts {
  // One row per handler with the texts it logs. They go to the log and not to a toast, so the test
  // looks for them with Logged and expects no tip.
  const char* name;
  Handler handler;
  int32_t id;
  const char* parseText;
  const char* failText;  // nullptr: the reply has a failure code instead of a flag
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Texts>& AllTexts() {
  static const std::vector<Texts> t = {
      {"18", &PS::OnRefreshTower, 18, "塔刷新解析失败!", "塔刷新失败"},
      {"20", &PS::OnLevelupTower, 20, "塔升级解析失败", nullptr},
      {"22", &PS::OnRefreshBuilding, 22, "建筑刷新解析失败", "建筑刷新失败"},
      {"24", &PS::OnLevelupBuilding, 24, "建筑升级解析失败", nullptr},
      {"28", &PS::OnRefreshMonster, 28, "刷新怪物解析失败", "刷新怪物失败"},
      {"30", &PS::OnTrainMonster, 30, "训练怪物解析失败", nullptr},
      {"32", &PS::OnGetYield, 32, "领取产出解析失败", "领取产出失败"},
      {"34", &PS::OnGetItem, 34, "领取道具解析失败", "领取道具失败"},
      {"36", &PS::OnPVESettlement, 36, "PVE结算解析失败", "PVE结算失败"},
      {"38", &PS::OnPVPSettlement, 38, "PVP结算解析失败", "PVP结算失败"},
      {"40", &PS::OnKeepEmbattle, 40, "保存阵型解析失败", "保存阵型失败"},
      {"42", &PS::OnMatching, 42, "匹配解析失败", nullptr},
      {"46", &PS::OnBuildingSpeedup, 46, "建筑加速解析失败", nullptr},
      {"48", &PS::OnTowerSpeedup, 48, "塔加速解析失败", nullptr},
      {"50", &PS::OnMonsterSpeedup, 50, "怪物加速解析失败", nullptr},
      {"54", &PS::OnGetChapterReward, 54, "领取章节奖励解析失败", nullptr},
      {"56", &PS::OnGetDiamond, 56, "获得钻石解析失败", "获得钻石失败"},
      {"58", &PS::OnBuyItem, 58, "购买道具解析失败", "购买道具失败"},
      {"60", &PS::OnGuideStep, 60, "新手引导步奏解析失败", "保存新手引导失败"},
      {"62", &PS::OnMonsterTowerGuide, 62, "怪物塔引导解析失败", "保存怪物塔引导失败"},
      {"64", &PS::OnPVPGuide, 64, "PVP引导解析失败", "保存PVP引导引导失败"},
  };
  return t;
}

// A body cut inside its first value writes the parse text and changes nothing; a success flag
// of false writes the failure text and changes nothing, though the reply carries values.
TEST_F(ActionTable, ParseFailuresAndRefusedFlagsWriteTheirTextAndChangeNothing) {
  // Catches a row that was dropped by accident: the loop below would simply skip that handler and
  // still pass.
  EXPECT_EQ(AllTexts().size(), 21u);
  for (const auto& t : AllTexts()) {
    SCOPED_TRACE(t.name);
    // Run clears events and the toast but not the log, so the test has to do it, or a text from
    // the handler before could satisfy the check.
    logs.clear();
    // 0x08 announces a number in field 1 and then the body ends, which makes it malformed for
    // every reply type here. An empty body would not do, as protobuf reads that as a message with
    // all fields unset.
    Run({std::string(t.name) + " cut body", t.handler, t.id, Bytes{0x08}, {}, {}, 0});
    EXPECT_TRUE(Logged(t.parseText));
    if (!t.failText) continue;
    // Cleared again, because the cut body has just logged the parse text and the last check wants
    // it absent for the well-formed refusal.
    logs.clear();
    // success false, then a value in every field 3..5 a success would fill.
    Run({std::string(t.name) + " success false", t.handler, t.id, Bytes{0x08, 0, 0x18, 2, 0x20, 3, 0x28, 1}, {}, {}, 0});
    EXPECT_TRUE(Logged(t.failText));
    EXPECT_FALSE(Logged(t.parseText));
  }
}

// A size that claims more than the body holds is not read past the body.
TEST_F(ActionTable, ASizeBeyondTheBodyIsAParseFailure) {
  wire::S2CGuideStep step;
  step.set_success(true), step.set_guide_step(5);
  const Bytes body = Body(step);
  // Calls the handler itself and not through Feed, so that it can pass a size that does not match
  // the body. The first bytes are a complete, valid reply, so a handler that ignored the bad size
  // would store step 5.
  PS::OnGuideStep(60, "", body, static_cast<int32_t>(body.size()) + 10);
  // The step is still at its starting 0, and not at the 5 the body holds.
  EXPECT_EQ(P::GuideStep, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(Logged("新手引导步奏解析失败"));
}

// ---- Rows the tables lack -----------------------------------------------------------------

// A reply that names a tower level or a main-base level the reference data lacks applies
// nothing, raises nothing and logs; the records keep their rows.
TEST_F(ActionTable, ARowTheTablesLackAppliesNothing) {
  wire::S2CRefreshTower refresh;
  refresh.set_success(true), refresh.set_tower_id(101), refresh.set_tower_level(9);
  wire::S2CLevelupTower levelup;
  // A diamond and gold total of 1 would show up in the dump if the handler stored resources before
  // it found out that the tower's row is missing. The lookup has to come first, so that nothing is
  // half applied.
  levelup.set_error_code(wire::S2CLevelupTower::OK), levelup.set_diamond(1), levelup.set_gold(1);
  levelup.set_tower_id(101), levelup.set_tower_level(9), levelup.set_tower_level_markup(true);
  wire::S2CTowerSpeedup speedup;
  speedup.set_error_code(wire::S2CTowerSpeedup::OK), speedup.set_diamond(1), speedup.set_tower_id(102);
  speedup.set_tower_level(9);
  wire::S2CMatching noBase;
  // The account name serves the same purpose: "x" in the records would mean that the opponent was
  // partly taken over.
  noBase.set_error_code(wire::S2CMatching::OK), noBase.set_main_base_level(99), noBase.set_challenged_account("x");
  wire::S2CMatching noTower;
  // Main base level 1 is a level the tables have, so this reply can fail only on the opponent's
  // tower.
  noTower.set_error_code(wire::S2CMatching::OK), noTower.set_main_base_level(1), noTower.set_challenged_account("x");
  noTower.add_challenged_tower()->set_tower_id(101);
  noTower.mutable_challenged_tower(0)->set_tower_level(9);

  // All rows expect unchanged records, no events and no toast. The log line checked below is the
  // only sign of the refusal.
  const std::vector<Case> cases = {
      {"18 tower 101 level 9", &PS::OnRefreshTower, 18, Body(refresh), {}, {}},
      {"20 tower 101 level 9", &PS::OnLevelupTower, 20, Body(levelup), {}, {}},
      {"48 tower 102 level 9", &PS::OnTowerSpeedup, 48, Body(speedup), {}, {}},
      {"42 main base level 99", &PS::OnMatching, 42, Body(noBase), {}, {}},
      {"42 opponent's tower 101 level 9", &PS::OnMatching, 42, Body(noTower), {}, {}},
  };
  for (const auto& c : cases) {
    logs.clear();
    Run(c);
    bool said = false;
    // Any line of the log may hold the message. The test looks for this fixed part of it, so a
    // change to that wording in the handlers must be made here too.
    for (const auto& l : logs) said = said || l.find("not in the reference data") != std::string::npos;
    EXPECT_TRUE(said) << c.name;
  }
}

}  // namespace
}  // namespace actiontest
