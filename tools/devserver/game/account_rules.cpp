// Login, registration and the two account requests this client never sends.
#include "account.pb.h"
#include "game/messages.h"
#include "game/pushes.h"
#include "game/rules.h"

namespace devserver {

namespace {

template <typename M>
const M& As(const google::protobuf::Message& m) {
  return static_cast<const M&>(m);
}

// A login the server could not carry out (nothing of it was kept): the one record with
// LoginServerException, which the client shows as a tip.
void ServerException(RequestContext& ctx, Reply& reply, const std::exception& e) {
  ctx.outcome = std::string("server error: ") + e.what();
  reply.records.clear();
  reply.Add<wire::S2CLogin>(id::kLoginReply).set_error_code(wire::S2CLogin::LoginServerException);
}

}  // namespace

void Login(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const auto& req = As<wire::C2SLogin>(request);
  ctx.account = req.account();
  std::optional<std::int64_t> accountId;
  try {
    accountId = ctx.accounts.CheckPassword(req.account(), req.password());
  } catch (const std::exception& e) {
    ServerException(ctx, reply, e);
    return;
  }
  if (!accountId) {
    ctx.outcome = "bad account or password";
    reply.Add<wire::S2CLogin>(id::kLoginReply).set_error_code(wire::S2CLogin::InvalidAccountOrPassword);
    return;
  }
  // The new session and the pushed state come from one transaction.
  try {
    ctx.store.Write([&](sqlite3* db) {
      const Session session = Accounts::OpenSession(db, *accountId, ctx.nowMs);
      reply.Add<wire::S2CLogin>(id::kLoginReply).set_error_code(wire::S2CLogin::OK);
      reply.records.back().sessionId = session.sessionId;
      reply.records.back().userId = session.userId;
      ctx.session = session;
      if (ctx.playerInfoFirst) reply.Add(id::kPlayerInfo, PlayerInfo(db, *accountId));
      reply.Add(id::kTowerInfo, TowerInfo(db, *accountId));
      reply.Add(id::kCustomInfo, CustomInfo(db, *accountId));
      reply.Add(id::kMonsterInfo, MonsterInfo(db, *accountId));
      reply.Add(id::kChallengedInfo, ChallengedInfo(db, *accountId));
      reply.Add(id::kChapterRewardInfo, ChapterRewardInfo(db, ctx.tables, *accountId));
      // Last by default: its handler loads the game scene, so every list is in place before.
      if (!ctx.playerInfoFirst) reply.Add(id::kPlayerInfo, PlayerInfo(db, *accountId));
    });
  } catch (const std::exception& e) {
    ctx.session.reset();
    ServerException(ctx, reply, e);
  }
}

void Register(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const auto& req = As<wire::C2SRegister>(request);
  ctx.account = req.account();
  auto& out = reply.Add<wire::S2CRegister>(id::kRegisterReply);
  Accounts::RegisterResult result;
  try {
    result = ctx.accounts.Register(req.account(), req.password(), ctx.nowMs);
  } catch (const std::exception& e) {
    // Rolled back: no half-made account is left.
    ctx.outcome = std::string("server error: ") + e.what();
    out.set_error_code(wire::S2CRegister::RegisterServerException);
    out.set_msg("server error");
    return;
  }
  switch (result) {
    case Accounts::RegisterResult::Ok:
      out.set_error_code(wire::S2CRegister::OK);
      break;
    case Accounts::RegisterResult::Exists:
      ctx.outcome = "account exists";
      out.set_error_code(wire::S2CRegister::AccountExistence);
      break;
    case Accounts::RegisterResult::Invalid: {
      std::string why = Accounts::CheckAccountName(req.account());
      if (why.empty()) why = req.password().empty() ? "empty password" : "password too long";
      ctx.outcome = why;
      out.set_error_code(wire::S2CRegister::RegisterServerException);
      out.set_msg(why);
      break;
    }
  }
}

// No phone codes here: answered, never acted on.
void GetCode(RequestContext& ctx, const google::protobuf::Message&, Reply& reply) {
  ctx.outcome = "verification codes are not offered";
  reply.Add<wire::S2CGetCode>(6).set_error_code(wire::S2CGetCode::RegisterServerException);
}

void UpdatePassword(RequestContext& ctx, const google::protobuf::Message&, Reply& reply) {
  ctx.outcome = "password change needs a verification code, which is not offered";
  auto& out = reply.Add<wire::S2CUpdatePassword>(8);
  out.set_error_code(wire::S2CUpdatePassword::VerificationCodeError);
  out.set_msg("verification codes are not offered");
}

void ChallengedInfoRequest(RequestContext& ctx, const google::protobuf::Message&, Reply& reply) {
  ctx.store.Read([&](sqlite3* db) { reply.Add(id::kChallengedInfo, ChallengedInfo(db, ctx.session->accountId)); });
}

}  // namespace devserver
