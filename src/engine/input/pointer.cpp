/*
 * Turns SDL events and injected input into a per-frame snapshot of one pointer and the keyboard.
 * HandleSdlEvent and the Inject functions append to one queue; BeginFrame drains it in order, and
 * the getters read the result unchanged until the next BeginFrame. The address of the shared state
 * also serves as the key under which Install registers its hooks and Uninstall finds them.
 */
#include "engine/input/pointer.h"

#include <SDL2/SDL.h>

#include "engine/core/engine.h"

namespace engine::input {
namespace {

// The kind decides which field counts: v is a position for Move, Down and Up but a movement for
// Wheel.
struct Queued {
  enum Kind { Move, Down, Up, Wheel, Text, Key } kind;
  Vec2 v;
  std::string text;
  SDL_Keycode key = 0;
};

struct State {
  Vec2 position, last_position, delta, wheel;
  // held carries over between frames, while pressed and released last for one. A down and an up in
  // the same frame leave both set and held false.
  bool held = false, pressed = false, released = false;
  std::string text;
  std::vector<SDL_Keycode> keys;
  std::vector<Queued> queue;
  int screen_height = 720;
};

State& S() {
  static State s;
  return s;
}

// Uses the height of the window the event came from, else the set screen height. With a height of
// 720, an SDL y of 100 becomes 620.
int FlipY(int y, Uint32 window_id) {
  int h = S().screen_height;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Window* w = SDL_GetWindowFromID(window_id)) {
      int ww = 0;
      SDL_GetWindowSize(w, &ww, &h);
    }
  }
  return h - y;
}

}  // namespace

Vec2 Pointer::Position() { return S().position; }
Vec2 Pointer::Delta() { return S().delta; }
bool Pointer::Held() { return S().held; }
bool Pointer::Pressed() { return S().pressed; }
bool Pointer::Released() { return S().released; }
Vec2 Pointer::Wheel() { return S().wheel; }

void Pointer::InjectMove(Vec2 p) { S().queue.push_back({Queued::Move, p, {}, 0}); }
void Pointer::InjectDown(Vec2 p) { S().queue.push_back({Queued::Down, p, {}, 0}); }
void Pointer::InjectUp(Vec2 p) { S().queue.push_back({Queued::Up, p, {}, 0}); }
void Pointer::InjectWheel(Vec2 d) { S().queue.push_back({Queued::Wheel, d, {}, 0}); }

const std::string& Keyboard::Text() { return S().text; }
const std::vector<SDL_Keycode>& Keyboard::KeysDown() { return S().keys; }
bool Keyboard::KeyDown(SDL_Keycode key) {
  for (auto k : S().keys)
    if (k == key) return true;
  return false;
}
void Keyboard::InjectText(const std::string& utf8) { S().queue.push_back({Queued::Text, {}, utf8, 0}); }
void Keyboard::InjectKey(SDL_Keycode key) { S().queue.push_back({Queued::Key, {}, {}, key}); }
void Keyboard::StartTextInput() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}
void Keyboard::StopTextInput() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

void SetScreenHeight(int pixels) { S().screen_height = pixels; }
int ScreenHeight() { return S().screen_height; }

void HandleSdlEvent(const SDL_Event& ev) {
  auto& q = S().queue;
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
      q.push_back({Queued::Move, Vec2(float(ev.motion.x), float(FlipY(ev.motion.y, ev.motion.windowID))), {}, 0});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      q.push_back({ev.type == SDL_MOUSEBUTTONDOWN ? Queued::Down : Queued::Up,
                   Vec2(float(ev.button.x), float(FlipY(ev.button.y, ev.button.windowID))), {}, 0});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Normalised touch coordinates over the window.
      int w = 0, h = S().screen_height;
      // Without a focused window w stays 0 and the touch is dropped, as x cannot be scaled. In an
      // 800 by 600 window, a touch at (0.25, 0.25) becomes (200, 450).
      if (SDL_Window* win = SDL_GetMouseFocus()) SDL_GetWindowSize(win, &w, &h);
      if (w <= 0) break;
      Vec2 p(ev.tfinger.x * w, h - ev.tfinger.y * h);
      auto kind = ev.type == SDL_FINGERDOWN ? Queued::Down : ev.type == SDL_FINGERUP ? Queued::Up : Queued::Move;
      q.push_back({kind, p, {}, 0});
      break;
    }
    case SDL_MOUSEWHEEL:
      q.push_back({Queued::Wheel, Vec2(ev.wheel.preciseX, ev.wheel.preciseY), {}, 0});
      break;
    case SDL_TEXTINPUT:
      q.push_back({Queued::Text, {}, ev.text.text, 0});
      break;
    case SDL_KEYDOWN:
      // SDL sends key repeats as key-down events too, so a key kept down can appear again in later
      // frames.
      q.push_back({Queued::Key, {}, {}, ev.key.keysym.sym});
      break;
    default:
      break;
  }
}

void BeginFrame() {
  State& s = S();
  // One-frame values are cleared before the queue is applied; position and held carry over.
  s.pressed = s.released = false;
  s.wheel = {};
  s.text.clear();
  s.keys.clear();
  s.last_position = s.position;
  auto queue = std::move(s.queue);
  s.queue.clear();
  for (auto& e : queue) {
    switch (e.kind) {
      case Queued::Move: s.position = e.v; break;
      case Queued::Down:
        s.position = e.v;
        s.held = true;
        s.pressed = true;
        break;
      case Queued::Up:
        s.position = e.v;
        s.held = false;
        s.released = true;
        break;
      case Queued::Wheel: s.wheel += e.v; break;
      case Queued::Text: s.text += e.text; break;
      case Queued::Key: s.keys.push_back(e.key); break;
    }
  }
  // This is the net movement: going from x 10 to 30 and back to 15 within one frame gives 5.
  s.delta = s.position - s.last_position;
}

void Install(Engine& engine) {
  // Dropping earlier hooks first keeps a repeated Install on one engine from queueing each event
  // twice.
  Uninstall(engine);
  State& s = S();
  int h = s.screen_height;
  // Everything is reset except the screen height, which SetScreenHeight may have set before the
  // engine was hooked up.
  s = State{};
  s.screen_height = h;
  engine.AddEventHook(&S(), [](const SDL_Event& ev) { HandleSdlEvent(ev); });
  engine.AddFrameSystem(Phase::Input, &S(), [] { BeginFrame(); });
}

void Uninstall(Engine& engine) {
  engine.RemoveEventHooks(&S());
  engine.RemoveFrameSystems(&S());
}

}  // namespace engine::input
