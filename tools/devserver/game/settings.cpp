/*
 * Parses NAME=VALUE rule settings and builds their help text, both from one table. A whole-number
 * setting is a row that ties a name to a RuleSettings member and its bounds, so adding a row makes
 * it both accepted and listed. The settings row-diamonds and seed have other types and are handled
 * by hand in both functions. A value is stored only after its checks pass, so a refused assignment
 * changes nothing.
 */
#include "game/settings.h"

#include <charconv>
#include <climits>

namespace devserver {

namespace {

// The member pointer lets one loop write different int fields; min and max are both allowed
// values.
struct Knob {
  const char* name;
  int RuleSettings::*field;
  int min, max;
  const char* help;
};

// The defaults in parentheses are plain text, so they must be edited together with the initial
// values in RuleSettings. The lower bound of 1 on "fast" keeps a zero divisor out.
const Knob kKnobs[] = {
    {"fast", &RuleSettings::clockSpeed, 1, 1000000, "divide every duration by N"},
    {"yield-period", &RuleSettings::yieldPeriodSeconds, 1, INT_MAX, "seconds per *_yield (3600)"},
    {"match-gold", &RuleSettings::matchGold, 0, INT_MAX, "gold a match costs (50)"},
    {"loot-percent", &RuleSettings::lootPercent, 0, 100, "share of the unprotected stock a victory takes (20)"},
    {"video-diamonds", &RuleSettings::videoDiamonds, 0, INT_MAX, "diamonds per video (5)"},
    {"video-interval", &RuleSettings::videoIntervalSeconds, 0, INT_MAX, "seconds between paid videos (30)"},
    {"trophy-win", &RuleSettings::trophyWin, 0, 100000, "trophies per victory (10)"},
    {"replay-window", &RuleSettings::replayWindowMs, 0, INT_MAX, "ms a repeated paying request is a replay (10000)"},
    {"refresh-tolerance", &RuleSettings::refreshToleranceMs, 0, INT_MAX, "ms early a refresh may complete (1000)"},
};

}  // namespace

bool SetRule(RuleSettings* s, const std::string& assignment, std::string* error) {
  const auto eq = assignment.find('=');
  // Without '=', eq is npos: the whole text becomes the name and the value is empty.
  const std::string name = assignment.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : assignment.substr(eq + 1);
  if (name == "row-diamonds") {
    if (value != "0" && value != "1") return *error = "row-diamonds takes 0 or 1", false;
    s->chargeRowDiamonds = value == "1";
    return true;
  }
  if (name == "seed") {
    std::uint64_t v = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    // Parsing stops at the first non-digit, so the end pointer check is what refuses "12x".
    if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return *error = "seed takes a number", false;
    s->randomSeed = v;
    return true;
  }
  for (const Knob& k : kKnobs) {
    if (name != k.name) continue;
    int v = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    // For loot-percent, "20%" fails because parsing stops before the end, 101 fails the upper
    // bound, and a number too big for int fails through r.ec.
    if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() || v < k.min || v > k.max) {
      *error = name + " takes a whole number from " + std::to_string(k.min) + " to " + std::to_string(k.max);
      return false;
    }
    s->*k.field = v;
    return true;
  }
  *error = "unknown rule setting '" + name + "'";
  return false;
}

std::string RuleHelp() {
  std::string out = "  --fast N             divide every upgrade and training duration by N\n"
                    "  --seed-accounts      make a few opponents with saved layouts (once per data folder)\n"
                    "  --rule NAME=VALUE    a rule setting:\n";
  for (const Knob& k : kKnobs) out += std::string("                         ") + k.name + ": " + k.help + "\n";
  out += "                         row-diamonds: 1 also charges the rows' diamond column (0)\n"
         "                         seed: random seed of the drops (0: from the clock)\n";
  return out;
}

}  // namespace devserver
