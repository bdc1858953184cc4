// Every row of the reference data's tower table (the build's own reference file, as the client
// reads it, not a copy of its numbers): each placed through the drag on the real board, its
// cells written as its footprint and `box_through` say, then in a battle with a monster standing
// in the way of its weapon. The thirteen attacking kinds fire at their row's interval and hit
// for the row's atk with their kind's effect; the eight others never fire. The rows of one kind
// share a board, cleared between rows as the door clears it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "battle/board/footprint.h"
#include "weapon_fixture.h"

namespace {

using weapontest::WeaponBoard;
using D = Define::Direction;
using R = proto::TowerReference;

enum class Effect { None, Slowed, Poisoned, Frozen, Trapped, Crushed, Thrown };

struct KindCase {
  const char* name;
  int towerType;
  D facing;
  float dx, dy;  // where the monster stands, from the tower
  bool attacks;
  Effect effect;
  int stackUnder = 0;  // the tower stands on this many treasure chests
};

// Board x of every tower: clear of the entry and the base, the drag's column inside its caps.
constexpr float kAt = 400;

class TowerRows : public WeaponBoard, public ::testing::WithParamInterface<KindCase> {
 protected:
  // The rows of the loaded table with this kind, in file order.
  static std::vector<std::shared_ptr<const R>> RowsOf(int towerType) {
    std::vector<std::shared_ptr<const R>> out;
    for (const auto& r : GlobalConfig::towerList)
      if (r && r->tower_type() == towerType) out.push_back(r);
    return out;
  }
  static bool InArea(const Tower& t, const engine::Vec3& m) {
    const R* row = t.Row();
    const engine::Vec3 c = t.Position() + t.Center;
    const float hw = static_cast<float>(row->atk_range_width() / 2), hh = static_cast<float>(row->atk_range_height() / 2);
    return std::abs(c.x - m.x) <= hw && std::abs(c.y - m.y) <= hh;
  }
  // The passable cell names of the row as `box_through` lists them for a tower facing `d`.
  static std::set<std::string> PassableNames(const R& row, D d) {
    std::vector<std::string> groups;
    std::stringstream all(row.box_through());
    for (std::string g; std::getline(all, g, '|');) groups.push_back(g);
    std::size_t group = 0;
    if (row.tower_type() == R::ShiftCage) group = d == D::Up ? 0 : d == D::Left ? 1 : groups.size();
    std::set<std::string> out;
    if (group >= groups.size()) return out;
    std::stringstream names(groups[group]);
    for (std::string n; std::getline(names, n, ',');)
      if (!n.empty()) out.insert(n);
    return out;
  }
  // Back to an empty board in placement mode, the saved layout as it was: monsters and towers
  // cleared, the layout rebuilt, the battle reset (the door's steps).
  void ClearBoard(const std::vector<std::shared_ptr<EmbattleTowerData>>& saved) {
    MonsterSystem::OnClearMonsters();
    BattleSystem::OnClearTowers();
    PlayerSystem::EmbattleTowerDatas = saved;
    BattleSystem::IsEmbattle = false;
    BattleSystem::OnInitPVETowers();
    BattleSystem::OnResetGame();
    Frames(2);
    BattleSystem::OnEmbattle(true);
  }
};

TEST_P(TowerRows, EveryRowPlacesFiresAndHitsAsItsKind) {
  const KindCase& c = GetParam();
  const auto rows = RowsOf(c.towerType);
  ASSERT_FALSE(rows.empty()) << c.name << ": the table has no row of this kind";
  std::vector<Saved> stack;
  for (int i = 0; i < c.stackUnder; ++i) stack.push_back({112, static_cast<int>(kAt), 40 * i});
  if (!stack.empty()) {
    SeedLayout(account, stack);
    ASSERT_NO_FATAL_FAILURE(Relogin());
  }
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  const auto saved = PlayerSystem::EmbattleTowerDatas;
  ASSERT_EQ(saved.size(), stack.size());

  for (const auto& row : rows) {
    const std::string what = std::string(c.name) + " level " + std::to_string(row->tower_level());
    SCOPED_TRACE(what);
    auto kind = std::make_shared<TowerData>();
    kind->TowerId = row->tower_id();
    kind->SetTowerLevel(row->tower_level());
    kind->Direction = c.facing;
    ASSERT_EQ(kind->Reference.get(), row.get()) << "the record looks up this very row";

    // Placed: dragged, landed on what is under it, its cells in the grid as the row says.
    Tower* t = NewTower(kind);
    ASSERT_NE(t, nullptr);
    DropAt(kAt);
    Settle();
    ASSERT_TRUE(t->IsMoveComplete);
    ASSERT_EQ(t->Position().x, kAt);
    ASSERT_EQ(t->Position().y, 40.0f * c.stackUnder);
    const std::set<std::string> passable = PassableNames(*row, c.facing);
    const Board::Footprint* fp = Board::FootprintOf(row->box_type());
    ASSERT_NE(fp, nullptr) << "box " << row->box_type();
    ASSERT_EQ(t->Cells().size(), static_cast<std::size_t>(fp->count)) << "the footprint's cells";
    for (std::size_t i = 0; i < t->children.size(); ++i) {
      const Board::Cell cell = t->Cells()[i];
      const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(cell.column, cell.row));
      ASSERT_NE(b, nullptr) << "cell " << t->children[i]->Name();
      EXPECT_EQ(b->Tower.Get(), t);
      EXPECT_EQ(b->IsThrough, passable.count(t->children[i]->Name()) > 0) << "cell " << t->children[i]->Name();
    }

    // In a battle, the monster where the kind's weapon reaches it.
    StartBattle();
    Monster* m = Stand(t->Position().x + c.dx, t->Position().y + c.dy);
    ASSERT_NE(m, nullptr);
    if (c.attacks && c.towerType != R::Prickle) {
      ASSERT_TRUE(InArea(*t, m->GetNode()->LocalPosition())) << "the monster's spot is outside the row's attack area";
    }
    const int hp0 = m->currentHp;
    const float interval = static_cast<float>(row->atk_interval()) / 1000.0f;
    bool slowed = false, poisoned = false, frozen = false, trapped = false, crushed = false, thrown = false;
    int attacks = 0, firstAttack = -1;
    float last = t->time;
    const int frames = static_cast<int>((interval * 1.5f + 1.5f) / worldtest::kStep);
    for (int f = 0; f < frames; ++f) {
      Frames(1);
      if (t->time < last) {  // the timer starts again only when the tower attacks
        ++attacks;
        if (firstAttack < 0) firstAttack = f + 1;
      }
      last = t->time;
      slowed |= m->isSlowdown;
      poisoned |= m->isPoisoning;
      frozen |= m->isFrozenNeedleFrozen;
      trapped |= m->isTrapFrozen;
      crushed |= m->isMusherFrozen;
      thrown |= m->isSpringFrozen;
    }
    const int lost = hp0 - m->currentHp;
    if (!c.attacks) {
      EXPECT_EQ(attacks, 0) << "fired";
      EXPECT_EQ(lost, 0);
      EXPECT_TRUE(BulletsOf(t).empty());
      EXPECT_GE(t->time, frames * worldtest::kStep - 1e-3) << "its timer never starts again";
    } else {
      EXPECT_GE(attacks, 1) << "never fired";
      // The first attack comes one interval into the battle (the timer counts from the start).
      EXPECT_NEAR(firstAttack * worldtest::kStep, interval, 2 * worldtest::kStep);
      EXPECT_GT(lost, 0) << "no hit";
      if (c.effect != Effect::Poisoned) {
        EXPECT_EQ(lost % row->atk(), 0) << "each hit takes the row's atk " << row->atk();
      }
    }
    switch (c.effect) {
      case Effect::Slowed: EXPECT_TRUE(slowed); break;
      case Effect::Poisoned: EXPECT_TRUE(poisoned); break;
      case Effect::Frozen: EXPECT_TRUE(frozen); break;
      case Effect::Trapped: EXPECT_TRUE(trapped); break;
      case Effect::Crushed: EXPECT_TRUE(crushed); break;
      case Effect::Thrown: EXPECT_TRUE(thrown); break;
      case Effect::None: break;
    }
    ClearBoard(saved);
    ASSERT_EQ(LiveTowers(), static_cast<int>(saved.size()));
  }
}

// The 21 kinds; the monster stands inside each attacking kind's area, in the way of its weapon.
INSTANTIATE_TEST_SUITE_P(
    Table, TowerRows,
    ::testing::Values(KindCase{"Arrow", 1, D::Up, -120, 0, true, Effect::None},
                      KindCase{"Prickle", 2, D::Up, 20, 40, true, Effect::None},
                      KindCase{"DropRock", 3, D::Up, 40, -150, true, Effect::None, 4},
                      KindCase{"Needle", 4, D::Up, 10, 50, true, Effect::None},
                      KindCase{"Poison", 5, D::Up, 40, 30, true, Effect::Poisoned},
                      KindCase{"Missile", 6, D::Up, -200, 20, true, Effect::None},
                      KindCase{"Guillotine", 7, D::Up, 30, 0, true, Effect::None},
                      KindCase{"Bshooter", 8, D::Up, 20, 0, true, Effect::None},
                      KindCase{"Musher", 9, D::Up, 50, 40, true, Effect::Crushed},
                      KindCase{"Trap", 10, D::Up, 10, 40, true, Effect::Trapped},
                      KindCase{"Spring", 11, D::Up, 10, 40, true, Effect::Thrown},
                      KindCase{"Treasure", 12, D::Up, 10, 40, false, Effect::None},
                      KindCase{"HalfBlock", 13, D::Up, 10, 40, false, Effect::None},
                      KindCase{"HalfFence", 14, D::Up, 10, 40, false, Effect::None},
                      KindCase{"Gage", 15, D::Up, 10, 80, false, Effect::None},
                      KindCase{"BubbleGun", 16, D::Right, 80, 40, true, Effect::None},
                      KindCase{"Dot", 17, D::Up, 10, 40, false, Effect::None},
                      KindCase{"HightCage", 18, D::Up, 10, 120, false, Effect::None},
                      KindCase{"ShiftCageUp", 19, D::Up, 10, 80, false, Effect::None},
                      KindCase{"ShiftCageLeft", 19, D::Left, 10, 80, false, Effect::None},
                      KindCase{"BigRock", 20, D::Up, 10, 80, false, Effect::None},
                      KindCase{"FrozenNeedle", 21, D::Up, 10, 50, true, Effect::Frozen}),
    [](const auto& info) { return std::string(info.param.name); });

// Every row of the table belongs to one of the 21 kinds above, so none is left out.
TEST(TowerTable, EveryRowIsOneOfTheTwentyOneKinds) {
  GlobalConfig::InitBin();
  ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));
  ASSERT_FALSE(GlobalConfig::towerList.empty());
  std::set<int> kinds;
  for (const auto& r : GlobalConfig::towerList) {
    ASSERT_TRUE(r);
    EXPECT_GE(r->tower_type(), 1) << "row " << r->id();
    EXPECT_LE(r->tower_type(), 21) << "row " << r->id();
    kinds.insert(r->tower_type());
  }
  EXPECT_EQ(kinds.size(), 21u) << "a kind without rows";
  GlobalConfig::InitBin();
}

}  // namespace
