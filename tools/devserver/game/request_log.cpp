/*
 * Keeps the most recent requests in memory, numbers them on arrival and renders them as JSON
 * lines. A mutex guards the queue and the counter, and Json works on the copy that Entries
 * returns, so formatting does not hold up Add.
 */
#include "game/request_log.h"

#include <nlohmann/json.hpp>

namespace devserver {

void RequestLog::Add(LogEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Numbered under the lock, so queue order and seq order agree. Clear leaves the counter running.
  entry.seq = next_++;
  entries_.push_back(std::move(entry));
  while (entries_.size() > kKept) entries_.pop_front();
}

std::vector<LogEntry> RequestLog::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

std::string RequestLog::ToJson(const LogEntry& e) {
  nlohmann::json j{{"seq", e.seq},         {"time", e.timeMs},   {"id", e.protoId},
                   {"status", e.status},   {"account", e.account}, {"outcome", e.outcome},
                   {"replies", e.replyIds}, {"faults", e.faults}};
  // Account names come from the client; never let a bad byte stop the log.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RequestLog::Json() const {
  std::string out;
  for (const LogEntry& e : Entries()) out += ToJson(e) + "\n";
  return out;
}

}  // namespace devserver
