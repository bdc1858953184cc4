#pragma once
// The player's own values and the current PVP opponent: process-wide, never instantiated. The
// reply handlers write what the server owns; the battle, the tutorial and a few screens write
// the local fields (CurrentMainBaseLevel, GuideType, the local tutorial steps, MainBaseHp).
#include <cstdint>
#include <string>

#include "framework/core/define.h"
#include "player/records/date_time.h"

class PlayerData {
 public:
  PlayerData() = delete;

  static inline int Gold = 0;
  static inline int Diamond = 0;
  static inline int Food = 0;
  static inline int Wood = 0;
  static inline int Exp = 0;     // stored, shown nowhere
  static inline int Honor = 0;   // stored, shown nowhere
  // The highest PVE level open; levels above it are locked.
  static inline int Custom = 0;
  // The level the next battle plays.
  static inline int CurrentCustom = 0;
  static inline int Trophy = 0;
  static inline int Ranking = 0;  // 0: not ranked
  static inline int Vip = 0;      // stored, shown nowhere
  // The main base level frozen when the current battle started.
  static inline int CurrentMainBaseLevel = 0;

  // Each building: its level, whether an upgrade runs, and when that upgrade ends.
  static inline int MainBaseLevel = 0;
  static inline bool MainBaseLevelMarkup = false;
  static inline DateTime MainBaseLevelTime;
  static inline int GoldBaseLevel = 0;
  static inline bool GoldBaseLevelMarkup = false;
  static inline DateTime GoldBaseLevelTime;
  static inline int FoodBaseLevel = 0;
  static inline bool FoodBaseLevelMarkup = false;
  static inline DateTime FoodBaseLevelTime;
  static inline int WoodBaseLevel = 0;
  static inline bool WoodBaseLevelMarkup = false;
  static inline DateTime WoodBaseLevelTime;
  static inline int MonsterTowerLevel = 0;
  static inline bool MonsterTowerMarkup = false;
  static inline DateTime MonsterTowerLevelTime;

  // Which tutorial the overlay runs (local).
  static inline Define::GuideType GuideType = Define::GuideType::Guide;
  // Main tutorial step 0..16; 0: the introduction has not been seen.
  static inline int GuideStep = 0;
  static inline bool MonsterTowerGuide = false;  // done
  static inline int MonsterTowerGuideStep = 0;    // local, never sent
  static inline bool PVPGuide = false;            // done
  static inline int PVPGuideStep = 0;             // local, never sent
  // The player's main base hit points in a PVE battle (the world panel's).
  static inline int MainBaseHp = 0;
};

// The opponent of the current PVP match, written by the match reply.
class ChallengeData {
 public:
  ChallengeData() = delete;

  // Sent back unchanged with the PVP result.
  static inline std::string ChallengedAccount;
  static inline int MainBaseLevel = 0;
  static inline int GoldBaseLevel = 0;
  static inline int FoodBaseLevel = 0;
  static inline int WoodBaseLevel = 0;
  static inline int MonsterTowerLevel = 0;
  // What a victory takes (the loot preview).
  static inline int AddGold = 0;
  static inline int AddFood = 0;
  static inline int AddWood = 0;
  // From the building-level row of the opponent's main base; lowered in battle, won at 0.
  static inline int MainBaseHp = 0;
  // The match's time stamp in ms, never converted: sent back with the result.
  static inline int64_t TimeStamp = 0;
};
