// The three tutorials' progress (59, 61, 63): stored and echoed. The client may send an unchanged
// step; a negative step is refused, nothing kept.
#include "game/rule_support.h"
#include "guide.pb.h"

namespace devserver {

namespace {

// Stores `value` in the account column and answers with what is stored.
std::int64_t Store1(RequestContext& ctx, const char* column, std::int64_t value) {
  return ctx.store.Write([&](sqlite3* db) {
    Statement set(db, std::string("UPDATE accounts SET ") + column + " = ? WHERE id = ?");
    set.Bind(1, value).Bind(2, ctx.session->accountId).Run();
    Statement get(db, std::string("SELECT ") + column + " FROM accounts WHERE id = ?");
    get.Bind(1, ctx.session->accountId).Step();
    return get.Int(0);
  });
}

}  // namespace

void GuideStep(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int step = As<wire::C2SGuideStep>(request).guide_step();
  auto& out = reply.Add<wire::S2CGuideStep>(60);
  if (step < 0) {
    ctx.outcome = "negative step";
    out.set_success(false);
    return;
  }
  out.set_success(true);
  out.set_guide_step(static_cast<int>(Store1(ctx, "guide_step", step)));
}

void MonsterTowerGuide(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const bool done = As<wire::C2SMonsterTowerGuide>(request).monster_tower_guide();
  auto& out = reply.Add<wire::S2CMonsterTowerGuide>(62);
  out.set_success(true);
  out.set_monster_tower_guide(Store1(ctx, "monster_tower_guide", done ? 1 : 0) != 0);
}

void PvpGuide(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const bool done = As<wire::C2SPVPGuide>(request).pvp_guide();
  auto& out = reply.Add<wire::S2CPVPGuide>(64);
  out.set_success(true);
  out.set_pvp_guide(Store1(ctx, "pvp_guide", done ? 1 : 0) != 0);
}

}  // namespace devserver
