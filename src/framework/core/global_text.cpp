#include <cstdlib>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "framework/core/global.h"

std::string Global::NumDispose(std::string_view num) {
  static constexpr const char* kSuffix[] = {"K", "M", "B", "T", "aa", "ab", "ac", "ad"};
  const std::size_t len = num.size();
  if (len < 7) return std::string(num);
  for (char c : num) {
    if (c < '0' || c > '9') return std::string(num);
  }
  const std::size_t k = (len - 6) / 3;
  if (k >= std::size(kSuffix)) {
    // Beyond the largest suffix: show the digits rather than a wrong number.
    engine::log::Error(fmt::format("NumDispose: number too long ({} digits)", len));
    return std::string(num);
  }
  const std::size_t keep = len - 3 * (k + 1);
  long long kept = std::strtoll(std::string(num.substr(0, keep)).c_str(), nullptr, 10);
  if (num[keep] >= '5') ++kept;
  return std::to_string(kept) + kSuffix[k];
}

namespace {
// At least two digits, the sign in front, like a "D2" format.
std::string D2(long long v) {
  if (v < 0) return "-" + fmt::format("{:02}", -v);
  return fmt::format("{:02}", v);
}
}  // namespace

std::string Global::ConvertToTimeString(int sec, bool isShowHour) {
  const long long s = sec;
  if (isShowHour) return D2(s / 3600) + ":" + D2((s % 3600) / 60) + ":" + D2(s % 60);
  return D2((s % 3600) / 60) + ":" + D2(s % 60);
}
