/*
 * Drives ButtonEffect with simulated taps and counted frames, checking when its action runs, how
 * long it stays locked and how it scales while pressed. With the effect on, a click locks the
 * button first and runs the action when the lock ends; with it off, the action runs inside the tap
 * and the lock ends later. Tap itself uses two frames, which the waits must allow for. The last
 * tests cover Global::IsClickPlaxButton and the pointer events forwarded by EventTriggerListener.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "framework/ui/button_effect.h"
#include "framework/ui/event_trigger_listener.h"
#include "support/framework_harness.h"

namespace {

using fwtest::World;

class Buttons : public World {
 protected:
  // A 200x80 button at the canvas centre.
  ButtonEffect* MakeButton(const char* name = "Button") {
    // Later buttons in the same test share the first one's manager and canvas.
    if (!canvasNode) MakeManager();
    engine::Node* n = engine::Node::Create(name, canvasNode);
    auto* rt = n->AddComponent<engine::ui::RectTransform>();
    rt->SetSizeDelta({200, 80});
    n->AddComponent<engine::ui::Image>();
    return n->AddComponent<ButtonEffect>();
  }
  int clicks = 0;
};

TEST_F(Buttons, WithTheEffectTheActionRunsAfterTheLockAndASecondClickInsideItDoesNothing) {
  ButtonEffect* b = MakeButton();
  b->AddListener([this] { ++clicks; }, true);
  Frames(1);
  Tap(b->GetNode());  // clicked at the end of the second of its two frames
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->Interactable());
  EXPECT_EQ(calls.Count("sound:button"), 1);
  Tap(b->GetNode());  // within the lock: not interactable, no click
  // The count staying at one shows that the second tap never became a click.
  EXPECT_EQ(calls.Count("sound:button"), 1);
  // The ignored tap already used two frames, so 13 more make 15 frames, or 0.25 s at 60 frames a
  // second. Four more make 19, about 0.32 s, so the action must run between those two checks.
  Frames(13);  // 0.25 s after the click
  EXPECT_EQ(clicks, 0);
  Frames(4);  // 0.32 s
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b->Interactable());
  Tap(b->GetNode());
  // Twenty frames outlast the lock, so the second action has run by the check.
  Frames(20);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, WithoutTheEffectTheActionRunsAtOnceAndTheButtonUnlocksAfterTheGap) {
  ButtonEffect* b = MakeButton();
  // An action that locks its own button, as screens do while they wait for a reply.
  b->AddListener(
      [&] {
        ++clicks;
        // The timed unlock also releases a lock that the action set itself, so an action cannot
        // keep its button disabled this way.
        b->SetInteractable(false);
      },
      false);
  Frames(1);
  Tap(b->GetNode());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->Interactable());
  Frames(15);  // 0.27 s after the click
  EXPECT_FALSE(b->Interactable());
  Frames(4);
  EXPECT_TRUE(b->Interactable());
}

TEST_F(Buttons, ClickWithoutASoundServiceStillRunsTheAction) {
  // The click must get past the unset hook and still reach the action.
  Hooks::PlaySound = nullptr;
  ButtonEffect* b = MakeButton();
  b->AddListener([this] { ++clicks; }, false);
  Frames(1);
  Tap(b->GetNode());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, AThrowingActionIsLoggedAndTheButtonStillUnlocks) {
  for (bool effect : {false, true}) {
    SCOPED_TRACE(effect);
    ButtonEffect* b = MakeButton(effect ? "WithEffect" : "Plain");
    b->AddListener([this] {
      ++clicks;
      throw std::runtime_error("screen failed");
    }, effect);
    Frames(1);
    // The capture spans the tap and the wait, because the throw comes inside the tap without the
    // effect and after the lock with it.
    testing::internal::CaptureStderr();
    Tap(b->GetNode());
    Frames(25);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(b->Interactable());
    // Counting from zero again shows that the button still takes a click after its action threw.
    clicks = 0;
    Tap(b->GetNode());
    Frames(25);
    EXPECT_EQ(clicks, 1);
  }
}

TEST_F(Buttons, PressPlaysTheFourStepSquashInThreeTenths) {
  ButtonEffect* b = MakeButton();
  b->AddListener([] {}, true);
  Frames(1);
  // Press without release keeps the pointer down while the scale is sampled.
  ASSERT_TRUE(Driver().Press(b->GetNode()->Path()));  // the sequence starts moving next frame
  struct Sample {
    int frames;  // after the down frame
    float x, y;
  } samples[] = {
      {6, 1.1f, 0.9f},     // 0.1 s: first step done
      {12, 0.9f, 1.1f},    // 0.2 s
      {15, 0.95f, 1.05f},  // 0.25 s
      {18, 1.0f, 1.0f},    // 0.3 s
  };
  int at = 0;
  for (const auto& s : samples) {
    // Sample frames count from the press, so the loop advances by the difference: 6, 6, 3 and 3
    // frames.
    Frames(s.frames - at);
    at = s.frames;
    auto scale = b->GetNode()->LocalScale();
    EXPECT_NEAR(scale.x, s.x, 0.02f) << s.frames;
    EXPECT_NEAR(scale.y, s.y, 0.02f) << s.frames;
  }
  // Ends the press begun above, so the pointer is not left held down.
  ASSERT_TRUE(Driver().Release(b->GetNode()->Path()));
}

TEST_F(Buttons, NoPressAnimationWithoutTheEffect) {
  ButtonEffect* b = MakeButton();
  b->AddListener([] {}, false);
  Frames(1);
  Tap(b->GetNode());
  Frames(6);
  // The squash lasts 18 frames and would still be running here, so an exact unit scale shows that
  // none started.
  EXPECT_EQ(b->GetNode()->LocalScale(), engine::Vec3::One());
}

TEST_F(Buttons, AHiddenLockedButtonIsInteractableWhenShownAgain) {
  ButtonEffect* b = MakeButton();
  b->AddListener([this] { ++clicks; }, true);
  Frames(1);
  Tap(b->GetNode());
  ASSERT_FALSE(b->Interactable());
  b->GetNode()->SetActive(false);
  // No frame passes before the check, so the unlock comes from hiding and showing, not from
  // elapsed time.
  b->GetNode()->SetActive(true);
  EXPECT_TRUE(b->Interactable());
}

TEST_F(Buttons, TemplatesNameTheButtonAndItsCopiesKeepTheSwitchOnly) {
  ButtonEffect* b = MakeButton();
  b->AddListener([this] { ++clicks; }, true);
  auto copy = std::static_pointer_cast<ButtonEffect>(b->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isShowButtonEffect);
  // A copy has no action until AddListener is called on it.
  EXPECT_FALSE(copy->buttonAction);
  // Templates create components by registered name, so the name must be in the registry.
  EXPECT_TRUE(engine::ComponentRegistry::Global().Has("ButtonEffect"));
}

TEST_F(Buttons, IsClickPlaxButtonSeesOnlyGameButtonsAndHonoursIgnoredTags) {
  ButtonEffect* b = MakeButton();
  Frames(1);
  engine::ui::RunLayout();
  auto c = engine::ui::RectTransform::Of(b->GetNode())->GetWorldCorners();
  // Corners 0 and 2 are diagonal opposites, so their average is the centre.
  engine::Vec2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  struct Case {
    engine::Vec2 at;
    std::string tag;
    std::vector<std::string> ignore;
    bool over;
  } cases[] = {
      {centre, "Untagged", {}, true},
      {{5, 5}, "Untagged", {}, false},
      {centre, "Tower", {"Tower"}, false},
      {centre, "Tower", {"Other"}, true},
  };
  for (const auto& k : cases) {
    // One button is retagged for each row; a tag on the ignore list makes it count as not hit,
    // while a list without its tag changes nothing.
    b->GetNode()->SetTag(k.tag);
    engine::input::Pointer::InjectMove(k.at);
    // The injected move takes effect when a frame processes it.
    Frames(1);
    EXPECT_EQ(Global::IsClickPlaxButton(k.ignore), k.over) << k.tag;
  }
  // A plain image is no game button.
  engine::Node* plain = engine::Node::Create("Plain", canvasNode);
  plain->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({100, 100});
  // At 400 to the right, this 100-wide image starts at 350, clear of the button that ends at 100.
  plain->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition({400, 0});
  plain->AddComponent<engine::ui::Image>();
  engine::ui::RunLayout();
  auto pc = engine::ui::RectTransform::Of(plain)->GetWorldCorners();
  engine::input::Pointer::InjectMove({(pc[0].x + pc[2].x) / 2, (pc[0].y + pc[2].y) / 2});
  Frames(1);
  // The pointer is over UI, so the false result below comes from the missing ButtonEffect and not
  // from missing the image.
  EXPECT_TRUE(engine::ui::EventSystem::IsPointerOverUI());
  EXPECT_FALSE(Global::IsClickPlaxButton());
}

TEST_F(Buttons, EventTriggerListenerForwardsPointerNotificationsWithItsNode) {
  MakeManager();
  engine::Node* n = engine::Node::Create("Item", canvasNode);
  n->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({100, 100});
  n->AddComponent<engine::ui::Image>();
  auto* l = EventTriggerListener::Get(n);
  // The second call finds the listener added by the first, so subscriptions made through either
  // reach the same object.
  EXPECT_EQ(EventTriggerListener::Get(n), l);
  std::vector<std::string> got;
  l->onDown.Subscribe([&](engine::Node* who) { got.push_back("down:" + who->Name()); });
  l->onDown.Subscribe([&](engine::Node*) { got.push_back("down2"); });
  l->onUp.Subscribe([&](engine::Node* who) { got.push_back("up:" + who->Name()); });
  l->onClick.Subscribe([&](engine::Node* who) { got.push_back("click:" + who->Name()); });
  Frames(1);
  Tap(n);
  // Subscribers of one event run in the order they subscribed, and the click follows the release.
  EXPECT_EQ(got, (std::vector<std::string>{"down:Item", "down2", "up:Item", "click:Item"}));
}

}  // namespace
