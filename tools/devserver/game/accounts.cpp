/*
 * Creates accounts, checks passwords and keeps sessions, all on top of the SQLite store.
 * Registration writes the account together with its starting buildings, towers and monsters in one
 * store call. At login, the id that CheckPassword returns goes to OpenSession, which works inside
 * the caller's transaction; FindSession later turns the two ids of a request back into that
 * account. Ordinary refusals come back as values, while failures of hashing or of libsodium's
 * start are thrown.
 */
#include "game/accounts.h"

#include <sodium.h>

#include <stdexcept>

namespace devserver {

namespace {

// Building types as the tables number them: main base, gold, food, wood, monster tower.
constexpr int kBuildingTypes[] = {1, 2, 3, 4, 5};

// The lead byte tells how many continuation bytes follow, and each of those must start with the
// bits 10. For C3 A9, C3 >> 5 is 6, so one more byte is expected, and A9 >> 6 is 2, so it fits. C3
// at the end of the string fails because the next index is past the end.
bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    if (c < 0x80) extra = 0;
    else if ((c >> 5) == 0x6) extra = 1;
    else if ((c >> 4) == 0xe) extra = 2;
    else if ((c >> 3) == 0x1e) extra = 3;
    else return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

// Store and tables are kept by reference and must outlive this object; the defaults are copied.
Accounts::Accounts(Store& store, const Tables& tables, NewAccount defaults)
    : store_(store), tables_(tables), defaults_(defaults) {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// Lengths are counted in bytes, so a name with non-ASCII characters reaches the limit with fewer
// than 64 of them.
std::string Accounts::CheckAccountName(const std::string& account) {
  if (account.empty()) return "empty account";
  if (account.size() > kMaxAccount) return "account longer than " + std::to_string(kMaxAccount) + " bytes";
  if (!ValidUtf8(account)) return "account is not UTF-8";
  // Looking at single bytes is enough: in UTF-8 every byte of a multi-byte character is 0x80 or
  // above, so none is mistaken for a control character.
  for (unsigned char c : account)
    if (c < 0x20 || c == 0x7f) return "account holds a control character";
  return {};
}

Accounts::RegisterResult Accounts::Register(const std::string& account, const std::string& password,
                                            std::int64_t nowMs) {
  // Tested first, so input that cannot be registered never costs a hash.
  if (!CheckAccountName(account).empty() || password.empty() || password.size() > kMaxPassword)
    return RegisterResult::Invalid;
  // Hash outside the store's lock: it is slow on purpose.
  char hash[crypto_pwhash_STRBYTES];
  // The resulting string carries its own salt and cost settings, which is why the table needs just
  // one column for it.
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return store_.Write([&](sqlite3* db) {
    Statement exists(db, "SELECT 1 FROM accounts WHERE name = ?");
    // The look-up shares one Write with the insert, so another registration cannot take the name
    // between the two.
    if (exists.Bind(1, account).Step()) return RegisterResult::Exists;
    const NewAccount& d = defaults_;
    Statement insert(db,
                     "INSERT INTO accounts (name, password_hash, created_ms, gold, diamond, food, wood, exp, honor,"
                     " custom, trophy, ranking, vip, guide_step, monster_tower_guide, pvp_guide)"
                     " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0)");
    insert.Bind(1, account).Bind(2, std::string_view(hash)).Bind(3, nowMs).Bind(4, d.gold).Bind(5, d.diamond);
    insert.Bind(6, d.food).Bind(7, d.wood).Bind(8, d.exp).Bind(9, d.honor).Bind(10, d.custom);
    insert.Bind(11, d.trophy).Bind(12, d.ranking).Bind(13, d.vip).Bind(14, d.guideStep);
    insert.Run();
    // Read before the inserts below, since each of them can change SQLite's last row id.
    const std::int64_t id = sqlite3_last_insert_rowid(db);
    for (int type : kBuildingTypes) {
      Statement b(db,
                  "INSERT INTO buildings (account_id, type, level, markup, finish_ms, yield_since_ms)"
                  " VALUES (?,?,1,0,0,?)");
      b.Bind(1, id).Bind(2, type).Bind(3, nowMs).Run();
    }
    // KeepEmbattle refuses a tower that has no row here, so each kind gets one from the start.
    for (int tower : tables_.TowerKinds()) {
      Statement t(db, "INSERT INTO towers (account_id, tower_id, level, markup, finish_ms) VALUES (?,?,1,0,0)");
      t.Bind(1, id).Bind(2, tower).Run();
    }
    for (int monster : tables_.PvpMonsterKinds()) {
      Statement m(db,
                  "INSERT INTO monsters (account_id, monster_id, count, train_count, markup, train_start_ms)"
                  " VALUES (?,?,0,0,0,0)");
      m.Bind(1, id).Bind(2, monster).Run();
    }
    return RegisterResult::Ok;
  });
}

// An unknown name and a wrong password both give nothing, so Login answers them alike.
std::optional<std::int64_t> Accounts::CheckPassword(const std::string& account, const std::string& password) {
  if (account.empty() || account.size() > kMaxAccount || password.size() > kMaxPassword) return std::nullopt;
  struct Row {
    std::int64_t id = 0;
    std::string hash;
  };
  // The row is copied out, so no statement is still open when the slow verification runs.
  const std::optional<Row> row = store_.Read([&](sqlite3* db) -> std::optional<Row> {
    Statement s(db, "SELECT id, password_hash FROM accounts WHERE name = ?");
    if (!s.Bind(1, account).Step()) return std::nullopt;
    return Row{s.Int(0), s.Text(1)};
  });
  if (!row) return std::nullopt;
  // Verify outside the lock, like the hashing.
  if (crypto_pwhash_str_verify(row->hash.c_str(), password.data(), password.size()) != 0) return std::nullopt;
  return row->id;
}

Session Accounts::OpenSession(sqlite3* db, std::int64_t accountId, std::int64_t nowMs) {
  unsigned char random[kSessionRandomBytes];
  randombytes_buf(random, sizeof random);
  // Two hex digits per byte and the closing null: 32 random bytes need 65 characters.
  char hex[kSessionRandomBytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, random, sizeof random);
  Session s;
  s.accountId = accountId;
  s.sessionId = hex;
  s.userId = std::to_string(accountId);
  // Deleting first leaves the account with just the new session. Both steps belong to the caller's
  // transaction, so a rollback brings the old session back.
  Statement drop(db, "DELETE FROM sessions WHERE account_id = ?");
  drop.Bind(1, accountId).Run();
  Statement add(db, "INSERT INTO sessions (session_id, account_id, created_ms) VALUES (?,?,?)");
  add.Bind(1, s.sessionId).Bind(2, accountId).Bind(3, nowMs).Run();
  Statement name(db, "SELECT name FROM accounts WHERE id = ?");
  if (name.Bind(1, accountId).Step()) s.account = name.Text(0);
  return s;
}

std::optional<Session> Accounts::FindSession(const std::string& sessionId, const std::string& userId) {
  if (sessionId.empty()) return std::nullopt;
  return store_.Read([&](sqlite3* db) -> std::optional<Session> {
    Statement s(db,
                "SELECT s.account_id, a.name FROM sessions s JOIN accounts a ON a.id = s.account_id"
                " WHERE s.session_id = ?");
    if (!s.Bind(1, sessionId).Step()) return std::nullopt;
    Session found{s.Int(0), s.Text(1), sessionId, std::to_string(s.Int(0))};
    // The user id is the account id in decimal and is compared as text: account 17 matches "17"
    // but not "017".
    if (found.userId != userId) return std::nullopt;
    return found;
  });
}

}  // namespace devserver
