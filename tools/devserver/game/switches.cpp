/*
 * Turns command-line arguments into GameSwitches and builds the matching help text. A return of
 * false means only that the argument is not a game switch, so the caller can try another list; a
 * bad value still returns true and is reported through error. The value callback is called only
 * for switches that take a value.
 */
#include "game/switches.h"

namespace devserver {

bool TakeGameSwitch(const std::string& arg, const std::function<std::string()>& value, GameSwitches* out,
                    std::string* error) {
  if (arg == "--data") {
    out->dataDir = value();
    out->dataGiven = true;
  } else if (arg == "--reference") {
    out->referenceFile = value();
    out->referenceGiven = true;
  } else if (arg == "--fault") {
    Fault f;
    if (!Fault::Parse(value(), &f, error)) return true;
    out->faults.push_back(f);
  } else if (arg == "--fast") {
    // Shorthand for --rule: a value of 10 becomes the rule text fast=10 and goes through the same
    // SetRule.
    SetRule(&out->rules, "fast=" + value(), error);
  } else if (arg == "--rule") {
    SetRule(&out->rules, value(), error);
  } else if (arg == "--seed-accounts") {
    out->seedAccounts = true;
  } else {
    return false;
  }
  return true;
}

std::string GameUsage() {
  return std::string(
             "game server (POST /client on the same port):\n"
             "  --data DIR           folder of the game database game.sqlite3, made on first start\n"
             "                       (default: data/ beside this binary)\n"
             "  --reference FILE     reference data the rules read (default: the build's\n"
             "                       content/out/res/bins/reference.bytes)\n") +
         RuleHelp() +
         FaultHelp() +
         "  GET /devserver/log lists the requests answered (JSON lines, no passwords or session ids);\n"
         "  PUT /devserver/faults replaces the fault switches (one F a line, empty clears them).\n";
}

}  // namespace devserver
