/*
 * Each subtask gets a slot in a shared list of flags and sets it when it ends, while the waiting
 * routine checks the list once a frame. The routines share ownership of the list, so it outlives
 * the join object if need be.
 */
#include "framework/content/coroutine_join.h"

#include <exception>
#include <string>

#include "engine/log/log.h"

namespace {

engine::Routine RunSubtask(engine::Routine routine, std::shared_ptr<std::vector<bool>> flags, std::size_t index) {
  try {
    // Errors stop here so that the flag below is still set.
    co_await std::move(routine);
  } catch (const std::exception& e) {
    engine::log::Error(std::string("loading task failed: ") + e.what());
  } catch (...) {
    engine::log::Error("loading task failed");
  }
  (*flags)[index] = true;
}

engine::Routine WaitFlags(std::shared_ptr<std::vector<bool>> flags) {
  // An empty list passes the first check, so the wait ends without a frame's delay.
  for (;;) {
    bool all = true;
    for (bool done : *flags) {
      if (!done) {
        all = false;
        break;
      }
    }
    if (all) co_return;
    co_await engine::NextFrame{};
  }
}

}  // namespace

CoroutineJoin::CoroutineJoin(engine::Component* owningComponent) : owningComponent(owningComponent) {}

void CoroutineJoin::StartSubtask(engine::Routine routine) {
  // The slot must exist before the start, as a routine that ends at once writes to it.
  const std::size_t index = subTasks->size();
  subTasks->push_back(false);
  engine::Component* owner = owningComponent.Get();
  engine::RoutineHandle h;
  if (owner) h = owner->StartRoutine(RunSubtask(std::move(routine), subTasks, index));
  // The owner could not run it (gone or inactive): count it as ended rather than wait forever.
  if (!owner || (!h.IsRunning() && !(*subTasks)[index])) {
    if (!owner) engine::log::Error("loading task has no owner to run on");
    (*subTasks)[index] = true;
  }
}

engine::RoutineHandle CoroutineJoin::WaitForAll() {
  engine::Component* owner = owningComponent.Get();
  if (!owner) return {};
  return owner->StartRoutine(WaitFlags(subTasks));
}
