// The per-frame UI passes: the layout pass hands each node its parent's rectangle instead of
// working it out from the root, and the walk over a canvas looks components up by type. Both
// must give what the slow, obvious derivation gives, also after the components change.
#include <vector>

#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "ui_fixture.h"

namespace {

using engine::Node;
using engine::Vec2;
using engine::Vec3;
using namespace engine::ui;

class LayoutPassTest : public UiTest {
 protected:
  // Every node under the canvas, parents first.
  std::vector<Node*> Tree() const {
    std::vector<Node*> out;
    std::vector<Node*> todo{canvas_node_};
    while (!todo.empty()) {
      Node* n = todo.back();
      todo.pop_back();
      out.push_back(n);
      for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it) todo.push_back(it->get());
    }
    return out;
  }
  // Where the pass put every node, and then what each node's own ApplyLayout (its parent's
  // rectangle worked out from the root) puts it: the same, to the bit.
  void ExpectThePassMatchesEachNodeOnItsOwn() {
    RunLayout();
    std::vector<Vec3> placed;
    for (Node* n : Tree()) placed.push_back(n->LocalPosition());
    std::size_t i = 0;
    for (Node* n : Tree()) {
      auto* rt = RectTransform::Of(n);
      if (rt && n->ActiveInHierarchy() && !n->GetComponent<Canvas>()) rt->ApplyLayout();
      EXPECT_EQ(n->LocalPosition().x, placed[i].x) << n->Path();
      EXPECT_EQ(n->LocalPosition().y, placed[i].y) << n->Path();
      ++i;
    }
  }
};

TEST_F(LayoutPassTest, OnePassPlacesEveryNodeAsItsOwnLayoutWould) {
  // A panel inset from the canvas edges, holding a column that sizes its rows; each row has a
  // badge pinned to its top-right corner, so the badge depends on a size set in the same pass.
  Node* panel = Box("Panel", nullptr, {0, 0}, {0, 0}, false);
  auto* prt = panel->GetComponent<RectTransform>();
  prt->SetAnchors({0, 0}, {1, 1});
  prt->SetOffsetMin({40, 30});
  prt->SetOffsetMax({-60, -20});
  Node* column = Box("Column", panel, {0, 0}, {0, 0}, false);
  auto* crt = column->GetComponent<RectTransform>();
  crt->SetAnchors({0, 0}, {0.5f, 1});
  crt->SetPivot({0, 1});
  auto* group = column->AddComponent<VerticalLayoutGroup>();
  group->padding = {7, 3, 11, 0};
  group->spacing = 5;
  group->child_control_width = true;
  group->child_force_expand_height = false;
  std::vector<Node*> badges;
  for (int i = 0; i < 4; ++i) {
    Node* row = Box("Row" + std::to_string(i), column, {0, 0}, {10, 30.5f + i});
    row->SetLocalPosition({0, 0, 0});
    Node* badge = Box("Badge", row, {-4, -2}, {12, 12});
    auto* brt = badge->GetComponent<RectTransform>();
    brt->SetAnchors({1, 1}, {1, 1});
    brt->SetPivot({1, 1});
    brt->SetAnchoredPosition({-4, -2});
    badges.push_back(badge);
  }
  // A node without a rectangle in between: its child is placed against a zero rectangle.
  Node* plain = Node::Create("Plain", panel);
  plain->SetLocalPosition({13, 17, 0});
  Node* under_plain = Box("UnderPlain", plain, {5, 6}, {20, 20});
  under_plain->GetComponent<RectTransform>()->SetAnchors({1, 1}, {1, 1});
  // A canvas nested in the panel keeps its own place; its children follow its rectangle.
  Node* inner = Box("Inner", panel, {100, -50}, {200, 120}, false);
  inner->AddComponent<Canvas>();
  Node* in_inner = Box("InInner", inner, {0, 0}, {0, 0});
  in_inner->GetComponent<RectTransform>()->StretchToFill();

  ExpectThePassMatchesEachNodeOnItsOwn();
  // The badges sit in their rows' corners after one pass: the rows were sized before them.
  for (Node* badge : badges) {
    auto row_corner = RectTransform::Of(badge->Parent())->GetWorldCorners()[2];
    auto badge_corner = RectTransform::Of(badge)->GetWorldCorners()[2];
    EXPECT_NEAR(badge_corner.x, row_corner.x - 4, 1e-3);
    EXPECT_NEAR(badge_corner.y, row_corner.y - 2, 1e-3);
  }

  // Changes between frames: a wider column, a hidden row, a moved panel, a new row.
  crt->SetAnchors({0, 0}, {0.75f, 1});
  column->Child(1)->SetActive(false);
  prt->SetOffsetMin({10, 10});
  Node* late = Box("Late", column, {0, 0}, {10, 22});
  late->SetLocalPosition({0, 0, 0});
  Box("Badge", late, {0, 0}, {8, 8})->GetComponent<RectTransform>()->SetAnchors({1, 1}, {1, 1});
  Frame();
  ExpectThePassMatchesEachNodeOnItsOwn();
}

TEST_F(LayoutPassTest, TheWalkFollowsGroupsMasksAndGraphicsAsTheyChange) {
  Node* a = Box("A", nullptr, {0, 0}, {400, 400});
  auto* a_image = a->GetComponent<Image>();
  auto* g1 = a->AddComponent<CanvasGroup>();
  g1->alpha = 0.5f;
  Node* b = Box("B", a, {0, 0}, {100, 100});
  auto* b_image = b->GetComponent<Image>();
  auto items = [&] { return CollectGraphics(*canvas_); };
  auto alpha_of = [&](Graphic* g) {
    for (const auto& it : items())
      if (it.graphic == g) return it.alpha;
    return -1.0f;
  };
  ASSERT_EQ(items().size(), 2u);
  EXPECT_FLOAT_EQ(alpha_of(b_image), 0.5f);

  // Groups on one node count in the order they were added: a later one that ignores its
  // parents replaces what came before it, an earlier one does not outlast it.
  auto* g2 = b->AddComponent<CanvasGroup>();
  g2->alpha = 0.8f;
  auto* g3 = b->AddComponent<CanvasGroup>();
  g3->alpha = 0.25f;
  g3->ignore_parent_groups = true;
  EXPECT_FLOAT_EQ(alpha_of(b_image), 0.25f);
  g3->SetEnabled(false);
  EXPECT_FLOAT_EQ(alpha_of(b_image), 0.4f);
  engine::Destroy(g2);
  Frame();
  EXPECT_FLOAT_EQ(alpha_of(b_image), 0.5f);

  // Several graphics on a node, in the order they were added; a destroyed one goes.
  auto* b_text = b->AddComponent<Text>();
  auto list = items();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].graphic, a_image);
  EXPECT_EQ(list[1].graphic, b_image);
  EXPECT_EQ(list[2].graphic, b_text);
  engine::Destroy(b_image);
  Frame();
  list = items();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].graphic, b_text);

  // The first mask counts: disabled, it hides nothing though a second one would.
  auto* m1 = a->AddComponent<Mask>();
  m1->show_mask_graphic = false;
  auto* m2 = a->AddComponent<Mask>();
  m2->show_mask_graphic = false;
  EXPECT_FALSE(items()[0].visible);
  EXPECT_TRUE(items()[1].clip.has_value());
  m1->SetEnabled(false);
  EXPECT_TRUE(items()[0].visible);
  EXPECT_FALSE(items()[1].clip.has_value());
  // A clipping rectangle mask added later clips the children too.
  a->AddComponent<RectMask2D>();
  EXPECT_TRUE(items()[1].clip.has_value());

  // A canvas added under this one is part of it.
  Node* own = Node::Create("Own");
  own->AddComponent<RectTransform>();
  own->AddComponent<Image>();
  own->AddComponent<Canvas>();
  own->SetParent(b);
  EXPECT_EQ(items().size(), 3u);  // under an enabled canvas it is no root: walked here
}

}  // namespace
