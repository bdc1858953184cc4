/*
 * Registers the two scenes with the engine as builder functions, together with the component their
 * templates name. Each builder gets its root node from BuildSceneRoot, which reads a JSON file
 * under the content sources, and then adds the scene's entry component to it. A broken file is
 * logged and replaced by a bare canvas.
 */
#include "framework/startup/scenes.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/content/node_template.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/button_effect.h"
#include "framework/content/content_source.h"
#include "framework/core/define.h"
#include "framework/startup/game_scenes_manager.h"
#include "framework/popups/loading_panel.h"
#include "framework/core/mdebug.h"
#include "framework/startup/start_game.h"
#include "framework/startup/start_options.h"

namespace {

// The scene's root canvas from its scene file; a bare canvas when the file is unusable, so the
// entry still runs and logs what is missing.
engine::Node* BuildSceneRoot(const char* file) {
  const auto path = ContentSourceRoot() / "scenes" / file;
  std::ifstream in(path, std::ios::binary);
  // With exceptions switched off, malformed JSON comes back as a discarded value, which the test
  // below catches.
  auto doc = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  // Preset reason for the log; BuildNodeTemplate receives the same string for its own failures.
  std::string error = in ? "not valid JSON" : "not found";
  if (in && !doc.is_discarded()) {
    if (auto tpl = engine::content::BuildNodeTemplate(doc, &error)) return engine::Instantiate(*tpl, nullptr);
  }
  engine::log::Error("scene file " + path.string() + ": " + error);
  engine::Node* root = engine::Node::Create("Canvas");
  root->AddComponent<engine::ui::RectTransform>();
  root->AddComponent<engine::ui::Canvas>();
  return root;
}

}  // namespace

void RegisterFrameworkComponents() {
  auto& reg = engine::ComponentRegistry::Global();
  // The registry is global, so the check lets this function run more than once.
  if (!reg.Has("ButtonEffect")) reg.Register<ButtonEffect>("ButtonEffect");
}

void RegisterScenes(engine::Engine& engine) {
  engine.Scenes().Register(Define::Scene::Login, "Login", [] {
    engine::Node* root = BuildSceneRoot("start.json");
    auto* entry = root->AddComponent<StartGame>();
    // Read when the scene is built, not when it is registered, so options parsed in between still
    // count.
    entry->server = StartOptions::Current().server;
    entry->isShowLog = StartOptions::Current().showLog;
    if (engine::Node* bar = root->FindChild("LoadingPanel")) {
      bar->AddComponent<LoadingPanel>();
    } else {
      engine::log::Error("start scene has no LoadingPanel");
    }
  });
  engine.Scenes().Register(Define::Scene::Game, "Game", [] {
    engine::Node* root = BuildSceneRoot("game.json");
    root->AddComponent<GameScenesManager>();
  });
}
