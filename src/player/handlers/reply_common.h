#pragma once
// What every reply handler shares: the parse of the body, the success-flag and failure-code
// checks, the tip of a failure code, and the time rule.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "player/records/date_time.h"

class ProtoMessage;

namespace replies {

using Bytes = std::vector<uint8_t>;

// Parses `data` from 0 over `size` bytes into a new message. A body that does not parse, lacks
// a required field, or whose reads run past it writes `parseText` (log switch) and gives none.
template <class M>
std::shared_ptr<M> Parse(const Bytes& data, int32_t size, std::string_view parseText);
bool ParseInto(ProtoMessage& message, const Bytes& data, int32_t size);
void LogParseFailure(std::string_view parseText);

template <class M>
std::shared_ptr<M> Parse(const Bytes& data, int32_t size, std::string_view parseText) {
  auto m = std::make_shared<M>();
  if (ParseInto(*m, data, size)) return m;
  LogParseFailure(parseText);
  return nullptr;
}

// A reply with a success flag: false writes `failText` (log switch) and stops the handler.
bool Succeeded(bool success, std::string_view failText);

// One failure code and the language text its tip shows.
struct CodeTip {
  int32_t code;
  int textId;
};
// A reply with an error code: OK (1) applies; a listed code shows its tip on Top and stops;
// any other code stops without a word.
bool CodeOk(int32_t code, std::initializer_list<CodeTip> tips);

// The toast on the top layer with language text `textId`.
void ShowTip(int textId);

// Every ..._time_stamp: 1970-01-01 00:00:00 plus that many milliseconds.
inline DateTime Time(int64_t ms) { return DateTime::FromUnixMilliseconds(ms); }

}  // namespace replies
