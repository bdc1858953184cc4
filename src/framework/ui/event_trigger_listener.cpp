/*
 * Finds or attaches a node's listener, so repeated calls share one component.
 */
#include "framework/ui/event_trigger_listener.h"

EventTriggerListener* EventTriggerListener::Get(engine::Node* node) {
  if (!node) return nullptr;
  if (auto* l = node->GetComponent<EventTriggerListener>()) return l;
  return node->AddComponent<EventTriggerListener>();
}
