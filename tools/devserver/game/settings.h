#pragma once
// The numbers of the game rules that tests and people may want to change; each is a switch of the
// server (see GameUsage) and defaults to what a player would meet.
#include <cstdint>
#include <string>

namespace devserver {

struct RuleSettings {
  // Every upgrade and training duration is divided by this (--fast N).
  int clockSpeed = 1;
  // A resource base yields its row's *_yield per this many seconds (per hour by default).
  int yieldPeriodSeconds = 3600;
  // Gold a match costs.
  int matchGold = 50;
  // Per cent of an opponent's unprotected stock that a victory takes.
  int lootPercent = 20;
  // Diamonds for one watched video, and the seconds that must pass before the next one pays.
  int videoDiamonds = 5;
  int videoIntervalSeconds = 30;
  // Trophies a victory wins (the defender loses them; a defeat costs the attacker half of it).
  int trophyWin = 10;
  // A paying request repeated within this many milliseconds with the same bytes, by the same
  // session, with the account as the first left it, gets the first reply again instead of paying
  // twice (its reply was lost and the client posted it again).
  int replayWindowMs = 10000;
  // A refresh this many milliseconds before the finish still completes (clock drift).
  int refreshToleranceMs = 1000;
  // Level-ups and training also charge the row's `diamond` column (the client does not show it).
  bool chargeRowDiamonds = false;
  // Seeds the random draws of drops (0: from the clock).
  std::uint64_t randomSeed = 0;
};

// Applies `--rule NAME=VALUE`; false with the reason when the name or value is wrong.
bool SetRule(RuleSettings* s, const std::string& assignment, std::string* error);
std::string RuleHelp();

}  // namespace devserver
