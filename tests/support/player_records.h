/*
 * Dump() prints the static player and opponent fields first, then one line for each entry of the
 * hubs' lists, in list order. Tests take the text before and after a reply and compare the two.
 * Because order is kept, a reordered list counts as a difference even when its entries are equal.
 * Row() shortens a tower's table reference to its id and level.
 */
#pragma once
// Every record a reply handler may write, as one text: two states compare equal exactly when
// no record differs, so a table case names what a reply changes and the test finds everything
// else unchanged.
#include <sstream>
#include <string>

#include "battle/hubs/monster_system.h"
#include "player/player_system.h"

namespace playertest {

// A null reference is a legal state with its own text, so losing or gaining a row shows up. A row
// of tower 3 at level 2 gives row(3,2).
inline std::string Row(const GlobalConfig::Ref<proto::TowerReference>& r) {
  return r ? "row(" + std::to_string(r->tower_id()) + "," + std::to_string(r->tower_level()) + ")" : "no-row";
}

// Reads only, so it can be called at any point. The list entries are dereferenced unchecked and
// must not be null.
inline std::string Dump() {
  std::ostringstream o;
  using P = PlayerData;
  // Flags print as 0 or 1, since boolalpha is not set on the stream.
  o << "gold=" << P::Gold << " diamond=" << P::Diamond << " food=" << P::Food << " wood=" << P::Wood
    << " exp=" << P::Exp << " honor=" << P::Honor << " custom=" << P::Custom << " current=" << P::CurrentCustom
    << " trophy=" << P::Trophy << " ranking=" << P::Ranking << " vip=" << P::Vip << "\n";
  // Each building reads level/markup/time, so level 3 with no upgrade marked starts as main=3/0/
  // and the time follows.
  o << "main=" << P::MainBaseLevel << "/" << P::MainBaseLevelMarkup << "/" << P::MainBaseLevelTime.ToString()
    << " goldbase=" << P::GoldBaseLevel << "/" << P::GoldBaseLevelMarkup << "/" << P::GoldBaseLevelTime.ToString()
    << " foodbase=" << P::FoodBaseLevel << "/" << P::FoodBaseLevelMarkup << "/" << P::FoodBaseLevelTime.ToString()
    << " woodbase=" << P::WoodBaseLevel << "/" << P::WoodBaseLevelMarkup << "/" << P::WoodBaseLevelTime.ToString()
    << " monstertower=" << P::MonsterTowerLevel << "/" << P::MonsterTowerMarkup << "/"
    << P::MonsterTowerLevelTime.ToString() << "\n";
  o << "guide=" << P::GuideStep << " mtguide=" << P::MonsterTowerGuide << " pvpguide=" << P::PVPGuide << "\n";
  // The direction is cast to int to print as a number. An empty list adds no line at all, so its
  // first entry appears as a new line.
  for (const auto& t : PlayerSystem::TowerDatas)
    o << "tower " << t->TowerId << " L" << t->TowerLevel << " up=" << t->TowerLevelMarkup << " "
      << t->TowerLevelTime.ToString() << " " << Row(t->Reference) << " dir=" << static_cast<int>(t->Direction)
      << "\n";
  // Here the reference is reduced to present or absent: row=1 or row=0. Exchanging one non-null
  // row for another leaves this text the same, unlike the tower lines.
  for (const auto& m : MonsterSystem::PVPMonsterDatas)
    o << "monster " << m->MonsterId << " n=" << m->MonsterCount << " q=" << m->MonsterTrainCount
      << " up=" << m->MonsterTrainMarkup << " " << m->MonsterTrainTime.ToString() << " row=" << (m->Reference != nullptr)
      << "\n";
  for (const auto& c : PlayerSystem::CustomDatas)
    o << "level " << c->Custom << " ch" << c->Chapter << " *" << c->Star << "\n";
  for (const auto& r : PlayerSystem::ChapterRewardDatas) o << "reward ch" << r->Chapter << " =" << r->Reward << "\n";
  using C = ChallengeData;
  // The quotes keep an empty account visible as ''.
  o << "opponent '" << C::ChallengedAccount << "' " << C::MainBaseLevel << "," << C::GoldBaseLevel << ","
    << C::FoodBaseLevel << "," << C::WoodBaseLevel << "," << C::MonsterTowerLevel << " loot " << C::AddGold << ","
    << C::AddFood << "," << C::AddWood << " hp=" << C::MainBaseHp << " ts=" << C::TimeStamp << "\n";
  for (const auto& t : PlayerSystem::ChallengedTowerDatas)
    o << "their tower " << t->TowerId << " L" << t->TowerLevel << " " << Row(t->Reference)
      << " dir=" << static_cast<int>(t->Direction) << "\n";
  // The opponent's layout has a different prefix from the player's own below, so an entry written
  // to the wrong list changes the text.
  for (const auto& e : PlayerSystem::ChallengedEmbattleTowerDatas)
    o << "their layout " << e->TowerId << " #" << e->TowerIndex << " dir=" << static_cast<int>(e->Direction) << " ("
      << e->PositionX << "," << e->PositionY << ")\n";
  for (const auto& e : PlayerSystem::EmbattleTowerDatas)
    o << "layout " << e->TowerId << " #" << e->TowerIndex << " (" << e->PositionX << "," << e->PositionY << ")\n";
  return o.str();
}

}  // namespace playertest
