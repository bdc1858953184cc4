#pragma once
// A world panel after a login, in embattle mode past the tutorial, with helpers to make towers
// of any kind, drag them with the real pointer and step the board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/board/block.h"
#include "battle/hubs/battle_system.h"
#include "battle/tower/tower.h"
#include "battle/world/world_fixture.h"
#include "data/tables/global_config.h"
#include "engine/input/pointer.h"
#include "framework/core/global.h"
#include "player/player_system.h"
#include "player/records/player_data.h"

namespace towertest {

class TowerBoard : public worldtest::WorldPanel {
 protected:
  void SetUp() override {
    WorldPanel::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  }

  // Shows the board (after any layout was seeded) and enters embattle mode past the tutorial.
  void OpenBoard() {
    PlayerData::GuideStep = 16;
    panel = ShowWorld();
    ASSERT_NE(panel, nullptr);
    Frames(1);
    BattleSystem::OnEmbattle(true);
  }

  // The level-1 record of the first tower kind with that footprint (or of that kind).
  static std::shared_ptr<TowerData> KindWithBox(int boxType) {
    for (const auto& r : GlobalConfig::towerList)
      if (r && r->box_type() == boxType && r->tower_level() == 1) return KindOf(r->tower_type());
    return nullptr;
  }
  static std::shared_ptr<TowerData> KindOf(int towerType, Define::Direction d = Define::Direction::Up) {
    auto data = std::make_shared<TowerData>();
    data->TowerId = 100 + towerType;
    data->SetTowerLevel(1);
    data->Direction = d;
    return data->Reference ? data : nullptr;
  }

  // A new tower to place, made by the panel as the tower list does.
  Tower* NewTower(const std::shared_ptr<TowerData>& kind, int column = 18) {
    BattleSystem::RoundedX = column;
    BattleSystem::OnRestoreTower();
    BattleSystem::OnRefreshTower(kind);
    Frames(1);
    Tower* t = BattleSystem::Towers.empty() ? nullptr : BattleSystem::Towers.back().Get();
    return t && t->IsBeingPlaced() ? t : nullptr;
  }

  // The screen point of a board position.
  engine::Vec2 Screen(float x, float y) const { return panel->towersChild->TransformPoint({x, y, 0}).xy(); }

  // Presses at board (x, y), moves there over a frame, and releases when asked.
  void Press(float x, float y) {
    engine::input::Pointer::InjectDown(Screen(x, y));
    Frames(1);
  }
  void MoveTo(float x, float y) {
    engine::input::Pointer::InjectMove(Screen(x, y));
    Frames(1);
  }
  void Release(float x, float y) {
    engine::input::Pointer::InjectUp(Screen(x, y));
    Frames(1);
  }
  // Drags to the column of board x (high in the air, clear of buttons, the pointer inside the
  // column) and lets go there.
  void DropAt(float x) {
    Press(x + 10, kAirY);
    MoveTo(x + 10, kAirY);
    Release(x + 10, kAirY);
  }

  // Steps until no tower falls any more (at most `frames` frames).
  void Settle(int frames = 60) {
    for (int i = 0; i < frames; ++i) {
      bool falling = false;
      for (Tower* tw : Tower::Registry()) falling = falling || tw->isCanMove || tw->IsCanAgainMove;
      if (!falling) return;
      Frames(1);
    }
  }

  // Text picture of the tower grid rows y1..y0 over columns x0..x1: the placement number of
  // the cell's tower, '.' for none.
  static std::string GridPicture(int x0, int x1, int y0, int y1) {
    std::string s;
    for (int y = y1; y >= y0; --y) {
      for (int x = x0; x <= x1; ++x) {
        const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(x, y));
        s += !b ? '.' : b->IsLadder ? 'L' : static_cast<char>('0' + (b->TowerIndex % 10));
      }
      s += '\n';
    }
    return s;
  }

  static constexpr float kAirY = 600;
  BattlePanel* panel = nullptr;
};

}  // namespace towertest
