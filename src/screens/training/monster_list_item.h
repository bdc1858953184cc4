#pragma once
// The small icon-and-count row of a monster kind: the stock on the monster tower's screen, the
// losses on the result screen.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
struct PVPMonsterData;
struct DeadMonsterData;

class MonsterListItem : public UIPanelBehaviour {
 public:
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* count = nullptr;

  void OnAwake() override;
  // Each child only where the template has it.
  void SetContent(const PVPMonsterData& data);
  void SetContent(const DeadMonsterData& data);
};
