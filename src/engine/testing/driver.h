#pragma once
#include <SDL2/SDL_keycode.h>

#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine::ui {
class UiRuntime;
}

namespace engine::testkit {

// Plays the game like a person would, through the real input path: pointer
// presses are injected at a node's centre and go through the event system's
// raycast, so a node under another one, hidden or outside the screen does
// not get them. Used by tests and by the client's script option.
class Driver {
 public:
  explicit Driver(Engine& engine, ui::UiRuntime* ui = nullptr);

  // An active node by path from a root ("Canvas/UI/OptionsPanel/OkButton")
  // or by name; null when there is none.
  Node* Find(std::string_view path) const;
  // The centre of the node's rectangle on the screen (its position without one).
  Vec2 ScreenPointOf(const Node& node) const;

  // False (see LastError) when the node is missing. Each steps one frame.
  bool Press(std::string_view path);
  bool Release(std::string_view path);
  // Press, one frame, release, one frame.
  bool Click(std::string_view path);
  void PressAt(Vec2 screen);
  void ReleaseAt(Vec2 screen);
  void ClickAt(Vec2 screen);
  // Typed text and keys reach the focused input field in the next frame.
  void Type(const std::string& utf8);
  void Key(SDL_Keycode key);

  void StepFrames(std::int64_t frames);
  void StepSeconds(double seconds);
  // Steps until the node is active, at most `seconds`; false on time-out.
  bool WaitFor(std::string_view path, double seconds);
  // The text of a Text or an InputField on the node (empty without).
  std::string TextOf(std::string_view path) const;
  // Draws a frame now and writes it as a PNG.
  bool Screenshot(const std::string& path);

  // Runs a script; false at the first failing line (see LastError).
  //   frames N | seconds S | click PATH | press PATH | release PATH
  //   type TEXT | key backspace|return|escape | screenshot FILE
  //   wait PATH [SECONDS] | expect-active PATH | expect-inactive PATH
  //   expect-text PATH TEXT
  // One command a line; '#' starts a comment; "double quotes" hold spaces.
  bool RunScript(const std::string& text);
  bool RunScriptFile(const std::string& file);
  const std::string& LastError() const { return error_; }

 private:
  bool Fail(std::string message);
  Engine& engine_;
  ui::UiRuntime* ui_;
  std::string error_;
};

}  // namespace engine::testkit
