// The factory family's frame on real pools: take, parent, place, activate, get or add the
// component, initialise, register the checker; a missing pool or template gives nothing and
// logs; a dead pool takes every object with it and empties the board's lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/factory/battle_factory.h"
#include "battle/factory/monster_factory.h"
#include "battle/factory/weapon_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "framework/content/global_pools.h"

namespace {

using Com::ObjectPool::Pool::IAutoRestoreChecker;

// A pooled object's component: counts its initialisations and keeps a value between uses.
class Probe : public engine::Cloneable<Probe, UIPanelBehaviour>, public IAutoRestoreChecker {
 public:
  int inits = 0;
  // Init adds to this instead of assigning it, so a reused component shows its history: two uses
  // with value 1 leave 2, while a component freshly added would show 1.
  int kept = 0;
  bool restore = false;
  bool activeAtInit = false;
  engine::Node* parentAtInit = nullptr;
  // The pool asks this at its check, once per stepped frame or when CheckRestore is called
  // directly. A test sends an object back by setting the flag, not by calling the pool.
  bool Restore() const override { return restore; }
  void Init(int value) {
    ++inits;
    kept += value;
    // A reused component still carries the true that sent it back. Without this reset the next
    // check would take the object away again right after it was handed out.
    restore = false;
    // Active state and parent are recorded inside Init because the order is what is under test:
    // looking after Create returns could not tell whether the object was parented and activated
    // before or after its initialisation.
    activeAtInit = node().ActiveInHierarchy();
    parentAtInit = node().Parent();
  }
};

// Smallest possible user of the factory frame: the frame does the taking and placing, and the
// lambda passed to Make supplies the one step that differs per factory, here Init(1).
class ProbeFactory : public engine::Cloneable<ProbeFactory, BattleFactories::Factory<ProbeFactory>> {
 public:
  Probe* Create(engine::Node* parent, engine::Vec3 at) {
    return Make<Probe>(parent, At(at), true, [](Probe& p) { p.Init(1); });
  }
};

// Each test gets its own engine and captured log. The factory's Instance and the monster list are
// static, so they outlive a test unless something clears them.
class FactoryFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so it must be removed before the fixture goes. TearDown does
    // that while the members are still alive.
    engine::log::SetSink([this](engine::log::Level, std::string_view l) { logs.emplace_back(l); });
  }
  void TearDown() override {
    engine::log::SetSink(nullptr);
    MonsterSystem::Monsters.clear();
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Builds a factory with its pool and the first `initial` objects already idle. A null template
  // still yields a factory with a pool, but an empty one.
  ProbeFactory* MakeFactory(std::shared_ptr<const engine::Node> tmpl, int max = 10, int initial = 2) {
    return global_pools_detail::Build<ProbeFactory>(std::move(tmpl), max, initial);
  }

  // Declared before logs, so it is destroyed after them. With the sink already removed in
  // TearDown, nothing the engine logs while shutting down can reach the dead vector.
  engine::Engine e;
  std::vector<std::string> logs;
};

TEST_F(FactoryFrame, TakesPlacesActivatesInitialisesAndRegistersTheChecker) {
  auto tmpl = engine::Node::CreateDetached("Probe");
  ProbeFactory* f = MakeFactory(tmpl);
  ASSERT_EQ(ProbeFactory::Instance, f);
  ASSERT_NE(f->pool, nullptr);
  EXPECT_EQ(f->pool->IdleCount(), 2);

  engine::Node* layer = engine::Node::Create("Layer");
  // The offset layer separates local from world placement: the probe must read (20, 20) locally,
  // whereas keeping a world position of (20, 20) would read (-80, -30).
  layer->SetLocalPosition({100, 50, 0});
  Probe* p = f->Create(layer, {20, 20, 0});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->inits, 1);
  EXPECT_TRUE(p->activeAtInit);
  EXPECT_EQ(p->parentAtInit, layer);
  EXPECT_EQ(p->node().LocalPosition().x, 20);
  EXPECT_EQ(p->node().LocalPosition().y, 20);
  EXPECT_EQ(p->node().LocalRotation(), 0);
  EXPECT_EQ(f->pool->IdleCount(), 1);
  EXPECT_EQ(f->pool->ActiveCount(), 1);

  // The component asks to go back: the pool takes the object at its next check.
  e.StepFrames(1);
  // A check with the flag still false must leave the object in use.
  EXPECT_EQ(f->pool->ActiveCount(), 1);
  p->restore = true;
  e.StepFrames(1);
  EXPECT_EQ(f->pool->ActiveCount(), 0);
  EXPECT_EQ(f->pool->IdleCount(), 2);
  EXPECT_FALSE(p->node().ActiveSelf());
}

TEST_F(FactoryFrame, ReusedObjectKeepsItsComponentAndItsValues) {
  ProbeFactory* f = MakeFactory(engine::Node::CreateDetached("Probe"), 10, 1);
  engine::Node* layer = engine::Node::Create("Layer");
  Probe* first = f->Create(layer, {0, 0, 0});
  ASSERT_NE(first, nullptr);
  // Rotation and scale are spoiled on purpose, so the values read after the second Create prove a
  // reset and not just untouched defaults.
  first->node().SetLocalRotation(45);
  first->node().SetLocalScale({2, 2, 1});
  first->restore = true;
  e.StepFrames(1);
  Probe* again = f->Create(layer, {5, 6, 0});
  ASSERT_EQ(again, first);  // the same component, fetched, not added
  EXPECT_EQ(again->node().GetComponents<Probe>().size(), 1u);
  EXPECT_EQ(again->inits, 2);
  EXPECT_EQ(again->kept, 2);
  // The frame resets parent, position, rotation and scale only.
  EXPECT_EQ(again->node().LocalRotation(), 0);
  EXPECT_EQ(again->node().LocalScale().x, 1);
  EXPECT_EQ(again->node().LocalPosition().x, 5);
}

TEST_F(FactoryFrame, ObjectBackInTheFrameItsComponentLeftGetsANewOne) {
  // As a tower leaves: the component asks to go back and destroys itself (at the end of the
  // frame); the pool's check takes the object back and a new use takes it out, all in one frame.
  ProbeFactory* f = MakeFactory(engine::Node::CreateDetached("Probe"), 10, 1);
  engine::Node* layer = engine::Node::Create("Layer");
  Probe* old = f->Create(layer, {0, 0, 0});
  ASSERT_NE(old, nullptr);
  e.StepFrames(1);
  engine::Node* object = old->GetNode();
  old->restore = true;
  // Destruction is deferred, so the leaving component is still attached to the object when the
  // pool takes it back and hands it out again below.
  engine::Destroy(old);
  // Called directly because stepping a frame would also finish the destruction, and the overlap
  // this test needs would be gone.
  f->pool->CheckRestore();
  ASSERT_EQ(f->pool->IdleCount(), 1);
  // Held as a Ref so that the check after the next frame can see a destroyed component as null; a
  // raw pointer would just dangle.
  engine::Ref<Probe> again = f->Create(layer, {5, 0, 0});
  ASSERT_TRUE(again.Get());
  ASSERT_EQ(again->GetNode(), object) << "the same pooled object";
  EXPECT_NE(again.Get(), old) << "the leaving component handed out again";
  EXPECT_TRUE(again->IsAlive());
  EXPECT_EQ(again->inits, 1);
  e.StepFrames(1);
  ASSERT_TRUE(again.Get()) << "the new use's component went with the old one";
  EXPECT_EQ(object->GetComponents<Probe>().size(), 1u);
  EXPECT_EQ(object->GetComponent<Probe>(), again.Get());
  // The new component is the object's checker: its return still works.
  EXPECT_EQ(f->pool->ActiveCount(), 1);
  again->restore = true;
  e.StepFrames(1);
  EXPECT_EQ(f->pool->ActiveCount(), 0);
}

TEST_F(FactoryFrame, MissingTemplateGivesNothingAndLogs) {
  ProbeFactory* f = MakeFactory(nullptr);
  EXPECT_TRUE(Logged("no template"));
  // Drops the lines from building, so the next match can come only from Create.
  logs.clear();
  EXPECT_EQ(f->Create(engine::Node::Create("Layer"), {0, 0, 0}), nullptr);
  EXPECT_TRUE(Logged("ProbeFactory: the pool gave no object"));
  EXPECT_EQ(f->pool->ActiveCount(), 0);
}

TEST_F(FactoryFrame, MissingPoolGivesNothingAndLogs) {
  EXPECT_EQ(ProbeFactory::Live("probe"), nullptr);
  EXPECT_TRUE(Logged("ProbeFactory: no pool, no probe"));
  // A factory component on an object without a pool.
  auto* bare = engine::Node::Create("Bare")->AddComponent<ProbeFactory>();
  logs.clear();
  EXPECT_EQ(bare->Create(engine::Node::Create("Layer"), {0, 0, 0}), nullptr);
  EXPECT_TRUE(Logged("no pool to take from"));
}

TEST_F(FactoryFrame, DestroyedFactoryDestroysEveryObjectAndForgetsItself) {
  ProbeFactory* f = MakeFactory(engine::Node::CreateDetached("Probe"), 10, 3);
  engine::Node* layer = engine::Node::Create("Layer");
  // One of the three objects is in use and parented to the layer, outside the pool's idle ones, so
  // both kinds are present when the factory dies.
  engine::Ref<Probe> inUse = f->Create(layer, {0, 0, 0});
  ASSERT_TRUE(inUse.Get());
  engine::Destroy(f->GetNode());
  e.StepFrames(1);
  EXPECT_EQ(ProbeFactory::Instance, nullptr);
  EXPECT_EQ(inUse.Get(), nullptr);  // handed out, destroyed all the same
  EXPECT_TRUE(layer->Children().empty());
}

TEST_F(FactoryFrame, DeadMonsterPoolEmptiesTheMonsterList) {
  auto tmpl = engine::Node::CreateDetached("Monster");
  auto* f = global_pools_detail::Build<MonsterFactory>(tmpl, 100, 2);
  ASSERT_EQ(MonsterFactory::Instance, f);
  engine::Node* layer = engine::Node::Create("Monsters");
  auto row = std::make_shared<proto::PVEMonsterReference>();
  row->set_id(7);
  row->set_hp(10);
  row->set_etype(static_cast<int>(proto::MonsterType::Normal));
  Monster* m = f->CreateMonster(layer, row);
  ASSERT_NE(m, nullptr);
  // The factory puts it at (20, 20); Init then moves a walker to the board's entry.
  EXPECT_EQ(m->node().LocalPosition().x, -80);
  EXPECT_EQ(m->node().LocalPosition().y, 0);
  // The test lists the monster itself; the list must be empty once the factory's node is destroyed
  // at the end of the next frame.
  MonsterSystem::Monsters.emplace_back(m);
  engine::Destroy(f->GetNode());
  e.StepFrames(1);
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
  EXPECT_EQ(MonsterFactory::Instance, nullptr);
}

// ---- Bullet placement --------------------------------------------------------------------

struct SpotCase {
  const char* what;
  int type, count, index;
  // Two directions because kinds differ in which one they read: the trap goes by the tower's and
  // ignores the data's, the bubble gun goes by the data's.
  Define::Direction towerDir, dataDir;
  // With set false there is no placement, and the remaining columns of the row are mere fillers.
  bool set, relative;
  float x, y;
};

class BulletSpots : public ::testing::TestWithParam<SpotCase> {};

TEST_P(BulletSpots, ByTowerKind) {
  const SpotCase& c = GetParam();
  auto s = BattleFactories::BulletPlacement(c.type, c.count, c.index, c.towerDir, c.dataDir);
  EXPECT_EQ(s.set, c.set) << c.what;
  // Nothing further is compared for a row without a placement.
  if (!c.set) return;
  EXPECT_EQ(s.towerRelative, c.relative) << c.what;
  EXPECT_EQ(s.offset.x, c.x) << c.what;
  EXPECT_EQ(s.offset.y, c.y) << c.what;
}

using D = Define::Direction;
// Two arrows sit 10 either side of the single arrow's y of 20, giving 10 and 30. A trap's bullet
// lies 35 from (20, 20) along its facing: up gives y 55, down gives -15. An unlisted kind still
// gets a spot, (20, 30) relative to the tower, but an arrow count or index outside the handled
// ones gets none.
const SpotCase kSpots[] = {
    {"arrow, one bullet", 1, 1, 0, D::None, D::None, true, true, 0, 20},
    {"arrow, two, first", 1, 2, 0, D::None, D::None, true, true, 0, 10},
    {"arrow, two, second", 1, 2, 1, D::None, D::None, true, true, 0, 30},
    {"arrow, three", 1, 3, 0, D::None, D::None, false, false, 0, 0},
    {"arrow, one, index 1", 1, 1, 1, D::None, D::None, false, false, 0, 0},
    {"prickle", 2, 1, 0, D::None, D::None, true, false, 20, 30},
    {"drop rock", 3, 1, 0, D::None, D::None, true, true, 40, -20},
    {"needle", 4, 1, 0, D::None, D::None, true, false, 20, 20},
    {"frozen needle", 21, 1, 0, D::None, D::None, true, false, 20, 20},
    {"poison", 5, 1, 0, D::None, D::None, true, true, 20, 20},
    {"missile", 6, 1, 0, D::None, D::None, true, true, 0, 20},
    {"trap up", 10, 1, 0, D::Up, D::None, true, false, 20, 55},
    {"trap down", 10, 1, 0, D::Down, D::None, true, false, 20, -15},
    {"trap left", 10, 1, 0, D::Left, D::None, true, false, -15, 20},
    {"trap right", 10, 1, 0, D::Right, D::None, true, false, 55, 20},
    {"trap without facing", 10, 1, 0, D::None, D::Up, false, false, 0, 0},
    {"bubble gun left", 16, 1, 0, D::None, D::Left, true, true, 0, 20},
    {"bubble gun right", 16, 1, 0, D::None, D::Right, true, true, 40, 20},
    {"bubble gun up", 16, 1, 0, D::Up, D::Up, false, false, 0, 0},
    {"bshooter", 8, 3, 2, D::None, D::None, true, true, 20, 30},
    {"unknown kind", 99, 1, 0, D::None, D::None, true, true, 20, 30},
};
// No name generator is given, so cases are numbered by row; the text in `what` identifies a
// failing one.
INSTANTIATE_TEST_SUITE_P(Factory, BulletSpots, ::testing::ValuesIn(kSpots));

}  // namespace
