// The object pool: idle limit, oldest-first hand-out, per-frame take-back, and the builders'
// failure when a template is missing.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "framework/content/pool/object_pool.h"
#include "framework/content/pool/vokt.h"

namespace {

using namespace Com::ObjectPool::Pool;
using Vokt::Handle;
using Vokt::VoktAutoRestoreObjectPool;

// A pooled object's own checker, as battle objects carry one.
class Pooled : public engine::Cloneable<Pooled>, public IAutoRestoreChecker {
 public:
  bool restoreFlag = false;
  bool Restore() const override { return restoreFlag; }
};

// One step of a pool script and the counts expected after it.
struct Step {
  std::string op;  // take | mark i | markdie i | nocheck | restore i | twice i | kill i | frame | add | clear
  int idle;
  int active;
  int copies;  // live copies under the pool's node
};

struct PoolCase {
  const char* name;
  int maxCount;
  int initCount;
  std::vector<Step> steps;
};

class PoolScript : public ::testing::TestWithParam<PoolCase> {};

int LiveCopies(engine::Node* holder) {
  int n = 0;
  for (const auto& c : holder->Children())
    if (c->IsAlive()) ++n;
  return n;
}

TEST_P(PoolScript, Counts) {
  const PoolCase& pc = GetParam();
  engine::Engine e;
  auto tmpl = engine::Node::CreateDetached("Bullet");
  tmpl->AddComponent<Pooled>();

  engine::Node* holder = engine::Node::Create("BulletFactory");
  auto* pool = holder->AddComponent<VoktAutoRestoreObjectPool>();
  pool->modlet = tmpl;
  pool->parent = holder;
  pool->maxCount = pc.maxCount;
  pool->initCount = pc.initCount;
  pool->Init();

  std::vector<Handle> taken;
  for (std::size_t i = 0; i < pc.steps.size(); ++i) {
    const Step& s = pc.steps[i];
    std::istringstream in(s.op);
    std::string op;
    int k = -1;
    in >> op >> k;
    if (op == "take" || op == "nocheck") {
      Handle h = pool->Take();
      ASSERT_TRUE(h && h->Get());
      if (op == "take") h->SetRestore(Vokt::CheckerOf(h->Get()->GetComponent<Pooled>()));
      h->Get()->GetComponent<Pooled>()->restoreFlag = false;
      taken.push_back(h);
    } else if (op == "mark") {
      taken.at(k)->Get()->GetComponent<Pooled>()->restoreFlag = true;
    } else if (op == "markdie") {
      // Towers and blades mark themselves and drop their own component.
      auto* c = taken.at(k)->Get()->GetComponent<Pooled>();
      c->restoreFlag = true;
      engine::Destroy(c);
    } else if (op == "restore") {
      pool->Restore(taken.at(k));
    } else if (op == "twice") {
      pool->Restore(taken.at(k));
      pool->Restore(taken.at(k));
    } else if (op == "kill") {
      engine::Destroy(taken.at(k)->Get().Get());
    } else if (op == "frame") {
      e.StepFrames(1);
    } else if (op == "add") {
      pool->AddObject();
    } else if (op == "clear") {
      pool->Clear();
    } else {
      FAIL() << "unknown op " << op;
    }
    EXPECT_EQ(pool->IdleCount(), s.idle) << "step " << i << " " << s.op;
    EXPECT_EQ(pool->ActiveCount(), s.active) << "step " << i << " " << s.op;
    if (s.copies >= 0) {
      EXPECT_EQ(LiveCopies(holder), s.copies) << "step " << i << " " << s.op;
    }
  }
  for (const auto& c : holder->Children()) {
    if (c->IsAlive() && !c->ActiveSelf()) {
      EXPECT_EQ(c->LocalPosition().x, 0.0f);
    }
  }
}

const PoolCase kPoolCases[] = {
    {"InitCountAboveMaxMakesMax", 2, 5, {{"frame", 2, 0, 2}}},
    {"ThreeBackInOneFrameWithMaxTwoKeepsTwo",
     2,
     0,
     {{"take", 0, 1, 1},
      {"take", 0, 2, 2},
      {"take", 0, 3, 3},
      {"mark 0", 0, 3, 3},
      {"mark 1", 0, 3, 3},
      {"mark 2", 0, 3, 3},
      {"frame", 2, 0, 2}}},
    {"NoCheckerIsNeverTakenBack", 2, 0, {{"nocheck", 0, 1, 1}, {"frame", 0, 1, 1}, {"frame", 0, 1, 1}}},
    {"UnmarkedStaysOut", 3, 1, {{"take", 0, 1, 1}, {"frame", 0, 1, 1}, {"mark 0", 0, 1, 1}, {"frame", 1, 0, 1}}},
    {"TakeReusesIdleBeforeMaking", 3, 2, {{"take", 1, 1, 2}, {"take", 0, 2, 2}, {"take", 0, 3, 3}}},
    {"DirectRestoreAndDoubleRestoreCountOnce",
     3,
     0,
     {{"take", 0, 1, 1}, {"take", 0, 2, 2}, {"restore 0", 1, 1, 2}, {"twice 1", 2, 0, 2}}},
    {"CheckerThatDestroyedItselfIsStillRead", 2, 0, {{"take", 0, 1, 1}, {"markdie 0", 0, 1, 1}, {"frame", 1, 0, 1}}},
    {"CopyDestroyedElsewhereIsNotKeptIdle",
     2,
     0,
     {{"take", 0, 1, 1}, {"kill 0", 0, 1, -1}, {"frame", 0, 1, 0}, {"restore 0", 0, 0, 0}, {"take", 0, 1, 1}}},
    {"AddObjectStopsAtMax", 1, 0, {{"add", 1, 0, 1}, {"add", 1, 0, 1}}},
    // Clear destroys the idle and the handed-out copies alike, so none counts as out afterwards.
    {"ClearLeavesNothingOut",
     3,
     1,
     {{"take", 0, 1, 1},
      {"take", 0, 2, 2},
      {"restore 0", 1, 1, 2},
      {"clear", 0, 0, 0},
      {"frame", 0, 0, 0},
      {"restore 1", 0, 0, 0},
      {"take", 0, 1, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Pool, PoolScript, ::testing::ValuesIn(kPoolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pool, FirstIdleIsHandedOutFirst) {
  engine::Engine e;
  auto tmpl = engine::Node::CreateDetached("Bullet");
  tmpl->AddComponent<Pooled>();
  engine::Node* holder = engine::Node::Create("BulletFactory");
  auto* pool = holder->AddComponent<VoktAutoRestoreObjectPool>();
  pool->modlet = tmpl;
  pool->parent = holder;
  pool->maxCount = 3;
  pool->Init();
  Handle a = pool->Take(), b = pool->Take();
  for (const Handle& h : {a, b}) h->SetRestore(Vokt::CheckerOf(h->Get()->GetComponent<Pooled>()));
  b->Get()->SetLocalPosition({5, 5, 0});
  b->Get()->GetComponent<Pooled>()->restoreFlag = true;
  e.StepFrames(1);
  a->Get()->GetComponent<Pooled>()->restoreFlag = true;
  e.StepFrames(1);
  Handle next = pool->Take();
  EXPECT_EQ(next->Get(), b->Get());
  EXPECT_TRUE(next->Get()->ActiveSelf());
  EXPECT_EQ(next->Get()->Parent(), holder);
  EXPECT_EQ(next->Get()->Name(), "Bullet");
  EXPECT_EQ(next->Get()->LocalPosition().x, 0.0f);
}

TEST(Pool, MissingTemplateHandsOutNothing) {
  engine::Engine e;
  engine::Node* holder = engine::Node::Create("MonsterFactory");
  auto* pool = holder->AddComponent<VoktAutoRestoreObjectPool>();
  pool->parent = holder;
  pool->maxCount = 2;
  pool->initCount = 2;
  pool->Init();
  EXPECT_EQ(LiveCopies(holder), 0);
  Handle h = pool->Take();
  ASSERT_TRUE(h);
  EXPECT_FALSE(h->Get());
  e.StepFrames(1);
}

TEST(Pool, MissingFactoryThrows) {
  try {
    BaseObjectPool<int> p(nullptr, 1);
    FAIL();
  } catch (const ObjectPoolExeception& ex) {
    EXPECT_STREQ(ex.what(), "factory can not be null");
  }
}

}  // namespace
