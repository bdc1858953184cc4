#pragma once
// The game's two scenes and the components its content templates name.
namespace engine {
class Engine;
}

// Registers the framework's template components ("ButtonEffect") with the engine's registry.
void RegisterFrameworkComponents();

// Scene 0 (start) and 1 (game), each built from its scene file under the content sources with
// its entry component on the root canvas. The start scene takes its server profile and log
// switch from StartOptions::Current().
void RegisterScenes(engine::Engine& engine);
