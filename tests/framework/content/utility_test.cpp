// The shared helpers: digests, node-tree search and layers, URL queries, the rolling counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "framework/content/utility.h"
#include "framework/core/define.h"
#include "framework/core/global.h"

namespace {

// The text and byte overloads must give the same lower-case hex for the same bytes. The result has
// 32 characters even for an empty span.
TEST(UtilityMd5, KnownDigestsAndTextAsItsUtf8Bytes) {
  EXPECT_EQ(Utility::Md5(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Utility::Md5(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
  // Non-ASCII text takes several bytes a character in UTF-8, so the two digests agree only if the
  // text overload hashes the raw bytes.
  const std::string text = "有版本更新";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_EQ(Utility::Md5(bytes), Utility::Md5(std::string_view(text)));
  // One byte changed is another digest.
  std::vector<std::uint8_t> changed = bytes;
  changed.back() ^= 1;
  EXPECT_NE(Utility::Md5(changed), Utility::Md5(bytes));
  EXPECT_EQ(Utility::Md5(std::span<const std::uint8_t>()).size(), 32u);
}

// Root has the children A and C, in that order. A holds one Target, C holds another, and Deep
// hangs under C's Target. The repeated name lets a test see which branch a search takes first.
class NodeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = engine::Node::Create("Root");
    a = engine::Node::Create("A", root);
    aTarget = engine::Node::Create("Target", a);
    c = engine::Node::Create("C", root);
    cTarget = engine::Node::Create("Target", c);
    deep = engine::Node::Create("Deep", cTarget);
  }
  engine::Engine e;
  engine::Node *root, *a, *aTarget, *c, *cTarget, *deep;
};

// The start node itself can match. From root the Target under A wins because A comes before C;
// starting at C gives the other one. A search stays inside the subtree it starts from, so Deep
// isn't found from A, and a null start gives null.
TEST_F(NodeTree, FindChildWithNameIsDepthFirstInSiblingOrder) {
  EXPECT_EQ(Utility::FindChildWithName(root, "Root"), root);
  EXPECT_EQ(Utility::FindChildWithName(root, "Target"), aTarget);
  EXPECT_EQ(Utility::FindChildWithName(c, "Target"), cTarget);
  EXPECT_EQ(Utility::FindChildWithName(root, "Deep"), deep);
  EXPECT_EQ(Utility::FindChildWithName(a, "Deep"), nullptr);
  EXPECT_EQ(Utility::FindChildWithName(root, "Nowhere"), nullptr);
  EXPECT_EQ(Utility::FindChildWithName(nullptr, "Root"), nullptr);
}

// The layer is given by name and read back as a number: Bullet is 9, Guillotine is 10. Setting it
// on C must leave root and A's branch at 0.
TEST_F(NodeTree, SetLayerRecursivelyReachesEveryDescendantAndRefusesUnknownNames) {
  Utility::SetLayerRecursively(c, Define::Layer::Bullet);
  EXPECT_EQ(c->Layer(), 9);
  EXPECT_EQ(cTarget->Layer(), 9);
  EXPECT_EQ(deep->Layer(), 9);
  EXPECT_EQ(root->Layer(), 0);
  EXPECT_EQ(aTarget->Layer(), 0);

  Utility::SetLayerRecursively(root, "Guillotine");
  for (auto* n : {root, a, aTarget, c, cTarget, deep}) EXPECT_EQ(n->Layer(), 10) << n->Name();

  std::vector<std::string> errors;
  // The sink holds a reference to the local vector, so it must be taken out before the vector
  // goes.
  engine::log::SetSink([&](engine::log::Level, std::string_view line) { errors.emplace_back(line); });
  Utility::SetLayerRecursively(root, "NoSuchLayer");
  engine::log::SetSink(nullptr);
  for (auto* n : {root, a, deep}) EXPECT_EQ(n->Layer(), 10) << n->Name();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("NoSuchLayer"), std::string::npos);
}

TEST(UtilityQuery, PairsWithOneEqualSignAreUnescapedAndTheLastValueWins) {
  std::vector<std::string> logs;
  Global::IsShowLog = true;
  engine::log::SetSink([&](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
  // The leading ? is dropped and the rest split at &. The key a comes twice, so 3 replaces 1,
  // though a:1 is still logged. Neither flag (no equal sign) nor c==d (two) is kept, while empty=
  // keeps an empty value. Keys are unescaped as well: %6B becomes k.
  auto q = Utility::HttpParseQuery("?a=1&name=x%20y+z&a=3&flag&c==d&lang=%E4%B8%AD&empty=&%6B=v");
  engine::log::SetSink(nullptr);
  Global::IsShowLog = false;
  const std::map<std::string, std::string> expect{
      {"a", "3"}, {"name", "x y z"}, {"lang", "中"}, {"empty", ""}, {"k", "v"}};
  EXPECT_EQ(q, expect);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "a:1"), logs.end());
  EXPECT_NE(std::find(logs.begin(), logs.end(), "lang:中"), logs.end());
  EXPECT_EQ(std::find(logs.begin(), logs.end(), "flag"), logs.end());

  // Nothing usable: an empty dictionary, no "?" needed.
  EXPECT_TRUE(Utility::HttpParseQuery("").empty());
  EXPECT_TRUE(Utility::HttpParseQuery("?").empty());
  EXPECT_TRUE(Utility::HttpParseQuery("plain&a==b").empty());
  EXPECT_EQ(Utility::HttpParseQuery("x=1").at("x"), "1");
}

TEST(UtilityFormat, ThousandsSeparatorsAndZeroAsNothing) {
  // Values are rounded before they are grouped: 0.4 becomes 0 and gives no text, 0.5 becomes 1,
  // and 12345.5 becomes 12,346.
  const std::pair<double, const char*> cases[] = {
      {0, ""},         {0.4, ""},         {0.5, "1"},           {7, "7"},           {999, "999"},
      {1000, "1,000"}, {12345.5, "12,346"}, {1234567, "1,234,567"}, {-2500, "-2,500"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(Utility::FormatThousands(v), text) << v;
}

class RollingLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    // With 0.25 seconds a frame, an elapse of 1 takes exactly four frames.
    e.SetFixedStep(0.25);
    label = engine::Node::Create("Gain")->AddComponent<engine::ui::Text>();
  }
  // The label's text at once and after each of `frames` frames.
  std::vector<std::string> Roll(int start, int end, float elapse, int frames) {
    std::vector<std::string> seen;
    // The routine runs up to its first wait inside StartRoutine, so the first entry is the text
    // before any frame has passed.
    label->StartRoutine(Utility::PlaxRollingIntLabel(label, start, end, elapse));
    seen.push_back(label->GetText());
    for (int i = 0; i < frames; ++i) {
      e.StepFrames(1);
      seen.push_back(label->GetText());
    }
    return seen;
  }
  engine::Engine e;
  engine::ui::Text* label = nullptr;
};

TEST_F(RollingLabel, RollsFromStartToEndOverTheElapse) {
  // Each frame adds a quarter of the distance, here 2,500, and the fifth shows that the finished
  // text stays put.
  EXPECT_EQ(Roll(0, 10000, 1.0f, 5), (std::vector<std::string>{"+0", "+2,500", "+5,000", "+7,500", "+10,000", "+10,000"}));
  // From a start above 0 it climbs from there.
  EXPECT_EQ(Roll(1000, 2000, 1.0f, 4), (std::vector<std::string>{"+1000", "+1,250", "+1,500", "+1,750", "+2,000"}));
  // Nothing to roll: the end stays as a plain number.
  EXPECT_EQ(Roll(0, 0, 0.5f, 3), (std::vector<std::string>{"+0", "+", "+0", "+0"}));
  // No time to roll in: the end at once.
  EXPECT_EQ(Roll(5, 12000, 0, 1), (std::vector<std::string>{"+12,000", "+12,000"}));
}

TEST_F(RollingLabel, LabelGoneMidRollEndsTheRoll) {
  auto* runner = engine::Node::Create("Runner")->AddComponent<engine::ui::Text>();
  // The runner owns this routine, so destroying the label's node doesn't take the routine's owner
  // away; the roll has to notice that its label is gone.
  auto handle = runner->StartRoutine(Utility::PlaxRollingIntLabel(label, 0, 100, 1.0f));
  e.StepFrames(1);
  engine::Destroy(label->GetNode());
  e.StepFrames(2);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_FALSE(runner->StartRoutine(Utility::PlaxRollingIntLabel(nullptr, 0, 1, 1.0f)).IsRunning());
}

}  // namespace
