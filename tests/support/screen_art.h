#pragma once
// A framework test world that draws: an offscreen 1280 x 720 renderer, the reference data and
// the seven sample sprite atlases registered as the content update registers them, a scene
// canvas with a panel manager, and pixel reads and PNG captures under <build>/screenshots.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/tables/global_config.h"
#include "engine/content/package.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/assets.h"
#include "support/framework_harness.h"
#include "support/table_test_util.h"

namespace screentest {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Brightness() const { return r + g + b; }
  // Neither channel far from the others: what the grey material leaves.
  bool Greyish(int spread = 24) const {
    return std::abs(r - g) <= spread && std::abs(g - b) <= spread && std::abs(r - b) <= spread;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

class ArtWorld : public fwtest::World {
 protected:
  std::unique_ptr<engine::render::Renderer> MakeRenderer() override {
    auto r = engine::render::SdlRenderer::CreateOffscreen(1280, 720);
    renderer = r.get();
    return r;
  }
  void SetUp() override {
    World::SetUp();
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())))
        << "build the content first";
    const auto out = std::filesystem::path(RAMPARTS_BINARY_DIR) / "content/out/res/spriteatlases";
    for (const char* atlas : {Define::SpriteAtlas::Common, Define::SpriteAtlas::Tower, Define::SpriteAtlas::Monster,
                              Define::SpriteAtlas::Item, Define::SpriteAtlas::Settlement, Define::SpriteAtlas::Custom,
                              Define::SpriteAtlas::Setup}) {
      auto pkg = engine::content::Package::FromFile(out / (std::string(atlas) + ".spriteatlas"));
      ASSERT_NE(pkg, nullptr) << atlas;
      packages.push_back(pkg);
      auto sheet = pkg->MainAsset()->As<engine::render::SpriteAtlas>();
      engine::ui::SpriteAtlases::Register(atlas, sheet);
      Global::SpriteAtlases[atlas] = sheet;
    }
    shots = std::filesystem::path(RAMPARTS_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    manager = MakeManager();
    Frames(1);
  }
  void TearDown() override {
    if (canvasNode) engine::Destroy(canvasNode);
    Frames(1);
    engine::ui::SpriteAtlases::Clear();
    Global::SpriteAtlases.clear();
    GlobalConfig::InitBin();
    World::TearDown();
  }
  // Lays the frame out and writes it as <build>/screenshots/<name>.
  void Shot(const std::string& name) {
    Frames(1);
    EXPECT_TRUE(ui->SaveScreenshot((shots / name).string())) << name;
  }
  // Screen pixel of the last frame, y down.
  Rgb At(int x, int y) {
    const std::uint32_t v = renderer->ReadPixel(x, y);
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff)};
  }
  // The centre of a node's rectangle in screen pixels, y down.
  std::pair<int, int> Centre(engine::Node* n) {
    const engine::Vec2 p = Driver().ScreenPointOf(*n);
    return {static_cast<int>(p.x), 720 - static_cast<int>(p.y)};
  }

  engine::render::Renderer* renderer = nullptr;
  std::vector<std::shared_ptr<engine::content::Package>> packages;
  std::filesystem::path shots;
  UIManager* manager = nullptr;
};

}  // namespace screentest
