#pragma once
#include <SDL2/SDL_keycode.h>

#include <string>
#include <vector>

#include "engine/core/math.h"

union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::input {

// One touch-like pointer and the keyboard text, as seen in the current frame.
// Positions are screen pixels with the origin at the bottom-left and y up
// (the space UI world corners are in).
//
// SDL mouse and finger events and injected events queue up and take effect
// in the next frame's input phase, in the order they came.
class Pointer {
 public:
  static Vec2 Position();
  // Moved by this much since the last frame.
  static Vec2 Delta();
  static bool Held();
  // Went down / up during this frame.
  static bool Pressed();
  static bool Released();
  // Wheel movement this frame (y > 0: away from the user).
  static Vec2 Wheel();

  // Test and driver injection (screen pixels, y up).
  static void InjectMove(Vec2 position);
  static void InjectDown(Vec2 position);
  static void InjectUp(Vec2 position);
  static void InjectWheel(Vec2 delta);
};

class Keyboard {
 public:
  // Text typed this frame (UTF-8), from SDL text input or injected.
  static const std::string& Text();
  // Keys pressed this frame (SDLK_BACKSPACE, SDLK_RETURN, ...).
  static const std::vector<SDL_Keycode>& KeysDown();
  static bool KeyDown(SDL_Keycode key);

  static void InjectText(const std::string& utf8);
  static void InjectKey(SDL_Keycode key);
  // Asks the platform for text input (on-screen keyboard, IME) while a field has focus.
  static void StartTextInput();
  static void StopTextInput();
};

// Screen height used to flip SDL's y-down window coordinates.
void SetScreenHeight(int pixels);
int ScreenHeight();

// Hooks the pointer and keyboard into an engine: SDL events are collected by
// its event hook and applied in its input phase. Drops any state of an
// earlier engine.
void Install(Engine& engine);
void Uninstall(Engine& engine);
// Applies the queued events as the input phase does (for tests without an engine).
void BeginFrame();
// Feeds one SDL event (what the engine's event hook does).
void HandleSdlEvent(const SDL_Event& ev);

}  // namespace engine::input
