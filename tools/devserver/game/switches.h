#pragma once
// The game server's command-line switches, kept apart from the resource server's list.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/faults.h"
#include "game/settings.h"

namespace devserver {

struct GameSwitches {
  std::filesystem::path dataDir;
  std::filesystem::path referenceFile;
  bool dataGiven = false, referenceGiven = false;
  std::vector<Fault> faults;
  RuleSettings rules;
  bool seedAccounts = false;
};

// Takes `arg` when it is a game switch, reading its value through `value`. Returns false when
// the switch is not a game switch; sets `error` when it is one with a bad value.
bool TakeGameSwitch(const std::string& arg, const std::function<std::string()>& value, GameSwitches* out,
                    std::string* error);

// The --help lines of the game switches.
std::string GameUsage();

}  // namespace devserver
