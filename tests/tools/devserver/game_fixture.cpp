#include "game_fixture.h"

#include "account.pb.h"

namespace gametest {

Answer GameServerTest::Register(Peer& p, const std::string& account, const std::string& password) {
  wire::C2SRegister m;
  m.set_account(account);
  m.set_password(password);
  return p.Send(3, m);
}

Answer GameServerTest::Login(Peer& p, const std::string& account, const std::string& password) {
  wire::C2SLogin m;
  m.set_account(account);
  m.set_password(password);
  return p.Send(1, m);
}

}  // namespace gametest
