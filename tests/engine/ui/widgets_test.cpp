/*
 * Checks input fields, sliders, rectangles, layout groups, text fitting, scrolling, template
 * fields and tweens against values worked out by hand. A test builds its nodes with Box, adds the
 * component it is about, and reads the result straight after a setter or after stepping frames.
 * Expected corner positions are screen pixels counted from the canvas centre, which is (640, 360)
 * until a test changes the screen size.
 */
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/assets.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class WidgetsTest : public UiTest {
 protected:
  // The two text children are there before the InputField is added to their parent. The tests
  // reach them later by the names given here.
  InputField* MakeField(const std::string& name, InputField::ContentType type) {
    Node* n = Box(name, nullptr, {0, 0}, {300, 50});
    Box("Placeholder", n, {0, 0}, {300, 50}, false)->AddComponent<Text>()->SetText("账号");
    Box("Text", n, {0, 0}, {300, 50}, false)->AddComponent<Text>();
    auto* f = n->AddComponent<InputField>();
    f->SetContentType(type);
    return f;
  }
};

}  // namespace

TEST_F(WidgetsTest, PasswordFieldMasksWhatIsTyped) {
  auto* f = MakeField("Password", InputField::ContentType::Password);
  Node* n = f->GetNode();
  Frame();
  EXPECT_TRUE(n->Find("Placeholder")->GetComponent<Text>()->IsEnabled());
  EXPECT_FALSE(f->IsFocused());
  input::Keyboard::InjectText("ignored");  // no focus yet
  Frame();
  EXPECT_EQ(f->GetText(), "");
  // The field is centred on the canvas, so a click at canvas (0, 0) gives it the focus that the
  // text injected above lacked.
  Press(Screen({0, 0}));
  Release(Screen({0, 0}));
  EXPECT_TRUE(f->IsFocused());
  input::Keyboard::InjectText("pa");
  Frame();
  input::Keyboard::InjectText("s密");
  Frame();
  EXPECT_EQ(f->GetText(), "pas密");
  // One star per character, not per byte: the text is 6 bytes in UTF-8 but 4 characters. Backspace
  // below likewise removes the whole last character.
  EXPECT_EQ(n->Find("Text")->GetComponent<Text>()->GetText(), "****");
  EXPECT_FALSE(n->Find("Placeholder")->GetComponent<Text>()->IsEnabled());
  input::Keyboard::InjectKey(SDLK_BACKSPACE);
  Frame();
  EXPECT_EQ(f->GetText(), "pas");
  EXPECT_EQ(n->Find("Text")->GetComponent<Text>()->GetText(), "***");
  std::string ended;
  f->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  input::Keyboard::InjectKey(SDLK_RETURN);
  Frame();
  EXPECT_FALSE(f->IsFocused());
  EXPECT_EQ(ended, "pas");
}

TEST_F(WidgetsTest, InputFieldLimitsAndContentTypes) {
  // A limit of 0 means none, and a limit counts characters, not bytes. Characters the type does
  // not accept are dropped one by one: from -12a3- the letter and the second minus go, the 3
  // between them stays. The password is cut to 3 characters and shows as many stars.
  struct Case {
    InputField::ContentType type;
    int limit;
    std::string typed, kept, shown;
  } cases[] = {
      {InputField::ContentType::Standard, 0, "账号abc", "账号abc", "账号abc"},
      {InputField::ContentType::Standard, 4, "账号abcdef", "账号ab", "账号ab"},
      {InputField::ContentType::IntegerNumber, 0, "-12a3-", "-123", "-123"},
      {InputField::ContentType::DecimalNumber, 0, "1.2.3", "1.23", "1.23"},
      {InputField::ContentType::Password, 3, "secret", "sec", "***"},
      {InputField::ContentType::Standard, 0, "one\ntwo", "onetwo", "onetwo"},
  };
  int i = 0;
  for (const auto& c : cases) {
    auto* f = MakeField("F" + std::to_string(i++), c.type);
    f->SetCharacterLimit(c.limit);
    f->ActivateInputField();
    f->Append(c.typed);
    EXPECT_EQ(f->GetText(), c.kept) << c.typed;
    EXPECT_EQ(f->DisplayText(), c.shown) << c.typed;
    f->GetNode()->SetActive(false);
  }
}

TEST_F(WidgetsTest, SliderFillFollowsTheValue) {
  Node* n = Box("Loading", nullptr, {0, 0}, {400, 20});
  auto* area = Box("Fill Area", n, {0, 0}, {0, 0}, false);
  // The area fills the slider and the fill stretches inside the area, so the fill's width is a
  // share of the full 400.
  area->GetComponent<RectTransform>()->StretchToFill();
  auto* fill = Box("Fill", area, {0, 0}, {0, 0});
  fill->GetComponent<RectTransform>()->StretchToFill();
  auto* s = n->AddComponent<Slider>();
  s->SetInteractable(false);
  float seen = -1;
  s->onValueChanged.AddListener([&](float v) { seen = v; });
  s->SetValue(0.456f);
  EXPECT_FLOAT_EQ(seen, 0.456f);
  EXPECT_NEAR(fill->GetComponent<RectTransform>()->GetRect().width, 400 * 0.456f, 1e-3);
  s->SetValue(2);  // clamped
  EXPECT_FLOAT_EQ(s->Value(), 1);
  s->SetMaxValue(10);
  s->SetWholeNumbers(true);
  // Whole numbers round to the nearest: 3.6 becomes 4, and 4 of 10 is 0.4.
  s->SetValue(3.6f);
  EXPECT_FLOAT_EQ(s->Value(), 4);
  EXPECT_NEAR(s->NormalizedValue(), 0.4f, 1e-5);
  // Not interactable: a press does not move it.
  Press(Screen({150, 0}));
  Release(Screen({150, 0}));
  EXPECT_FLOAT_EQ(s->Value(), 4);
  s->SetInteractable(true);
  Press(Screen({100, 0}));  // three quarters along
  Release(Screen({100, 0}));
  // The slider runs from -200 to 200, so 100 is (100 + 200) / 400 = 0.75 of the range; of 10 that
  // is 7.5, rounded to 8.
  EXPECT_FLOAT_EQ(s->Value(), 8);
}

TEST_F(WidgetsTest, RectanglesAnchorsPivotAndCorners) {
  Node* panel = Box("Panel", nullptr, {0, 0}, {400, 200});
  auto* prt = panel->GetComponent<RectTransform>();
  Node* child = Box("Child", panel, {0, 0}, {0, 0});
  auto* rt = child->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({-20, -20});
  // With anchors on the parent's corners the size delta is added to the parent's size, giving 380
  // x 180. The rectangle is relative to the pivot, here the centre, so it starts at minus half of
  // each.
  EXPECT_EQ(rt->GetRect(), (Rect{-190, -90, 380, 180}));
  rt->StretchToFill();
  EXPECT_EQ(rt->Size(), (Vec2{400, 200}));
  // Top-right anchor, pivot at the top-right corner.
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  rt->SetSizeDelta({50, 30});
  rt->SetAnchoredPosition({-10, -10});
  Frame();
  auto c = rt->GetWorldCorners();
  // Canvas centre 640, half the panel 200, then 10 in from the corner. The left edge below lies
  // the child's width of 50 further left.
  EXPECT_NEAR(c[2].x, 640 + 200 - 10, 1e-3);  // top-right corner
  EXPECT_NEAR(c[2].y, 360 + 100 - 10, 1e-3);
  EXPECT_NEAR(c[0].x, 640 + 200 - 60, 1e-3);
  // The parent grows: the anchored position stays, the child follows the corner.
  prt->SetSizeDelta({600, 200});
  Frame();
  // Half the new width is 300, so the corner goes from 830 to 930 though the child was not
  // touched.
  EXPECT_NEAR(rt->GetWorldCorners()[2].x, 640 + 300 - 10, 1e-3);
  // Moving the node itself moves its anchored position.
  child->SetLocalPosition({0, 0, 0});
  // Local zero is the panel's centre, while the anchor is its top-right corner, (300, 100) away;
  // the anchored position is the difference.
  EXPECT_EQ(rt->AnchoredPosition(), (Vec2{-300, -100}));
  Vec2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*prt, {650, 370}, &local));
  EXPECT_EQ(local, (Vec2{10, 10}));
  // Screen scaling: a 1920 x 1080 screen scales the 1280 x 720 canvas by 1.5.
  Screen::SetSize(1920, 1080);
  RunLayout();
  EXPECT_NEAR(canvas_->ScaleFactor(), 1.5f, 1e-5);
  // The screen centre is now 960 and the half width of 300 becomes 450 pixels. The canvas keeps
  // 1280 x 720 in its own units.
  EXPECT_NEAR(prt->GetWorldCorners()[2].x, 960 + 300 * 1.5f, 1e-3);
  EXPECT_EQ(canvas_node_->GetComponent<RectTransform>()->Size(), (Vec2{1280, 720}));
}

TEST_F(WidgetsTest, LayoutGroupPlacesRowsMadeAtLocalZero) {
  Node* content = Box("Content", nullptr, {0, 0}, {300, 0}, false);
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->padding = {5, 5, 5, 5};
  group->child_force_expand_height = false;
  auto* fit = content->AddComponent<ContentSizeFitter>();
  fit->vertical = ContentSizeFitter::Fit::PreferredSize;
  content->GetComponent<RectTransform>()->SetPivot({0.5f, 1});
  for (int i = 0; i < 3; ++i) {
    Node* row = Box(std::to_string(i), content, {0, 0}, {200, 40});
    row->SetLocalPosition({0, 0, 0});
  }
  content->Child(1)->SetActive(false);  // hidden rows take no place
  Frame();
  // Padding, two rows and one gap make 100; counting the hidden row would give 150.
  EXPECT_EQ(content->GetComponent<RectTransform>()->Size().y, 5 + 40 + 10 + 40 + 5);
  auto top_of = [](Node* n) { return n->GetComponent<RectTransform>()->GetWorldCorners()[1]; };
  Vec2 origin = content->GetComponent<RectTransform>()->GetWorldCorners()[1];
  EXPECT_NEAR(top_of(content->Child(0)).y, origin.y - 5, 1e-3);
  EXPECT_NEAR(top_of(content->Child(0)).x, origin.x + 5, 1e-3);
  EXPECT_NEAR(top_of(content->Child(2)).y, origin.y - 5 - 40 - 10, 1e-3);

  Node* grid = Box("Grid", nullptr, {0, 0}, {330, 300}, false);
  auto* g = grid->AddComponent<GridLayoutGroup>();
  // Three cells and two gaps take 320 of the 330; a fourth cell would need 430. Child 4 is
  // therefore one column across, 100 + 10, and one row down, 50 + 10.
  g->cell_size = {100, 50};
  g->spacing = {10, 10};
  for (int i = 0; i < 5; ++i) Box("c" + std::to_string(i), grid, {0, 0}, {10, 10});
  Frame();
  Vec2 gtl = grid->GetComponent<RectTransform>()->GetWorldCorners()[1];
  Vec2 c4 = grid->Child(4)->GetComponent<RectTransform>()->GetWorldCorners()[1];
  EXPECT_NEAR(c4.x - gtl.x, 110, 1e-3);  // three per row, the fifth in row two
  EXPECT_NEAR(gtl.y - c4.y, 60, 1e-3);

  // Cells of no width (or next to none) all fit in the first row; the count never overflows.
  for (float cell_width : {0.0f, 1e-9f}) {
    // With no horizontal spacing the step between cells is the width alone: 0 leaves nothing to
    // divide by, and 330 / 1e-9 is about 3.3e11, more than a 32-bit int holds.
    g->cell_size = {cell_width, 50};
    g->spacing = {0, 10};
    Frame();
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(grid->Child(i)->GetComponent<RectTransform>()->GetWorldCorners()[1].y, gtl.y, 1e-3)
          << "cell width " << cell_width << ", child " << i;
  }
}

// Best fit picks the largest size that fits, and follows every change of the text or its box
// (the size found is kept between frames).
TEST_F(WidgetsTest, BestFitFollowsTheTextAndItsBox) {
  Node* label = Box("Label", nullptr, {0, 0}, {200, 40}, false);
  auto* t = label->AddComponent<Text>();
  t->SetBestFit(true, 8, 40);
  t->SetText("短");
  // No frame is stepped here or below: the size is found on demand, so a changed text, box or
  // limit has to replace the kept one at the next read.
  const int single = t->EffectiveFontSize();
  EXPECT_GT(single, 8);
  EXPECT_LE(single, 40);
  EXPECT_EQ(t->EffectiveFontSize(), single);
  t->SetText("一段很长很长很长很长很长很长很长的提示文字");
  const int many = t->EffectiveFontSize();
  EXPECT_LT(many, single);
  label->GetComponent<RectTransform>()->SetSizeDelta({800, 200});
  EXPECT_GT(t->EffectiveFontSize(), many);
  label->GetComponent<RectTransform>()->SetSizeDelta({200, 40});
  EXPECT_EQ(t->EffectiveFontSize(), many);
  t->SetText("短");
  EXPECT_EQ(t->EffectiveFontSize(), single);
  t->SetBestFit(true, 8, 12);
  EXPECT_LE(t->EffectiveFontSize(), 12);
}

TEST_F(WidgetsTest, ScrollRectWheelAndDragStayInside) {
  Node* sv = Box("ScrollView", nullptr, {0, 0}, {200, 100});
  auto* sr = sv->AddComponent<ScrollRect>();
  sr->horizontal = false;
  sr->movement = ScrollRect::MovementType::Clamped;
  sr->inertia = false;
  Node* vp = Box("Viewport", sv, {0, 0}, {0, 0});
  vp->GetComponent<RectTransform>()->StretchToFill();
  vp->AddComponent<RectMask2D>();
  Node* content = Box("Content", vp, {0, 0}, {200, 400}, false);
  auto* crt = content->GetComponent<RectTransform>();
  crt->SetAnchors({0, 1}, {1, 1});
  crt->SetPivot({0.5f, 1});
  // The pivot lies on the viewport's top edge, so a y of 0 is the top and scrolling down raises y.
  // Content of 400 in a viewport of 100 leaves 300 to scroll.
  crt->SetSizeDelta({0, 400});
  crt->SetAnchoredPosition({0, 0});
  Box("Row", content, {0, 150}, {200, 40});
  Frame();
  EXPECT_NEAR(sr->NormalizedPosition().y, 1, 1e-4);  // at the top
  // The wheel goes to what is under the pointer, so the pointer is put over the view first.
  input::Pointer::InjectMove(Screen({0, 0}));
  input::Pointer::InjectWheel({0, -3});  // towards the user: down the list
  Frame();
  // Three notches give 60, so one is 20 px. The ten events injected next ask for 2000 px and stop
  // at 300.
  EXPECT_NEAR(crt->AnchoredPosition().y, 60, 1e-3);
  for (int i = 0; i < 10; ++i) input::Pointer::InjectWheel({0, -10});
  Frame();
  EXPECT_NEAR(crt->AnchoredPosition().y, 300, 1e-3);  // clamped at the bottom
  EXPECT_NEAR(sr->NormalizedPosition().y, 0, 1e-4);
  // The row is clipped away by the viewport now: no hit.
  EXPECT_TRUE(EventSystem::RaycastAll(Screen({0, 150 + 300 - 300 + 100})).empty() ||
              EventSystem::RaycastAll(Screen({0, 150 + 300 - 300 + 100})).front().node != content->Child(0));
  // Dragging moves the content with the pointer from where the drag began (20 px down).
  Press(Screen({0, 0}));
  Move(Screen({0, -20}));
  Move(Screen({0, -50}));
  Release(Screen({0, -50}));
  // The drag begins at the second position, 20 px down, so only the last 30 of the 50 px count:
  // 300 - 30.
  EXPECT_NEAR(crt->AnchoredPosition().y, 270, 1e-3);
}

TEST_F(WidgetsTest, WidgetsFromTemplateFields) {
  auto atlas = std::make_shared<render::SpriteAtlas>("common");
  atlas->AddWhole("panel", render::Texture::Solid(30, 20, 0xffffffff), {5, 5, 5, 5});
  SpriteAtlases::Register("common", atlas);
  auto tmpl = Node::CreateDetached("Dialog");
  nlohmann::json rt = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
  // The fields are read as the component is added, and Instantiate then copies the template. The
  // checks look at the copy, so they cover both steps.
  tmpl->AddComponentByName("RectTransform", &rt);
  nlohmann::json img = {{"sprite", "common/panel"}, {"type", "Sliced"}, {"color", "#FF000080"}, {"material", "Grayscale"}};
  tmpl->AddComponentByName("Image", &img);
  nlohmann::json btn = {{"interactable", false}, {"colors", {{"fadeDuration", 0}}}};
  tmpl->AddComponentByName("Button", &btn);
  Node* inst = Instantiate(*tmpl, canvas_node_);
  auto* image = inst->GetComponent<Image>();
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->GetSprite());
  EXPECT_EQ(image->GetSprite()->border, (render::Border{5, 5, 5, 5}));
  EXPECT_EQ(image->GetType(), Image::Type::Sliced);
  // The last two hex digits are the alpha: 80 is 128 of 255.
  EXPECT_NEAR(image->GetColor().a, 128 / 255.0f, 1e-4);
  ASSERT_TRUE(image->GetMaterial());
  EXPECT_EQ(image->GetMaterial()->Name(), "Grayscale");
  EXPECT_FALSE(inst->GetComponent<Button>()->Interactable());
  Frame();
  EXPECT_EQ(inst->GetComponent<RectTransform>()->Size(), (Vec2{1280, 720}));
  image->SetNativeSize();
  EXPECT_EQ(inst->GetComponent<RectTransform>()->Size(), (Vec2{30, 20}));
  EXPECT_TRUE(ComponentRegistry::Global().Has("ScrollRect"));
  // The registered atlases are shared by all tests in the program, so they are taken out again.
  SpriteAtlases::Clear();

  // A downloaded template may hold numbers no int or float can: those fields keep their value.
  auto fields = Node::CreateDetached("Fields");
  nlohmann::json limits = {{"characterLimit", 1e20}};
  auto* far = static_cast<InputField*>(fields->AddComponentByName("InputField", &limits));
  ASSERT_TRUE(far);
  EXPECT_EQ(far->CharacterLimit(), 0);
  // The fraction is cut off, not rounded.
  limits = {{"characterLimit", 12.7}};
  auto other = Node::CreateDetached("Other");
  auto* near = static_cast<InputField*>(other->AddComponentByName("InputField", &limits));
  ASSERT_TRUE(near);
  EXPECT_EQ(near->CharacterLimit(), 12);
  nlohmann::json huge = {{"fontSize", 1e300}};
  auto* text = static_cast<Text*>(fields->AddComponentByName("Text", &huge));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->FontSize(), Text().FontSize());
  // Each side is judged by itself: the left one is refused and stays 0 while the right one takes
  // its 5. The single number below is refused as well, and the bottom keeps the 7 it got here.
  nlohmann::json pad = {{"padding", {1e300, 5, 6, 7}}};
  auto* group = static_cast<VerticalLayoutGroup*>(fields->AddComponentByName("VerticalLayoutGroup", &pad));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->padding.left, 0.0f);
  EXPECT_EQ(group->padding.right, 5.0f);
  pad = {{"padding", -1e300}};
  group->ReadFields(pad);
  EXPECT_EQ(group->padding.bottom, 7.0f);
}

TEST_F(WidgetsTest, NodeTweensRunInTheEnginesTweenPhase) {
  Node* n = Box("Frame", nullptr, {0, 0}, {100, 100});
  bool done = false;
  tween::DOLocalMoveY(n, 200, 2).SetEase(tween::Ease::Linear).OnComplete([&] { done = true; });
  // Sixty frames are one second of the two, half the way with linear easing.
  engine_->StepFrames(60);
  EXPECT_NEAR(n->LocalPosition().y, 100, 1e-2);
  engine_->StepFrames(60);
  EXPECT_TRUE(done);
  EXPECT_NEAR(n->GetComponent<RectTransform>()->AnchoredPosition().y, 200, 1e-3);
  // Kill by target, and a destroyed target ends its tween.
  auto t = tween::DOScale(n, 2.0f, 1);
  // The move above has ended, so the scale tween is the only one left on the node.
  EXPECT_EQ(tween::Kill(n), 1);
  EXPECT_FALSE(t.IsActive());
  // The target is the Image, not the node. Destroying the node takes the component with it, and
  // the tween has to end by itself.
  auto t2 = tween::DOFade(n->GetComponent<Image>(), 0, 1);
  Destroy(n);
  engine_->StepFrames(2);
  EXPECT_FALSE(t2.IsActive());
}
