// The course of a battle on the world panel: its start, the PVE waves, the PVP launch queue,
// the hits on the main base, every end, the result screen and the reset.
#include <string>

#include "battle/factory/monster_factory.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/world/battle_panel.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "framework/core/hooks.h"
#include "framework/core/mdebug.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/result/settlement_panel.h"

// ---- Start -------------------------------------------------------------------------------

void BattlePanel::BattleSystem_EventStartGame() {
  road.isFirstCreateRoad = true;
  CreateRoad();
  // Entries left from an earlier battle would count in GetAliveMonster and hold back this battle's
  // victory.
  MonsterSystem::Monsters.clear();
  if (BattleSystem::Battle == Define::Battle::PVP) {
    time = 0;
    pvpMonsterIndex = 0;
    MonsterSystem::AttackTowerMonsterCount = 0;
  } else {
    // The reset leaves wave at 0, so the first start after it fights wave 1 and asks the table for
    // row 1.
    ++wave;
    BattleSystem::OnRefreshWave(wave);
    waveReference = GlobalConfig::GetWaveReference(PlayerData::CurrentCustom, wave);
    maxWave = GlobalConfig::GetWaveCount(PlayerData::CurrentCustom);
  }
  BattleSystem::IsStartGame = true;
  isCreateMonsterComplete = false;
  // The base level is fixed for the whole battle: hits and stars are measured against this copy,
  // so a change of MainBaseLevel meanwhile does not shift the full HP.
  PlayerData::CurrentMainBaseLevel = PlayerData::MainBaseLevel;
  PlayerData::MainBaseHp = MainBaseFullHp(PlayerData::CurrentMainBaseLevel);
  SetHpBar(1);
  if (BattleSystem::Battle == Define::Battle::PVE && maxWave <= 0) {
    // Nothing to fight: the level stands undecided (no victory to report) until the player
    // leaves it.
    engine::log::Error("BattlePanel: level " + std::to_string(PlayerData::CurrentCustom) + " has no waves");
    isCreateMonsterComplete = true;
    // Without this flag CheckPVEVictory would pass at once: with wave 1 above maxWave 0, no
    // monsters and full HP, it would report three stars.
    isSettlement = true;
  }
}

// ---- PVE waves ---------------------------------------------------------------------------

void BattlePanel::SkipMissingWave() {
  engine::log::Error("BattlePanel: no row for wave " + std::to_string(wave) + " of level " +
                     std::to_string(PlayerData::CurrentCustom) + ", skipped");
  // The next row may be missing too; PVEStep then comes back here on a later call, one wave per
  // call, until wave passes maxWave.
  ++wave;
  waveReference = GlobalConfig::GetWaveReference(PlayerData::CurrentCustom, wave);
}

// Two phases share the one timer: the pause before a wave (isChangeWave) and the spawning within
// it. waveReference already holds the coming wave during the pause, so the pause length is that
// wave's own. Row times are in milliseconds: 3000 waits 3 seconds.
void BattlePanel::PVEStep(float dt) {
  time += dt;
  if (isChangeWave) {
    // This test must precede the null check: past the last wave there may be no row, and each call
    // would log and skip yet another wave.
    if (wave > maxWave) {
      isCreateMonsterComplete = true;
      MDebug::Log("怪出完了");
      return;
    }
    if (!waveReference) {
      // A wave the table lacks before the last: skipped, the next one follows at once.
      SkipMissingWave();
      return;
    }
    if (time >= static_cast<float>(waveReference->next_wave_interval_time()) / 1000.0f) {
      isChangeWave = false;
      // The new number is announced only when the pause ends, although wave itself went up with
      // the previous wave's last monster.
      BattleSystem::OnRefreshWave(wave);
      perWaveMonsterCount = 0;
      time = 0;
    }
    return;
  }
  if (!waveReference) {
    SkipMissingWave();
    // Going through the pause phase brings the skipped-to wave under the maxWave test before
    // anything spawns.
    isChangeWave = true;
    return;
  }
  if (time >= static_cast<float>(waveReference->interval_time()) / 1000.0f) {
    // Time beyond the interval is dropped, so one call creates at most one monster: with a 500 ms
    // interval, a 1.2 second step still gives one.
    time = 0;
    // Counted before the creation, so a monster that fails to appear still uses up its place and
    // the wave can end.
    ++perWaveMonsterCount;
    CreatePVEMonster();
    if (perWaveMonsterCount >= waveReference->monster_count() && wave <= maxWave) {
      // After the last wave this leaves wave at maxWave + 1, the state CheckPVEVictory waits for.
      ++wave;
      waveReference = GlobalConfig::GetWaveReference(PlayerData::CurrentCustom, wave);
      isChangeWave = true;
    }
  }
}

void BattlePanel::CreatePVEMonster() {
  auto row = GlobalConfig::GetPVEMonsterReference(waveReference ? waveReference->monster_id() : 0);
  if (!row) {
    engine::log::Error("BattlePanel: no monster row " + std::to_string(waveReference ? waveReference->monster_id() : 0) +
                       " for wave " + std::to_string(wave) + ", skipped");
    return;
  }
  auto* factory = MonsterFactory::Live("monster");
  Monster* monster = factory ? factory->CreateMonster(monstersChild, row) : nullptr;
  if (!monster) return;
  MDebug::Log("生成怪物波数:" + std::to_string(wave) + " 生成怪物ID:" + std::to_string(row->id()));
  MonsterSystem::Monsters.emplace_back(monster);
}

int BattlePanel::GetAliveMonster() const {
  int n = 0;
  for (const auto& ref : MonsterSystem::Monsters) {
    const Monster* m = ref.Get();
    // A reference whose monster is gone gives null and is passed over, so the list needs no
    // pruning. Monsters with IsLadder set do not hold up the victory.
    if (m && !m->IsLadder) ++n;
  }
  return n;
}

void BattlePanel::CheckPVEVictory() {
  if (isSettlement || !BattleSystem::IsStartGame || maxWave >= wave || GetAliveMonster() > 0) return;
  isSettlement = true;
  // Against the level the battle started with, as the result screen counts it.
  const int full = MainBaseFullHp(PlayerData::CurrentMainBaseLevel);
  const float ratio = full > 0 ? static_cast<float>(PlayerData::MainBaseHp) / static_cast<float>(full) : 0.0f;
  // With full HP 10: 10 left gives three stars, 5 gives two, 4 gives one. A full HP of 0 makes the
  // ratio 0 and gives one star.
  const int stars = ratio >= 1.0f ? 3 : ratio >= 0.5f ? 2 : 1;
  PlayerSystem::SendPVESettlement(PlayerData::CurrentCustom, stars);
}

// ---- PVP launches ------------------------------------------------------------------------

void BattlePanel::PVPStep(float dt) {
  time += dt;
  if (time >= 1.0f) {
    time = 0;
    if (!isCreateMonsterComplete) CreatePVPMonster();
  }
}

void BattlePanel::CreatePVPMonster() {
  const auto& queue = MonsterSystem::PVPMonsters;
  // An exhausted queue is no end: the index waits at its size, and an entry appended later is
  // launched by a later call.
  if (pvpMonsterIndex < 0 || pvpMonsterIndex >= static_cast<int>(queue.size()) || !queue[pvpMonsterIndex]) return;
  const auto entry = queue[pvpMonsterIndex];
  // Advanced before the row is checked, so an entry without a row is passed once instead of
  // blocking those behind it.
  ++pvpMonsterIndex;
  if (!entry->Reference) {
    engine::log::Error("BattlePanel: queued monster " + std::to_string(entry->MonsterId) + " has no row, skipped");
    return;
  }
  auto* factory = MonsterFactory::Live("monster");
  Monster* monster = factory ? factory->CreateMonster(monstersChild, entry->Reference) : nullptr;
  if (monster) MonsterSystem::Monsters.emplace_back(monster);
}

void BattlePanel::CheckPVPDefeat() {
  // In PVP the player is the attacker and loses when the monsters are used up: 3 counted here plus
  // dead groups of 4 and 5 make 12, a defeat if the total is 12.
  int spent = MonsterSystem::AttackTowerMonsterCount;
  for (const auto& d : MonsterSystem::DeadMonsterDatas)
    if (d) spent += d->MonsterCount;
  if (spent >= MonsterSystem::GetPVPMonsterCount()) EndPVP(false, true);
}

// It does not test isSettlement itself; the countdown and base-hit handlers do so before calling,
// to keep to one result.
void BattlePanel::EndPVP(bool victory, bool stopCountdown) {
  isSettlement = true;
  BattleSystem::IsSettlement = true;
  if (stopCountdown) BattleSystem::OnStopPVPCountdown();
  PlayerSystem::SendPVPSettlement(victory);
}

void BattlePanel::BattleSystem_EventPVPCountdownTimeout() {
  // The countdown also runs in PVE battles; there it decides nothing.
  if (BattleSystem::Battle != Define::Battle::PVP) {
    MDebug::Log("BattlePanel: countdown over in a PVE battle, nothing decided");
    return;
  }
  if (isSettlement) return;  // already decided: one result per battle
  EndPVP(false, false);
}

// ---- Hits on the main base ---------------------------------------------------------------

void BattlePanel::PlayerSystem_EventRefreshMainBaseHp(int hp) {
  if (BattleSystem::Battle == Define::Battle::PVP) {
    // The argument is the damage, not the HP left. In PVP it falls on the challenged base, whose
    // fall is the player's victory.
    ChallengeData::MainBaseHp -= hp;
    const int full = MainBaseFullHp(ChallengeData::MainBaseLevel);
    SetHpBar(full > 0 ? static_cast<float>(ChallengeData::MainBaseHp) / static_cast<float>(full) : 0.0f);
    if (ChallengeData::MainBaseHp <= 0 && !isSettlement) EndPVP(true, true);
    return;
  }
  PlayerData::MainBaseHp -= hp;
  const int full = MainBaseFullHp(PlayerData::CurrentMainBaseLevel);
  SetHpBar(full > 0 ? static_cast<float>(PlayerData::MainBaseHp) / static_cast<float>(full) : 0.0f);
  if (PlayerData::MainBaseHp <= 0 && !isSettlement) {
    isSettlement = true;
    // A PVE loss opens the result directly; a win is sent first and shown when its settlement
    // event arrives.
    ShowResult({false, Define::Battle::PVE});
  }
}

// ---- Results -----------------------------------------------------------------------------

void BattlePanel::ShowResult(const PanelArgs& args) {
  UIManager::ShowPanel<SettlementPanel>(Define::UILayer::UI, args);
  if (ShowSettlementPanel) ShowSettlementPanel(args);
}

void BattlePanel::PlayerSystem_EventRefreshPVESettlement(const std::shared_ptr<const proto::S2CPVESettlement>& s) {
  ShowResult({true, Define::Battle::PVE, s});
}

void BattlePanel::PlayerSystem_EventRefreshPVPSettlement(const std::shared_ptr<const proto::S2CPVPSettlement>& s) {
  // A null settlement is shown as a defeat.
  ShowResult({s && s->is_victory(), Define::Battle::PVP, s});
}

void BattlePanel::PlayerSystem_EventMatching() { BattleSystem::Battle = Define::Battle::PVP; }

// ---- Reset -------------------------------------------------------------------------------

void BattlePanel::BattleSystem_EventResetGame() {
  MonsterSystem::Monsters.clear();
  wave = 0;
  time = 0;
  BattleSystem::OnRefreshWave(0);
  maxWave = GlobalConfig::GetWaveCount(PlayerData::CurrentCustom);
  // Uses the present level, not the finished battle's copy, as the next start will.
  PlayerData::MainBaseHp = MainBaseFullHp(PlayerData::MainBaseLevel);
  SetHpBar(1);
  BattleSystem::IsSettlement = false;
  isSettlement = false;
  // The first wave therefore starts spawning after its interval_time, without the pause that
  // precedes later waves.
  isChangeWave = false;
  BattleSystem::IsStartGame = false;
  isCreateMonsterComplete = false;
  perWaveMonsterCount = 0;
  ShowBases();
  if (PlayerData::GuideStep == Define::GuideStep::Battle) {
    // Moved on before the hook and the send, so both see the new step and a later reset does not
    // repeat this.
    PlayerData::GuideStep = Define::GuideStep::CollectYieldDialog;
    Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
    PlayerSystem::SendGuideStep();
  }
}
