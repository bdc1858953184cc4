#pragma once
// What POST /client received and answered, for tests and for a person watching the server. It
// holds no password and no session id: only the request id, the account, the outcome.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

struct LogEntry {
  std::int64_t seq = 0;
  std::int64_t timeMs = 0;
  int protoId = 0;           // 0 when the frame did not parse
  int status = 200;          // HTTP status answered (0: connection closed)
  std::string account;       // the session's account, or the account named by a login/register
  std::string outcome;       // "ok", or why it was refused
  std::vector<int> replyIds; // ids of the records sent, in order
  std::vector<std::string> faults;
};

class RequestLog {
 public:
  static constexpr std::size_t kKept = 10000;

  void Add(LogEntry entry);
  std::vector<LogEntry> Entries() const;
  void Clear();
  // One JSON object per line, oldest first.
  std::string Json() const;
  static std::string ToJson(const LogEntry& e);

 private:
  mutable std::mutex mutex_;
  std::deque<LogEntry> entries_;
  std::int64_t next_ = 1;
};

}  // namespace devserver
