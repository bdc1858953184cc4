// The information the server pushes after a login without a request of its own: the player,
// the tower kinds, the trained monsters, the attack log and the chapter rewards. Each replaces
// its whole part of the records, so a second push leaves one copy of everything.
#include <string>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "framework/core/mdebug.h"
#include "player/handlers/layout_entries.h"
#include "player/handlers/reply_common.h"
#include "player/player_system.h"

using namespace replies;

namespace {

// A reply naming a row the tables lack applies nothing: screens and the battle are always given
// the row of every record in the lists.
void LogMissingRow(std::string_view reply, const std::string& what) {
  // Joins its parts into one line: LogMissingRow("attack log", MonsterName(7)) logs "attack log:
  // PVP monster 7 is not in the reference data; nothing applied". It returns void, so a handler
  // can log and leave in a single return statement.
  MDebug::LogError(std::string(reply) + ": " + what + " is not in the reference data; nothing applied");
}

std::string TowerName(int id, int level) {
  return "tower " + std::to_string(id) + " level " + std::to_string(level);
}
std::string MonsterName(int id) { return "PVP monster " + std::to_string(id); }

}  // namespace

// Both checks come before the first write, so a damaged or refused reply leaves the old values
// whole. After them nothing can stop the handler: the fields are overwritten in place, not
// gathered first as in the list handlers below.
void PlayerSystem::OnPlayerInfo(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CPlayerInfo>(data, size, "玩家信息解析失败!");
  if (!m || !Succeeded(m->success(), "获取玩家信息失败")) return;

  PlayerData::Gold = m->gold();
  PlayerData::Diamond = m->diamond();
  PlayerData::Food = m->food();
  PlayerData::Wood = m->wood();
  PlayerData::Exp = m->exp();
  PlayerData::Honor = m->honor();
  PlayerData::Custom = m->custom();
  // Copies the value stored just above, so every push also discards whatever CurrentCustom held
  // before.
  PlayerData::CurrentCustom = PlayerData::Custom;
  PlayerData::Trophy = m->trophy();
  PlayerData::Ranking = m->ranking();
  PlayerData::Vip = m->vip();

  PlayerData::MainBaseLevel = m->main_base_level();
  PlayerData::MainBaseLevelMarkup = m->main_base_level_markup();
  // The stamp counts milliseconds: 90000 becomes 1970-01-01 00:01:30, and 0 becomes the start of
  // 1970, not an empty time.
  PlayerData::MainBaseLevelTime = Time(m->main_base_level_time_stamp());
  PlayerData::GoldBaseLevel = m->gold_base_level();
  PlayerData::GoldBaseLevelMarkup = m->gold_base_level_markup();
  PlayerData::GoldBaseLevelTime = Time(m->gold_base_level_time_stamp());
  PlayerData::FoodBaseLevel = m->food_base_level();
  PlayerData::FoodBaseLevelMarkup = m->food_base_level_markup();
  PlayerData::FoodBaseLevelTime = Time(m->food_base_level_time_stamp());
  PlayerData::WoodBaseLevel = m->wood_base_level();
  PlayerData::WoodBaseLevelMarkup = m->wood_base_level_markup();
  PlayerData::WoodBaseLevelTime = Time(m->wood_base_level_time_stamp());
  PlayerData::MonsterTowerLevel = m->monster_tower_level();
  PlayerData::MonsterTowerMarkup = m->monster_tower_level_markup();
  PlayerData::MonsterTowerLevelTime = Time(m->monster_tower_level_time_stamp());

  // The local tutorial steps and the overlay's guide type stay; the name is not kept.
  PlayerData::GuideStep = m->guide_step();
  PlayerData::MonsterTowerGuide = m->monster_tower_guide();
  PlayerData::PVPGuide = m->pvp_guide();

  EmbattleTowerDatas = LayoutEntries(m->embattle_tower_list());
  // Raised last, so a listener finds the numbers, the times and the layout all from the same
  // reply.
  EventPlayerInfo.Raise();
}

// Builds the new list aside and publishes it only when every entry has its row. If the third of
// five towers has none, the first two are dropped as well and TowerDatas keeps its earlier
// content. A successful reply with no towers empties the list.
void PlayerSystem::OnTowerInfo(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CTowerInfo>(data, size, "塔信息解析失败!");
  if (!m || !Succeeded(m->success(), "获取塔信息失败")) return;
  List<TowerData> towers;
  for (const auto& t : m->tower_list()) {
    auto d = std::make_shared<TowerData>();
    d->TowerId = t->tower_id();
    d->TowerLevelMarkup = t->tower_level_markup();
    d->TowerLevelTime = Time(t->tower_level_time_stamp());
    // The row is found by id and level together, so TowerId has to be set before this call; the
    // test of Reference below relies on that order.
    d->SetTowerLevel(t->tower_level());
    if (!d->Reference) return LogMissingRow("tower information", TowerName(d->TowerId, d->TowerLevel));
    towers.push_back(std::move(d));
  }
  // The records are new objects, so a pointer taken from the earlier list stays valid but no
  // longer shows what the server sent.
  TowerDatas = std::move(towers);
}

// Works all or nothing like OnTowerInfo, but the finished list goes to MonsterSystem, not to a
// list of this class.
void PlayerSystem::OnMonsterInfo(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CMonsterInfo>(data, size, "怪物信息解析失败");
  if (!m || !Succeeded(m->success(), "获取怪物信息失败")) return;
  List<PVPMonsterData> monsters;
  for (const auto& e : m->monster_list()) {
    auto d = std::make_shared<PVPMonsterData>();
    d->MonsterId = e->monster_id();
    d->MonsterCount = e->monster_count();
    d->MonsterTrainCount = e->monster_train_count();
    d->MonsterTrainMarkup = e->monster_train_markup();
    d->MonsterTrainTime = Time(e->monster_train_time_stamp());  // start of the unit in training
    // A monster has no level here, so its id alone selects the row.
    d->Reference = GlobalConfig::GetPVPMonsterReference(d->MonsterId);
    if (!d->Reference) return LogMissingRow("monster information", MonsterName(d->MonsterId));
    monsters.push_back(std::move(d));
  }
  MonsterSystem::PVPMonsterDatas = std::move(monsters);
}

// Fills one log entry at a time, with its monsters, towers and layout nested inside. The returns
// in the inner loops leave the whole handler, not just the entry: one unknown monster or tower
// anywhere keeps the previous log in place.
void PlayerSystem::OnChallengedInfo(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CChallengedInfo>(data, size, "获取被挑战信息解析失败!");
  if (!m || !Succeeded(m->success(), "获取被挑战信息失败")) return;
  List<ChallengedData> log;
  for (const auto& c : m->challenged_list()) {
    auto d = std::make_shared<ChallengedData>();
    d->ChallengeAccount = c->challenge_account();
    d->ChallengedAccount = c->challenged_account();
    d->Gold = c->gold();
    d->Food = c->food();
    d->Wood = c->wood();
    // Only id, count and row are filled; the training fields keep their defaults, since these
    // records describe an attack and not the player's own training.
    for (const auto& cm : c->challenge_monster_list()) {
      auto md = std::make_shared<PVPMonsterData>();
      md->MonsterId = cm->monster_id();
      md->MonsterCount = cm->monster_count();
      md->Reference = GlobalConfig::GetPVPMonsterReference(md->MonsterId);
      if (!md->Reference) return LogMissingRow("attack log", MonsterName(md->MonsterId));
      d->ChallengeMonsters.push_back(std::move(md));
    }
    for (const auto& ct : c->challenged_tower_list()) {
      auto td = std::make_shared<TowerData>();
      td->TowerId = ct->tower_id();
      // As in OnTowerInfo, the id must already be set when the level is.
      td->SetTowerLevel(ct->tower_level());
      if (!td->Reference) return LogMissingRow("attack log", TowerName(td->TowerId, td->TowerLevel));
      d->ChallengedTowers.push_back(std::move(td));
    }
    // Layout entries hold no reference row, so there is nothing to look up and this step cannot
    // reject the log.
    d->ChallengedEmbattleTowers = LayoutEntries(c->challenged_embattle_tower_list());
    d->DateTime = Time(c->time_stamp());
    d->Success = c->Success();
    log.push_back(std::move(d));
  }
  ChallengedDatas = std::move(log);
}

// No table is consulted, so once the two checks pass the list is always replaced. A chapter the
// reply leaves out then reads as 0 through GetChapterReward, and if a chapter came twice, the
// first entry would be the one found.
void PlayerSystem::OnChapterRewardInfo(int32_t, const std::string&, const Bytes& data, int32_t size) {
  // One text for both a damaged body and a refusal.
  constexpr const char* kFailed = "获取章节奖励信息失败";
  auto m = Parse<proto::S2CChapterRewardInfo>(data, size, kFailed);
  if (!m || !Succeeded(m->success(), kFailed)) return;
  List<ChapterRewardData> rewards;
  for (const auto& r : m->chapter_reward_list()) {
    auto d = std::make_shared<ChapterRewardData>();
    d->Chapter = r->chapter();
    d->Reward = r->reward();
    rewards.push_back(std::move(d));
  }
  ChapterRewardDatas = std::move(rewards);
}
