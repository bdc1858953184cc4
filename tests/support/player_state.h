/*
 * One function assigns the static fields of the player, opponent, battle and monster hubs directly
 * and empties their lists. The reply fixture calls it in SetUp, after the reference data is
 * loaded, and again in TearDown, so nothing leaks into the next test in the same process. A new
 * static field that tests write needs a line here too.
 */
#pragma once
// The player and battle hubs' process-wide state back to a fresh process, for tests that write
// records. Events are left alone: tests unsubscribe what they subscribed.
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "player/player_system.h"

namespace playertest {

// Can be called repeatedly, as it depends on no earlier state. Pointers a test took from these
// lists should not be used afterwards.
inline void ResetPlayerState() {
  // The chained assignments run right to left, each field taking the value of its right neighbour.
  PlayerData::Gold = PlayerData::Diamond = PlayerData::Food = PlayerData::Wood = 0;
  PlayerData::Exp = PlayerData::Honor = PlayerData::Custom = PlayerData::CurrentCustom = 0;
  PlayerData::Trophy = PlayerData::Ranking = PlayerData::Vip = PlayerData::CurrentMainBaseLevel = 0;
  PlayerData::MainBaseLevel = PlayerData::GoldBaseLevel = PlayerData::FoodBaseLevel = 0;
  PlayerData::WoodBaseLevel = PlayerData::MonsterTowerLevel = 0;
  PlayerData::MainBaseLevelMarkup = PlayerData::GoldBaseLevelMarkup = PlayerData::FoodBaseLevelMarkup = false;
  PlayerData::WoodBaseLevelMarkup = PlayerData::MonsterTowerMarkup = false;
  // A default DateTime stands for no time set, the same value for all five buildings.
  PlayerData::MainBaseLevelTime = PlayerData::GoldBaseLevelTime = PlayerData::FoodBaseLevelTime = DateTime();
  PlayerData::WoodBaseLevelTime = PlayerData::MonsterTowerLevelTime = DateTime();
  PlayerData::GuideType = Define::GuideType::Guide;
  PlayerData::GuideStep = PlayerData::MonsterTowerGuideStep = PlayerData::PVPGuideStep = 0;
  PlayerData::MonsterTowerGuide = PlayerData::PVPGuide = false;
  PlayerData::MainBaseHp = 0;

  ChallengeData::ChallengedAccount.clear();
  ChallengeData::MainBaseLevel = ChallengeData::GoldBaseLevel = ChallengeData::FoodBaseLevel = 0;
  ChallengeData::WoodBaseLevel = ChallengeData::MonsterTowerLevel = 0;
  ChallengeData::AddGold = ChallengeData::AddFood = ChallengeData::AddWood = ChallengeData::MainBaseHp = 0;
  ChallengeData::TimeStamp = 0;

  PlayerSystem::Account.clear();
  // Drops the selection along with the tower list below, so no selected tower is carried over.
  PlayerSystem::SelectTower.reset();
  PlayerSystem::TowerDatas.clear();
  PlayerSystem::ChallengedTowerDatas.clear();
  PlayerSystem::EmbattleTowerDatas.clear();
  PlayerSystem::ChallengedEmbattleTowerDatas.clear();
  PlayerSystem::ChallengedDatas.clear();
  PlayerSystem::ChapterDatas.clear();
  PlayerSystem::CustomDatas.clear();
  PlayerSystem::ChapterRewardDatas.clear();
  PlayerSystem::GoldBasePosition = PlayerSystem::FoodBasePosition = PlayerSystem::WoodBasePosition = {};
  PlayerSystem::IsPause = false;

  // The battle is left not started, whereas the monster fixture's ResetHubs() sets IsStartGame to
  // true. A test that needs a running battle must set it after this call.
  BattleSystem::IsStartGame = BattleSystem::IsEmbattle = BattleSystem::IsSettlement = false;
  BattleSystem::TowerCount = 0;
  // The one number here whose starting value is not zero.
  BattleSystem::RoundedX = 18;
  // List and grid are renewed together because a placed tower is in both: its entry here and its
  // block in a grid cell.
  BattleSystem::Towers.clear();
  BattleSystem::NewTowerGrid();
  BattleSystem::Battle = Define::Battle::PVE;

  // The road grids go with the monsters, so the next test starts with neither old roads nor old
  // walkers.
  MonsterSystem::NewRoadGrids();
  MonsterSystem::Monsters.clear();
  MonsterSystem::PVPMonsterDatas.clear();
  MonsterSystem::PVPMonsters.clear();
  MonsterSystem::DeadMonsterDatas.clear();
  MonsterSystem::AttackTowerMonsterCount = 0;
}

}  // namespace playertest
