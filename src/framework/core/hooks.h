#pragma once
// Seams through which the framework reaches screens and services that are built elsewhere
// (version check, login, tutorial, HUD, world panel, device bridge, sound). Each one is empty until its owner fills it at start-up; an empty seam
// is a safe no-op (or a neutral answer), so the framework runs without its neighbours.
#include <functional>
#include <string>
#include <utility>

#include "framework/core/define.h"

namespace engine {
class Node;
class Component;
}  // namespace engine

struct Hooks {
  // Start scene, first start: attach the version check to the entry's node.
  static inline std::function<void(engine::Node& entry)> AttachVersionCheck;
  // Login screen on layer UI, no arguments.
  static inline std::function<void()> ShowLoginPanel;
  // Tutorial overlay on layer Top with one argument.
  static inline std::function<void(Define::GuideType)> ShowGuidePanel;
  // The same with a second argument, the node the hint points at (screens' tutorial steps).
  static inline std::function<void(Define::GuideType, engine::Node* target)> ShowGuidePanelAt;
  // Hides the tutorial overlay on layer Top.
  static inline std::function<void()> CloseGuidePanel;
  // Game scene: battle HUD, then world panel, both on layer UI.
  static inline std::function<void()> ShowGamePanel;
  static inline std::function<void()> ShowBattlePanel;
  // Persistent device bridge, made on first touch.
  static inline std::function<void()> TouchDeviceBridge;
  // Sound service; empty until the content update has made it.
  static inline std::function<void(const std::string&)> PlayMusic;
  static inline std::function<void(const std::string&)> PlaySound;

  // Calls a seam when it is filled; answers `fallback` otherwise.
  template <typename F, typename... A>
  static void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
  }
  template <typename R, typename F>
  static R Ask(const F& f, R fallback) {
    return f ? f() : fallback;
  }
};
