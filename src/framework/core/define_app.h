/*
 * Names fixed numbers and texts at compile time, so includers share one definition and nothing
 * needs setting up. Nested namespaces keep short names such as Login or Common apart.
 */
#pragma once
// Scenes, start-up branches, server profiles, limits and the sprite atlases and sounds by name.
#include <cstdint>

namespace Define {

// Sentinels and limits.
inline constexpr int Invalid = -1;
inline constexpr float MinTime = 0.5f;
inline constexpr float MaxTime = 9999.0f;
inline constexpr float MaxDistance = 9999.0f;

namespace Scene {
inline constexpr int Login = 0;
inline constexpr int Game = 1;
}  // namespace Scene

// The values are written out and the width is fixed, so adding an entry need not shift the others.
enum class LoginType : std::int32_t { None = 0, RepetitionLogin = 1, BackToLogin = 2 };

enum class Server : std::int32_t { Office = 0, Home = 1, DebugOnline = 2, ReleaseOnline = 3 };

namespace SpriteAtlas {
// These are plain character pointers: compare their text, since == would compare addresses.
inline constexpr const char* Common = "common";
inline constexpr const char* Tower = "tower";
inline constexpr const char* Monster = "monster";
inline constexpr const char* Item = "item";
inline constexpr const char* Settlement = "settlement";
inline constexpr const char* Custom = "custom";
inline constexpr const char* Setup = "setup";
}  // namespace SpriteAtlas

namespace Sound {
// Names are lower case throughout, "pvebackmusic" included, so a lookup that minds case needs them
// exactly as spelt.
inline constexpr const char* BackMusic = "backmusic";
inline constexpr const char* PVEBackMusic = "pvebackmusic";
inline constexpr const char* PVPBackMusic = "pvpbackmusic";
inline constexpr const char* Dead = "dead";
inline constexpr const char* Victory = "victory";
inline constexpr const char* EnterTower = "entertower";
inline constexpr const char* Button = "button";
inline constexpr const char* Fail = "fail";
}  // namespace Sound

}  // namespace Define
