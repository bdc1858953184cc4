#pragma once
// Fault switches for POST /client: each makes the reply to some requests misbehave the way a real
// server or network can. Written NAME[=VALUE][@ID,ID...][*COUNT]: without @ every request id is
// hit, without *COUNT every matching request.
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace devserver {

enum class FaultKind {
  Delay,          // delay=MS: wait before answering
  Status,         // status=CODE: answer this HTTP status (default 500) and no records
  Close,          // close: close the connection without any reply
  BadLength,      // bad-length[=DELTA]: the length word is off by DELTA (default 1)
  CutEnvelope,    // cut-envelope: the last record ends inside its envelope
  CutBody,        // cut-body: the last record ends inside its body
  ExtraRecord,    // extra-record[=ID]: a record of an id the client has no handler for (default 9) first
  EmptyEnvelope,  // empty-envelope: a record with an envelope of 0 bytes first
  NoServerTime,   // no-server-time: envelopes without server_time
  ErrorCode,      // error-code=N: the reply's error code is N (nothing else happens unless N is 1)
  SuccessFalse,   // success-false: the reply says success false, nothing happens
  InvalidSession, // invalid-session: the single InvalidSession notice, whatever the session
  PlayerFirst,    // player-first: the login pushes with the player information first
};

struct Fault {
  FaultKind kind = FaultKind::Delay;
  int value = 0;
  std::set<int> ids;   // empty: every request id
  int remaining = -1;  // requests still to hit; -1: no end

  bool Matches(int protoId) const { return remaining != 0 && (ids.empty() || ids.count(protoId) > 0); }
  std::string ToString() const;
  // Parses the switch text; false with the reason.
  static bool Parse(const std::string& text, Fault* out, std::string* error);
};

// The faults that hit one request.
struct FaultHits {
  int delayMs = 0;
  int status = 0;  // 0: none
  bool close = false;
  long long lengthDelta = 0;
  bool cutEnvelope = false, cutBody = false;
  int extraRecordId = 0;  // 0: none
  bool emptyEnvelope = false, noServerTime = false;
  bool forceError = false;
  int errorCode = 0;
  bool successFalse = false, invalidSession = false, playerFirst = false;
  std::vector<std::string> names;  // for the request log
};

class FaultSet {
 public:
  void Replace(std::vector<Fault> faults);
  std::vector<Fault> List() const;
  // The faults that hit a request of `protoId`; counted ones are used up.
  FaultHits Take(int protoId);

 private:
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
};

// The switch names with one line each, for --help.
const char* FaultHelp();

}  // namespace devserver
