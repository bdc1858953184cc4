/*
 * Runs the frame loop and owns the scene roots, the list of awake components and the queue of
 * objects to destroy. Run, Step and StepFrames all come down to RunFrame, which goes through the
 * phases in order, doing the built-in work of a phase before its added systems. Destroy requests
 * for objects in the scene only mark and queue them, and the Destroy phase later runs their hooks
 * and drops them. Callbacks may change the lists being walked, so the loops that call out work on
 * copies.
 */
#include "engine/core/engine.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/safe_call.h"
#include "engine/core/settings.h"
#include "engine/log/log.h"

namespace engine {
namespace {
// An engine belongs to the thread that made it: other threads (a host's, a worker's) see no
// current engine, so nothing reached from them can touch one by accident.
thread_local Engine* g_current = nullptr;
// Live engines of this thread in the order they were made: when the current one ends, the newest
// left takes over.
std::vector<Engine*>& LiveEngines() {
  thread_local std::vector<Engine*> live;
  return live;
}
constexpr double kMaxDeltaTime = 1.0 / 3.0;  // a stall is not a time jump
}  // namespace

Engine::Engine() : scenes_(*this), invokes_(*this), routines_(*this) {
  LiveEngines().push_back(this);
  g_current = this;
}

// The dying engine is made current so that hooks using the global shortcuts reach it. Quitting is
// raised while the nodes still exist. The schedulers are cleared before the teardown and again
// after it, since OnDisable and OnDestroy may have scheduled new work.
Engine::~Engine() {
  Engine* saved = g_current;
  g_current = this;
  Quitting.Raise();
  Quitting.Clear();
  routines_.Clear();
  invokes_.Clear();
  // The braces copy both root vectors, so the loop is not disturbed when a teardown changes the
  // members.
  for (auto& list : {sceneRoots_, persistentRoots_})
    for (auto& root : list) TearDown(root.get());
  sceneRoots_.clear();
  persistentRoots_.clear();
  destroyQueue_.clear();
  routines_.Clear();
  invokes_.Clear();
  live_.clear();
  // What other facilities kept for this engine goes after every node, newest first.
  while (!attached_.empty()) {
    // The entry leaves the vector before its state is destroyed at the end of the loop body. A
    // destructor that calls Attached therefore sees a consistent list, and anything it adds is
    // taken by a later round.
    auto last = std::move(attached_.back());
    attached_.pop_back();
  }
  DropWindow();
  std::erase(LiveEngines(), this);
  // If this engine was the current one, the newest engine left on the thread takes over. Otherwise
  // the one that was current before stays so.
  g_current = saved == this ? (LiveEngines().empty() ? nullptr : LiveEngines().back()) : saved;
}

Engine& Engine::Current() {
  // Having no engine ends the process here. Callers that can do without one use CurrentOrNull.
  if (!g_current) {
    log::Error("Engine::Current: no engine");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// ---- frame systems

Engine::SystemId Engine::AddFrameSystem(Phase phase, const void* owner, std::function<void()> run) {
  // Systems are held by shared_ptr so that a running snapshot and the list share one removed flag.
  auto s = std::make_shared<System>(System{nextSystemId_++, owner, std::move(run)});
  systems_[static_cast<int>(phase)].push_back(s);
  return s->id;
}

// Systems and event hooks draw their ids from the same counter, so one id matches at most one of
// them and this call serves for both. Setting removed also stops an entry that a running snapshot
// still holds.
void Engine::RemoveFrameSystem(SystemId id) {
  for (auto& list : systems_)
    std::erase_if(list, [&](const std::shared_ptr<System>& s) {
      if (s->id != id) return false;
      s->removed = true;
      return true;
    });
  std::erase_if(hooks_, [&](const std::shared_ptr<Hook>& h) {
    if (h->id != id) return false;
    h->removed = true;
    return true;
  });
}

void Engine::RemoveFrameSystems(const void* owner) {
  for (auto& list : systems_)
    std::erase_if(list, [&](const std::shared_ptr<System>& s) {
      if (s->owner != owner) return false;
      s->removed = true;
      return true;
    });
}

bool Engine::HasFrameSystems(const void* owner) const {
  for (const auto& list : systems_)
    for (const auto& s : list)
      if (s->owner == owner) return true;
  return false;
}

Engine::SystemId Engine::AddEventHook(const void* owner, std::function<void(const SDL_Event&)> hook) {
  auto h = std::make_shared<Hook>(Hook{nextSystemId_++, owner, std::move(hook)});
  hooks_.push_back(h);
  return h->id;
}

void Engine::RemoveEventHooks(const void* owner) {
  std::erase_if(hooks_, [&](const std::shared_ptr<Hook>& h) {
    if (h->owner != owner) return false;
    h->removed = true;
    return true;
  });
}

// The engine calls the renderer but never deletes it, so it must stay valid until it is replaced
// or set to null.
void Engine::SetRenderer(FrameRenderer* renderer) { renderer_ = renderer; }

// ---- loop

void Engine::SetFixedStep(double seconds) {
  // Zero, negative and NaN values leave the old step in place, which keeps the division in Step
  // away from zero.
  if (seconds > 0) fixedStep_ = seconds;
}

void Engine::Step(double seconds) {
  // A span that is no number, infinite, or longer than a frame count holds is the caller's
  // fault: it runs no frame. Zero and negative spans run the one frame a step promises.
  const double frames = std::ceil(seconds / fixedStep_ - 1e-6);
  if (!std::isfinite(seconds) || !(frames < 0x1p63)) {
    log::Error(fmt::format("Step: {} s is no span of frames", seconds));
    return;
  }
  StepFrames(frames < 1 ? 1 : static_cast<std::int64_t>(frames));
}

void Engine::StepFrames(std::int64_t frames) {
  for (std::int64_t i = 0; i < frames; ++i) RunFrame(fixedStep_);
}

void Engine::RunFrame(double seconds) {
  // A hook or system that asks for a frame from within one is refused, because a nested frame
  // would advance the clock and run the phases again halfway through the outer one.
  if (inFrame_) {
    log::Error("RunFrame: already inside a frame");
    return;
  }
  Engine* saved = g_current;
  g_current = this;
  inFrame_ = true;
  clock_.BeginFrame(seconds);
  for (int p = 0; p < kPhaseCount; ++p) RunPhase(static_cast<Phase>(p));
  inFrame_ = false;
  phase_ = Phase::Input;
  g_current = saved;
}

void Engine::RunPhase(Phase p) {
  phase_ = p;
  switch (p) {
    case Phase::Input: PollEvents(); break;
    case Phase::Scene: scenes_.RunPending(); break;
    case Phase::Start: RunStarts(); break;
    case Phase::Update: RunUpdates(); break;
    case Phase::Invokes: invokes_.RunFrame(); break;
    case Phase::Routines: routines_.RunFrame(); break;
    case Phase::Destroy: RunDestroys(); break;
    case Phase::Render: RunRender(); break;
    default: break;
  }
  // The list is read after the built-in work, so a system added during that work still runs in
  // this phase. One added by another system of the same phase waits for the next frame.
  auto& list = systems_[static_cast<int>(p)];
  if (list.empty()) return;
  auto snapshot = list;
  for (auto& s : snapshot)
    if (!s->removed) SafeCall("frame system", [&] { s->run(); });
}

void Engine::PollEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // A quit event only sets the flag. The hooks still receive the event and the frame runs to its
    // end before Run looks at the flag.
    if (ev.type == SDL_QUIT) quit_ = true;
    if (hooks_.empty()) continue;
    auto snapshot = hooks_;
    for (auto& h : snapshot)
      if (!h->removed) SafeCall("event hook", [&] { h->run(ev); });
  }
}

void Engine::Register(Component* c) {
  // Components can awake in another order than they were created. When serial 3 arrives behind
  // serial 7, the flag is raised and the sort is left to CompactLive.
  if (!live_.empty() && live_.back() && live_.back()->serial_ > c->serial_) liveUnsorted_ = true;
  c->liveIndex_ = live_.size();
  live_.push_back(c);
}

void Engine::Unregister(Component* c) {
  if (c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c) {
    // The slot is emptied and not erased, so the liveIndex_ of the other components stays right
    // and a removal costs no search. Loops over live_ must skip null slots.
    live_[c->liveIndex_] = nullptr;
    liveHoles_ = true;
  }
}

// Removes the holes, restores creation order if needed and renumbers, after which each liveIndex_
// matches its slot again.
void Engine::CompactLive() {
  if (!liveHoles_ && !liveUnsorted_) return;
  liveHoles_ = false;
  std::erase(live_, nullptr);
  if (liveUnsorted_) {
    std::stable_sort(live_.begin(), live_.end(),
                     [](Component* a, Component* b) { return a->serial_ < b->serial_; });
    liveUnsorted_ = false;
  }
  for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = i;
}

void Engine::RunStarts() {
  if (liveUnsorted_) CompactLive();
  // Components made by a Start start in the same frame.
  for (int pass = 0; pass < 16; ++pass) {
    // A fresh copy per pass picks up what the last pass added. If A's Start adds B and B's Start
    // adds C, three passes start them and a fourth finds nothing. The limit of 16 ends an endless
    // chain for this frame, and the rest wait for the next.
    auto snapshot = live_;
    int started = 0;
    for (Component* c : snapshot) {
      if (!c || c->started_ || !c->IsAlive() || !c->IsActiveAndEnabled()) continue;
      c->RunStart();
      ++started;
    }
    if (started == 0) break;
  }
}

void Engine::RunUpdates() {
  if (liveUnsorted_) CompactLive();
  auto snapshot = live_;
  for (Component* c : snapshot) {
    // State is checked just before the call, so a component disabled or destroyed by an earlier
    // Update in this loop is skipped. One that awoke during this phase has not started and gets
    // its first Update after its Start.
    if (!c || !c->started_ || !c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    c->RunUpdate();
  }
}

// The queue shares ownership, so the object stays valid until the Destroy phase handles it.
void Engine::QueueDestroy(Object* o) { destroyQueue_.push_back(o->shared_from_this()); }

void Engine::RunDestroys() {
  // OnDisable and OnDestroy may ask for more destruction. Those requests land in the emptied queue
  // and are handled by the next round of the same frame, up to 64 rounds, with leftovers kept for
  // the next frame.
  for (int guard = 0; guard < 64 && !destroyQueue_.empty(); ++guard) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& o : queue) {
      if (auto* n = dynamic_cast<Node*>(o.get()))
        DestroyNodeNow(n);
      else if (auto* c = dynamic_cast<Component*>(o.get()))
        DestroyComponentNow(c);
    }
  }
  CompactLive();
}

namespace {
void ForTree(Node* n, const std::function<void(Node*)>& fn) {
  fn(n);
  // A copy of the children, because fn may run hooks that change the tree. A child moved to
  // another parent in the meantime is left out.
  auto kids = n->Children();
  for (auto& k : kids)
    if (k->Parent() == n) ForTree(k.get(), fn);
}
}  // namespace

void Engine::TearDown(Node* node) {
  if (node->IsDestroyed()) return;
  // Holds the node until this function returns, as Release may give up the last other reference.
  auto keep = std::static_pointer_cast<Node>(node->shared_from_this());
  node->MarkDestroying();
  // OnDisable for the whole subtree first, then OnDestroy.
  ForTree(node, [&](Node* n) {
    auto comps = n->components_;
    for (auto& c : comps)
      if (c->node_ == n && c->enableCalled_) c->RunDisable();
    n->activeInHierarchy_ = false;
  });
  ForTree(node, [&](Node* n) {
    auto comps = n->components_;
    for (auto& c : comps)
      if (c->node_ == n && c->awake_ && !c->destroyCalled_) c->RunDestroy();
  });
  ForTree(node, [&](Node* n) {
    // The last walk runs after all the hooks, so it also cancels calls and routines that an
    // OnDisable or OnDestroy began.
    for (auto& c : n->components_) {
      if (c->IsDestroyed()) continue;
      c->SetLifeState(Object::State::Destroyed);
      if (c->invokeCount_ > 0) invokes_.CancelAll(c.get());
      if (c->routineCount_ > 0) routines_.StopAll(c.get());
      if (c->awake_) Unregister(c.get());
    }
    n->SetLifeState(Object::State::Destroyed);
  });
  node->Release();
}

void Engine::DestroyNodeNow(Node* node) {
  if (!node || node->IsDestroyed()) return;
  TearDown(node);
}

void Engine::DestroyComponentNow(Component* c) {
  if (!c || c->IsDestroyed()) return;
  auto keep = c->shared_from_this();
  // The same order as in TearDown, for one component. The flags keep OnDisable to components that
  // were enabled and OnDestroy to awake ones that have not had it.
  if (c->enableCalled_) c->RunDisable();
  if (c->awake_ && !c->destroyCalled_) c->RunDestroy();
  c->SetLifeState(Object::State::Destroyed);
  if (c->invokeCount_ > 0) invokes_.CancelAll(c);
  if (c->routineCount_ > 0) routines_.StopAll(c);
  if (c->awake_) Unregister(c);
  if (Node* n = c->node_) {
    auto& list = n->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
  }
}

void Engine::ClearScene() {
  // Works at once and not through the queue. Persistent roots are not touched.
  auto roots = sceneRoots_;
  for (auto& r : roots) TearDown(r.get());
  CompactLive();
}

void Engine::RunRender() {
  // A renderer replaces the built-in drawing entirely. Without one, the engine's own window is
  // just filled with black.
  if (renderer_) {
    SafeCall("renderer", [&] { renderer_->RenderFrame(); });
    return;
  }
  if (window_) {
    if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
      SDL_UpdateWindowSurface(window_);
    }
  }
}

void Engine::EnsureWindow(const RunOptions& opts) {
  // Run calls this every frame, so a renderer that is set midway and shows its own window makes
  // the engine's window go away.
  if (renderer_ && renderer_->HasWindow()) {
    DropWindow();
    return;
  }
  if (window_) return;
  const std::string& title = opts.title.empty() ? Settings().application_name : opts.title;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.width,
                             opts.height, SDL_WINDOW_SHOWN);
  if (!window_) log::Error(fmt::format("SDL_CreateWindow: {}", SDL_GetError()));
}

void Engine::DropWindow() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

int Engine::Run(const RunOptions& opts) {
  using clock = std::chrono::steady_clock;
  if (opts.windowed) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      log::Error(fmt::format("SDL_Init: {}", SDL_GetError()));
      return 1;
    }
    clock_.SetKeepAwake(clock_.KeepAwake());
  }
  quit_ = false;
  std::int64_t frames = 0;
  auto last = clock::now();
  bool first = true;
  while (!quit_ && (opts.frames < 0 || frames < opts.frames)) {
    const auto start = clock::now();
    double dt = fixedStep_;
    // The first frame has no earlier one to measure from and takes the fixed step. After that, a
    // windowed frame following a 2 s stall advances the clock by only 1/3 s.
    if (opts.windowed && !first) dt = std::clamp(std::chrono::duration<double>(start - last).count(), 0.0, kMaxDeltaTime);
    first = false;
    last = start;
    if (opts.windowed) EnsureWindow(opts);
    RunFrame(dt);
    ++frames;
    // Pace: the frame cap when windowed; headless runs of a set length go flat out.
    double budget = 0;
    // A target of 0 means no pause when windowed, but an endless headless run then waits one fixed
    // step per frame so it does not spin. The wait counts from the frame's start: at 50 fps, 5 ms
    // of work leaves about 15 ms of sleep, and a frame that overran does not sleep.
    const int fps = clock_.TargetFrameRate();
    if (opts.windowed)
      budget = fps > 0 ? 1.0 / fps : 0;
    else if (opts.frames < 0)
      budget = fps > 0 ? 1.0 / fps : fixedStep_;
    if (budget > 0) std::this_thread::sleep_until(start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(budget)));
  }
  DropWindow();
  return 0;
}

// ---- scene graph

namespace {
// Checks all roots before any subtree, so a root named "X" wins over a child "X" of an earlier
// root. After that the search goes depth first. An inactive node hides its whole subtree.
Node* FindIn(const std::vector<std::shared_ptr<Node>>& roots, std::string_view name) {
  for (auto& r : roots) {
    if (!r->ActiveInHierarchy() || r->IsDestroyed()) continue;
    if (r->Name() == name) return r.get();
  }
  std::function<Node*(Node*)> walk = [&](Node* n) -> Node* {
    for (auto& k : n->Children()) {
      if (!k->ActiveInHierarchy() || k->IsDestroyed()) continue;
      if (k->Name() == name) return k.get();
      if (Node* f = walk(k.get())) return f;
    }
    return nullptr;
  };
  for (auto& r : roots) {
    if (!r->ActiveInHierarchy() || r->IsDestroyed()) continue;
    if (Node* f = walk(r.get())) return f;
  }
  return nullptr;
}
}  // namespace

Node* Engine::FindNode(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    while (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    // "/A/B/C" becomes root "A" and rest "B/C", while "/A" leaves rest empty and means the root
    // itself. If several roots share the name, the search goes on until one leads to an active
    // node.
    const auto slash = nameOrPath.find('/');
    const std::string_view rootName = nameOrPath.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    for (auto* list : {&sceneRoots_, &persistentRoots_})
      for (auto& r : *list) {
        if (r->IsDestroyed() || r->Name() != rootName) continue;
        Node* n = rest.empty() ? r.get() : r->Find(rest);
        if (n && n->ActiveInHierarchy()) return n;
      }
    return nullptr;
  }
  if (Node* n = FindIn(sceneRoots_, nameOrPath)) return n;
  return FindIn(persistentRoots_, nameOrPath);
}

std::vector<Node*> Engine::FindNodesWithTag(std::string_view tag) const {
  std::vector<Node*> out;
  // Parents come before their children, and an inactive node ends the walk for everything below
  // it.
  std::function<void(Node*)> walk = [&](Node* n) {
    if (!n->ActiveInHierarchy() || n->IsDestroyed()) return;
    if (n->Tag() == tag) out.push_back(n);
    for (auto& k : n->Children()) walk(k.get());
  };
  for (auto* list : {&sceneRoots_, &persistentRoots_})
    for (auto& r : *list) walk(r.get());
  return out;
}

void Engine::DontDestroyOnLoad(Node* node) {
  if (!node || !node->InScene() || node->IsDestroyed()) return;
  // Persistence belongs to whole trees: asking for a child keeps its root and all that hangs from
  // it.
  Node* root = node->Root();
  if (root->persistent_) return;
  auto it = std::find_if(sceneRoots_.begin(), sceneRoots_.end(), [&](auto& p) { return p.get() == root; });
  if (it == sceneRoots_.end()) return;
  // The extra reference keeps the root alive between leaving one list and joining the other.
  auto keep = *it;
  sceneRoots_.erase(it);
  root->persistent_ = true;
  persistentRoots_.push_back(std::move(keep));
}

// ---- destruction requests

void Destroy(Node* node) {
  if (!node || !node->IsAlive()) return;
  if (!node->InScene()) {
    // A template: nothing ran on it, so it goes at once.
    std::function<void(Node*)> mark = [&](Node* n) {
      n->SetLifeState(Object::State::Destroyed);
      for (auto& c : n->Components()) c->SetLifeState(Object::State::Destroyed);
      for (auto& k : n->Children()) mark(k.get());
    };
    auto keep = std::static_pointer_cast<Node>(node->shared_from_this());
    mark(node);
    if (node->Parent()) node->Release();
    return;
  }
  // The node is marked now, but its hooks run and its memory goes only in the Destroy phase, so
  // code later in this frame can still hold the pointer.
  node->MarkDestroying();
  node->GetEngine()->QueueDestroy(node);
}

void Destroy(Component* c) {
  if (!c || !c->IsAlive()) return;
  Node* n = c->GetNode();
  // Without a node in a scene there is no engine to queue with, so the component is marked and
  // taken off its node directly, with no hooks run.
  if (!n || !n->InScene()) {
    c->SetLifeState(Object::State::Destroyed);
    if (n) {
      auto& list = n->components_;
      // The node's list may hold the last reference, so this one keeps the component alive through
      // the erase.
      auto keep = c->shared_from_this();
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    return;
  }
  c->SetLifeState(Object::State::Destroying);
  n->GetEngine()->QueueDestroy(c);
}

Node* FindNode(std::string_view nameOrPath) {
  // With no current engine on this thread the shortcuts do nothing and return null or false, where
  // Engine::Current would abort.
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindNode(nameOrPath) : nullptr;
}

void DontDestroyOnLoad(Node* node) {
  if (Engine* e = Engine::CurrentOrNull()) e->DontDestroyOnLoad(node);
}

bool LoadScene(int index) {
  Engine* e = Engine::CurrentOrNull();
  return e && e->Scenes().Load(index);
}

}  // namespace engine
