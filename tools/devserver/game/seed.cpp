/*
 * Registers three named accounts and gives them resources, finished tutorial flags and a small
 * tower layout. Registration decides whether a name is new, and only then does a single store
 * write set the account row and insert its towers, so accounts that already exist are left as they
 * are.
 */
#include "game/seed.h"

#include <sodium.h>

namespace devserver {

namespace {

struct SeedTower {
  int towerId, x, y;
};

// Ground-row towers of the starting kinds (x = 40 per column), within a level-1 main base's weight.
const SeedTower kLayouts[][3] = {
    {{101, 200, 0}, {101, 480, 0}, {102, 760, 0}},
    {{102, 160, 0}, {101, 400, 0}, {101, 680, 0}},
    {{101, 320, 0}, {102, 560, 0}, {101, 880, 0}},
};

}  // namespace

std::vector<std::string> SeedAccountNames() { return {"seed-1", "seed-2", "seed-3"}; }

void SeedAccounts(Store& store, const Tables& tables, Accounts& accounts, std::int64_t nowMs) {
  const std::vector<std::string> names = SeedAccountNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    unsigned char random[24];
    randombytes_buf(random, sizeof random);
    // Two hex digits per byte plus the terminator: 24 random bytes need 49 chars.
    char password[sizeof random * 2 + 1];
    sodium_bin2hex(password, sizeof password, random, sizeof random);
    if (accounts.Register(names[i], password, nowMs) != Accounts::RegisterResult::Ok) continue;
    sodium_memzero(password, sizeof password);
    store.Write([&](sqlite3* db) {
      Statement id(db, "SELECT id FROM accounts WHERE name = ?");
      if (!id.Bind(1, names[i]).Step()) throw StoreError("seed account vanished");
      const std::int64_t account = id.Int(0);
      Statement done(db,
                     "UPDATE accounts SET guide_step = 16, monster_tower_guide = 1, pvp_guide = 1,"
                     " gold = 3000, food = 3000, wood = 3000, trophy = ? WHERE id = ?");
      // Trophies rise with the index: 20, 40 and 60.
      done.Bind(1, static_cast<std::int64_t>(20 * (i + 1))).Bind(2, account).Run();
      int position = 0;
      for (const SeedTower& t : kLayouts[i % 3]) {
        // A tower without a level-1 row is left out. The position advances only after an insert,
        // so the saved positions run from 0 without gaps.
        if (!tables.Tower(t.towerId, 1)) continue;
        Statement e(db,
                    "INSERT INTO embattle (account_id, position, tower_id, tower_index, direction, x, y)"
                    " VALUES (?,?,?,?,0,?,?)");
        e.Bind(1, account).Bind(2, position).Bind(3, t.towerId).Bind(4, position).Bind(5, t.x).Bind(6, t.y).Run();
        ++position;
      }
    });
  }
}

}  // namespace devserver
