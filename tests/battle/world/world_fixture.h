#pragma once
// The world panel on the real client after a login to the local game server: the UI, model
// and effect packages of the build's content preloaded, a fixed step of 1/64 s (exact in
// binary, so the table's times fall on whole frames), the result screen recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "battle/world/battle_panel.h"
#include "engine/physics/box_collider2d.h"
#include "protocol/proto_id.h"
#include "support/screen_fixture.h"

namespace worldtest {

inline constexpr double kStep = 1.0 / 64.0;

// One monster made by the panel, as its log line tells it.
struct Spawn {
  int frame = 0;  // frames after the battle started
  int wave = 0;
  int monsterId = 0;
};

class WorldPanel : public screentest::ScreenWorld {
 protected:
  void SetUp() override {
    engine::physics::RegisterComponents();  // the battle models carry bodies and colliders
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(PreloadBattleContent());
    e->SetFixedStep(kStep);
    BattlePanel::ShowSettlementPanel = [this](const PanelArgs& args) { results.push_back(args); };
  }
  void TearDown() override {
    BattlePanel::ShowSettlementPanel = nullptr;
    ScreenWorld::TearDown();
  }

  // Effects, then models, as the content update loads them after the UI.
  void PreloadBattleContent() {
    for (auto routine : {&AssetLoader::LoadEffects, &AssetLoader::LoadModels}) {
      engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(routine());
      for (int i = 0; i < 1200 && h.IsRunning(); ++i) e->StepFrames(1);
      ASSERT_FALSE(h.IsRunning()) << "battle content preload did not end";
    }
    ASSERT_NE(AssetLoader::GetBundle(AssetLoader::GetModelPath("Monster")), nullptr);
    ASSERT_NE(AssetLoader::GetBundle(AssetLoader::GetEffectPath("Bomb")), nullptr);
  }

  BattlePanel* ShowWorld() {
    BattlePanel* p = UIManager::ShowPanel<BattlePanel>();
    EXPECT_NE(p, nullptr);
    return p;
  }

  // Saved layout rows for `who` on the server: (tower id, x, y) in placement order.
  struct Saved {
    int towerId;
    int x, y;
    int direction = 1;
  };
  void SeedLayout(const std::string& who, const std::vector<Saved>& layout) {
    const std::string id = std::to_string(AccountId(who));
    Sql("DELETE FROM embattle WHERE account_id = " + id);
    for (std::size_t i = 0; i < layout.size(); ++i) {
      const Saved& s = layout[i];
      Sql("INSERT INTO embattle (account_id, position, tower_id, tower_index, direction, x, y) VALUES (" + id + ", " +
          std::to_string(i) + ", " + std::to_string(s.towerId) + ", " + std::to_string(i) + ", " +
          std::to_string(s.direction) + ", " + std::to_string(s.x) + ", " + std::to_string(s.y) + ")");
    }
  }
  // A tower kind the player owns with that footprint, or 0.
  static int OwnedTower(int boxType) {
    for (const auto& t : PlayerSystem::TowerDatas)
      if (t && t->Reference && t->Reference->box_type() == boxType) return t->TowerId;
    return 0;
  }

  // The monsters the panel has made since the log mark, from its spawn lines.
  std::vector<Spawn> SpawnsSince(std::size_t mark, const std::vector<int>& frameOfLine) const {
    std::vector<Spawn> out;
    for (std::size_t i = mark; i < logLines.size(); ++i) {
      const std::string& l = logLines[i];
      const std::string waveKey = "生成怪物波数:", idKey = " 生成怪物ID:";
      auto w = l.find(waveKey), m = l.find(idKey);
      if (w == std::string::npos || m == std::string::npos) continue;
      Spawn s;
      s.wave = std::stoi(l.substr(w + waveKey.size()));
      s.monsterId = std::stoi(l.substr(m + idKey.size()));
      s.frame = i < frameOfLine.size() ? frameOfLine[i] : -1;
      out.push_back(s);
    }
    return out;
  }

  // Steps `frames` frames, noting for each new log line the frame it appeared in (1-based).
  void StepNoting(int frames, std::vector<int>& frameOfLine, int& frame) {
    for (int k = 0; k < frames; ++k) {
      e->StepFrames(1);
      ++frame;
      frameOfLine.resize(logLines.size(), frame);
    }
  }

  int LiveTowers() const {
    return static_cast<int>(std::count_if(BattleSystem::Towers.begin(), BattleSystem::Towers.end(),
                                           [](const engine::Ref<Tower>& r) { return r.Get() && r.Get()->IsAlive(); }));
  }

  std::vector<PanelArgs> results;
};

}  // namespace worldtest
