/*
 * Holds the battle's tuning numbers, model names, layer numbers and state enums as compile-time
 * values. Code elsewhere reads them by name; NameToLayer, for one, returns the bullet and
 * guillotine layers from here.
 */
#pragma once
// Battle constants and enums: timing, physics, screen motion, models, layers, modes.
#include <cstdint>

namespace Define {

// Timing and physics.
inline constexpr float FallTime = 0.0001f;
inline constexpr float MinDistance = 0.5f;
inline constexpr float BshooterBulletMass = 1.0f;
inline constexpr float BshooterBulletGravityScale = 4.0f;
inline constexpr int BshooterBulletAddForceX = 60;
inline constexpr int BshooterBulletAddForceY = 1400;
inline constexpr int BubbleGunAddForceX = 300;
inline constexpr float BubbleGunBulletMass = 1.0f;
// The sign is opposite to BshooterBulletGravityScale, so under the same gravity the two scales
// pull in opposite directions.
inline constexpr float BubbleGunBulletGravityScale = -3.0f;
inline constexpr float BulletRestoreTime = 5.0f;

// Screen motion.
inline constexpr float MoveTime = 0.25f;
inline constexpr float MoveDistance = 150.0f;
inline constexpr float ShakeDelta = 1.0f;
inline constexpr float ShakeLevel = 3.0f;

namespace Model {
// "Row" and "Column" take an s when their count is above one, as in "Tower2Rows1Column", so a name
// put together from numbers has to follow that.
inline constexpr const char* Tower1Row1Column = "Tower1Row1Column";
inline constexpr const char* Tower1Row2Columns = "Tower1Row2Columns";
inline constexpr const char* Tower1Row4Columns = "Tower1Row4Columns";
inline constexpr const char* Tower2Rows1Column = "Tower2Rows1Column";
inline constexpr const char* Tower2Rows2Columns = "Tower2Rows2Columns";
inline constexpr const char* Tower3Rows1Column = "Tower3Rows1Column";
// Capitalised, unlike SpriteAtlas::Monster, which is "monster"; the two texts are not
// interchangeable.
inline constexpr const char* Monster = "Monster";
inline constexpr const char* Bullet = "Bullet";
inline constexpr const char* Guillotine = "Guillotine";
inline constexpr const char* Musher = "Musher";
}  // namespace Model

namespace Effect {
inline constexpr const char* Bomb = "Bomb";
}  // namespace Effect

// Physics layers.
namespace Layer {
// Monsters; pairs of monsters make no contacts.
inline constexpr int Monster = 8;
// NameToLayer turns the text "Bullet" into this constant, so a new number here reaches lookups by
// name as well.
inline constexpr int Bullet = 9;
inline constexpr int Guillotine = 10;
}  // namespace Layer

// Zero means no direction, so a zeroed value is neutral.
enum class Direction : std::int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// Here zero is already a real state, Up, so a zeroed value cannot stand for "not set".
enum class MusherAttackState : std::int32_t { Up = 0, Attack = 1, Down = 2 };

enum class RestoreBullet : std::int32_t { Embattle = 0, Normal = 1, Destroy = 2, StartGame = 3 };

enum class Battle : std::int32_t { PVE = 0, PVP = 1 };

enum class Door : std::int32_t { Plunder = 0, PVESettlement = 1, PVPSettlement = 2, PVP = 3, QuitBattle = 4 };

enum class OpenTrainMonsterType : std::int32_t { None = 0, MonsterTower = 1 };

}  // namespace Define
