#pragma once
// Whole battles as a player plays them: the real game scene (HUD, world panel, door) after a
// login to the local game server, driven through the test driver and the injected pointer, at
// the battle tests' fixed step of 1/64 s. Layouts and stocks come from the reference layouts in
// content/balance, so the outcomes hold however the sample numbers are tuned.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/board/block.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "engine/device/recording_host.h"
#include "engine/input/pointer.h"
#include "framework/core/global.h"
#include "layout_file.h"
#include "screens/door/door_panel.h"
#include "screens/hud/hud_fixture.h"
#include "screens/result/settlement_panel.h"

namespace e2etest {

inline constexpr int kSecond = 64;

class WholeBattle : public hudtest::Hud {
 protected:
  void SetUp() override {
    auto h = std::make_unique<engine::device::RecordingHost>();
    host = h.get();
    engine::device::SetHost(std::move(h));
    Hud::SetUp();
    if (HasFatalFailure()) return;
    BattlePanel::ShowSettlementPanel = [this](const PanelArgs& args) { results.push_back(args); };
  }
  void TearDown() override {
    BattlePanel::ShowSettlementPanel = nullptr;
    engine::input::Pointer::InjectUp({0, 0});
    Hud::TearDown();
    engine::device::SetHost(nullptr);
  }

  // A reference layout or stock of content/balance, read from the source tree.
  static battlesim::Layout Balance(const std::string& name) {
    battlesim::Layout l;
    std::string error;
    EXPECT_TRUE(battlesim::ReadLayout(RAMPARTS_SOURCE_DIR "/content/balance/" + name, l, error)) << error;
    return l;
  }

  // A fresh account past the tutorials, its main base and tower kinds at the layout's levels, in
  // the game scene.
  // `more` seeds further values with the account's id before the login that loads them.
  void EnterWith(const battlesim::Layout& layout, const std::function<void(const std::string& id)>& more = {}) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    const std::string id = std::to_string(AccountId(account));
    Sql("UPDATE accounts SET guide_step = 16, pvp_guide = 1, monster_tower_guide = 1 WHERE id = " + id);
    Sql("UPDATE buildings SET level = " + std::to_string(layout.baseLevel) + " WHERE type = 1 AND account_id = " + id);
    for (const auto& t : layout.towers)
      Sql("UPDATE towers SET level = " + std::to_string(t.towerLevel) + " WHERE tower_id = " +
          std::to_string(t.towerId) + " AND account_id = " + id);
    if (more) more(id);
    ASSERT_NO_FATAL_FAILURE(Relogin());
    ASSERT_NO_FATAL_FAILURE(EnterScene());
  }

  BattlePanel* World() const {
    engine::Node* n = UIManager::Current->LayerRoot(Define::UILayer::UI)->FindChild("BattlePanel");
    return n ? n->GetComponent<BattlePanel>() : nullptr;
  }
  SettlementPanel* Result() const {
    engine::Node* n = UIManager::Current->LayerRoot(Define::UILayer::UI)->FindChild("SettlementPanel");
    return n && n->ActiveInHierarchy() ? n->GetComponent<SettlementPanel>() : nullptr;
  }

  // The screen point of a board position.
  engine::Vec2 Screen(float x, float y) const { return World()->towersChild->TransformPoint({x, y, 0}).xy(); }

  // The tower hanging from the pointer, or null.
  static Tower* Hanging() {
    for (const auto& r : BattleSystem::Towers)
      if (Tower* t = r.Get(); t && t->IsAlive() && t->IsBeingPlaced()) return t;
    return nullptr;
  }

  // The row of the tower list that shows tower `id`, or -1.
  int RowOf(int towerId) const {
    for (std::size_t i = 0; i < hud->towerItemList.size(); ++i) {
      const auto& d = hud->towerItemList[i]->towerData;
      if (d && d->TowerId == towerId && hud->towerItemList[i]->GetNode()->ActiveSelf()) return static_cast<int>(i);
    }
    return -1;
  }

  // Drags the hanging tower with the pointer to board x and lets it go there; it falls and lands.
  // The pointer stays high over the board, where no HUD button is.
  void DragAndDrop(Tower* t, float x, const std::string& picture = {}) {
    ASSERT_NE(t, nullptr);
    const float from = t->Position().x + 10;
    engine::input::Pointer::InjectDown(Screen(from, kDragY));
    Frames(1);
    ASSERT_FALSE(Global::IsClickPlaxButton()) << "the pointer is over a button at board y " << kDragY;
    const int steps = 8;
    for (int k = 1; k <= steps; ++k) {
      engine::input::Pointer::InjectMove(Screen(from + (x + 10 - from) * k / steps, kDragY));
      Frames(1);
    }
    ASSERT_EQ(t->Position().x, x) << "the drag did not bring tower " << t->TowerData->TowerId << " to x " << x;
    if (!picture.empty()) {
      EXPECT_FALSE(SavePng(picture).empty());
    }
    engine::input::Pointer::InjectUp(Screen(x + 10, kDragY));
    Frames(1);
    ASSERT_TRUE(t->isCanMove || t->IsMoveComplete) << "the release was refused";
    for (int i = 0; i < 40 && !t->IsMoveComplete; ++i) Frames(1);
    ASSERT_TRUE(t->IsMoveComplete) << "tower " << t->TowerData->TowerId << " did not land";
  }

  // Enters the placement mode, places every tower of the layout as a player does (a tap on the
  // kind's row in the tower list, or the next one of the same kind the board hands out after a
  // landing, dragged with the pointer) and leaves the mode, which saves the layout.
  // A kind is tapped while the base has room for it, so the kind placed most comes last.
  void PlaceFromTheList(const battlesim::Layout& layout, const std::string& dragPicture = {}) {
    ASSERT_NO_FATAL_FAILURE(TapAndWait("EmbattleButton"));
    ASSERT_TRUE(BattleSystem::IsEmbattle);
    std::map<int, int> count;
    for (const auto& t : layout.towers) ++count[t.towerId];
    std::vector<battlesim::LayoutTower> order = layout.towers;
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      if (a.y != b.y) return a.y < b.y;  // what stands on others comes after them
      if (count[a.towerId] != count[b.towerId]) return count[a.towerId] < count[b.towerId];
      return a.towerId < b.towerId;
    });
    bool pictured = false;
    for (const auto& want : order) {
      Tower* t = Hanging();
      const bool facing = want.direction == 0 || (t && static_cast<int>(t->TowerData->Direction) == want.direction);
      if (!t || t->TowerData->TowerId != want.towerId || !facing) {
        const int row = RowOf(want.towerId);
        ASSERT_GE(row, 0) << "no row for tower " << want.towerId;
        const std::string path = "Towers/ScrollView/Viewport/Content/" + std::to_string(row);
        // A tap selects the row and hands out a tower; a tap on the selected row turns it.
        for (int taps = 0; taps < 5; ++taps) {
          ASSERT_NO_FATAL_FAILURE(TapHud(path));
          Frames(2);
          t = Hanging();
          if (t && t->TowerData->TowerId == want.towerId &&
              (want.direction == 0 || static_cast<int>(t->TowerData->Direction) == want.direction))
            break;
        }
      }
      ASSERT_NE(t, nullptr) << "the list handed out no tower " << want.towerId;
      ASSERT_EQ(t->TowerData->TowerId, want.towerId);
      ASSERT_NO_FATAL_FAILURE(DragAndDrop(t, static_cast<float>(want.x), pictured ? "" : dragPicture));
      pictured = true;
      EXPECT_EQ(t->Position().y, want.y) << "tower " << want.towerId << " at x " << want.x << " landed elsewhere";
    }
    ASSERT_NO_FATAL_FAILURE(TapAndWait("EmbattleButton"));
    ASSERT_FALSE(BattleSystem::IsEmbattle);
    ASSERT_TRUE(RunUntilIdle());
  }

  // The layout saved on the server: (tower id, x, y) sorted.
  std::vector<std::tuple<int, int, int>> ServerLayout() {
    std::vector<std::tuple<int, int, int>> out;
    const int64_t id = AccountId(account);  // the store's lock is not taken twice
    game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT tower_id, x, y FROM embattle WHERE account_id = ? ORDER BY position");
      s.Bind(1, id);
      while (s.Step()) out.emplace_back(static_cast<int>(s.Int(0)), static_cast<int>(s.Int(1)), static_cast<int>(s.Int(2)));
      return 0;
    });
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<std::tuple<int, int, int>> Placed(const battlesim::Layout& layout) {
    std::vector<std::tuple<int, int, int>> out;
    for (const auto& t : layout.towers) out.emplace_back(t.towerId, t.x, t.y);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The towers standing on the board now: (tower id, x, y) sorted.
  static std::vector<std::tuple<int, int, int>> Board() {
    std::vector<std::tuple<int, int, int>> out;
    for (const auto& r : BattleSystem::Towers)
      if (Tower* t = r.Get(); t && t->IsAlive() && t->TowerIndex >= 0)
        out.emplace_back(t->TowerData->TowerId, static_cast<int>(t->Position().x), static_cast<int>(t->Position().y));
    std::sort(out.begin(), out.end());
    return out;
  }

  // Every cell of every tower on the board holds that tower's block in the grid.
  static void ExpectEveryCellInTheGrid() {
    for (const auto& r : BattleSystem::Towers) {
      Tower* t = r.Get();
      if (!t || !t->IsAlive() || t->TowerIndex < 0) continue;
      const std::vector<Board::Cell> cells = t->Cells();
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(cells[k].column, cells[k].row));
        EXPECT_TRUE(b && b->Tower.Get() == t)
            << "tower " << t->TowerData->TowerId << " at x " << t->Position().x << ": cell " << k << " ("
            << cells[k].column << "," << cells[k].row << ") not in the grid";
      }
    }
  }

  // Steps at most `seconds` of game time, pumping the network, until `done`.
  bool PlayUntil(const std::function<bool()>& done, double seconds) {
    const int frames = static_cast<int>(seconds * kSecond);
    for (int f = 0; f < frames; ++f) {
      if (done()) return true;
      for (int k = 0; k < 20 && engine::net::ActiveRequests() > 0; ++k) engine::net::PumpWait(1);
      Frames(1);
    }
    return done();
  }

  static std::string SpriteOf(const engine::ui::Image* image) {
    return image && image->GetSprite() ? image->GetSprite()->name : "";
  }
  static std::vector<std::string> StarNames(const SettlementPanel* p) {
    return {SpriteOf(p->stars[0]), SpriteOf(p->stars[1]), SpriteOf(p->stars[2])};
  }
  // The reward slots shown, as (sprite, count text).
  static std::vector<std::pair<std::string, std::string>> Rewards(const SettlementPanel* p) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < p->icons.size(); ++i)
      if (p->icons[i] && p->icons[i]->GetNode()->ActiveInHierarchy())
        out.emplace_back(SpriteOf(p->icons[i]), p->counts[i]->GetText());
    return out;
  }
  // What the slots must show for a reply's gains, in slot order, the empty ones skipped.
  template <class Reply>
  static std::vector<std::pair<std::string, std::string>> RewardsOf(const Reply& r) {
    const std::pair<const char*, int> won[] = {{"diamond", r.add_diamond()}, {"gold", r.add_gold()},
                                               {"food", r.add_food()},       {"wood", r.add_wood()},
                                               {"exp", r.add_exp()},         {"honer", r.add_honer()}};
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [sprite, amount] : won)
      if (amount > 0) out.emplace_back(sprite, std::to_string(amount));
    return out;
  }

  // Taps confirm on the result screen and follows the door home: the board is the player's own
  // again, in PVE, with nothing of the battle left.
  void ConfirmAndGoHome(Define::Door expected) {
    int closes = 0;
    Define::Door closed = Define::Door::Plunder;
    PlayerSystem::EventCloseDoor.Subscribe(this, [&](Define::Door d) { ++closes, closed = d; });
    host->Clear();
    ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/SettlementPanel/ConfirmButton"));
    Frames(kSecond / 2);
    PlayerSystem::EventCloseDoor.UnsubscribeOwner(this);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closed, expected);
    EXPECT_EQ(host->CallsOf("onShowInterstitialAD").size(), 1u);
    Frames(kSecond * 3);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Result(), nullptr) << "the result screen closed behind the door";
    EXPECT_EQ(BattleSystem::Battle, Define::Battle::PVE);
    EXPECT_FALSE(BattleSystem::IsStartGame);
    EXPECT_FALSE(BattleSystem::IsSettlement);
    EXPECT_TRUE(MonsterSystem::Monsters.empty());
    EXPECT_TRUE(Shown("WaveStartButton"));
    EXPECT_TRUE(Shown("EmbattleButton"));
  }

  // Board y of the drag: high over the board, below the HUD's counters.
  static constexpr float kDragY = 560;

  engine::device::RecordingHost* host = nullptr;
  std::vector<PanelArgs> results;
};

}  // namespace e2etest
