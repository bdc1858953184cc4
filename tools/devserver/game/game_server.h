#pragma once
// The game half of the local server: POST /client on the same httplib::Server as the resource
// routes, plus two routes for tests and people: GET /devserver/log (the request log, one JSON
// object per line) and PUT /devserver/faults (the fault switches, one per line; empty clears).
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "game/accounts.h"
#include "game/faults.h"
#include "game/request_log.h"
#include "game/settings.h"
#include "game/store.h"
#include "game/tables.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devserver {

struct GameOptions {
  std::filesystem::path dataDir;        // holds game.sqlite3, made on first start
  std::filesystem::path referenceFile;  // res/bins/reference.bytes of the build
  std::vector<Fault> faults;
  NewAccount newAccount;
  RuleSettings rules;
  // Makes the seed accounts (opponents with saved layouts) when the store has none yet.
  bool seedAccounts = false;
  // Milliseconds since 1970 (UTC); the system clock unless a test sets one.
  std::function<std::int64_t()> clock;
  // Each request's log line is also written here (stderr by default; null: nowhere).
  std::FILE* logTo = stderr;
};

class GameServer {
 public:
  // Opens the store and reads the tables; throws std::runtime_error with a reason.
  explicit GameServer(GameOptions options);
  ~GameServer();

  void Mount(httplib::Server& server);

  // Wakes replies that a delay fault holds, so that the server can stop at once.
  void Stop();

  FaultSet& Faults() { return faults_; }
  RequestLog& Log() { return log_; }
  Store& GetStore() { return *store_; }
  const Tables& GetTables() const { return tables_; }

  // Answers one request frame as POST /client does, without HTTP (status, body); used by the
  // route and by the benchmarks. `close` is set when the connection is to be dropped.
  struct Answer {
    int status = 200;
    std::string body;
    bool close = false;
    int delayMs = 0;
  };
  Answer Handle(const std::string& frame);

 private:
  void Serve(const httplib::Request& req, httplib::Response& res);
  void WriteLog(const LogEntry& e);
  bool Sleep(int ms);  // false when stopped
  std::int64_t Now() const;

  GameOptions options_;
  Tables tables_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Accounts> accounts_;
  FaultSet faults_;
  std::mt19937_64 random_;
  RequestLog log_;
  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopped_ = false;
};

}  // namespace devserver
