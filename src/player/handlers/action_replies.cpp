// Replies to the player's actions: upgrades, training, yields and drops, battle results, the
// PVP match, speed-ups, chapter rewards, the shop and the tutorial. Each follows the pattern of
// reply_common.h: parse, success flag or failure code, store, raise.
//
// A reply that names a table row the client lacks (a tower level, the opponent's main-base
// level) applies nothing and logs: screens and the battle are always given the row of every
// record. A refused action changes no record.
#include <memory>
#include <string>
#include <string_view>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "framework/core/mdebug.h"
#include "player/handlers/layout_entries.h"
#include "player/handlers/reply_common.h"
#include "player/player_system.h"

using namespace replies;

namespace {

// Tips of the tower and building level-ups.
constexpr std::initializer_list<CodeTip> kLevelupTips = {
    {2, 30}, {3, 29}, {4, 31}, {5, 32}, {6, 33}, {7, 34}, {8, 35}, {9, 36}, {10, 37}, {11, 38}, {12, 39}, {13, 40}};
// Tips of training: as the level-ups, but a running task (3) and a full weight (13) differ.
constexpr std::initializer_list<CodeTip> kTrainTips = {
    {2, 30}, {3, 43}, {4, 31}, {5, 32}, {6, 33}, {7, 34}, {8, 35}, {9, 36}, {10, 37}, {11, 38}, {12, 39}, {13, 53}};
// Tips of the building and tower speed-ups.
constexpr std::initializer_list<CodeTip> kSpeedupTips = {{2, 30}, {3, 36}, {4, 40}, {5, 71}};
constexpr std::initializer_list<CodeTip> kMonsterSpeedupTips = {{2, 30}, {3, 36}, {4, 72}};
constexpr std::initializer_list<CodeTip> kChapterRewardTips = {{2, 30}, {3, 87}, {4, 88}};
constexpr std::initializer_list<CodeTip> kMatchingTips = {{2, 37}, {3, 58}};

void LogMissingRow(std::string_view reply, const std::string& what) {
  MDebug::LogError(std::string(reply) + ": " + what + " is not in the reference data; nothing applied");
}
std::string TowerName(int id, int level) {
  return "tower " + std::to_string(id) + " level " + std::to_string(level);
}

// The player record fields of one home-base building.
struct Building {
  int* level;
  bool* markup;
  DateTime* time;
};
// The building of a condition type (MainBase 1 .. MonsterTower 5); none for another value.
std::optional<Building> BuildingOf(int32_t conditionType) {
  using CT = proto::ConditionReference::ConditionType;
  switch (conditionType) {
    case CT::MainBase:
      return Building{&PlayerData::MainBaseLevel, &PlayerData::MainBaseLevelMarkup, &PlayerData::MainBaseLevelTime};
    case CT::GoldBase:
      return Building{&PlayerData::GoldBaseLevel, &PlayerData::GoldBaseLevelMarkup, &PlayerData::GoldBaseLevelTime};
    case CT::FoodBase:
      return Building{&PlayerData::FoodBaseLevel, &PlayerData::FoodBaseLevelMarkup, &PlayerData::FoodBaseLevelTime};
    case CT::WoodBase:
      return Building{&PlayerData::WoodBaseLevel, &PlayerData::WoodBaseLevelMarkup, &PlayerData::WoodBaseLevelTime};
    case CT::MonsterTower:
      return Building{&PlayerData::MonsterTowerLevel, &PlayerData::MonsterTowerMarkup,
                      &PlayerData::MonsterTowerLevelTime};
    default:
      return std::nullopt;
  }
}

// The failure code of a reply; a reply without one is no success (its default would read as
// OK and store zeros for every total), so it gets 0, which no table lists.
template <class M>
int32_t CodeOf(const M& m) {
  return m.has_error_code() ? static_cast<int32_t>(m.error_code()) : 0;
}

// The six totals a result or a purchase carries, stored as the server counts them.
void StoreTotals(int32_t diamond, int32_t gold, int32_t food, int32_t wood, int32_t exp, int32_t honor) {
  PlayerData::Diamond = diamond;
  PlayerData::Gold = gold;
  PlayerData::Food = food;
  PlayerData::Wood = wood;
  PlayerData::Exp = exp;
  PlayerData::Honor = honor;
}

PlayerSystem::ConditionType AsConditionType(int32_t v) { return static_cast<PlayerSystem::ConditionType>(v); }

// The first tower kind of the player's list with that id, or none.
std::shared_ptr<TowerData> FirstTower(int towerId) { return PlayerSystem::GetTowerData(towerId); }

// Gold, food or wood set to the new total of a yield or a drop; other item types store nothing.
void StoreResourceTotal(proto::ItemType type, int32_t count) {
  switch (type) {
    case proto::ItemType::Gold:
      PlayerData::Gold = count;
      break;
    case proto::ItemType::Food:
      PlayerData::Food = count;
      break;
    case proto::ItemType::Wood:
      PlayerData::Wood = count;
      break;
    default:
      break;
  }
}

// A training state (refresh and train replies) on every stock entry of that monster id.
template <class M>
void StoreTraining(const M& m) {
  for (const auto& d : MonsterSystem::PVPMonsterDatas) {
    if (!d || d->MonsterId != m.monster_id()) continue;
    d->MonsterCount = m.monster_count();
    d->MonsterTrainCount = m.monster_train_count();
    d->MonsterTrainMarkup = m.monster_train_markup();
    d->MonsterTrainTime = Time(m.monster_train_time_stamp());  // start of the unit in training
  }
}

}  // namespace

// ---- Towers and buildings -----------------------------------------------------------------

void PlayerSystem::OnRefreshTower(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CRefreshTower>(data, size, "塔刷新解析失败!");
  if (!m || !Succeeded(m->success(), "塔刷新失败")) return;
  std::shared_ptr<TowerData> tower = FirstTower(m->tower_id());
  if (tower) {
    if (!GlobalConfig::GetTowerReference(m->tower_id(), m->tower_level()))
      return LogMissingRow("tower refresh", TowerName(m->tower_id(), m->tower_level()));
    tower->SetTowerLevel(m->tower_level());
    tower->TowerLevelMarkup = m->tower_level_markup();
  }
  EventRefreshTower.Raise(tower ? tower : std::make_shared<TowerData>());
}

void PlayerSystem::OnLevelupTower(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CLevelupTower>(data, size, "塔升级解析失败");
  if (!m || !CodeOk(CodeOf(*m), kLevelupTips)) return;
  std::shared_ptr<TowerData> tower = FirstTower(m->tower_id());
  // The row follows the level whenever the level is set.
  if (tower && !GlobalConfig::GetTowerReference(m->tower_id(), m->tower_level()))
    return LogMissingRow("tower level-up", TowerName(m->tower_id(), m->tower_level()));
  PlayerData::Diamond = m->diamond();
  PlayerData::Gold = m->gold();
  PlayerData::Food = m->food();
  PlayerData::Wood = m->wood();
  if (tower) {
    tower->SetTowerLevel(m->tower_level());
    tower->TowerLevelMarkup = m->tower_level_markup();
    tower->TowerLevelTime = Time(m->tower_level_time_stamp());
  }
  EventRefreshTower.Raise(tower ? tower : std::make_shared<TowerData>());
  EventLevelupTower.Raise();
}

void PlayerSystem::OnRefreshBuilding(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CRefreshBuilding>(data, size, "建筑刷新解析失败");
  if (!m || !Succeeded(m->success(), "建筑刷新失败")) return;
  // The finish time stays as the level-up set it.
  if (auto b = BuildingOf(m->condition_type())) {
    *b->level = m->level();
    *b->markup = m->markup();
  }
  EventRefreshBuilding.Raise(AsConditionType(m->condition_type()));
}

void PlayerSystem::OnLevelupBuilding(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CLevelupBuilding>(data, size, "建筑升级解析失败");
  if (!m || !CodeOk(CodeOf(*m), kLevelupTips)) return;
  PlayerData::Gold = m->gold();
  PlayerData::Diamond = m->diamond();
  PlayerData::Food = m->food();
  PlayerData::Wood = m->wood();
  if (auto b = BuildingOf(m->condition_type())) {
    *b->level = m->level();
    *b->markup = m->markup();
    *b->time = Time(m->time_stamp());
  }
  EventRefreshBuilding.Raise(AsConditionType(m->condition_type()));
}

void PlayerSystem::OnBuildingSpeedup(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CBuildingSpeedup>(data, size, "建筑加速解析失败");
  if (!m || !CodeOk(CodeOf(*m), kSpeedupTips)) return;
  PlayerData::Diamond = m->diamond();
  // The reply carries all five buildings; only the one sped up is taken. Its time stays.
  using CT = proto::ConditionReference::ConditionType;
  switch (m->condition_type()) {
    case CT::MainBase:
      PlayerData::MainBaseLevel = m->main_base_level();
      PlayerData::MainBaseLevelMarkup = m->main_base_level_markup();
      break;
    case CT::GoldBase:
      PlayerData::GoldBaseLevel = m->gold_base_level();
      PlayerData::GoldBaseLevelMarkup = m->gold_base_level_markup();
      break;
    case CT::FoodBase:
      PlayerData::FoodBaseLevel = m->food_base_level();
      PlayerData::FoodBaseLevelMarkup = m->food_base_level_markup();
      break;
    case CT::WoodBase:
      PlayerData::WoodBaseLevel = m->wood_base_level();
      PlayerData::WoodBaseLevelMarkup = m->wood_base_level_markup();
      break;
    case CT::MonsterTower:
      PlayerData::MonsterTowerLevel = m->monster_tower_level();
      PlayerData::MonsterTowerMarkup = m->monster_tower_level_markup();
      break;
    default:
      break;
  }
  EventBuildingSpeedup.Raise(AsConditionType(m->condition_type()));
}

void PlayerSystem::OnTowerSpeedup(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CTowerSpeedup>(data, size, "塔加速解析失败");
  if (!m || !CodeOk(CodeOf(*m), kSpeedupTips)) return;
  // An id the player does not own changes no tower; the diamonds are stored all the same.
  std::shared_ptr<TowerData> tower = GetTowerData(m->tower_id());
  if (tower && !GlobalConfig::GetTowerReference(tower->TowerId, m->tower_level()))
    return LogMissingRow("tower speed-up", TowerName(tower->TowerId, m->tower_level()));
  PlayerData::Diamond = m->diamond();
  if (tower) {
    tower->SetTowerLevel(m->tower_level());
    tower->TowerLevelMarkup = m->tower_level_markup();
  }
  EventTowerSpeedup.Raise();
}

// ---- Training -----------------------------------------------------------------------------

void PlayerSystem::OnRefreshMonster(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CRefreshMonster>(data, size, "刷新怪物解析失败");
  if (!m || !Succeeded(m->success(), "刷新怪物失败")) return;
  StoreTraining(*m);
  EventRefreshTrainMonster.Raise();
}

void PlayerSystem::OnTrainMonster(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CTrainMonster>(data, size, "训练怪物解析失败");
  if (!m || !CodeOk(CodeOf(*m), kTrainTips)) return;
  PlayerData::Gold = m->gold();
  PlayerData::Diamond = m->diamond();
  PlayerData::Food = m->food();
  PlayerData::Wood = m->wood();
  StoreTraining(*m);
  EventRefreshTrainMonster.Raise();
}

void PlayerSystem::OnMonsterSpeedup(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CMonsterSpeedup>(data, size, "怪物加速解析失败");
  if (!m || !CodeOk(CodeOf(*m), kMonsterSpeedupTips)) return;
  PlayerData::Diamond = m->diamond();
  // The unit start times stay; an id not in the stock is skipped.
  for (const auto& e : m->monster_list()) {
    std::shared_ptr<PVPMonsterData> d = MonsterSystem::GetPVPMonsterData(e->monster_id());
    if (!d) continue;
    d->MonsterCount = e->monster_count();
    d->MonsterTrainCount = e->monster_train_count();
    d->MonsterTrainMarkup = e->monster_train_markup();
  }
  EventMonsterSpeedup.Raise();
}

// ---- Resources, rewards and shop ----------------------------------------------------------

void PlayerSystem::OnGetYield(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CGetYield>(data, size, "领取产出解析失败");
  if (!m || !Succeeded(m->success(), "领取产出失败")) return;
  StoreResourceTotal(m->item_type(), m->count());
  EventRefreshYield.Raise(m->item_type(), m->add_count());
}

void PlayerSystem::OnGetItem(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CGetItem>(data, size, "领取道具解析失败");
  if (!m || !Succeeded(m->success(), "领取道具失败")) return;
  StoreResourceTotal(m->item_type(), m->count());
  EventRefreshItem.Raise(m->item_type(), m->add_count());
}

void PlayerSystem::OnGetChapterReward(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CGetChapterReward>(data, size, "领取章节奖励解析失败");
  if (!m || !CodeOk(CodeOf(*m), kChapterRewardTips)) return;
  bool found = false;
  for (const auto& r : ChapterRewardDatas) {
    if (!r || r->Chapter != m->chapter()) continue;
    r->Reward = m->reward();
    found = true;
  }
  if (!found) {
    auto r = std::make_shared<ChapterRewardData>();
    r->Chapter = m->chapter();
    r->Reward = m->reward();
    ChapterRewardDatas.push_back(std::move(r));
  }
  StoreTotals(m->diamond(), m->gold(), m->food(), m->wood(), m->exp(), m->honer());
  EventGetChapterReward.Raise(m);
}

void PlayerSystem::OnGetDiamond(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CGetDiamond>(data, size, "获得钻石解析失败");
  if (!m || !Succeeded(m->success(), "获得钻石失败")) return;
  PlayerData::Diamond = m->diamond();
  EventRefreshResources.Raise();
  EventRefreshDiamond.Raise(m->add_diamond());
}

void PlayerSystem::OnBuyItem(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CBuyItem>(data, size, "购买道具解析失败");
  if (!m || !Succeeded(m->success(), "购买道具失败")) return;
  StoreTotals(m->diamond(), m->gold(), m->food(), m->wood(), m->exp(), m->honor());
  EventRefreshResources.Raise();
  EventRefreshShopItem.Raise(m->shop_id(), m->add_item_count());
}

// ---- Battle results and PVP ---------------------------------------------------------------

void PlayerSystem::OnPVESettlement(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CPVESettlement>(data, size, "PVE结算解析失败");
  if (!m || !Succeeded(m->success(), "PVE结算失败")) return;
  PlayerData::Custom = m->max_custom();
  PlayerData::CurrentCustom = m->max_custom();
  // The stars of this result, even below an earlier result's; a level the list lacks is added
  // outside every chapter.
  bool found = false;
  for (const auto& c : CustomDatas) {
    if (!c || c->Custom != m->current_custom()) continue;
    c->Star = m->star();
    found = true;
  }
  if (!found) {
    auto c = std::make_shared<CustomData>();
    c->Chapter = 0;
    c->Custom = m->current_custom();
    c->Star = m->star();
    CustomDatas.push_back(std::move(c));
  }
  StoreTotals(m->diamond(), m->gold(), m->food(), m->wood(), m->exp(), m->honer());
  EventRefreshPVESettlement.Raise(m);
}

void PlayerSystem::OnPVPSettlement(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CPVPSettlement>(data, size, "PVP结算解析失败");
  if (!m || !Succeeded(m->success(), "PVP结算失败")) return;
  // Diamonds, experience and honour of a PVP result are not the client's to store.
  PlayerData::Gold = m->gold();
  PlayerData::Food = m->food();
  PlayerData::Wood = m->wood();
  PlayerData::Trophy = m->trophy();
  PlayerData::Ranking = m->ranking();
  // The stock left after the attack; training state stays.
  for (const auto& e : m->monster_list()) {
    if (auto d = MonsterSystem::GetPVPMonsterData(e->monster_id())) d->MonsterCount = e->monster_count();
  }
  EventRefreshPVPSettlement.Raise(m);
}

void PlayerSystem::OnKeepEmbattle(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CKeepEmbattle>(data, size, "保存阵型解析失败");
  if (!m || !Succeeded(m->success(), "保存阵型失败")) return;
  EventKeepEmbattle.Raise();
}

void PlayerSystem::OnMatching(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CMatching>(data, size, "匹配解析失败");
  if (!m || !CodeOk(CodeOf(*m), kMatchingTips)) return;

  // Every row the opponent needs, before anything is stored: a match the tables cannot show is
  // not taken, and the previous opponent stays whole.
  auto base = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::BuildingType::MainBase,
                                                      m->main_base_level());
  if (!base) return LogMissingRow("matching", "main base level " + std::to_string(m->main_base_level()));
  List<TowerData> towers;
  for (const auto& t : m->challenged_tower_list()) {
    auto d = std::make_shared<TowerData>();
    d->TowerId = t->tower_id();
    d->SetTowerLevel(t->tower_level());
    if (!d->Reference) return LogMissingRow("matching", TowerName(d->TowerId, d->TowerLevel));
    towers.push_back(std::move(d));
  }

  ChallengeData::ChallengedAccount = m->challenged_account();
  ChallengeData::MainBaseLevel = m->main_base_level();
  ChallengeData::GoldBaseLevel = m->gold_base_level();
  ChallengeData::FoodBaseLevel = m->food_base_level();
  ChallengeData::WoodBaseLevel = m->wood_base_level();
  ChallengeData::MonsterTowerLevel = m->monster_tower_level();
  ChallengeData::AddGold = m->add_gold();
  ChallengeData::AddFood = m->add_food();
  ChallengeData::AddWood = m->add_wood();
  ChallengeData::MainBaseHp = base->hp();
  ChallengedTowerDatas = std::move(towers);
  ChallengedEmbattleTowerDatas = LayoutEntries(m->embattle_tower_list());
  ChallengeData::TimeStamp = m->time_stamp();  // sent back unchanged with the result
  EventMatching.Raise();
}

// ---- Tutorial -----------------------------------------------------------------------------

void PlayerSystem::OnGuideStep(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CGuideStep>(data, size, "新手引导步奏解析失败");
  if (!m || !Succeeded(m->success(), "保存新手引导失败")) return;
  PlayerData::GuideStep = m->guide_step();
  EventRefreshGuideStep.Raise();
}

// Reply handler of id 62, not the raiser OnMonsterTowerGuide().
void PlayerSystem::OnMonsterTowerGuide(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CMonsterTowerGuide>(data, size, "怪物塔引导解析失败");
  if (!m || !Succeeded(m->success(), "保存怪物塔引导失败")) return;
  PlayerData::MonsterTowerGuide = m->monster_tower_guide();
  EventRefreshMonsterTowerGuide.Raise();
}

void PlayerSystem::OnPVPGuide(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CPVPGuide>(data, size, "PVP引导解析失败");
  if (!m || !Succeeded(m->success(), "保存PVP引导引导失败")) return;
  PlayerData::PVPGuide = m->pvp_guide();
  EventRefreshPVPGuide.Raise();
}
