#include "battle/yield/item.h"

#include <utility>

#include "battle/factory/yield_factories.h"
#include "battle/yield/bezier_utils.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "player/player_system.h"

void Item::OnAwake() { icon = t ? t->GetComponent<engine::ui::Image>() : nullptr; }

void Item::Init(proto::ItemType itemType, int count, engine::Node* parentNode, engine::Vec3 startPosition,
                engine::Vec3 position, engine::Vec3 itemIconPosition) {
  // A pooled item may come back with its last flight's moves still registered.
  StopFlight();
  parent = parentNode;
  addCount = count;
  itemPosition = position;
  if (t) t->SetLocalScale(engine::Vec3(kStartScale, kStartScale, kStartScale));
  isRestore = false;
  ShowBezier(itemType, startPosition, itemPosition + itemIconPosition);
}

void Item::ShowBezier(proto::ItemType itemType, engine::Vec3 startPosition, engine::Vec3 end) {
  // Sizing a rectangle that was never laid out puts it back at its anchors; the factory has
  // already placed the item at the start.
  const engine::Vec3 placed = t ? t->LocalPosition() : engine::Vec3{};
  switch (itemType) {
    case proto::ItemType::Wood:
      Global::SetSprite(icon, Define::SpriteAtlas::Item, "wood", engine::Vec2{90, 80});
      break;
    case proto::ItemType::Food:
      Global::SetSprite(icon, Define::SpriteAtlas::Item, "food", engine::Vec2{110, 80});
      break;
    case proto::ItemType::Gold:
      Global::SetSprite(icon, Define::SpriteAtlas::Item, "gold", engine::Vec2{80, 80});
      break;
    default:
      break;  // keeps the icon its pooled object showed last
  }
  if (t) t->SetLocalPosition(placed);
  endPosition = end;
  isFlying = true;
  routine = StartRoutine(ShowPaths(BezierUtils::GetBeizerList(startPosition, kControlPoint, end, kPathPoints)));
  // A node hidden before the flight could start never lands by itself.
  if (!routine && isFlying) Land(false);
}

engine::Routine Item::ShowPaths(std::vector<engine::Vec3> paths) {
  const int n = static_cast<int>(paths.size());
  flight = engine::tween::NewSequence();
  for (int i = 0; i < n; ++i) {
    engine::tween::Tween move = engine::tween::DOLocalMove(t, paths[static_cast<std::size_t>(i)],
                                                           static_cast<float>(n - i) * kStepSeconds);
    move.SetUpdate(true);
    flight.Append(move);
  }
  flight.SetUpdate(true);
  const float total = FlightSeconds(n);
  grow = engine::tween::DOScale(t, kEndScale, total);
  co_await engine::WaitSeconds{total};
  Land(true);
}

void Item::OnBeginDisable() {
  // The HUD went away mid-flight: its routine stops with it, so the flight ends now; the
  // counters are redrawn and the item goes back, without a label nobody would see.
  if (isFlying && t && t->IsAlive() && IsAlive()) Land(false);
}

void Item::StopFlight() {
  flight.Kill();
  grow.Kill();
  flight = {};
  grow = {};
}

void Item::Land(bool withLabel) {
  if (!isFlying) return;
  isFlying = false;
  StopFlight();
  if (t) {
    t->SetLocalPosition(endPosition);
    t->SetLocalScale(engine::Vec3(kEndScale, kEndScale, kEndScale));
  }
  if (withLabel) ShowAddItemLabel();
  PlayerSystem::OnRefreshResources();
  isRestore = true;
}

void Item::ShowAddItemLabel() {
  if (auto* factory = AddItemFactory::Live("+N label")) factory->CreateAddItem(addCount, parent, itemPosition + kAddItemOffset);
}
