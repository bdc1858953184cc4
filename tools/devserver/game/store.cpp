/*
 * Opens the game's SQLite database, brings its schema up to date and wraps prepared statements,
 * turning failed opens, binds and steps into StoreError. A Statement takes an idle compiled
 * statement from a process-wide cache or compiles a new one, and its destructor hands it back for
 * reuse. The cache is keyed by connection pointer as well as SQL text, so its entries for a
 * connection must be dropped before that connection is closed.
 */
#include "game/store.h"

#include <map>
#include <utility>
#include <vector>

namespace devserver {

namespace {

// The message is the connection's latest error, so call this before another SQLite call on the
// same connection can replace it.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// Version 1: accounts, their buildings, towers, monsters, levels, chapter rewards, saved layout,
// attack log, and the open sessions.
const char* const kSchemaV1 = R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  gold INTEGER NOT NULL, diamond INTEGER NOT NULL, food INTEGER NOT NULL, wood INTEGER NOT NULL,
  exp INTEGER NOT NULL, honor INTEGER NOT NULL,
  custom INTEGER NOT NULL, trophy INTEGER NOT NULL, ranking INTEGER NOT NULL, vip INTEGER NOT NULL,
  guide_step INTEGER NOT NULL, monster_tower_guide INTEGER NOT NULL, pvp_guide INTEGER NOT NULL
);
CREATE TABLE buildings (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  type INTEGER NOT NULL,
  level INTEGER NOT NULL, markup INTEGER NOT NULL, finish_ms INTEGER NOT NULL,
  PRIMARY KEY (account_id, type)
);
CREATE TABLE towers (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  tower_id INTEGER NOT NULL,
  level INTEGER NOT NULL, markup INTEGER NOT NULL, finish_ms INTEGER NOT NULL,
  PRIMARY KEY (account_id, tower_id)
);
CREATE TABLE monsters (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  monster_id INTEGER NOT NULL,
  count INTEGER NOT NULL, train_count INTEGER NOT NULL, markup INTEGER NOT NULL,
  train_start_ms INTEGER NOT NULL,
  PRIMARY KEY (account_id, monster_id)
);
CREATE TABLE customs (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  custom INTEGER NOT NULL, star INTEGER NOT NULL,
  PRIMARY KEY (account_id, custom)
);
CREATE TABLE chapter_rewards (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  chapter INTEGER NOT NULL, reward INTEGER NOT NULL,
  PRIMARY KEY (account_id, chapter)
);
CREATE TABLE embattle (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  position INTEGER NOT NULL,
  tower_id INTEGER NOT NULL, tower_index INTEGER NOT NULL, direction INTEGER NOT NULL,
  x INTEGER NOT NULL, y INTEGER NOT NULL,
  PRIMARY KEY (account_id, position)
);
-- One attack: the encoded Challenged record both players' logs show.
CREATE TABLE attacks (
  id INTEGER PRIMARY KEY,
  attacker_id INTEGER NOT NULL REFERENCES accounts(id),
  defender_id INTEGER NOT NULL REFERENCES accounts(id),
  time_ms INTEGER NOT NULL,
  record BLOB NOT NULL
);
CREATE INDEX attacks_attacker ON attacks(attacker_id, time_ms);
CREATE INDEX attacks_defender ON attacks(defender_id, time_ms);
-- One open session per account: a new login replaces the old one.
CREATE TABLE sessions (
  session_id TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id),
  created_ms INTEGER NOT NULL
);
)sql";

// Version 2: what the game rules keep beside the account: when each base last yielded, the
// pending match, the last paying reply (for repeats), the last paid video, and the
// PVE drops since the last settlement.
const char* const kSchemaV2 = R"sql(
ALTER TABLE buildings ADD COLUMN yield_since_ms INTEGER NOT NULL DEFAULT 0;
UPDATE buildings SET yield_since_ms = (SELECT created_ms FROM accounts WHERE accounts.id = buildings.account_id);
ALTER TABLE accounts ADD COLUMN video_ms INTEGER NOT NULL DEFAULT 0;
CREATE TABLE matches (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  opponent_id INTEGER NOT NULL REFERENCES accounts(id),
  token INTEGER NOT NULL,
  add_gold INTEGER NOT NULL, add_food INTEGER NOT NULL, add_wood INTEGER NOT NULL
);
-- The last paying request of each account, its reply, and the account's state after it.
CREATE TABLE replays (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  session_id TEXT NOT NULL,
  proto_id INTEGER NOT NULL,
  request BLOB NOT NULL,
  reply BLOB NOT NULL,
  state BLOB NOT NULL,
  time_ms INTEGER NOT NULL
);
CREATE TABLE drops (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  monster_id INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (account_id, monster_id)
);
)sql";

}  // namespace

// Runs several statements in order and stops at the first failure. Those before it stay in effect
// unless the caller opened a transaction, as Migrate does. SQLite allocates the error message, so
// it is copied and freed before the throw.
void ExecScript(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw StoreError("sql: " + text);
  }
}

namespace {

// Prepared statements kept for reuse, per connection and text: compiling the SQL costs more than
// running it for the small requests of a game. Statements are only made under a store's lock, so
// this lock is never contended for long.
std::mutex cacheMutex;
// Holds idle statements only. The value is a vector because two live Statements with the same text
// each need their own compiled copy.
std::map<std::pair<sqlite3*, std::string>, std::vector<sqlite3_stmt*>> cache;

// Removes the statement from the cache, so no two Statement objects can step the same one. Null
// tells the constructor to compile.
sqlite3_stmt* TakeCached(sqlite3* db, std::string_view sql) {
  std::lock_guard<std::mutex> lock(cacheMutex);
  const auto it = cache.find({db, std::string(sql)});
  if (it == cache.end() || it->second.empty()) return nullptr;
  sqlite3_stmt* stmt = it->second.back();
  it->second.pop_back();
  return stmt;
}

// The reset ends a query that was left before its last row, which would otherwise keep its read
// open. It does not clear parameters, so they are cleared separately, or the next user could
// inherit an old value.
void GiveBack(sqlite3* db, sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  std::lock_guard<std::mutex> lock(cacheMutex);
  cache[{db, sqlite3_sql(stmt)}].push_back(stmt);
}

// SQLite refuses to close a connection that still has unfinalized statements, and a later
// connection could get the same address and find stale entries under it.
void ForgetConnection(sqlite3* db) {
  std::lock_guard<std::mutex> lock(cacheMutex);
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->first.first != db) {
      ++it;
      continue;
    }
    for (sqlite3_stmt* stmt : it->second) sqlite3_finalize(stmt);
    // erase returns the next entry, which is why the loop header does not advance the iterator.
    it = cache.erase(it);
  }
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  stmt_ = TakeCached(db, sql);
  if (stmt_) {
    reusable_ = true;
    return;
  }
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
          SQLITE_OK ||
      !stmt_) {
    // Blank or comment-only SQL compiles with SQLITE_OK but a null statement, and ends here too. A
    // throwing constructor never reaches the destructor, so cleanup happens here; finalizing null
    // does nothing.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    Fail(db, "prepare " + std::string(sql));
  }
  // Kept for reuse only when its text is the whole key (one statement, nothing behind it).
  reusable_ = sql == sqlite3_sql(stmt_);
}

// Text such as "SELECT 1; SELECT 2" compiles only its first statement, so it differs from the
// stored SQL and is finalized instead of cached.
Statement::~Statement() {
  if (reusable_)
    GiveBack(db_, stmt_);
  else
    sqlite3_finalize(stmt_);
}

// Parameter indexes start at 1. Returning the object allows chained binds that end in Step or Run.
Statement& Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone before the
// statement runs.
Statement& Statement::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

// True means a row is ready to read and false means the statement finished. Other results throw,
// including a lock still held by someone else when the busy timeout runs out.
bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_, "step");
}

// Steps to the end and discards any rows, for statements run for their effect.
void Statement::Run() {
  while (Step()) {
  }
}

// Columns count from 0, unlike parameters, and SQL NULL reads as 0.
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

// The length comes from SQLite, so zero bytes inside a blob survive. NULL and empty values both
// give an empty string. The pointer is fetched before the size, the order SQLite recommends.
std::string Statement::Text(int column) const {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

Store::Store(const std::filesystem::path& dir) : file_(dir / "game.sqlite3") {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw StoreError("cannot create the data folder " + dir.string() + ": " + ec.message());
  // NOMUTEX turns off SQLite's own locking on this connection, so threads that share it must be
  // serialized by the store's lock.
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open can still return a handle that must be closed. The message belongs to that
    // handle, so it is copied first.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + file_.string() + ": " + why);
  }
  // Waits up to 5000 ms for another connection's lock before a call fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  try {
    // WAL with full sync: a commit is on disk before the reply is sent.
    ExecScript(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    Migrate();
  } catch (...) {
    // The destructor does not run when the constructor throws, so this repeats its steps,
    // statements first, while Migrate's may be cached.
    ForgetConnection(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Store::~Store() {
  ForgetConnection(db_);
  sqlite3_close(db_);
}

void Store::Exec(const char* sql) { ExecScript(db_, sql); }

// Runs the pending schema steps in one transaction, so a failure leaves the file at its former
// version. BEGIN IMMEDIATE takes the write lock before the version is read, which keeps two
// servers from applying the same step. A new file goes through both steps, a version 1 file only
// through the second.
void Store::Migrate() {
  Exec("BEGIN IMMEDIATE");
  try {
    ExecScript(db_, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    Statement read(db_, "SELECT version FROM schema_version");
    int version = 0;
    // A table just created has no row, and the version stays 0.
    if (read.Step()) version = static_cast<int>(read.Int(0));
    if (version > kSchemaVersion)
      throw StoreError(file_.string() + " has schema version " + std::to_string(version) +
                       ", newer than this server's " + std::to_string(kSchemaVersion));
    if (version < 1) {
      ExecScript(db_, kSchemaV1);
      ExecScript(db_, "INSERT INTO schema_version (version) VALUES (1)");
    }
    // Not an else: a new file comes here right after step 1, whose inserted row is the one this
    // step updates.
    if (version < 2) {
      ExecScript(db_, kSchemaV2);
      ExecScript(db_, "UPDATE schema_version SET version = 2");
    }
    // Later versions add their steps here: if (version < 3) {...; UPDATE schema_version ...}
    Exec("COMMIT");
  } catch (...) {
    // Called directly with its result ignored, so that a failing rollback cannot replace the
    // exception being rethrown.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace devserver
