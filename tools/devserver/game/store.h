#pragma once
// The server's state in one SQLite file: a thin wrapper (statements, transactions) and the schema
// with its version table. Every change runs inside a transaction that commits before the reply
// goes out, and commits are synced, so a reply that arrived is never lost to a kill.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace devserver {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A prepared statement, reused across requests: it goes back to its connection's cache when
// destroyed. Make statements only inside Store::Write / Store::Read (or before the store is shared).
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds by position (1-based); chainable.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  // True while a row is available; false once done. Throws on an error.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  int Columns() const { return sqlite3_column_count(stmt_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool reusable_ = false;
};

class Store {
 public:
  static constexpr int kSchemaVersion = 2;

  // Opens (or creates) `dir`/game.sqlite3 and brings its schema up to date; throws StoreError.
  explicit Store(const std::filesystem::path& dir);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Runs `fn(db)` inside a write transaction under the store's lock and commits; an exception
  // rolls everything back and passes on.
  template <typename Fn>
  auto Write(Fn&& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(fn(db_))>) {
        fn(db_);
        Exec("COMMIT");
      } else {
        auto result = fn(db_);
        Exec("COMMIT");
        return result;
      }
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Runs `fn(db)` inside a read transaction under the store's lock.
  template <typename Fn>
  auto Read(Fn&& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    Exec("BEGIN");
    struct End {
      sqlite3* db;
      ~End() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } end{db_};
    return fn(db_);
  }

  const std::filesystem::path& File() const { return file_; }

 private:
  void Exec(const char* sql);
  void Migrate();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

// Runs one SQL text of several statements (schema changes); throws StoreError.
void ExecScript(sqlite3* db, const char* sql);

}  // namespace devserver
