/*
 * Lights one control through a hole in the mask and hands presses on it to that control.
 * Guide::SetContent stores the target in the EventPermeate on the same node, measures it in canvas
 * coordinates and opens the hole wide; Update then shrinks the hole frame by frame. EventPermeate
 * checks each pointer event against the UI hits at that point and forwards it only when the target
 * is among them. Guide needs its material set before SetContent, or the hole's centre is not
 * written.
 */
#include "screens/guide/guide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/time/clock.h"
#include "engine/tween/ease.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace {
constexpr const char* kCenter = "_Center";
constexpr const char* kRadius = "_Silder";

// The root itself counts as within, so a target without children still matches.
bool Within(const engine::Node* node, const engine::Node* root) {
  for (const engine::Node* n = node; n; n = n->Parent())
    if (n == root) return true;
  return false;
}

float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

bool EventPermeate::TargetHitAt(engine::Vec2 screen) const {
  engine::Node* goal = target.Get();
  if (!goal || !goal->ActiveInHierarchy()) return false;
  // Goes through the whole hit list and not just the topmost entry, because the mask lies over the
  // target.
  for (const auto& hit : engine::ui::EventSystem::RaycastAll(screen))
    if (Within(hit.node, goal)) return true;
  return false;
}

// The mask took the press; the target gets the same event, once, through its own nearest
// handler. A click is passed on as a click only: the engine's button presses on both submit and
// click, so passing both would press the target twice.
void EventPermeate::OnPointerDown(engine::ui::PointerEventData& data) {
  if (!TargetHitAt(data.position)) return;
  engine::ui::ExecuteEvents::ExecuteHierarchy<engine::ui::IPointerDownHandler>(
      target.Get(), data, &engine::ui::IPointerDownHandler::OnPointerDown);
}

void EventPermeate::OnPointerUp(engine::ui::PointerEventData& data) {
  if (!TargetHitAt(data.position)) return;
  engine::ui::ExecuteEvents::ExecuteHierarchy<engine::ui::IPointerUpHandler>(
      target.Get(), data, &engine::ui::IPointerUpHandler::OnPointerUp);
}

void EventPermeate::OnPointerClick(engine::ui::PointerEventData& data) {
  if (!TargetHitAt(data.position)) return;
  engine::Node* goal = target.Get();
  // Submit is the fallback for a target that has no click handler to be found.
  if (engine::ui::ExecuteEvents::GetEventHandler<engine::ui::IPointerClickHandler>(goal)) {
    engine::ui::ExecuteEvents::ExecuteHierarchy<engine::ui::IPointerClickHandler>(
        goal, data, &engine::ui::IPointerClickHandler::OnPointerClick);
  } else {
    engine::ui::ExecuteEvents::ExecuteHierarchy<engine::ui::ISubmitHandler>(goal, data,
                                                                            &engine::ui::ISubmitHandler::OnSubmit);
  }
}

engine::Vec2 Guide::WordToCanvasPos(engine::Vec2 world) {
  engine::Node* canvas = engine::FindNode("Canvas");
  auto* rt = canvas ? canvas->GetComponent<engine::ui::RectTransform>() : nullptr;
  engine::Vec2 local = world;
  if (rt) engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, world, &local);
  return local;
}

bool Guide::SetContent(engine::Node* target) {
  auto* permeate = node().GetComponent<EventPermeate>();
  if (!target) {
    if (permeate) permeate->target = nullptr;
    engine::log::Error("Guide: a spotlight without a target is not shown");
    return false;
  }
  auto* rt = target->GetComponent<engine::ui::RectTransform>();
  if (!rt) {
    if (permeate) permeate->target = nullptr;
    engine::log::Error("Guide: the spotlight's target " + target->Name() + " has no rectangle");
    return false;
  }
  if (permeate) permeate->target = target;
  corners = rt->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
  const engine::Vec2 bl = WordToCanvasPos(corners[0]);
  const engine::Vec2 tr = WordToCanvasPos(corners[2]);
  // Half the diagonal, so the round hole encloses the whole rectangle: 300 by 400 has a diagonal
  // of 500 and gives 250. Despite its name the value is used as a radius.
  diameter = Distance(bl, tr) / 2;
  const float w = corners[3].x - corners[0].x;
  const float h = corners[1].y - corners[0].y;
  center = WordToCanvasPos({corners[0].x + w / 2, corners[0].y + h / 2});
  // The hole opens as wide as the farthest screen corner, then closes onto the target.
  current = 0;
  // SmoothDamp carries its speed here between frames; a leftover speed from the last target would
  // distort the new start.
  yVelocity = 0;
  // With a 1600 by 900 canvas and a target at its centre, the start is about 918, the distance to
  // a corner.
  if (engine::Node* canvas = engine::FindNode("Canvas"))
    if (auto* crt = canvas->GetComponent<engine::ui::RectTransform>())
      for (engine::Vec2 c : crt->GetWorldCorners()) current = std::max(current, Distance(WordToCanvasPos(c), center));
  if (material) {
    material->SetVector(kCenter, {center.x, center.y, 0, 0});
    material->SetFloat(kRadius, current);
  }
  return true;
}

void Guide::Update() {
  if (!material) return;
  const float next = engine::tween::SmoothDamp(current, diameter, yVelocity, 0.3f, engine::Time::DeltaTime());
  // Once the change is 0.00001 or less the radius counts as settled and the material is no longer
  // written.
  if (std::fabs(next - current) > 1e-5f) {
    current = next;
    material->SetFloat(kRadius, current);
  }
}
