// Replies of the account: login, registration, verification code, password change, and the
// notice by which the server ends a session.
#include "engine/core/engine.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "player/handlers/reply_common.h"
#include "player/player_system.h"

using namespace replies;

void PlayerSystem::OnLogin(int32_t, const std::string&, const Bytes& data, int32_t size) {
  // The session and user ids were taken from the envelope by the transport.
  auto m = Parse<proto::S2CLogin>(data, size, "登录解析失败");
  if (!m) return;
  if (!CodeOk(m->error_code(), {{proto::S2CLogin::InvalidAccountOrPassword, 79},
                                {proto::S2CLogin::LoginServerException, 78}}))
    return;
  EventLogin.Raise();
}

void PlayerSystem::OnRegister(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CRegister>(data, size, "注册解析失败!");
  if (!m) return;
  if (!CodeOk(m->error_code(), {{proto::S2CRegister::RegisterServerException, 30},
                                {proto::S2CRegister::AccountExistence, 70}}))
    return;
  ShowTip(69);
  EventRegister.Raise();
}

void PlayerSystem::OnGetCode(int32_t, const std::string&, const Bytes& data, int32_t size) {
  if (!Parse<proto::S2CGetCode>(data, size, "获取验证码解析失败!")) return;
  EventGetCode.Raise();
}

void PlayerSystem::OnUpdatePassword(int32_t, const std::string&, const Bytes& data, int32_t size) {
  if (!Parse<proto::S2CUpdatePassword>(data, size, "更新密码解析失败!")) return;
  EventUpdatePassword.Raise();
}

void PlayerSystem::OnSystem(int32_t, const std::string&, const Bytes& data, int32_t size) {
  auto m = Parse<proto::S2CSystem>(data, size, "解析失败!");
  if (!m) return;
  if (m->msg_type() != proto::S2CSystem::InvalidSession) return;
  // Every record stays; the start scene shows the login screen and the tip, and the next
  // login's replies overwrite the records. The load takes effect next frame.
  Global::LoginType = Define::LoginType::RepetitionLogin;
  engine::LoadScene(Define::Scene::Login);
}
