#pragma once
// The building and training screens shown directly, on records filled by hand: the headless
// engine and UI of framework_harness.h drawing offscreen at 1280 x 720, the build's UI packages
// and sprite atlases, the real tables, a server clock the test sets, the tutorial overlay's
// seams recorded. Requests the screens send stay queued in the transport (none exists here), so
// a test reads them back by id.
#include <filesystem>
#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/content/package.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/assets.h"
#include "framework/popups/waiting_panel.h"
#include "player/server_time.h"
#include "protocol/http/http_game_network.h"
#include "support/framework_harness.h"
#include "support/player_state.h"
#include "support/table_test_util.h"

namespace homescreens {

namespace fs = std::filesystem;

class World : public fwtest::World {
 protected:
  std::unique_ptr<engine::render::Renderer> MakeRenderer() override {
    return engine::render::SdlRenderer::CreateOffscreen(1280, 720);
  }
  void SetUp() override {
    fwtest::World::SetUp();
    playertest::ResetPlayerState();
    HttpGameNetwork::ResetForTests();
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));
    const fs::path out = fs::path(RAMPARTS_BINARY_DIR) / "content/out/res/spriteatlases";
    Global::SpriteAtlases.clear();
    for (const char* atlas : {Define::SpriteAtlas::Common, Define::SpriteAtlas::Tower, Define::SpriteAtlas::Monster,
                              Define::SpriteAtlas::Item, Define::SpriteAtlas::Settlement, Define::SpriteAtlas::Custom,
                              Define::SpriteAtlas::Setup}) {
      auto pkg = engine::content::Package::FromFile(out / (std::string(atlas) + ".spriteatlas"));
      ASSERT_NE(pkg, nullptr) << "the build writes the sample content: " << atlas;
      packages.push_back(pkg);
      engine::ui::SpriteAtlases::Register(atlas, pkg->MainAsset()->As<engine::render::SpriteAtlas>());
    }
    Global::InitSpriteAtlases();
    Hooks::ShowGuidePanel = [this](Define::GuideType g) { calls.log.push_back("guide:" + std::to_string(static_cast<int>(g))); };
    Hooks::ShowGuidePanelAt = [this](Define::GuideType g, engine::Node* target) {
      calls.log.push_back("guide:" + std::to_string(static_cast<int>(g)) + ":" + (target ? target->Name() : "-"));
    };
    Hooks::CloseGuidePanel = [this] { calls.log.push_back("guide-close"); };
    manager = MakeManager();
    Frames(1);
    SetClock(DateTime::FromParts(2026, 1, 1, 12, 0, 0));
  }
  void TearDown() override {
    Hooks::ShowGuidePanelAt = nullptr;
    Hooks::CloseGuidePanel = nullptr;
    engine::ui::SpriteAtlases::Clear();
    Global::SpriteAtlases.clear();
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
    GlobalConfig::InitBin();
    fwtest::World::TearDown();
  }

  // The server clock as a reply would set it; it ticks on by itself every 0.1 s.
  void SetClock(const DateTime& t) {
    Singleton<ServerTime>::Instance();
    PlayerSystem::OnRefreshServerTime(t.UnixMilliseconds());
  }
  DateTime Now() { return Singleton<ServerTime>::Instance()->DateTime; }

  // A new account's records: every building at `level`, the stock of every monster kind empty.
  void NewAccount(int level = 1) {
    PlayerData::Gold = PlayerData::Food = PlayerData::Wood = 1000;
    PlayerData::Diamond = 100;
    PlayerData::MainBaseLevel = PlayerData::GoldBaseLevel = PlayerData::FoodBaseLevel = level;
    PlayerData::WoodBaseLevel = PlayerData::MonsterTowerLevel = level;
    PlayerData::GuideStep = Define::GuideStep::CompleteGuideStep;
    PlayerData::MonsterTowerGuide = true;
    MonsterSystem::PVPMonsterDatas.clear();
    for (const auto& row : GlobalConfig::pvpMonsterList) {
      auto d = std::make_shared<PVPMonsterData>();
      d->MonsterId = row->id();
      d->Reference = row;
      MonsterSystem::PVPMonsterDatas.push_back(d);
    }
  }

  // Ids of the requests the screens queued, oldest first; the queue and the blocker are emptied.
  std::vector<int> Sent() {
    std::vector<int> ids;
    for (const auto& f : HttpGameNetwork::msgBufList) ids.push_back(f.frame.id);
    HttpGameNetwork::msgBufList.clear();
    UIManager::ClosePanel<WaitingPanel>(Define::UILayer::Top);
    return ids;
  }

  engine::Node* Panel(const std::string& name) { return manager->UI ? manager->UI->FindChild(name) : nullptr; }
  std::string TextAt(const std::string& path) { return Driver().TextOf(path); }
  // The PNG under <build>/screens for a look by eye.
  void Png(const std::string& name) {
    const fs::path dir = fs::path(RAMPARTS_BINARY_DIR) / "screens";
    fs::create_directories(dir);
    EXPECT_TRUE(Driver().Screenshot((dir / (name + ".png")).string())) << name;
  }

  UIManager* manager = nullptr;
  std::vector<std::shared_ptr<engine::content::Package>> packages;
};

}  // namespace homescreens
