/*
 * Turns fault switches typed as text into records and decides which of them hit a given request.
 * Fault::Parse checks a switch against the name table and Fault::ToString writes one back from the
 * same table. FaultSet holds the active list behind a mutex, because requests and fault changes
 * can arrive on different threads. Take is the step that uses the list: it spends one count of
 * each matching fault and folds the effects into a single FaultHits.
 */
#include "game/faults.h"

#include <cstdlib>

namespace devserver {

namespace {

// One row of switch grammar. needsValue makes a bare name an error, takesValue permits "=VALUE",
// and defaultValue applies when a permitted value is left out.
struct Name {
  const char* text;
  FaultKind kind;
  bool needsValue;
  bool takesValue;
  int defaultValue;
};

// Parse looks rows up by text and ToString by kind, so a new FaultKind needs exactly one row here;
// without it the kind cannot be typed and prints with no name.
const Name kNames[] = {
    {"delay", FaultKind::Delay, true, true, 0},
    {"status", FaultKind::Status, false, true, 500},
    {"close", FaultKind::Close, false, false, 0},
    {"bad-length", FaultKind::BadLength, false, true, 1},
    {"cut-envelope", FaultKind::CutEnvelope, false, false, 0},
    {"cut-body", FaultKind::CutBody, false, false, 0},
    {"extra-record", FaultKind::ExtraRecord, false, true, 9},
    {"empty-envelope", FaultKind::EmptyEnvelope, false, false, 0},
    {"no-server-time", FaultKind::NoServerTime, false, false, 0},
    {"error-code", FaultKind::ErrorCode, true, true, 0},
    {"success-false", FaultKind::SuccessFalse, false, false, 0},
    {"invalid-session", FaultKind::InvalidSession, false, false, 0},
    {"player-first", FaultKind::PlayerFirst, false, false, 0},
};

// Accepts a decimal number only if it fills the whole text and lies in lo..hi; out is untouched on
// failure.
bool ParseNumber(const std::string& text, long lo, long hi, long* out) {
  // strtol on empty text returns 0 with end at the terminator, which would pass as a valid 0
  // wherever lo allows it.
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // A number too big for long comes back clamped to the limit of long, so the range test refuses
  // it too.
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

// Peels the text from the right: count, then ids, then value, leaving the bare name.
// "status=503@1,3*2" gives remaining 2, ids {1,3}, value 503 and name "status". The result is
// built in a local, so out keeps its old content on failure.
bool Fault::Parse(const std::string& text, Fault* out, std::string* error) {
  std::string rest = text;
  Fault f;
  // The count has to go first, or "*2" would end up inside the id list. In "close*2@1" the count
  // text is "2@1", which is refused.
  if (const auto star = rest.find('*'); star != std::string::npos) {
    long n = 0;
    if (!ParseNumber(rest.substr(star + 1), 1, 1000000, &n)) {
      *error = "bad count in " + text;
      return false;
    }
    f.remaining = static_cast<int>(n);
    rest.resize(star);
  }
  if (const auto at = rest.find('@'); at != std::string::npos) {
    std::string list = rest.substr(at + 1);
    rest.resize(at);
    std::size_t p = 0;
    while (true) {
      // An empty piece, as in "1,,3" or after a trailing comma, fails ParseNumber, so the whole
      // switch is refused.
      const auto comma = list.find(',', p);
      long id = 0;
      if (!ParseNumber(list.substr(p, comma == std::string::npos ? std::string::npos : comma - p), 1, 64, &id)) {
        *error = "bad request id list in " + text;
        return false;
      }
      // The set drops repeats and sorts, so "@5,3,3" prints back as "@3,5".
      f.ids.insert(static_cast<int>(id));
      if (comma == std::string::npos) break;
      p = comma + 1;
    }
  }
  std::string value;
  bool hasValue = false;
  if (const auto eq = rest.find('='); eq != std::string::npos) {
    value = rest.substr(eq + 1);
    rest.resize(eq);
    // Kept apart from the value text, so that "delay=" is reported as a bad value and not as a
    // missing one.
    hasValue = true;
  }
  const Name* name = nullptr;
  for (const Name& n : kNames)
    if (rest == n.text) name = &n;
  if (!name) {
    *error = "unknown fault " + rest;
    return false;
  }
  f.kind = name->kind;
  f.value = name->defaultValue;
  if (hasValue && !name->takesValue) {
    *error = rest + " takes no value";
    return false;
  }
  if (!hasValue && name->needsValue) {
    *error = rest + " needs a value";
    return false;
  }
  if (hasValue) {
    long v = 0;
    // The wide default range lets bad-length and error-code be negative: bad-length=-1 makes the
    // length word one too small.
    long lo = -1000000, hi = 1000000;
    if (f.kind == FaultKind::Delay) lo = 0, hi = 600000;
    // The range stays clear of 0, which means "no forced status" in FaultHits.
    if (f.kind == FaultKind::Status) lo = 300, hi = 599;
    if (f.kind == FaultKind::ExtraRecord) lo = 0, hi = 1000000;
    if (!ParseNumber(value, lo, hi, &v)) {
      *error = "bad value in " + text;
      return false;
    }
    f.value = static_cast<int>(v);
  }
  *out = f;
  return true;
}

// Writes the switch form, with the value spelled out even when it is the default: a parsed
// "status" prints as "status=500".
std::string Fault::ToString() const {
  std::string s;
  for (const Name& n : kNames)
    if (n.kind == kind) {
      s = n.text;
      if (n.takesValue) s += "=" + std::to_string(value);
    }
  if (!ids.empty()) {
    s += "@";
    bool first = true;
    for (int id : ids) {
      if (!first) s += ",";
      s += std::to_string(id);
      first = false;
    }
  }
  if (remaining >= 0) s += "*" + std::to_string(remaining);
  return s;
}

// Swaps the whole list in one step, so a concurrent Take sees either the old set or the new one.
// Counts start again from those in the new list.
void FaultSet::Replace(std::vector<Fault> faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = std::move(faults);
}

// Returns a copy, so the caller can read it after the lock is released while Take goes on counting
// down.
std::vector<Fault> FaultSet::List() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_;
}

// Several faults can hit one request. Delays and length deltas add up, flags accumulate, and for
// status, extra record id and error code the later fault in the list wins.
FaultHits FaultSet::Take(int protoId) {
  std::lock_guard<std::mutex> lock(mutex_);
  FaultHits hits;
  for (Fault& f : faults_) {
    if (!f.Matches(protoId)) continue;
    // Only positive counts go down; -1 stays as it is and means no end. At 0, Matches stops the
    // fault from hitting again.
    if (f.remaining > 0) --f.remaining;
    // Named after the countdown, so the log shows what is left: "close*2" is logged as "close*1",
    // then "close*0".
    hits.names.push_back(f.ToString());
    switch (f.kind) {
      case FaultKind::Delay: hits.delayMs += f.value; break;
      case FaultKind::Status: hits.status = f.value; break;
      case FaultKind::Close: hits.close = true; break;
      case FaultKind::BadLength: hits.lengthDelta += f.value; break;
      case FaultKind::CutEnvelope: hits.cutEnvelope = true; break;
      case FaultKind::CutBody: hits.cutBody = true; break;
      case FaultKind::ExtraRecord: hits.extraRecordId = f.value; break;
      case FaultKind::EmptyEnvelope: hits.emptyEnvelope = true; break;
      case FaultKind::NoServerTime: hits.noServerTime = true; break;
      case FaultKind::ErrorCode: hits.forceError = true; hits.errorCode = f.value; break;
      case FaultKind::SuccessFalse: hits.successFalse = true; break;
      case FaultKind::InvalidSession: hits.invalidSession = true; break;
      case FaultKind::PlayerFirst: hits.playerFirst = true; break;
    }
  }
  return hits;
}

const char* FaultHelp() {
  return "  --fault F            misbehave on POST /client (repeatable); F is NAME[=VALUE][@IDS][*COUNT]:\n"
         "                       IDS a comma list of request ids (default every id), COUNT how many\n"
         "                       matching requests it hits (default all). NAMEs:\n"
         "    delay=MS           wait MS milliseconds before answering\n"
         "    status[=CODE]      answer HTTP CODE (default 500) with no records; nothing happens\n"
         "    close              close the connection without a reply; nothing happens\n"
         "    bad-length[=D]     length word off by D (default 1)\n"
         "    cut-envelope       last record ends inside its envelope\n"
         "    cut-body           last record ends inside its body\n"
         "    extra-record[=ID]  a record of an unhandled id (default 9) in front\n"
         "    empty-envelope     a record with a 0-byte envelope in front\n"
         "    no-server-time     envelopes without server_time\n"
         "    error-code=N       reply error code N; unless N is 1 the request changes nothing\n"
         "    success-false      reply success false; the request changes nothing\n"
         "    invalid-session    answer the InvalidSession notice (id 10) whatever the session\n"
         "    player-first       login pushes with the player information (12) first\n";
}

}  // namespace devserver
