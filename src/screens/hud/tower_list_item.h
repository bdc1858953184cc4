#pragma once
// One tower kind in the HUD's tower list: its icon, level and running upgrade. In the placement
// mode a tap hands a new tower of the kind to the world panel to drag; a second tap turns it.
#include <memory>

#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/tower_data.h"

namespace engine::ui {
class Image;
class Text;
class Slider;
}  // namespace engine::ui

class TowerListItem : public UIPanelBehaviour {
 public:
  std::shared_ptr<TowerData> towerData;
  bool isSelect = false;
  bool isEmbattle = false;
  Define::Direction direction = Define::Direction::None;

  engine::ui::Image* select = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* level = nullptr;
  engine::ui::Slider* progressBar = nullptr;

  void OnAwake() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void SetContent(std::shared_ptr<TowerData> data);
  void SetRefreshTime();
  void RefreshTime();
  void SetWeight();
  void OnClick();

  // The facing after a second tap, and the icon's angle for it, by the row's direction type;
  // a type or facing without a turn keeps the facing (angle < 0: the icon is left as it is).
  struct Turn {
    Define::Direction facing;
    float angle;
  };
  static Turn NextFacing(int directionType, Define::Direction facing);
  // The facing a new row content starts with, by direction type (others keep `current`).
  static Define::Direction DefaultFacing(int directionType, Define::Direction current);

 private:
  void ShowSelect();
  bool IsLocked() const;
};
