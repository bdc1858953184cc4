#pragma once
#include <exception>
#include <string_view>
#include <utility>

namespace engine {

class Component;

// The engine's exception boundary: a callback that throws is logged and only
// that callback ends. Returns false when it threw.
void LogCallbackFailure(std::string_view what, const Component* owner, std::exception_ptr error);

template <class F>
bool SafeCall(std::string_view what, const Component* owner, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    LogCallbackFailure(what, owner, std::current_exception());
    return false;
  }
}

template <class F>
bool SafeCall(std::string_view what, F&& fn) noexcept {
  return SafeCall(what, nullptr, std::forward<F>(fn));
}

}  // namespace engine
