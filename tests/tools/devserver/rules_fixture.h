#pragma once
// The game rules' tests: logged-in players, the account's state set and read through SQL, and the
// whole store as text for "nothing changed".
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "account.pb.h"
#include "game/store.h"
#include "game_fixture.h"

namespace gametest {

class RulesTest : public GameServerTest {
 protected:
  // A registered, logged-in player.
  Peer Player(const std::string& name) {
    Peer p = NewPeer();
    Register(p, name, "pw");
    EXPECT_EQ(Login(p, name, "pw").Ids().size(), 7u);
    return p;
  }
  // Runs statements on the store ("?" is the account `name`'s id where `name` is given).
  void Sql(const std::string& sql) {
    game->GetStore().Write([&](sqlite3* db) { devserver::ExecScript(db, sql.c_str()); });
  }
  std::int64_t Value(const std::string& sql) {
    return game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, sql);
      return s.Step() ? s.Int(0) : -1;
    });
  }
  // Every row of every table as sorted lines: equal texts mean nothing changed.
  std::string Dump() {
    return game->GetStore().Read([](sqlite3* db) {
      std::vector<std::string> lines;
      devserver::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
      while (tables.Step()) {
        const std::string name = tables.Text(0);
        devserver::Statement rows(db, "SELECT * FROM " + name);
        while (rows.Step()) {
          std::string line = name + ":";
          for (int c = 0; c < rows.Columns(); ++c) line += rows.Text(c) + "|";
          lines.push_back(line);
        }
      }
      std::sort(lines.begin(), lines.end());
      std::string out;
      for (const auto& l : lines) out += l + "\n";
      return out;
    });
  }
  // Each case on a fresh server: a logged-in "alice", the case's `state` SQL (may be empty), then
  // `send(peer, case)` gives the reply's code, which must be the case's `code`, and the store must
  // be as it was.
  template <class Case, std::size_t N, class Send>
  void ExpectRefusals(const Case (&cases)[N], Send send) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      TearDown();
      SetUp();
      Peer p = Player("alice");
      if (*c.state) Sql(c.state);
      const std::string before = Dump();
      EXPECT_EQ(send(p, c), c.code);
      EXPECT_EQ(Dump(), before);
    }
  }
  // The one reply record of `a`, as M (a failure when there are more or none).
  template <typename M>
  M Only(const Answer& a, int id) {
    EXPECT_EQ(a.Ids(), std::vector<int>{id});
    return a.records.empty() ? M() : a.records[0].As<M>();
  }
};

}  // namespace gametest
