/*
 * Carries out the engine side of a component: running its lifecycle hooks, naming its type and
 * handing delayed calls and routines to the engine's schedulers with itself as owner. The Run
 * methods reach the overridable hooks through SafeCall, and those that keep a state flag change it
 * first, so a hook sees the new state. LogCallbackFailure turns an exception from a callback into
 * one log line.
 */
#include "engine/core/component.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <typeindex>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/safe_call.h"
#include "engine/log/log.h"

namespace engine {

// Besides the base part, only the enabled flag is copied. Awake and started state, operations and
// pending counts do not pass to the copy.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
Component::~Component() = default;

// The node's engine is preferred; without a node, or with a node that has no engine, the current
// one is used. That may be null, so callers test the result.
Engine* Component::GetEngine() const {
  if (node_ && node_->GetEngine()) return node_->GetEngine();
  return Engine::CurrentOrNull();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The new flag is kept even when no hook runs here, for example before Awake or under an
  // inactive node.
  if (!node_ || !node_->ActiveInHierarchy() || !awake_ || IsDestroyed()) return;
  // enableCalled_ pairs the hooks: OnDisable runs here only if OnEnable was called and has not
  // been undone since.
  if (on && !enableCalled_ && IsAlive())
    RunEnable();
  else if (!on && enableCalled_)
    RunDisable();
}

void Component::SetLifeState(State s) {
  Object::SetLifeState(s);
  if (s == State::Destroyed && node_) node_->ForgetLookups();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && node_ && node_->ActiveInHierarchy() && !IsDestroyed();
}

// Tries the registered name first, then the demangled C++ name, then the raw one. typeid on *this
// gives the most derived type.
std::string Component::TypeName() const {
  const std::type_index type(typeid(*this));
  std::string name = ComponentRegistry::Global().NameOf(type);
  if (!name.empty()) return name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status == 0 && demangled) name = demangled;
  else name = type.name();
  // __cxa_demangle allocates with malloc, so its result goes to free, which also accepts null.
  std::free(demangled);
  return name;
}

void Component::ReadFields(const nlohmann::json&) {}

std::shared_ptr<Component> Component::Clone() const { return ComponentRegistry::Global().CloneOf(*this); }

void Component::AfterClone(const CloneMap&) {}

void Component::RunAwake() {
  awake_ = true;
  // Registration precedes the hook, and Awake still runs when there is no engine.
  if (Engine* e = GetEngine()) e->Register(this);
  SafeCall("Awake", this, [&] { Awake(); });
}

void Component::RunEnable() {
  // Set before the hook so that SetEnabled(false) called inside OnEnable finds it true and runs
  // OnDisable.
  enableCalled_ = true;
  SafeCall("OnEnable", this, [&] { OnEnable(); });
}

void Component::RunDisable() {
  enableCalled_ = false;
  SafeCall("OnDisable", this, [&] { OnDisable(); });
}

void Component::RunStart() {
  started_ = true;
  SafeCall("Start", this, [&] { Start(); });
}

void Component::RunUpdate() { SafeCall("Update", this, [&] { Update(); }); }

void Component::RunDestroy() {
  destroyCalled_ = true;
  SafeCall("OnDestroy", this, [&] { OnDestroy(); });
}

// ---- delayed calls

void Component::Invoke(std::string_view name, double delay, std::function<void()> fn) {
  // Period 0 and false make this a single call. Without an engine the request is dropped silently.
  if (Engine* e = GetEngine()) e->Invokes().Add(this, name, delay, 0, false, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, double delay, double period, std::function<void()> fn) {
  if (Engine* e = GetEngine()) e->Invokes().Add(this, name, delay, period, true, std::move(fn));
}

// The function is looked up and copied now, not when the delay ends, so a later SetOperation does
// not alter a call already queued.
void Component::Invoke(std::string_view name, double delay) {
  auto it = operations_.find(std::string(name));
  if (it == operations_.end()) {
    log::Error(fmt::format("Invoke: {} has no operation \"{}\"", TypeName(), name));
    return;
  }
  Invoke(name, delay, it->second);
}

void Component::InvokeRepeating(std::string_view name, double delay, double period) {
  auto it = operations_.find(std::string(name));
  if (it == operations_.end()) {
    log::Error(fmt::format("InvokeRepeating: {} has no operation \"{}\"", TypeName(), name));
    return;
  }
  InvokeRepeating(name, delay, period, it->second);
}

void Component::CancelInvoke(std::string_view name) {
  // With nothing pending the engine lookup is skipped.
  if (invokeCount_ == 0) return;
  if (Engine* e = GetEngine()) e->Invokes().Cancel(this, name);
}

void Component::CancelInvoke() {
  if (invokeCount_ == 0) return;
  if (Engine* e = GetEngine()) e->Invokes().CancelAll(this);
}

bool Component::IsInvoking(std::string_view name) const {
  if (invokeCount_ == 0) return false;
  Engine* e = GetEngine();
  return e && e->Invokes().IsInvoking(this, name);
}

bool Component::IsInvoking() const { return invokeCount_ > 0; }

void Component::SetOperation(std::string_view name, std::function<void()> fn) {
  // Setting a name again replaces its function.
  operations_[std::string(name)] = std::move(fn);
}

// ---- routines

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine* e = GetEngine();
  // Unlike a delayed call, a routine without an engine is logged, and the caller gets an empty
  // handle.
  if (!e) {
    log::Error(fmt::format("StartRoutine: {} has no engine", TypeName()));
    return {};
  }
  return e->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  if (Engine* e = GetEngine()) e->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  if (routineCount_ == 0) return;
  if (Engine* e = GetEngine()) e->Routines().StopAll(this);
}

// ---- exception boundary

void LogCallbackFailure(std::string_view what, const Component* owner, std::exception_ptr error) {
  std::string reason = "unknown exception";
  try {
    // Rethrowing is how the stored exception's type is found, so `error` must not be null. Types
    // outside std::exception keep the default text.
    std::rethrow_exception(error);
  } catch (const std::exception& ex) {
    reason = ex.what();
  } catch (...) {
  }
  std::string where;
  // The owner and its node are both optional. With both, a line reads: Update of Door on "Hall"
  // threw: out of range.
  if (owner) {
    where = " of " + owner->TypeName();
    if (owner->GetNode()) where += " on \"" + owner->GetNode()->Path() + "\"";
  }
  log::Error(fmt::format("{}{} threw: {}", what, where, reason));
}

}  // namespace engine
