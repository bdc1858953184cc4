/*
 * Gives the subsystems one set of compile-time values: grid sizes, physics and timing numbers,
 * resource names, enums and tutorial steps. Several grid numbers follow from each other and have
 * to change together. The names are plain C strings, and some serve as lookup keys, so a changed
 * text can break a lookup without a compile error. UILayerName is the one function and ties the
 * UILayer values to node names.
 */
#pragma once
// Constants and enums shared by every subsystem of the game. Nothing here changes at run time.
#include <cstdint>

namespace Define {

// Tower grid and road grid.
inline constexpr int GridWidth = 33;
inline constexpr int GridHeight = 21;
// Three columns fewer than GridWidth, so a column can lie inside the grid and still be outside
// this width.
inline constexpr int ValidGridWidth = 30;
inline constexpr int PerGridWidth = 40;
inline constexpr int PerGridHeight = 40;
// Equal to both the width and the height of a cell, which holds only while cells are square.
inline constexpr int PerSideLength = 40;
// Each tower cell spans four road cells per axis: 33 * 4 = 132 and 21 * 4 = 84. Both grids cover
// the same area, since 33 * 40 and 132 * 10 are both 1320, and 21 * 40 and 84 * 10 are both 840.
// Changing one grid alone breaks this match.
inline constexpr int RoadGridWidth = 132;
inline constexpr int RoadGridHeight = 84;
inline constexpr int RoadPerGridWidth = 10;
inline constexpr int RoadPerGridHeight = 10;

// Timing and physics.
inline constexpr float FallTime = 0.0001f;
inline constexpr float MinDistance = 0.5f;
// Mass, gravity scale and the two forces shape the flight together; a heavier bullet gets less
// speed from the same forces.
inline constexpr float BshooterBulletMass = 1.0f;
inline constexpr float BshooterBulletGravityScale = 4.0f;
inline constexpr int BshooterBulletAddForceX = 60;
inline constexpr int BshooterBulletAddForceY = 1400;
inline constexpr int BubbleGunAddForceX = 300;
inline constexpr float BubbleGunBulletMass = 1.0f;
// The negative scale reverses gravity for this bullet, while the scale of 4 above strengthens it.
inline constexpr float BubbleGunBulletGravityScale = -3.0f;
inline constexpr float BulletRestoreTime = 5.0f;

// Screen motion.
inline constexpr float MoveTime = 0.25f;
inline constexpr float MoveDistance = 150.0f;
inline constexpr float ShakeDelta = 1.0f;
inline constexpr float ShakeLevel = 3.0f;

// Other.
inline constexpr int Invalid = -1;
inline constexpr float MinTime = 0.5f;
inline constexpr float MaxTime = 9999.0f;
inline constexpr float MaxDistance = 9999.0f;
// Same number as GuideStep::CompleteGuideStep; a step added to that list has to move both.
inline constexpr int MaxGuideStep = 16;

namespace Scene {
inline constexpr int Login = 0;
inline constexpr int Game = 1;
}  // namespace Scene

enum class LoginType : std::int32_t { None = 0, RepetitionLogin = 1, BackToLogin = 2 };

// Each value needs a case in Profile and an entry in kAll in runtime_setting.cpp, or it is neither
// loaded nor applied.
enum class Server : std::int32_t { Office = 0, Home = 1, DebugOnline = 2, ReleaseOnline = 3 };

namespace SpriteAtlas {
// Global::InitSpriteAtlases lists these names one by one. A new one must be added there, or
// SetSprite finds no registered atlas under it.
inline constexpr const char* Common = "common";
inline constexpr const char* Tower = "tower";
inline constexpr const char* Monster = "monster";
inline constexpr const char* Item = "item";
inline constexpr const char* Settlement = "settlement";
inline constexpr const char* Custom = "custom";
inline constexpr const char* Setup = "setup";
}  // namespace SpriteAtlas

namespace Sound {
inline constexpr const char* BackMusic = "backmusic";
inline constexpr const char* PVEBackMusic = "pvebackmusic";
inline constexpr const char* PVPBackMusic = "pvpbackmusic";
inline constexpr const char* Dead = "dead";
inline constexpr const char* Victory = "victory";
inline constexpr const char* EnterTower = "entertower";
inline constexpr const char* Button = "button";
inline constexpr const char* Fail = "fail";
}  // namespace Sound

namespace Material {
inline constexpr const char* Gray = "Gray";
inline constexpr const char* GuideMask = "GuideMask";
}  // namespace Material

namespace Model {
// Comparing such a constant with == against another const char* compares addresses, not text; one
// side has to be a std::string or string_view.
inline constexpr const char* Tower1Row1Column = "Tower1Row1Column";
inline constexpr const char* Tower1Row2Columns = "Tower1Row2Columns";
inline constexpr const char* Tower1Row4Columns = "Tower1Row4Columns";
inline constexpr const char* Tower2Rows1Column = "Tower2Rows1Column";
inline constexpr const char* Tower2Rows2Columns = "Tower2Rows2Columns";
inline constexpr const char* Tower3Rows1Column = "Tower3Rows1Column";
inline constexpr const char* Monster = "Monster";
inline constexpr const char* Bullet = "Bullet";
inline constexpr const char* Guillotine = "Guillotine";
inline constexpr const char* Musher = "Musher";
}  // namespace Model

namespace Effect {
inline constexpr const char* Bomb = "Bomb";
}  // namespace Effect

// List-row templates, each named like its constant.
namespace UI {
inline constexpr const char* MonsterListItem = "MonsterListItem";
inline constexpr const char* PVPMonsterListItem = "PVPMonsterListItem";
inline constexpr const char* ChallengedInfoListItem = "ChallengedInfoListItem";
// The namespace matters: UI::Item is "Item", while SpriteAtlas::Item is "item".
inline constexpr const char* Item = "Item";
inline constexpr const char* AddItem = "AddItem";
inline constexpr const char* TowerListItem = "TowerListItem";
inline constexpr const char* TrainMonsterListItem = "TrainMonsterListItem";
inline constexpr const char* ChapterListItem = "ChapterListItem";
inline constexpr const char* CustomListItem = "CustomListItem";
inline constexpr const char* ShopListItem = "ShopListItem";
}  // namespace UI

// Physics layers.
namespace Layer {
inline constexpr int Bullet = 9;
inline constexpr int Guillotine = 10;
}  // namespace Layer

// Zero means no direction here, whereas MusherAttackState below starts with Up at 0, so the
// numbers of the two must not be mixed.
enum class Direction : std::int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

enum class MusherAttackState : std::int32_t { Up = 0, Attack = 1, Down = 2 };

// A new layer also needs a case in UILayerName, or its name comes back empty.
enum class UILayer : std::int32_t { UI = 0, Top = 1, Spare = 2 };

enum class RestoreBullet : std::int32_t { Embattle = 0, Normal = 1, Destroy = 2, StartGame = 3 };

enum class Battle : std::int32_t { PVE = 0, PVP = 1 };

// PVP is 3 here but 1 in Battle, so a cast between the two gives a wrong value.
enum class Door : std::int32_t { Plunder = 0, PVESettlement = 1, PVPSettlement = 2, PVP = 3, QuitBattle = 4 };

enum class OpenTrainMonsterType : std::int32_t { None = 0, MonsterTower = 1 };

// Each type has its own step numbers further down, and they overlap: step 2 is ChoiceTower,
// Monster or ChallengeStart. A step number means something only together with its type.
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
// Comes directly after the last real step, so a smaller number means the tutorial is still
// running.
inline constexpr int CompleteGuideStep = 16;
}  // namespace GuideStep

namespace MonsterTowerGuideStep {
inline constexpr int Dialog = 0;
inline constexpr int TrainMonster = 1;
inline constexpr int Monster = 2;
}  // namespace MonsterTowerGuideStep

namespace PVPGuideStep {
inline constexpr int PlunderStart = 0;
inline constexpr int Matching = 1;
inline constexpr int ChallengeStart = 2;
inline constexpr int PVPMonster = 3;
}  // namespace PVPGuideStep

// Name of a UI layer root, as the panel manager names its children.
constexpr const char* UILayerName(UILayer layer) {
  switch (layer) {
    case UILayer::UI: return "UI";
    case UILayer::Top: return "Top";
    case UILayer::Spare: return "Spare";
  }
  // Reached only by a number cast to UILayer that matches no enumerator.
  return "";
}

}  // namespace Define
