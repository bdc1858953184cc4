// The refusals that the sample data cannot show: building gates other than the main base's, food
// prices of level-ups and the rows' diamond column. Each runs against a patched copy of the real
// reference data.
#include <fstream>
#include <functional>

#include "monster.pb.h"
#include "rules_fixture.h"
#include "tables.pb.h"
#include "upgrade.pb.h"

namespace gametest {
namespace {

// Runs the real reference data through patch and hands the server the changed copy. The first
// SetUp comes before a test can set patch, so that server starts on unchanged tables; Use then
// starts another.
class PatchedRulesTest : public RulesTest {
 protected:
  devserver::GameOptions Options() override {
    auto o = RulesTest::Options();
    std::ifstream in(ReferenceFile(), std::ios::binary);
    wire::ReferenceManager tables;
    EXPECT_TRUE(tables.ParseFromIstream(&in));
    if (patch) patch(tables);
    const fs::path file = dir / "reference.bytes";
    // Options runs before the server is built and dir is a fresh name, so the folder is made here.
    fs::create_directories(dir);
    std::ofstream out(file, std::ios::binary);
    tables.SerializeToOstream(&out);
    // Closing flushes the last bytes, which must be in the file before the server reads it.
    out.close();
    o.referenceFile = file;
    o.rules.chargeRowDiamonds = rowDiamonds;
    return o;
  }
  // Restarts the server on tables changed by `p`.
  void Use(std::function<void(wire::ReferenceManager&)> p, bool diamonds = false) {
    // Both members are set first, because the restart calls Options, which reads them. TearDown
    // deletes the data folder, so earlier accounts and sessions are gone and a test must make its
    // players again.
    patch = std::move(p);
    rowDiamonds = diamonds;
    TearDown();
    SetUp();
  }
  std::function<void(wire::ReferenceManager&)> patch;
  bool rowDiamonds = false;
};

// Returns a row that can be changed in place, or null if no row has the id; the test below relies
// on row 201 being there.
wire::ConditionReference* Training(wire::ReferenceManager& t, int id) {
  for (auto& r : *t.mutable_condition_res())
    if (r.id() == id) return &r;
  return nullptr;
}

TEST_F(PatchedRulesTest, EveryBuildingGateOfATrainingRowIsItsOwnCode) {
  struct Case {
    void (*set)(wire::ConditionReference&);
    int code;
  } const cases[] = {
      {[](wire::ConditionReference& r) { r.set_main_base_level(2); }, 4},
      {[](wire::ConditionReference& r) { r.set_gold_base_level(2); }, 5},
      {[](wire::ConditionReference& r) { r.set_food_base_level(2); }, 6},
      {[](wire::ConditionReference& r) { r.set_wood_base_level(2); }, 7},
      {[](wire::ConditionReference& r) { r.set_monster_tower_level(2); }, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Options reads the real file each time, so the gates of earlier cases do not add up: one
    // building is asked to be at level 2 while the new account's is at 1.
    Use([&](wire::ReferenceManager& t) { c.set(*Training(t, 201)); });
    Peer p = Player("alice");
    const std::string before = Dump();
    wire::C2STrainMonster req;
    req.set_monster_id(201);
    req.set_monster_train_count(1);
    EXPECT_EQ(Only<wire::S2CTrainMonster>(p.Send(29, req), 30).error_code(), c.code);
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(PatchedRulesTest, LevelupsChargeFoodAndWithRowDiamondsTheDiamondColumn) {
  auto tower = [](wire::ReferenceManager& t) -> wire::TowerReference& {
    for (auto& r : *t.mutable_tower_res())
      if (r.tower_id() == 101 && r.tower_level() == 1) return r;
    throw std::runtime_error("no tower row");
  };
  wire::C2SLevelupTower req;
  req.set_tower_id(101);
  // Food short: 1001 food asked of 1000.
  Use([&](wire::ReferenceManager& t) { tower(t).set_food(1001); });
  Peer p = Player("alice");
  // Building type 1 is raised so that the request gets as far as the price check.
  Sql("UPDATE buildings SET level = 2 WHERE type = 1");
  std::string before = Dump();
  EXPECT_EQ(Only<wire::S2CLevelupTower>(p.Send(19, req), 20).error_code(), wire::S2CLevelupTower::FoodNotEnough);
  EXPECT_EQ(Dump(), before);
  // Diamonds: only with the setting, and checked first.
  Use([&](wire::ReferenceManager& t) { tower(t).set_diamond(101); }, true);
  Peer q = Player("alice");
  Sql("UPDATE buildings SET level = 2 WHERE type = 1");
  before = Dump();
  EXPECT_EQ(Only<wire::S2CLevelupTower>(q.Send(19, req), 20).error_code(), wire::S2CLevelupTower::DiamondNotEnough);
  EXPECT_EQ(Dump(), before);
  // Exactly the price is enough, and leaves 0.
  Sql("UPDATE accounts SET diamond = 101");
  const auto ok = Only<wire::S2CLevelupTower>(q.Send(19, req), 20);
  EXPECT_EQ(ok.error_code(), wire::S2CLevelupTower::OK);
  EXPECT_EQ(ok.diamond(), 0);
}

}  // namespace
}  // namespace gametest
