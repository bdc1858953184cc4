// The yield flight: the curve, the icon's flight on the HUD's pools from the real "Item" and
// "AddItem" templates, the "+N" label that follows it, the resource refresh on landing, and a
// flight whose HUD is hidden on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/factory/yield_factories.h"
#include "battle/yield/add_item.h"
#include "battle/yield/bezier_utils.h"
#include "battle/yield/item.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/content/global_pools.h"
#include "player/player_system.h"
#include "support/framework_harness.h"
#include "yield_fixture.h"

namespace {

using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(BezierUtils, PointsRunFromTheFirstStepToTheEndWithoutTheStart) {
  const Vec3 s{100, -40, 0}, c{-160, 220, 0}, e{-500, 300, 0};
  auto pts = BezierUtils::GetBeizerList(s, c, e, 90);
  ASSERT_EQ(pts.size(), 90u);
  ExpectNear(pts.back(), e);
  // t = 1/90 for the first point: the start itself is not in the list.
  const float t = 1.0f / 90;
  ExpectNear(pts.front(), s * ((1 - t) * (1 - t)) + c * (2 * (1 - t) * t) + e * (t * t));
  EXPECT_GT(std::abs(pts.front().x - s.x) + std::abs(pts.front().y - s.y), 0.1f);
  // Halfway: a quarter of each end and half of the control point.
  ExpectNear(BezierUtils::CalculateCubicBezierPoint(0.5f, s, c, e), s * 0.25f + c * 0.5f + e * 0.25f);
  ExpectNear(BezierUtils::CalculateCubicBezierPoint(0, s, c, e), s);
  EXPECT_TRUE(BezierUtils::GetBeizerList(s, c, e, 0).empty());
  EXPECT_TRUE(BezierUtils::GetBeizerList(s, c, e, -3).empty());
  EXPECT_EQ(BezierUtils::GetBeizerList(s, c, e, 1).size(), 1u);
}

TEST(BezierUtils, FlightTimeOfNinetyPoints) {
  EXPECT_NEAR(Item::FlightSeconds(90), 1.02375f, 1e-6f);
  EXPECT_FLOAT_EQ(Item::FlightSeconds(0), 0);
}

class YieldFlight : public yieldtest::YieldWorld {};

TEST_F(YieldFlight, GoldFliesAlongTheCurveGrowsLandsOnceAndTheLabelFadesOut) {
  const Vec3 start{300, -100, 0}, counter{-400, 320, 0}, icon{-60, 0, 0};
  Item* item = ItemFactory::Instance->CreateItem(proto::ItemType::Gold, 1234567, hud, start, counter, icon);
  ASSERT_NE(item, nullptr);
  engine::Node* n = item->GetNode();
  EXPECT_EQ(n->Parent(), hud);
  ExpectNear(n->LocalPosition(), start);
  EXPECT_FLOAT_EQ(n->LocalScale().x, 0.3f);
  EXPECT_FALSE(item->Restore());
  // The gold sprite at its fixed size.
  auto* image = n->GetComponent<engine::ui::Image>();
  ASSERT_TRUE(image && image->GetSprite());
  EXPECT_EQ(image->GetSprite()->name, "gold");
  EXPECT_EQ(n->GetComponent<engine::ui::RectTransform>()->SizeDelta(), (engine::Vec2{80, 80}));

  // Half a second in: on the way, off the straight line (the curve bends towards the control
  // point), somewhat grown, nothing redrawn yet.
  Frames(30);
  const Vec3 mid = n->LocalPosition();
  EXPECT_NE(mid, start);
  EXPECT_NE(mid, counter + icon);
  const Vec3 line = start + (counter + icon - start) * ((mid.x - start.x) / (counter.x + icon.x - start.x));
  EXPECT_GT(mid.y, line.y + 5);
  EXPECT_GT(n->LocalScale().x, 0.3f);
  EXPECT_LT(n->LocalScale().x, 0.8f);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 0);

  // Lands after 1.02375 s: one refresh, the icon at the counter's icon, back to its pool.
  Frames(31);  // 61 frames = 1.0167 s
  EXPECT_EQ(refreshes, 0);
  int more = 0;
  while (refreshes == 0 && more < 10) {
    Frames(1);
    ++more;
  }
  EXPECT_LE(more, 2);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(item->Restore());
  ExpectNear(n->LocalPosition(), counter + icon);
  EXPECT_FLOAT_EQ(n->LocalScale().x, 0.8f);
  Frames(1);
  EXPECT_EQ(ItemFactory::Instance->pool->ActiveCount(), 0);
  EXPECT_FALSE(n->ActiveSelf());

  // The label below the counter: empty for 0.2 s, then "+" and the shortened count, fading.
  ASSERT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 1);
  AddItem* label = LiveLabel();
  ASSERT_NE(label, nullptr);
  ExpectNear(label->GetNode()->LocalPosition(), counter + Vec3{0, -50, 0});
  EXPECT_EQ(label->text->GetText(), "");
  Frames(12);
  EXPECT_EQ(label->text->GetText(), "+" + Global::NumDispose("1234567"));
  EXPECT_EQ(label->text->GetText(), "+1235K");
  EXPECT_TRUE(label->isShowAddItem);
  const float a0 = label->text->GetColor().a;
  Frames(10);
  EXPECT_LT(label->text->GetColor().a, a0);
  EXPECT_FLOAT_EQ(label->text->GetColor().g, 1);
  EXPECT_FLOAT_EQ(label->text->GetColor().r, 0);
  EXPECT_NEAR(label->outline->EffectColor().a, label->text->GetColor().a, 1e-6f);
  // 85 fading frames in all, then back to its pool.
  Frames(85);
  EXPECT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 0);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(YieldFlight, EachKindShowsItsIconAtItsSizeAndAnotherKindKeepsThePooledOne) {
  struct Case {
    proto::ItemType kind;
    const char* sprite;
    engine::Vec2 size;
  };
  // One pooled object after another: the pool has two idle items and hands them out oldest
  // first, so each flight lands before the next one starts.
  for (const Case& c : {Case{proto::ItemType::Wood, "wood", {90, 80}}, Case{proto::ItemType::Food, "food", {110, 80}},
                        Case{proto::ItemType::Gold, "gold", {80, 80}}, Case{proto::ItemType::Diamond, "gold", {80, 80}}}) {
    SCOPED_TRACE(c.sprite);
    for (int i = 0; i < 2; ++i) {
      Item* item = ItemFactory::Instance->CreateItem(c.kind, 5, hud, {0, 0, 0}, {10, 10, 0}, {0, 0, 0});
      ASSERT_NE(item, nullptr);
      auto* image = item->GetNode()->GetComponent<engine::ui::Image>();
      ASSERT_TRUE(image->GetSprite());
      EXPECT_EQ(image->GetSprite()->name, c.sprite);
      EXPECT_EQ(item->GetNode()->GetComponent<engine::ui::RectTransform>()->SizeDelta(), c.size);
      Frames(70);
    }
  }
}

TEST_F(YieldFlight, AHudHiddenOnTheWayEndsTheFlightAtOnceWithoutALabel) {
  Item* item = ItemFactory::Instance->CreateItem(proto::ItemType::Food, 40, hud, {300, 0, 0}, {-400, 300, 0}, {0, 0, 0});
  ASSERT_NE(item, nullptr);
  Frames(20);
  EXPECT_EQ(refreshes, 0);
  hud->SetActive(false);
  // The counters are redrawn in the same step and the item goes back at the pool's next check.
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(item->Restore());
  Frames(1);
  EXPECT_EQ(ItemFactory::Instance->pool->ActiveCount(), 0);
  Frames(120);
  EXPECT_EQ(refreshes, 1);
  // Shown again: no stale "+N" pops up and the pooled item flies again normally.
  hud->SetActive(true);
  Frames(2);
  EXPECT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 0);
  Item* again = ItemFactory::Instance->CreateItem(proto::ItemType::Food, 41, hud, {300, 0, 0}, {-400, 300, 0}, {0, 0, 0});
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->Restore());
  Frames(63);
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 1);
}

TEST_F(YieldFlight, ALabelReusedFromThePoolStartsHiddenAndFullyOpaqueAgain) {
  AddItem* first = AddItemFactory::Instance->CreateAddItem(7, hud, {0, 0, 0});
  ASSERT_NE(first, nullptr);
  Frames(12 + 86 + 1);
  EXPECT_EQ(AddItemFactory::Instance->pool->ActiveCount(), 0);
  AddItem* second = AddItemFactory::Instance->CreateAddItem(8, hud, {0, 0, 0});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text->GetText(), "");
  EXPECT_FALSE(second->isShowAddItem);
  Frames(14);
  EXPECT_EQ(second->text->GetText(), "+8");
  EXPECT_GT(second->text->GetColor().a, 0.9f);
  EXPECT_LT(second->text->GetColor().a, 1.0f);
}

}  // namespace
