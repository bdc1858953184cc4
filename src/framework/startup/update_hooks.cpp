/*
 * Points Hooks::AttachVersionCheck at a function that adds DetectionVersion to the given entry
 * node.
 */
#include "framework/startup/update_hooks.h"

#include "engine/core/node.h"
#include "framework/startup/detection_version.h"
#include "framework/core/hooks.h"

void InstallUpdateHooks() {
  Hooks::AttachVersionCheck = [](engine::Node& entry) { entry.AddComponent<DetectionVersion>(); };
}
