/*
 * Gives each UI test its own engine, UI runtime and canvas node. Box builds nodes under that
 * canvas, Screen turns canvas points into pointer positions, and Press, Release and Move inject
 * one pointer event and step a frame, so the widgets can react before the call returns. Events
 * injected directly wait for the next Frame.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/pointer.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"

// An engine with its UI on a 1280 x 720 screen and one canvas at scale 1.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>();
    ui_ = std::make_unique<engine::ui::UiRuntime>(*engine_, MakeRenderer());
    canvas_node_ = engine::Node::Create("Canvas");
    canvas_node_->AddComponent<engine::ui::RectTransform>();
    canvas_ = canvas_node_->AddComponent<engine::ui::Canvas>();
    // The same size as the renderer below, which makes the scale 1 and lets Screen add 640 and 360
    // unscaled.
    canvas_->SetReferenceResolution({1280, 720});
  }
  void TearDown() override {
    // The runtime was built on a reference to the engine, so it goes first.
    ui_.reset();
    engine_.reset();
  }
  // Virtual, so a derived fixture can run the same set-up on another renderer.
  virtual std::unique_ptr<engine::render::Renderer> MakeRenderer() {
    return std::make_unique<engine::render::NullRenderer>(1280, 720);
  }

  // A rectangle centred at `pos` (from the parent's centre) of `size`, with an image.
  engine::Node* Box(const std::string& name, engine::Node* parent, engine::Vec2 pos,
                    engine::Vec2 size, bool image = true) {
    // A null parent stands for the canvas node.
    auto* n = engine::Node::Create(name, parent ? parent : canvas_node_);
    auto* rt = n->AddComponent<engine::ui::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    if (image) n->AddComponent<engine::ui::Image>();
    return n;
  }
  // Screen point of a canvas point (canvas centre is the screen centre).
  static engine::Vec2 Screen(engine::Vec2 canvas_point) { return {640 + canvas_point.x, 360 + canvas_point.y}; }

  void Frame() { engine_->StepFrames(1); }
  void Press(engine::Vec2 screen) {
    engine::input::Pointer::InjectDown(screen);
    Frame();
  }
  void Release(engine::Vec2 screen) {
    engine::input::Pointer::InjectUp(screen);
    Frame();
  }
  void Move(engine::Vec2 screen) {
    engine::input::Pointer::InjectMove(screen);
    Frame();
  }

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::ui::UiRuntime> ui_;
  engine::Node* canvas_node_ = nullptr;
  engine::ui::Canvas* canvas_ = nullptr;
};
