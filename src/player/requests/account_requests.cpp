// Requests of the account: login, registration, and the two the screens never send (a phone
// code and a new password). Texts go out as typed; the transport keeps them out of its log.
#include "player/player_system.h"
#include "proto/messages.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

void PlayerSystem::SendLogin(const std::string& name, const std::string& password) {
  proto::C2SLogin m;
  m.set_account(name);
  m.set_password(password);
  HttpGameNetwork::SendMessage(ProtoID::C2SLogin, m);
}

void PlayerSystem::SendRegister(const std::string& account, const std::string& password) {
  proto::C2SRegister m;
  m.set_account(account);
  m.set_password(password);
  HttpGameNetwork::SendMessage(ProtoID::C2SRegister, m);
}

void PlayerSystem::SendGetCode(const std::string& phone) {
  proto::C2SGetCode m;
  m.set_phone(phone);
  HttpGameNetwork::SendMessage(ProtoID::C2SGetCode, m);
}

// The message is C2SUpdatePassword; its id is named C2SChangePassword.
void PlayerSystem::SendUpdatePassword(const std::string& name, const std::string& newPassword,
                                      const std::string& code) {
  proto::C2SUpdatePassword m;
  m.set_account(name);
  m.set_new_password(newPassword);
  m.set_code(code);
  HttpGameNetwork::SendMessage(ProtoID::C2SChangePassword, m);
}
