/*
 * Checks how pointer input gets from a screen position to handlers: which nodes a ray hits and in
 * what order, which node receives an event, and what buttons and a forwarding mask make of it.
 * Small handler components write what they receive to one shared log, which the fixture points at
 * its own vector for the length of a test. Positions are chosen in canvas units and converted with
 * Screen before they are pressed or cast, and results are compared as exact lists or click counts.
 */
#include <gtest/gtest.h>

#include "engine/ui/events.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Points at the running fixture's log and owns nothing; null outside an EventsTest, when handlers
// drop their events.
std::vector<std::string>* g_log = nullptr;

// Writes every event it gets as "<node>:<event>".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public ISubmitHandler {
 public:
  // The node's name is part of the entry, so renaming a node in a test changes the expected lists
  // too.
  void Log(const char* what) {
    if (g_log) g_log->push_back(GetNode()->Name() + ":" + what);
  }
  void OnPointerEnter(PointerEventData&) override { Log("enter"); }
  void OnPointerExit(PointerEventData&) override { Log("exit"); }
  void OnPointerDown(PointerEventData&) override { Log("down"); }
  void OnPointerUp(PointerEventData&) override { Log("up"); }
  void OnPointerClick(PointerEventData&) override { Log("click"); }
  void OnBeginDrag(PointerEventData&) override { Log("begindrag"); }
  void OnDrag(PointerEventData&) override { Log("drag"); }
  void OnEndDrag(PointerEventData&) override { Log("enddrag"); }
  void OnSubmit(BaseEventData&) override { Log("submit"); }
};

// Only pointer press and click.
class Clicker : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  // With no enter or exit handler here, hovering over such a node leaves no trace in the expected
  // lists.
  void Log(const char* what) {
    if (g_log) g_log->push_back(GetNode()->Name() + ":" + what);
  }
  void OnPointerDown(PointerEventData&) override { Log("down"); }
  void OnPointerUp(PointerEventData&) override { Log("up"); }
  void OnPointerClick(PointerEventData&) override { Log("click"); }
};

// Only drags.
class Dragger : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  // Presses are not handled here, so a node with only this component logs nothing until a drag
  // begins.
  void Log(const char* what) {
    if (g_log) g_log->push_back(GetNode()->Name() + ":" + what);
  }
  void OnBeginDrag(PointerEventData&) override { Log("begindrag"); }
  void OnDrag(PointerEventData&) override { Log("drag"); }
  void OnEndDrag(PointerEventData&) override { Log("enddrag"); }
};

class EventsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = &log_;
  }
  void TearDown() override {
    // Cleared before the base class tears the UI down, so nothing sent during that is logged, and
    // no pointer to log_ outlives the fixture.
    g_log = nullptr;
    UiTest::TearDown();
  }
  std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.node->Name());
    return out;
  }
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(EventsTest, RaycastReturnsEveryHitTopMostFirst) {
  // Back panel with two children; a later sibling draws (and is hit) above.
  Node* back = Box("Back", nullptr, {0, 0}, {400, 400});
  // Left covers x from -150 to 50 and Right from -50 to 150. They overlap around 0, where Right
  // comes first as the later sibling; at -120 and 120 only one of them is hit.
  Box("Left", back, {-50, 0}, {200, 100});
  Box("Right", back, {50, 0}, {200, 100});
  Node* label = Box("Label", back, {50, 0}, {50, 50}, false);
  label->AddComponent<Text>()->SetRaycastTarget(false);  // lets the pointer through
  Node* hidden = Box("Hidden", back, {0, 0}, {400, 400});
  hidden->SetActive(false);
  Node* group = Box("Grouped", back, {0, 150}, {100, 50});
  // Takes the node out of raycasts although its image is there, so (0, 150) finds only Back.
  group->AddComponent<CanvasGroup>()->blocks_raycasts = false;
  Node* clip = Box("Clip", back, {0, -150}, {100, 40});
  clip->AddComponent<RectMask2D>();
  // Covers y from -130 to -90, while the mask ends at -130. The point (0, -110) is inside this box
  // but outside the mask, so it must fall through to Back.
  Box("Clipped", clip, {0, 40}, {100, 40});  // outside its mask
  Node* top = Node::Create("TopCanvas");
  top->AddComponent<RectTransform>();
  // The higher order puts this canvas above the main one, so Overlay comes before Back where they
  // share the corner at (180, 180).
  top->AddComponent<Canvas>()->SetSortingOrder(5);
  Box("Overlay", top, {180, 180}, {40, 40});

  struct Case {
    Vec2 at;
    std::vector<std::string> hits;
  } cases[] = {
      {{0, 0}, {"Right", "Left", "Back"}},
      {{-120, 0}, {"Left", "Back"}},
      {{120, 0}, {"Right", "Back"}},
      {{0, 150}, {"Back"}},
      {{0, -150}, {"Clip", "Back"}},
      {{0, -110}, {"Back"}},
      {{180, 180}, {"Overlay", "Back"}},
      {{300, 0}, {}},
  };
  Frame();
  for (const auto& c : cases)
    EXPECT_EQ(Names(EventSystem::RaycastAll(Screen(c.at))), c.hits) << c.at.x << "," << c.at.y;
}

TEST_F(EventsTest, PointerEventsGoToTheNearestHandler) {
  // Handlers sit on A and B; A's child "Icon" has no handler, so its events bubble to A.
  Node* a = Box("A", nullptr, {-200, 0}, {200, 200});
  a->AddComponent<Recorder>();
  Box("Icon", a, {0, 0}, {50, 50});
  Node* b = Box("B", nullptr, {200, 0}, {200, 200});
  b->AddComponent<Recorder>();
  // A list that drags, with a row that clicks.
  Node* list = Box("List", nullptr, {0, -250}, {300, 100});
  list->AddComponent<Dragger>();
  // The row handles presses but not drags and the list the reverse, so one gesture has to be split
  // between two nodes.
  Box("Row", list, {0, 0}, {300, 50})->AddComponent<Clicker>();
  Vec2 pa = Screen({-200, 0}), pb = Screen({200, 0}), row = Screen({0, -250}), nowhere = Screen({0, 300});

  struct Step {
    enum { Down, Up, MoveTo } what;
    Vec2 at;
  };
  // The expected lists also fix the rules of a gesture. A move of 3 is too short to start a drag
  // and one of 30 is enough, giving begindrag and drag at once. Hover changes come before the
  // press or release that caused them, and up goes to the node that was pressed, wherever the
  // pointer is. If another node takes the drag, the pressed one gets its up early and no click.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expect;
  } cases[] = {
      {"click", {{Step::Down, pa}, {Step::Up, pa}}, {"A:enter", "A:down", "A:up", "A:click"}},
      {"press on A, release on B: no click",
       {{Step::Down, pa}, {Step::Up, pb}},
       {"A:enter", "A:down", "A:exit", "B:enter", "A:up"}},
      {"dragging what was pressed still clicks it",
       {{Step::Down, pa}, {Step::MoveTo, pa + Vec2(30, 0)}, {Step::Up, pa + Vec2(30, 0)}},
       {"A:enter", "A:down", "A:begindrag", "A:drag", "A:up", "A:click", "A:enddrag"}},
      {"a drag taken by the list cancels the row's press and click",
       {{Step::Down, row}, {Step::MoveTo, row + Vec2(0, 30)}, {Step::MoveTo, row + Vec2(0, 40)},
        {Step::Up, row + Vec2(0, 40)}},
       {"Row:down", "List:begindrag", "Row:up", "List:drag", "List:drag", "List:enddrag"}},
      {"a small wobble still clicks",
       {{Step::Down, pa}, {Step::MoveTo, pa + Vec2(3, 0)}, {Step::Up, pa + Vec2(3, 0)}},
       {"A:enter", "A:down", "A:up", "A:click"}},
      {"hover in and out", {{Step::MoveTo, pb}, {Step::MoveTo, nowhere}}, {"B:enter", "B:exit"}},
      {"press outside everything", {{Step::Down, nowhere}, {Step::Up, nowhere}}, {}},
  };
  for (const auto& c : cases) {
    // The last case may have left the pointer over a node. Moving away first and clearing
    // afterwards keeps that node's exit out of this case's log.
    Move(nowhere);
    log_.clear();
    for (const auto& s : c.steps) {
      if (s.what == Step::Down) Press(s.at);
      else if (s.what == Step::Up) Release(s.at);
      else Move(s.at);
    }
    EXPECT_EQ(log_, c.expect) << c.name;
  }
}

TEST_F(EventsTest, SendDeliversAChosenEventToAChosenNode) {
  Node* a = Box("A", nullptr, {0, 0}, {100, 100});
  a->AddComponent<Recorder>();
  // Lies over the middle of A and has no handler. Send looks only at the node it is given, so
  // neither the overlap nor the unset position in the event matters.
  Node* plain = Box("Plain", nullptr, {0, 0}, {10, 10});
  PointerEventData d;
  EXPECT_TRUE(ExecuteEvents::Send(a, ExecuteEvents::Kind::PointerDown, d));
  EXPECT_TRUE(ExecuteEvents::Send(a, ExecuteEvents::Kind::Submit, d));
  EXPECT_TRUE(ExecuteEvents::Send(a, ExecuteEvents::Kind::PointerClick, d));
  // The result tells whether a handler took the event; here there is none to take it.
  EXPECT_FALSE(ExecuteEvents::Send(plain, ExecuteEvents::Kind::PointerClick, d));
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:submit", "A:click"}));
}

TEST_F(EventsTest, ButtonClickedThroughInjectedPointer) {
  Node* n = Box("OK", nullptr, {100, -50}, {160, 60});
  auto* button = n->AddComponent<Button>();
  // The label is as large as the button, so a press that lands on the label must still count for
  // the button.
  Box("Text", n, {0, 0}, {160, 60}, false)->AddComponent<Text>()->SetText("OK");
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Vec2 at = Screen({100, -50});
  Press(at);
  // Pressing only changes the state; the click is counted on release.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->CurrentState(), Selectable::State::Pressed);
  Release(at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::Selected(), n);

  button->SetInteractable(false);
  Press(at);
  Release(at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->CurrentState(), Selectable::State::Disabled);

  // Made interactable again before it is hidden, so that being inactive is the only thing left to
  // stop the click.
  button->SetInteractable(true);
  n->SetActive(false);
  Press(at);
  Release(at);
  EXPECT_EQ(clicks, 1);
  n->SetActive(true);
  // The count goes up by exactly one: the listener survived, and the press made while hidden left
  // nothing pending.
  Press(at);
  Release(at);
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventsTest, ButtonColourTintFollowsItsState) {
  Node* n = Box("B", nullptr, {0, 0}, {100, 100});
  auto* b = n->AddComponent<Button>();
  ColorBlock cb;
  cb.pressed = {0.5f, 0.5f, 0.5f, 1};
  // Without a fade the tint takes its new value at once, so it can be read right after the press
  // with no frames in between.
  cb.fade_duration = 0;
  b->SetColors(cb);
  auto* img = n->GetComponent<Image>();
  Press(Screen({0, 0}));
  EXPECT_FLOAT_EQ(img->Tint().r, 0.5f);
  Release(Screen({0, 0}));
  // The press also selected the button, so on release it goes to the selected colour and not back
  // to the normal one.
  EXPECT_FLOAT_EQ(img->Tint().r, cb.selected.r);
}

namespace {
// Passes presses and clicks through a full-screen mask to one chosen node
// when the pointer is over it, as a tutorial spotlight does.
class PassThrough : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  Ref<Node> target;
  // The mask is itself the node that was hit, so the ray is cast again to see whether the target
  // lies anywhere beneath the pointer. If it does not, the event ends here and nothing under the
  // mask hears of it.
  void Forward(PointerEventData& d, ExecuteEvents::Kind k) {
    for (const auto& hit : EventSystem::RaycastAll(d.position))
      if (hit.node == target.Get()) {
        // A click is delivered as a submit followed by the click itself, so a handler that reacts
        // to both acts twice.
        if (k == ExecuteEvents::Kind::PointerClick) ExecuteEvents::Send(hit.node, ExecuteEvents::Kind::Submit, d);
        ExecuteEvents::Send(hit.node, k, d);
        return;
      }
  }
  void OnPointerDown(PointerEventData& d) override { Forward(d, ExecuteEvents::Kind::PointerDown); }
  void OnPointerUp(PointerEventData& d) override { Forward(d, ExecuteEvents::Kind::PointerUp); }
  void OnPointerClick(PointerEventData& d) override { Forward(d, ExecuteEvents::Kind::PointerClick); }
};
}  // namespace

TEST_F(EventsTest, MaskPassesEventsOnlyToItsTarget) {
  Node* a = Box("Target", nullptr, {-200, 0}, {100, 100});
  auto* ba = a->AddComponent<Button>();
  Node* b = Box("Other", nullptr, {200, 0}, {100, 100});
  auto* bb = b->AddComponent<Button>();
  int ca = 0, cb = 0;
  ba->onClick.AddListener([&] { ++ca; });
  bb->onClick.AddListener([&] { ++cb; });
  // Created after both buttons and stretched over the screen, so it is hit first at every point
  // pressed below.
  Node* mask = Box("Mask", nullptr, {0, 0}, {0, 0});
  mask->GetComponent<RectTransform>()->StretchToFill();
  mask->AddComponent<PassThrough>()->target = a;
  // One tap on the target, one on the other button and one on empty space; only the first finds
  // the target under the pointer.
  for (Vec2 p : {Screen({-200, 0}), Screen({200, 0}), Screen({0, 300})}) {
    Press(p);
    Release(p);
  }
  EXPECT_EQ(ca, 2);  // submit and click both press a plain button: one tap, two presses
  EXPECT_EQ(cb, 0);
}
