/*
 * Fires named callbacks on game time. Add stores an entry with its due time, and RunFrame collects
 * the entries due, sorts them by time and calls them. Entries cancelled during that run are
 * flagged and stay in place, since the run holds indexes into the vector; Compact removes them
 * afterwards. Pending entries are counted in their owner's invokeCount_, so adding and dropping
 * must stay paired.
 */
#include "engine/time/invoke.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/safe_call.h"

namespace engine {
namespace {
constexpr double kEpsilon = 1e-6;       // fixed steps do not add up exactly
constexpr int kMaxFiresPerFrame = 10000;  // a tiny period cannot hang a frame
}  // namespace

void InvokeScheduler::Add(Component* owner, std::string_view name, double delay, double period, bool repeating,
                          std::function<void()> fn) {
  if (!owner || !fn) return;
  if (delay < 0) delay = 0;
  entries_.push_back(Entry{nextId_++, Ref<Component>(owner), owner, std::string(name),
                           engine_.GetClock().Time() + delay, period, repeating, false, std::move(fn)});
  ++owner->invokeCount_;
}

void InvokeScheduler::Drop(Entry& e) {
  if (e.cancelled) return;
  e.cancelled = true;
  if (Component* c = e.owner.Get()) --c->invokeCount_;
}

void InvokeScheduler::Cancel(Component* owner, std::string_view name) {
  for (auto& e : entries_)
    if (!e.cancelled && e.ownerRaw == owner && e.name == name) Drop(e);
  if (!running_) Compact();
}

void InvokeScheduler::CancelAll(Component* owner) {
  for (auto& e : entries_)
    if (!e.cancelled && e.ownerRaw == owner) {
      e.cancelled = true;
      --owner->invokeCount_;
    }
  if (!running_) Compact();
}

bool InvokeScheduler::IsInvoking(const Component* owner, std::string_view name) const {
  // The raw pointer alone could match a new component at a freed one's address; the reference
  // rules that out.
  for (auto& e : entries_)
    if (!e.cancelled && e.ownerRaw == owner && e.name == name && e.owner.Get() == owner) return true;
  return false;
}

bool InvokeScheduler::IsInvoking(const Component* owner) const {
  for (auto& e : entries_)
    if (!e.cancelled && e.ownerRaw == owner && e.owner.Get() == owner) return true;
  return false;
}

std::size_t InvokeScheduler::Count() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e.cancelled; }));
}

void InvokeScheduler::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

void InvokeScheduler::Clear() {
  for (auto& e : entries_) Drop(e);
  entries_.clear();
}

void InvokeScheduler::RunFrame() {
  const double now = engine_.GetClock().Time() + kEpsilon;
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto& e = entries_[i];
    if (e.cancelled) continue;
    if (!e.owner.Get()) {
      e.cancelled = true;  // owner freed
      continue;
    }
    if (e.due <= now) due.push_back(i);
  }
  // Stable, so calls with equal due times fire in the order they were added.
  std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) { return entries_[a].due < entries_[b].due; });
  running_ = true;
  for (std::size_t i : due) {
    for (int fires = 0; fires < kMaxFiresPerFrame; ++fires) {
      Entry& e = entries_[i];  // re-read: callbacks may add entries
      if (e.cancelled || e.due > now) break;
      Component* owner = e.owner.Get();
      if (!owner) {
        e.cancelled = true;
        break;
      }
      if (!owner->IsAlive()) break;  // going at the end of this frame
      // Copied, because the callback may add entries and move the vector's storage while it runs.
      std::function<void()> fn = e.fn;
      if (e.repeating) {
        // Advances from the old due time, so the timing does not drift: due 1.0, period 0.25 and
        // clock 1.6 fire for 1.0, 1.25 and 1.5, leaving 1.75. A period of zero or less moves due
        // just past now, giving at most one call per frame.
        e.due += e.period > 0 ? e.period : (now - e.due) + kEpsilon;
      } else {
        // Dropped before the call, so the callback sees itself as no longer pending and may add
        // the same name again.
        Drop(e);
      }
      SafeCall("delayed call", owner, fn);
      if (!entries_[i].repeating) break;
    }
    Entry& e = entries_[i];
    if (!e.cancelled && e.repeating && e.due <= now) e.due = now;  // fire cap reached: catch up
  }
  running_ = false;
  Compact();
}

}  // namespace engine
