#pragma once
// Seed accounts: a few opponents with saved layouts and finished tutorials, so that a fresh
// server can match at once. Their passwords are random and never shown: nobody logs in as them.
#include <cstdint>
#include <string>
#include <vector>

#include "game/accounts.h"
#include "game/store.h"
#include "game/tables.h"

namespace devserver {

// The seed accounts' names.
std::vector<std::string> SeedAccountNames();

// Makes the seed accounts that do not exist yet; throws StoreError.
void SeedAccounts(Store& store, const Tables& tables, Accounts& accounts, std::int64_t nowMs);

}  // namespace devserver
