#pragma once
// The rule behind each request id: what it checks, what it changes, what it answers. A rule runs
// after the frame parsed and, for every request but the account ones, after the session was
// found; its changes go through Store::Write, which commits before the reply is sent.
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/accounts.h"
#include "game/settings.h"
#include "game/store.h"
#include "game/tables.h"

namespace devserver {

struct ReplyRecord {
  int protoId = 0;
  std::unique_ptr<google::protobuf::Message> body;
  // The envelope ids; a login reply carries the new session's (empty text after a failure).
  std::string sessionId;
  std::string userId;
};

struct Reply {
  std::vector<ReplyRecord> records;

  template <typename M>
  M& Add(int protoId, M message = M()) {
    auto owned = std::make_unique<M>(std::move(message));
    M& ref = *owned;
    records.push_back(ReplyRecord{protoId, std::move(owned), {}, {}});
    return ref;
  }
};

struct RequestContext {
  RequestContext(Store& s, const Tables& t, Accounts& a, const RuleSettings& r, std::mt19937_64& g)
      : store(s), tables(t), accounts(a), settings(r), random(g) {}

  Store& store;
  const Tables& tables;
  Accounts& accounts;
  const RuleSettings& settings;
  // Used only under the store's lock (inside Store::Write).
  std::mt19937_64& random;
  int protoId = 0;
  // The request body as it arrived (what a repeat is compared by).
  std::string requestBytes;
  std::int64_t nowMs = 0;
  // The session of the request; empty for the requests that need none (login, register).
  std::optional<Session> session;
  // Login pushes with the player information first instead of last.
  bool playerInfoFirst = false;
  // Set by a rule for the request log: the account a login or registration named.
  std::string account;
  // Set by a rule for the request log when the request was refused.
  std::string outcome = "ok";
};

using RuleFn = void (*)(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);

struct Rule {
  bool needsSession = true;
  RuleFn run = nullptr;  // null: no rule yet (answered with a NotInGame notice, nothing changed)
};

// The rule for a request id the client can send.
Rule FindRule(int protoId);

// The request families, one file each.
void Login(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void Register(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void GetCode(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void UpdatePassword(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void ChallengedInfoRequest(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
// towers.cpp
void RefreshTower(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void LevelupTower(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void TowerSpeedup(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
// buildings.cpp
void RefreshBuilding(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void LevelupBuilding(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void BuildingSpeedup(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
// training.cpp
void RefreshMonster(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void TrainMonster(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void MonsterSpeedup(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
// resources.cpp
void GetYield(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void GetItem(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void GetChapterReward(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void GetDiamond(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void BuyItem(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
// battles.cpp
void PveSettlement(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void KeepEmbattle(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
// pvp.cpp
void Matching(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void PvpSettlement(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
// tutorial.cpp
void GuideStep(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void MonsterTowerGuide(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);
void PvpGuide(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply);

}  // namespace devserver
