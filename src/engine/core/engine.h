#pragma once
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/scene/scene.h"
#include "engine/time/clock.h"
#include "engine/time/invoke.h"
#include "engine/time/routine.h"

struct SDL_Window;

namespace engine {

// The phases of one frame, in order. The engine does the built-in work of a
// phase first, then runs the frame systems added for it in the order they
// were added.
enum class Phase {
  Input,     // SDL events to the event hooks, then systems: network pump, pointer input
  Scene,     // a scene load asked for earlier
  Start,     // Start of components not started yet
  Physics,   // systems: physics steps
  UiEvents,  // systems: UI event dispatch
  Update,    // Update in creation order
  Invokes,   // due delayed and repeating calls
  Routines,  // routines whose wait is over
  Tweens,    // systems: tweens
  Destroy,   // end-of-frame destruction
  Render,    // the renderer, then systems
};
constexpr int kPhaseCount = static_cast<int>(Phase::Render) + 1;

// Draws a frame. Set with Engine::SetRenderer; a renderer that owns a window
// (or an offscreen surface) makes it itself.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual void RenderFrame() = 0;
  // True when it shows a window, so the loop makes none of its own.
  virtual bool HasWindow() const { return true; }
};

struct RunOptions {
  bool windowed = false;   // false: fixed step, no window, paced by the frame cap
  std::int64_t frames = -1;  // stop after that many frames; -1: until Quit
  std::string title;  // empty: the application name of the settings
  int width = 960;
  int height = 540;
};

// The engine: scene graph, clock, scheduler, frame loop. One is current at a
// time on the thread that made it (the last one made there; other threads see
// none); nodes and the Time shortcuts use it. Destroying
// the engine destroys every node, running OnDisable and OnDestroy, so what
// those hooks touch must outlive it.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  // ---- frame systems
  using SystemId = std::uint64_t;
  SystemId AddFrameSystem(Phase phase, const void* owner, std::function<void()> run);
  void RemoveFrameSystem(SystemId id);
  void RemoveFrameSystems(const void* owner);
  // True while a frame system added with this owner is still in place.
  bool HasFrameSystems(const void* owner) const;
  // Every SDL event polled in the input phase goes to each hook.
  SystemId AddEventHook(const void* owner, std::function<void(const SDL_Event&)> hook);
  void RemoveEventHooks(const void* owner);
  void SetRenderer(FrameRenderer* renderer);
  FrameRenderer* Renderer() const { return renderer_; }

  // ---- loop
  // Headless: runs whole frames of the fixed step covering `seconds` (at
  // least one frame). NaN, infinite and spans of more frames than an int64
  // counts are logged and run none.
  void Step(double seconds);
  void StepFrames(std::int64_t frames);
  // One frame of `seconds` real time.
  void RunFrame(double seconds);
  // Runs until Quit (or opts.frames). Returns the exit code.
  int Run(const RunOptions& opts);
  double FixedStep() const { return fixedStep_; }
  void SetFixedStep(double seconds);
  void Quit() { quit_ = true; }
  // Raised once when the engine shuts down, before any node is destroyed
  // (what must be saved at quit is saved here).
  Event<> Quitting;
  bool QuitRequested() const { return quit_; }
  Phase CurrentPhase() const { return phase_; }
  bool InFrame() const { return inFrame_; }

  // ---- facilities
  Clock& GetClock() { return clock_; }
  const Clock& GetClock() const { return clock_; }
  SceneManager& Scenes() { return scenes_; }
  InvokeScheduler& Invokes() { return invokes_; }
  RoutineScheduler& Routines() { return routines_; }

  // ---- scene graph
  // First active node with that name among the loaded scene's and the
  // persistent roots and their subtrees; "A/B" names a path from a root.
  Node* FindNode(std::string_view nameOrPath) const;
  std::vector<Node*> FindNodesWithTag(std::string_view tag) const;
  // Keeps the node's root across scene loads.
  void DontDestroyOnLoad(Node* node);
  const std::vector<std::shared_ptr<Node>>& SceneRoots() const { return sceneRoots_; }
  const std::vector<std::shared_ptr<Node>>& PersistentRoots() const { return persistentRoots_; }
  // Destroys every scene root now, with hooks (used by scene loads).
  void ClearScene();
  std::size_t LiveComponentCount() const { return live_.size(); }

  // ---- state another facility keeps per engine (the device preferences): made on first use,
  // destroyed with the engine after every node, newest first.
  template <class T>
  T& Attached() {
    for (auto& [type, state] : attached_)
      if (type == std::type_index(typeid(T))) return *static_cast<T*>(state.get());
    auto state = std::make_shared<T>();
    T& ref = *state;
    attached_.emplace_back(std::type_index(typeid(T)), std::move(state));
    return ref;
  }

 private:
  friend class Node;
  friend class Component;
  friend class SceneManager;
  friend void Destroy(Node*);
  friend void Destroy(Component*);
  friend Node* Instantiate(const Node&, Node*);

  struct System {
    SystemId id;
    const void* owner;
    std::function<void()> run;
    bool removed = false;
  };
  struct Hook {
    SystemId id;
    const void* owner;
    std::function<void(const SDL_Event&)> run;
    bool removed = false;
  };

  void RunPhase(Phase p);
  void PollEvents();
  void RunStarts();
  void RunUpdates();
  void RunDestroys();
  void RunRender();
  void DestroyNodeNow(Node* node);
  void DestroyComponentNow(Component* c);
  void TearDown(Node* node);
  void Register(Component* c);
  void Unregister(Component* c);
  void CompactLive();
  void QueueDestroy(Object* o);
  std::vector<std::shared_ptr<Node>>& RootList(bool persistent) {
    return persistent ? persistentRoots_ : sceneRoots_;
  }
  void EnsureWindow(const RunOptions& opts);
  void DropWindow();

  Clock clock_;
  SceneManager scenes_;
  InvokeScheduler invokes_;
  RoutineScheduler routines_;
  std::vector<std::shared_ptr<Node>> sceneRoots_;
  std::vector<std::shared_ptr<Node>> persistentRoots_;
  std::vector<Component*> live_;  // awake components in creation order
  bool liveUnsorted_ = false;
  bool liveHoles_ = false;
  std::vector<std::shared_ptr<Object>> destroyQueue_;
  std::vector<std::shared_ptr<System>> systems_[kPhaseCount];
  std::vector<std::shared_ptr<Hook>> hooks_;
  SystemId nextSystemId_ = 1;
  std::uint64_t nextSerial_ = 1;
  FrameRenderer* renderer_ = nullptr;
  SDL_Window* window_ = nullptr;
  double fixedStep_ = 1.0 / 60.0;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> attached_;
  bool quit_ = false;
  bool inFrame_ = false;
  Phase phase_ = Phase::Input;

 public:
  std::uint64_t NextSerial() { return nextSerial_++; }
};

// Shortcuts on the current engine.
Node* FindNode(std::string_view nameOrPath);
void DontDestroyOnLoad(Node* node);
bool LoadScene(int index);

}  // namespace engine
