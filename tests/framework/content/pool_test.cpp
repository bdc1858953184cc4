// The object pool: idle limit, oldest-first hand-out, per-frame take-back, and the builders'
// failure when a template is missing.
#include <gtest/gtest.h>

#include <functional>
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
  // The tests set this by hand; the pool reads it only through Restore(), when it checks the
  // handed-out copies.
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

// Counts only children that are alive, so a destroyed copy does not count even while the holder
// still lists it.
int LiveCopies(engine::Node* holder) {
  int n = 0;
  for (const auto& c : holder->Children())
    if (c->IsAlive()) ++n;
  return n;
}

// Replays one row's steps on a fresh pool and compares the counts after each of them, so a failure
// names the step where the numbers first went wrong.
TEST_P(PoolScript, Counts) {
  const PoolCase& pc = GetParam();
  // Declared first, so it exists before any node is made and is destroyed after the template and
  // the handles below.
  engine::Engine e;
  auto tmpl = engine::Node::CreateDetached("Bullet");
  tmpl->AddComponent<Pooled>();

  engine::Node* holder = engine::Node::Create("BulletFactory");
  auto* pool = holder->AddComponent<VoktAutoRestoreObjectPool>();
  pool->modlet = tmpl;
  pool->parent = holder;
  pool->maxCount = pc.maxCount;
  pool->initCount = pc.initCount;
  // Init has to follow the settings because it fills the pool from them: maxCount 2 with initCount
  // 5 must give two idle copies, not five.
  pool->Init();

  std::vector<Handle> taken;
  for (std::size_t i = 0; i < pc.steps.size(); ++i) {
    const Step& s = pc.steps[i];
    std::istringstream in(s.op);
    std::string op;
    // Steps without an index leave this at -1. If an indexed step lacks its number, taken.at gets
    // a huge unsigned index and throws instead of using a wrong handle.
    int k = -1;
    in >> op >> k;
    if (op == "take" || op == "nocheck") {
      Handle h = pool->Take();
      ASSERT_TRUE(h && h->Get());
      // A nocheck step skips this, so the pool has nothing to ask about that copy and it must stay
      // out however many frames pass.
      if (op == "take") h->SetRestore(Vokt::CheckerOf(h->Get()->GetComponent<Pooled>()));
      // A reused copy can still carry the flag from its last use, and would then be taken back on
      // the next frame.
      h->Get()->GetComponent<Pooled>()->restoreFlag = false;
      // Handles are never removed from this vector, so index i in a step means the i-th take of
      // the script even after that copy has gone back.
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
      // The second call must change nothing: in its row one idle copy becomes two, not three.
      pool->Restore(taken.at(k));
    } else if (op == "kill") {
      // The node is destroyed without telling the pool, so its handle still counts as active. Only
      // a later restore drops it, and the dead copy must not become idle: the row ends that step
      // at 0 idle and 0 active.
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
    // A negative number skips this check. The kill step uses it, and the frame step after it then
    // expects no live copy.
    if (s.copies >= 0) {
      EXPECT_EQ(LiveCopies(holder), s.copies) << "step " << i << " " << s.op;
    }
  }
  // A child that is alive but inactive is an idle copy, and it must rest with its local x at 0.
  for (const auto& c : holder->Children()) {
    if (c->IsAlive() && !c->ActiveSelf()) {
      EXPECT_EQ(c->LocalPosition().x, 0.0f);
    }
  }
}

// The numbers after each step are idle, active and live copies. The maximum limits idle copies,
// not those handed out: with a maximum of 2, three takes give 0, 3, 3, and when all three are due
// in one frame two stay idle and the third is destroyed, giving 2, 0, 2.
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

// Copy a is taken before b, but b goes back one frame earlier, so b is at the front of the idle
// ones and the next take must return it.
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
  // Moves b away from the origin, so the last check proves that its position is reset before it is
  // handed out again.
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

// The template is left unset. Take still returns a handle, but one that holds no object, so a
// caller has to test the handle's content and not just the handle.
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
  // No count is compared here; the frame only has to run through after a take that produced
  // nothing.
  e.StepFrames(1);
}

// A plain pool of numbered objects whose give-back can run code, as a copy's teardown can.
class NumberFactory : public IObjectFactory<int> {
 public:
  // Objects are numbered from 0 in the order they are made, so a number shows whether an object is
  // new or reused.
  int CreateObject(bool) override { return next++; }
  void DestroyObject(int) override {}
  void ActivateObject(int) override {}
  void UnActivateObject(int t) override {
    if (onGoBack) onGoBack(t);
  }
  int next = 0;
  // Runs inside the pool's own give-back, which lets a test call the pool again in the middle of a
  // check.
  std::function<void(int)> onGoBack;
};

class Flag : public IAutoRestoreChecker {
 public:
  bool due = false;
  bool Restore() const override { return due; }
};

TEST(Pool, ManyTakeBacksInOneCheckKeepTheOrder) {
  constexpr int kOut = 3000;
  // The limit equals the number taken, so no object is destroyed for going back to a full pool.
  ActiveRestoreObjectPool<int> pool(std::make_shared<NumberFactory>(), kOut);
  std::vector<std::shared_ptr<Flag>> flags;
  for (int i = 0; i < kOut; ++i) {
    flags.push_back(std::make_shared<Flag>());
    // Two of every three are due. Those left out are 0, 3, 6 and so on up to 2997, which makes the
    // 1000 active and 2000 idle expected below.
    flags.back()->due = i % 3 != 0;
    pool.Take()->SetRestore(flags.back());
  }
  pool.CheckRestore();
  EXPECT_EQ(pool.IdleCount(), 2000);
  EXPECT_EQ(pool.ActiveCount(), 1000);
  // Those still out keep the order they were taken in...
  ASSERT_EQ(pool.checkList.size(), 1000u);
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(pool.checkList[k]->Get(), 3 * k) << k;
  // ...and those back are handed out again in the order they came back.
  for (int i = 0; i < kOut; ++i) {
    if (i % 3 != 0) {
      // The expected run is 1, 2, 4, 5 and so on. A newly made object would be number 3000, so a
      // match also proves that the take used an idle one.
      ASSERT_EQ(pool.Take()->Get(), i) << i;
    }
  }
  EXPECT_EQ(pool.IdleCount(), 0);
}

// Objects 0 to 3 are out, and 0 and 2 are due. The callback changes the pool's lists while the
// check is walking them, so an object could easily be counted twice or skipped.
TEST(Pool, GivingBackDuringACheckCountsEachObjectOnce) {
  auto factory = std::make_shared<NumberFactory>();
  ActiveRestoreObjectPool<int> pool(factory, 10);
  std::vector<std::shared_ptr<Flag>> flags;
  std::vector<AutoRestoreHandle<int>> handles;
  for (int i = 0; i < 4; ++i) {
    flags.push_back(std::make_shared<Flag>());
    handles.push_back(pool.Take());
    handles.back()->SetRestore(flags.back());
  }
  flags[0]->due = flags[2]->due = true;
  AutoRestoreHandle<int> madeMeanwhile;
  // Object 0 going back gives object 2 back directly and takes a new one (without a checker).
  factory->onGoBack = [&](int t) {
    // Giving back object 2 calls this function again from inside the first call, and this test
    // ends that nested call at once.
    if (t != 0) return;
    pool.Restore(handles[2]);
    madeMeanwhile = pool.Take();
  };
  pool.CheckRestore();
  factory->onGoBack = nullptr;
  EXPECT_EQ(pool.IdleCount(), 1);  // 0 and 2 went back; the new take had 2 from the idle
  EXPECT_EQ(pool.ActiveCount(), 3);
  ASSERT_TRUE(madeMeanwhile);
  std::vector<int> out;
  for (const auto& h : pool.checkList) out.push_back(h->Get());
  // 1 and 3 keep their order and the take made during the check comes last. It got 2 because 0 was
  // not yet idle while its own give-back was still running.
  EXPECT_EQ(out, (std::vector<int>{1, 3, 2}));
  pool.Restore(handles[2]);  // already back: nothing
  // madeMeanwhile holds number 2 as well, but through a handle of its own, so restoring the old
  // handle must not pull it back.
  EXPECT_EQ(pool.ActiveCount(), 3);
}

TEST(Pool, MissingFactoryThrows) {
  try {
    // The constructor itself has to throw; the line after it is reached only if a null factory was
    // accepted.
    BaseObjectPool<int> p(nullptr, 1);
    FAIL();
  } catch (const ObjectPoolExeception& ex) {
    EXPECT_STREQ(ex.what(), "factory can not be null");
  }
}

}  // namespace
