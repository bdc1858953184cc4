#pragma once
// UI constants: materials, list-row templates, the panel layers and their names.
#include <cstdint>

namespace Define {

namespace Material {
inline constexpr const char* Gray = "Gray";
inline constexpr const char* GuideMask = "GuideMask";
}  // namespace Material

// List-row templates, each named like its constant.
namespace UI {
inline constexpr const char* MonsterListItem = "MonsterListItem";
inline constexpr const char* PVPMonsterListItem = "PVPMonsterListItem";
inline constexpr const char* ChallengedInfoListItem = "ChallengedInfoListItem";
inline constexpr const char* Item = "Item";
inline constexpr const char* AddItem = "AddItem";
inline constexpr const char* TowerListItem = "TowerListItem";
inline constexpr const char* TrainMonsterListItem = "TrainMonsterListItem";
inline constexpr const char* ChapterListItem = "ChapterListItem";
inline constexpr const char* CustomListItem = "CustomListItem";
inline constexpr const char* ShopListItem = "ShopListItem";
}  // namespace UI

enum class UILayer : std::int32_t { UI = 0, Top = 1, Spare = 2 };

// Name of a UI layer root, as the panel manager names its children.
constexpr const char* UILayerName(UILayer layer) {
  switch (layer) {
    case UILayer::UI: return "UI";
    case UILayer::Top: return "Top";
    case UILayer::Spare: return "Spare";
  }
  return "";
}

}  // namespace Define
