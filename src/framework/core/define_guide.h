/*
 * Numbers the steps of three separate tutorial lines as plain integers. Each line counts from 0 on
 * its own, so a step means something only together with its GuideType: 1 is EmbattleTower,
 * TrainMonster or Matching.
 */
#pragma once
// The tutorial lines and their steps.
#include <cstdint>

namespace Define {

// Equal to GuideStep::CompleteGuideStep but written separately, so a step added to that line means
// changing both.
inline constexpr int MaxGuideStep = 16;

enum class GuideType : std::int32_t { Guide = 0, MonsterTowerGuide = 1, PVPGuide = 2 };

namespace GuideStep {
inline constexpr int Dialog = 0;
inline constexpr int EmbattleTower = 1;
inline constexpr int ChoiceTower = 2;
inline constexpr int PlaceTower = 3;
inline constexpr int WaveStart = 4;
inline constexpr int Battle = 5;
inline constexpr int CollectYieldDialog = 6;
inline constexpr int CollectGoldYield = 7;
inline constexpr int CollectFoodYield = 8;
inline constexpr int CollectWoodYield = 9;
inline constexpr int LevelupMainBaseDialog = 10;
inline constexpr int LevelupMainBase = 11;
inline constexpr int SpeedupMainBase = 12;
inline constexpr int CloseMainBase = 13;
inline constexpr int ClickTower = 14;
inline constexpr int LevelupTower = 15;
inline constexpr int CompleteGuideStep = 16;
}  // namespace GuideStep

namespace MonsterTowerGuideStep {
inline constexpr int Dialog = 0;
inline constexpr int TrainMonster = 1;
inline constexpr int Monster = 2;
}  // namespace MonsterTowerGuideStep

namespace PVPGuideStep {
// This line has no Dialog step, so 0 does not mean a dialog in every line.
inline constexpr int PlunderStart = 0;
inline constexpr int Matching = 1;
inline constexpr int ChallengeStart = 2;
inline constexpr int PVPMonster = 3;
}  // namespace PVPGuideStep

}  // namespace Define
