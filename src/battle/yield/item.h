#pragma once
// The resource icon that flies from a building's yield to the HUD's counter when the player
// collects it; pooled (pool "Item"), it gives itself back once it has landed.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/time/routine.h"
#include "framework/content/pool/object_pool.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "proto/messages.h"

namespace engine::ui {
class Image;
}

class Item : public engine::Cloneable<Item, UIPanelBehaviour>, public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  // The counter group's parent, under which the "+N" label is made.
  engine::Node* parent = nullptr;
  int addCount = 0;
  // Local position of the counter group under `parent`.
  engine::Vec3 itemPosition;
  engine::ui::Image* icon = nullptr;

  // True once the flight has landed; the pool takes the object back at its next check.
  bool isRestore = false;
  bool Restore() const override { return isRestore; }

  void Init(proto::ItemType itemType, int addCount, engine::Node* parent, engine::Vec3 startPosition,
            engine::Vec3 itemPosition, engine::Vec3 itemIconPosition);
  void ShowBezier(proto::ItemType itemType, engine::Vec3 startPosition, engine::Vec3 endPosition);
  engine::Routine ShowPaths(std::vector<engine::Vec3> paths);

  void OnAwake() override;
};
