#pragma once
// The world panel of a logged-in player with the door on the "Top" layer, the battle content
// preloaded, a fixed step of 1/64 s (the door's 1 s, 1.5 s and 2 s fall on whole frames), the
// host bridge recording every call, and a log of the hub events the door's steps raise, each
// with the frame it came in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/world/battle_panel.h"
#include "engine/device/recording_host.h"
#include "screens/door/door_panel.h"
#include "screens/result/settlement_panel.h"
#include "support/screen_fixture.h"

namespace doortest {

inline constexpr double kStep = 1.0 / 64.0;
inline constexpr int kSecond = 64;

struct Logged {
  int frame;
  std::string what;
};

class DoorWorld : public screentest::ScreenWorld {
 protected:
  void SetUp() override {
    auto h = std::make_unique<engine::device::RecordingHost>();
    host = h.get();
    engine::device::SetHost(std::move(h));
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(PreloadBattleContent());
    ASSERT_TRUE(RunUntil([] { return SoundManager::Instance && !SoundManager::Instance->audioClip.empty(); }, 30));
    e->SetFixedStep(kStep);
    Watch();
  }
  void TearDown() override {
    Unwatch();
    ScreenWorld::TearDown();
    engine::device::SetHost(nullptr);
  }

  // A fresh account on its home base: the world panel, then the door as the HUD shows it.
  void Enter(int openLevels = 1) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    Sql("UPDATE accounts SET guide_step = 16, pvp_guide = 1, monster_tower_guide = 1, custom = " +
        std::to_string(openLevels) + " WHERE id = " + std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    PlayerData::CurrentCustom = 1;
    world = UIManager::ShowPanel<BattlePanel>();
    ASSERT_NE(world, nullptr);
    door = UIManager::ShowPanel<DoorPanel>(Define::UILayer::Top);
    ASSERT_NE(door, nullptr);
    Frames(1);
    steps.clear();
    frame = 0;
  }

  // Steps n frames, counting them for the step log.
  void Step(int n) {
    for (int k = 0; k < n; ++k) {
      ++frame;  // what happens in this frame is logged with its number
      e->StepFrames(1);
    }
  }
  // The frame of the first logged step `what` at or after `from`, or -1.
  int FrameOf(const std::string& what, int from = 0) const {
    for (const auto& s : steps)
      if (s.what == what && s.frame >= from) return s.frame;
    return -1;
  }
  int CountOf(const std::string& what) const {
    int n = 0;
    for (const auto& s : steps) n += s.what == what;
    return n;
  }

  float LeftX() const { return door->left->LocalPosition().x; }
  float RightX() const { return door->right->LocalPosition().x; }
  bool MusicPlaying() const {
    auto* src = SoundManager::Instance ? SoundManager::Instance->MusicSource() : nullptr;
    return src && src->IsPlaying();
  }
  std::string MusicName() const {
    auto* src = SoundManager::Instance ? SoundManager::Instance->MusicSource() : nullptr;
    return src && src->Clip() && src->IsPlaying() ? src->Clip()->Name() : "";
  }
  bool PanelShown(const char* name, Define::UILayer layer = Define::UILayer::UI) const {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(layer) : nullptr;
    engine::Node* n = root ? root->FindChild(name) : nullptr;
    return n && n->ActiveInHierarchy();
  }
  SettlementPanel* Result() const {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::UI) : nullptr;
    engine::Node* n = root ? root->FindChild("SettlementPanel") : nullptr;
    return n ? n->GetComponent<SettlementPanel>() : nullptr;
  }
  // Host calls of that method since the last Clear.
  std::size_t HostCalls(const char* method) const { return host->CallsOf(method).size(); }
  std::vector<std::string> Analytics() const {
    std::vector<std::string> out;
    for (const auto& r : host->CallsOf("setAnalytics")) out.push_back(std::get<std::string>(r.args.at(0)));
    return out;
  }

  engine::device::RecordingHost* host = nullptr;
  BattlePanel* world = nullptr;
  DoorPanel* door = nullptr;
  std::vector<Logged> steps;
  int frame = 0;

 private:
  void Note(const std::string& what) { steps.push_back({frame, what}); }
  void Watch() {
    BattleSystem::EventShowCanGetResources.Subscribe(this, [this] { Note("loot"); });
    BattleSystem::EventClearTowers.Subscribe(this, [this] { Note("clearTowers"); });
    BattleSystem::EventInitPVETowers.Subscribe(this, [this] {
      Note(std::string("initPVE:") + (BattleSystem::Battle == Define::Battle::PVE ? "PVE" : "PVP"));
    });
    BattleSystem::EventResetGame.Subscribe(this, [this] { Note("reset"); });
    MonsterSystem::EventClearMonsters.Subscribe(this, [this] { Note("clearMonsters"); });
    PlayerSystem::EventOpenDoor.Subscribe(this, [this](Define::Door d) { Note("open:" + std::to_string(static_cast<int>(d))); });
  }
  void Unwatch() {
    BattleSystem::EventShowCanGetResources.UnsubscribeOwner(this);
    BattleSystem::EventClearTowers.UnsubscribeOwner(this);
    BattleSystem::EventInitPVETowers.UnsubscribeOwner(this);
    BattleSystem::EventResetGame.UnsubscribeOwner(this);
    MonsterSystem::EventClearMonsters.UnsubscribeOwner(this);
    PlayerSystem::EventOpenDoor.UnsubscribeOwner(this);
  }
};

}  // namespace doortest
