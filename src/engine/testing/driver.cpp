/*
 * Drives a running engine from code or a text script by injecting pointer and keyboard input and
 * then stepping frames so the engine handles it. Node paths are resolved to screen points, and the
 * path-based calls end in the point-based ones. RunScript splits each line into words, calls the
 * matching method and stops at the first failure. Failures pass through Fail, which stores the
 * text that LastError returns.
 */
#include "engine/testing/driver.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/input/pointer.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"

namespace engine::testkit {
namespace {

// Splits on spaces and tabs outside quotes; the quotes are removed and may sit inside a word. The
// have flag records that a word has begun, so "" yields an empty word. For example, expect-text
// Title "Hello World" gives three words, the last being Hello World. An unclosed quote runs to the
// end of the line.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) out.push_back(cur);
  return out;
}

}  // namespace

Driver::Driver(Engine& engine, ui::UiRuntime* ui) : engine_(engine), ui_(ui ? ui : ui::UiRuntime::Current()) {}

Node* Driver::Find(std::string_view path) const { return engine_.FindNode(path); }

Vec2 Driver::ScreenPointOf(const Node& node) const {
  if (auto* rt = ui::RectTransform::Of(&node)) {
    auto c = rt->GetWorldCorners();
    // Midpoint of corners 0 and 2: (100, 50) and (300, 90) give (200, 70).
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  return node.Position().xy();
}

bool Driver::Fail(std::string message) {
  error_ = std::move(message);
  log::Error("driver: " + error_);
  return false;
}

bool Driver::Press(std::string_view path) {
  Node* n = Find(path);
  if (!n) return Fail("no active node " + std::string(path));
  PressAt(ScreenPointOf(*n));
  return true;
}

bool Driver::Release(std::string_view path) {
  Node* n = Find(path);
  if (!n) return Fail("no active node " + std::string(path));
  ReleaseAt(ScreenPointOf(*n));
  return true;
}

bool Driver::Click(std::string_view path) {
  Node* n = Find(path);
  if (!n) return Fail("no active node " + std::string(path));
  // The point is computed once, so press and release land on the same spot even if the node moves
  // in the frame between them.
  ClickAt(ScreenPointOf(*n));
  return true;
}

void Driver::PressAt(Vec2 p) {
  // Moves first, so the pointer is already at p when the button goes down.
  input::Pointer::InjectMove(p);
  input::Pointer::InjectDown(p);
  StepFrames(1);
}

void Driver::ReleaseAt(Vec2 p) {
  input::Pointer::InjectUp(p);
  StepFrames(1);
}

void Driver::ClickAt(Vec2 p) {
  PressAt(p);
  ReleaseAt(p);
}

void Driver::Type(const std::string& utf8) {
  input::Keyboard::InjectText(utf8);
  StepFrames(1);
}

void Driver::Key(SDL_Keycode key) {
  input::Keyboard::InjectKey(key);
  StepFrames(1);
}

void Driver::StepFrames(std::int64_t frames) { engine_.StepFrames(frames); }
void Driver::StepSeconds(double seconds) { engine_.Step(seconds); }

bool Driver::WaitFor(std::string_view path, double seconds) {
  // Rounded up to whole frames: 1 second at a fixed step of 0.25 gives 4. The node is checked
  // before the first step, so one that is already active costs no frame.
  int frames = static_cast<int>(std::ceil(seconds / engine_.FixedStep()));
  for (int i = 0; i <= frames; ++i) {
    if (Find(path)) return true;
    StepFrames(1);
  }
  return Fail("timed out waiting for " + std::string(path));
}

std::string Driver::TextOf(std::string_view path) const {
  Node* n = Find(path);
  if (!n) return {};
  // An input field comes first, then the node's own text, then a text among its children. A
  // missing node gives the same empty string as one without text.
  if (auto* f = n->GetComponent<ui::InputField>()) return f->GetText();
  if (auto* t = n->GetComponent<ui::Text>()) return t->GetText();
  if (auto* t = n->GetComponentInChildren<ui::Text>()) return t->GetText();
  return {};
}

bool Driver::Screenshot(const std::string& path) {
  if (!ui_) return Fail("no UI to take a screenshot of");
  ui_->RenderFrame();
  if (!ui_->SaveScreenshot(path)) return Fail("cannot write " + path);
  return true;
}

namespace {
constexpr double kMaxScriptNumber = 1e6;  // frames or seconds in one step
}  // namespace

bool Driver::RunScript(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A line containing a quote is not cut, because its '#' may belong to the quoted text.
    if (auto hash = line.find('#'); hash != std::string::npos && line.find('"') == std::string::npos)
      line.resize(hash);
    auto w = Split(line);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    // Word 0 is the command, so n arguments take n + 1 words. Tested first in each branch, so that
    // w[1] is not read when it is missing.
    auto need = [&](std::size_t n) {
      if (w.size() >= n + 1) return true;
      return Fail("line " + std::to_string(number) + ": " + cmd + " needs " + std::to_string(n) + " argument(s)");
    };
    auto number_arg = [&](const std::string& s, double* out) {
      char* end = nullptr;
      *out = std::strtod(s.c_str(), &end);
      // Bounded, so frame and second counts stay within the integers they become.
      if (end && *end == 0 && std::isfinite(*out) && *out >= 0 && *out <= kMaxScriptNumber) return true;
      return Fail("line " + std::to_string(number) + ": bad number " + s);
    };
    auto at = [&](const std::string& what) { return "line " + std::to_string(number) + ": " + what; };
    bool ok = true;
    double v = 0;
    if (cmd == "frames") {
      ok = need(1) && number_arg(w[1], &v);
      // The cast drops a fraction: 2.7 runs 2 frames.
      if (ok) StepFrames(static_cast<std::int64_t>(v));
    } else if (cmd == "seconds") {
      ok = need(1) && number_arg(w[1], &v);
      if (ok) StepSeconds(v);
    } else if (cmd == "click") {
      ok = need(1) && Click(w[1]);
    } else if (cmd == "press") {
      ok = need(1) && Press(w[1]);
    } else if (cmd == "release") {
      ok = need(1) && Release(w[1]);
    } else if (cmd == "type") {
      ok = need(1);
      if (ok) {
        // Joins the remaining words with single spaces, so unquoted text works, but runs of spaces
        // in it shrink to one.
        std::string t = w[1];
        for (std::size_t i = 2; i < w.size(); ++i) t += " " + w[i];
        Type(t);
      }
    } else if (cmd == "key") {
      ok = need(1);
      if (ok) {
        if (w[1] == "backspace") Key(SDLK_BACKSPACE);
        else if (w[1] == "return") Key(SDLK_RETURN);
        else if (w[1] == "escape") Key(SDLK_ESCAPE);
        else ok = Fail(at("unknown key " + w[1]));
      }
    } else if (cmd == "screenshot") {
      ok = need(1) && Screenshot(w[1]);
    } else if (cmd == "wait") {
      ok = need(1);
      double s = 5;
      if (ok && w.size() > 2) ok = number_arg(w[2], &s);
      if (ok) ok = WaitFor(w[1], s);
    } else if (cmd == "expect-active") {
      ok = need(1) && (Find(w[1]) != nullptr || Fail(at(w[1] + " is not active")));
    } else if (cmd == "expect-inactive") {
      ok = need(1) && (Find(w[1]) == nullptr || Fail(at(w[1] + " is active")));
    } else if (cmd == "expect-text") {
      ok = need(2);
      if (ok) {
        std::string got = TextOf(w[1]);
        if (got != w[2]) ok = Fail(at(w[1] + " shows \"" + got + "\", not \"" + w[2] + "\""));
      }
    } else {
      ok = Fail(at("unknown command " + cmd));
    }
    if (!ok) {
      if (error_.rfind("line ", 0) != 0) error_ = at(error_);
      return false;
    }
  }
  return true;
}

bool Driver::RunScriptFile(const std::string& file) {
  std::ifstream in(file);
  if (!in) return Fail("cannot read script " + file);
  std::stringstream ss;
  ss << in.rdbuf();
  return RunScript(ss.str());
}

}  // namespace engine::testkit
