#pragma once
// The client headless with a HUD-like parent and the two pools of the yield flight made as the
// HUD makes them, from the build's UI packages and sprite atlases.
#include "battle/factory/yield_factories.h"
#include "battle/yield/add_item.h"
#include "engine/ui/rect_transform.h"
#include "framework/content/global_pools.h"
#include "player/player_system.h"
#include "support/screen_fixture.h"

namespace yieldtest {

class YieldWorld : public screentest::ScreenWorld {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenWorld::SetUp());
    MakeHud();
  }
  void TearDown() override {
    PlayerSystem::EventRefreshResources.UnsubscribeOwner(this);
    ScreenWorld::TearDown();
  }

  // The parent the HUD hands to the flight, and its two pools.
  void MakeHud() {
    hud = engine::Node::Create("GamePanel");
    hud->AddComponent<engine::ui::RectTransform>();
    hud->SetParent(UIManager::Current->UI);
    Global::AddUIObjectPool<ItemFactory>("Item", 10, 2);
    Global::AddUIObjectPool<AddItemFactory>("AddItem", 10, 2);
    ASSERT_NE(ItemFactory::Instance, nullptr);
    ASSERT_NE(AddItemFactory::Instance, nullptr);
    PlayerSystem::EventRefreshResources.Subscribe(this, [this] { ++refreshes; });
    Frames(1);
  }

  // The "+N" label now shown under the HUD, or null.
  AddItem* LiveLabel() const {
    for (const auto& c : hud->Children())
      if (c->ActiveSelf())
        if (auto* a = c->GetComponent<AddItem>()) return a;
    return nullptr;
  }

  engine::Node* hud = nullptr;
  int refreshes = 0;
};

}  // namespace yieldtest
