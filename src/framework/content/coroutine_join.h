#pragma once
// Runs several routines side by side on one component and waits until all of them have ended.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/time/routine.h"

class CoroutineJoin {
 public:
  explicit CoroutineJoin(engine::Component* owningComponent);

  // Starts `routine` on the owner; its entry in subTasks turns true when it ends, also when it
  // ends by an error (logged), so a failing sub-task never holds the join up.
  void StartSubtask(engine::Routine routine);
  // A routine on the owner that ends once every sub-task has ended (at once when there are none).
  engine::RoutineHandle WaitForAll();

  std::shared_ptr<std::vector<bool>> subTasks = std::make_shared<std::vector<bool>>();
  engine::Ref<engine::Component> owningComponent;
};
