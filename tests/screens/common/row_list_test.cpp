// The screens' list rows on a real row template: made once from the template and reused, named
// by their item's index where items are skipped, the rows past the end hidden, and a missing
// template or content node making nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "screens/common/row_list.h"
#include "support/framework_harness.h"

namespace {

// A row that keeps what it was filled with.
class NumberRow : public engine::Component {
 public:
  void SetContent(int v) {
    value = v;
    ++fills;
  }
  int value = -1;
  int fills = 0;
};

class RowList : public fwtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    manager = MakeManager();
    content = engine::Node::Create("Content", canvasNode);
    engine::log::SetEnabled(true);
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
    Global::IsShowLog = true;
  }
  void TearDown() override {
    engine::log::SetSink(nullptr);
    World::TearDown();
  }
  screens::RowSource Source(const char* templateName = "ShopListItem") { return {"TestPanel", templateName, content}; }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& c : content->Children()) out.push_back(c->Name());
    return out;
  }
  static std::vector<bool> Shown(const std::vector<NumberRow*>& rows) {
    std::vector<bool> out;
    for (const NumberRow* r : rows) out.push_back(r->GetNode()->ActiveSelf());
    return out;
  }

  UIManager* manager = nullptr;
  engine::Node* content = nullptr;
  std::vector<std::string> logs;
};

TEST_F(RowList, RowsAreMadeOnceThenReusedAndTheRestHidden) {
  std::vector<NumberRow*> rows;
  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{10, 11, 12}), 3u);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2"}));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->value, 10 + static_cast<int>(i));
    engine::Node* n = rows[i]->GetNode();
    EXPECT_EQ(n->Parent(), content);
    EXPECT_EQ(n->LocalPosition().x, 0);
    EXPECT_EQ(n->LocalPosition().y, 0);
    EXPECT_EQ(n->LocalScale().x, 1);
    EXPECT_EQ(n->LocalScale().y, 1);
  }
  const std::vector<NumberRow*> first = rows;

  // Fewer items: the first row is filled again, the others hidden, nothing made.
  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{20}), 1u);
  EXPECT_EQ(rows, first);
  EXPECT_EQ(Shown(rows), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(rows[0]->value, 20);
  EXPECT_EQ(rows[1]->fills, 1);

  // More again: the hidden rows come back before one more is made.
  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{30, 31, 32, 33}), 4u);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), rows.begin()));
  EXPECT_EQ(Shown(rows), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(rows[3]->value, 33);

  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{}), 0u);
  EXPECT_EQ(Shown(rows), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(RowList, SkippedItemsTakeNoRowAndRowsAreNamedByTheirItem) {
  std::vector<NumberRow*> rows;
  const auto positive = [](int v) { return v > 0; };
  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{0, 5, -1, 7}, positive), 2u);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(rows[0]->value, 5);
  EXPECT_EQ(rows[1]->value, 7);

  // A fill of its own: what the row shows comes from it, not from SetContent.
  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{4, 0, 9}, positive,
                              [](NumberRow& r, int v) { r.value = 100 * v; }),
            2u);
  EXPECT_EQ(rows[0]->value, 400);
  EXPECT_EQ(rows[1]->value, 900);
  EXPECT_EQ(rows[0]->fills, 1);
}

TEST_F(RowList, NoTemplateOrNoContentMakesNothing) {
  std::vector<NumberRow*> rows;
  EXPECT_EQ(screens::ShowRows(rows, Source("NoSuchListItem"), std::vector<int>{1, 2}), 0u);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(content->Children().empty());
  EXPECT_EQ(logs, std::vector<std::string>{"TestPanel: CreateUI failed: NoSuchListItem"});

  logs.clear();
  EXPECT_EQ(screens::ShowRows(rows, {"TestPanel", "ShopListItem", nullptr}, std::vector<int>{1, 2}), 0u);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(logs.empty());

  // Rows already made are still reused and hidden when no more can be made.
  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{1}), 1u);
  EXPECT_EQ(screens::ShowRows(rows, Source("NoSuchListItem"), std::vector<int>{2, 3}), 1u);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->value, 2);
  EXPECT_EQ(logs, std::vector<std::string>{"TestPanel: CreateUI failed: NoSuchListItem"});
  EXPECT_EQ(screens::ShowRows(rows, Source(), std::vector<int>{}), 0u);
  EXPECT_FALSE(rows[0]->GetNode()->ActiveSelf());
}

}  // namespace
