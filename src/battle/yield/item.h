#pragma once
// The resource icon that flies from a building's yield to the HUD's counter when the player
// collects it; pooled (pool "Item"), it gives itself back once it has landed.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/time/routine.h"
#include "engine/tween/tween.h"
#include "framework/content/pool/object_pool.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "proto/messages.h"

namespace engine::ui {
class Image;
}

class Item : public engine::Cloneable<Item, UIPanelBehaviour>, public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  // The flight's shape and pace.
  static constexpr int kPathPoints = 90;
  static constexpr float kStepSeconds = 0.00025f;  // the move to point i lasts (n - i) steps
  static constexpr float kStartScale = 0.3f;
  static constexpr float kEndScale = 0.8f;
  static inline const engine::Vec3 kControlPoint{-160, 220, 0};
  // Where the "+N" label shows, from the counter group.
  static inline const engine::Vec3 kAddItemOffset{0, -50, 0};

  // Seconds a flight over n points takes: 0.00025 n (n + 1) / 2.
  static float FlightSeconds(int n) { return kStepSeconds * static_cast<float>(n) * static_cast<float>(n + 1) / 2; }

  // The counter group's parent, under which the "+N" label is made.
  engine::Node* parent = nullptr;
  int addCount = 0;
  // Local position of the counter group under `parent`.
  engine::Vec3 itemPosition;
  engine::ui::Image* icon = nullptr;

  // True once the flight has landed; the pool takes the object back at its next check.
  bool isRestore = false;
  bool Restore() const override { return isRestore; }
  // Between Init and the landing.
  bool IsFlying() const { return isFlying; }

  void Init(proto::ItemType itemType, int addCount, engine::Node* parent, engine::Vec3 startPosition,
            engine::Vec3 itemPosition, engine::Vec3 itemIconPosition);
  void ShowBezier(proto::ItemType itemType, engine::Vec3 startPosition, engine::Vec3 endPosition);
  engine::Routine ShowPaths(std::vector<engine::Vec3> paths);

  void OnAwake() override;
  void OnBeginDisable() override;

 private:
  // The "+N" label (when `withLabel`), the counters redrawn, back to the pool.
  void Land(bool withLabel);
  void StopFlight();
  void ShowAddItemLabel();

  bool isFlying = false;
  engine::Vec3 endPosition;
  engine::tween::Sequence flight;
  engine::tween::Tween grow;
  engine::RoutineHandle routine;
};
