#pragma once
// Accounts and sessions: registration, password checks (libsodium hashes only, never the
// password), and the one open session per account that a new login replaces.
#include <cstdint>
#include <optional>
#include <string>

#include "game/store.h"
#include "game/tables.h"

namespace devserver {

// What a new account starts with. Buildings start at level 1, every tower kind at level 1 and
// every PVP monster kind with none trained.
struct NewAccount {
  int gold = 1000, diamond = 100, food = 1000, wood = 1000, exp = 0, honor = 0;
  int custom = 1;  // highest open level
  int trophy = 0, ranking = 0, vip = 0;
  int guideStep = 0;  // 0 runs the tutorial
};

struct Session {
  std::int64_t accountId = 0;
  std::string account;
  std::string sessionId;
  std::string userId;
};

class Accounts {
 public:
  static constexpr std::size_t kMaxAccount = 64;     // bytes
  static constexpr std::size_t kMaxPassword = 1024;  // bytes
  static constexpr std::size_t kSessionRandomBytes = 32;  // 64 hex characters

  enum class RegisterResult { Ok, Exists, Invalid };

  Accounts(Store& store, const Tables& tables, NewAccount defaults);

  // Why `account` cannot be an account name, or empty when it can.
  static std::string CheckAccountName(const std::string& account);

  RegisterResult Register(const std::string& account, const std::string& password, std::int64_t nowMs);

  // The account's id when the password matches; nothing otherwise.
  std::optional<std::int64_t> CheckPassword(const std::string& account, const std::string& password);

  // Opens a new session for the account inside the caller's transaction, closing its old one.
  static Session OpenSession(sqlite3* db, std::int64_t accountId, std::int64_t nowMs);

  // The session named by a request's envelope; both ids must match.
  std::optional<Session> FindSession(const std::string& sessionId, const std::string& userId);

 private:
  Store& store_;
  const Tables& tables_;
  NewAccount defaults_;
};

}  // namespace devserver
