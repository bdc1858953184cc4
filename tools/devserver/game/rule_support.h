#pragma once
// What the rule families share: the account's totals and buildings as the rules change them, the
// speed-up price, the scaled clock, and the guard that answers a repeated paying request with its
// first reply.
#include <google/protobuf/message.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/rules.h"
#include "player.pb.h"

namespace devserver {

template <typename M>
const M& As(const google::protobuf::Message& m) {
  return static_cast<const M&>(m);
}

// Resource kinds as the item and shop tables number them.
enum Item { kDiamond = 1, kGold = 2, kFood = 3, kWood = 4, kExp = 5, kHonor = 6 };
// Building types as the tables number them.
enum BuildingType { kMainBase = 1, kGoldBase = 2, kFoodBase = 3, kWoodBase = 4, kMonsterTower = 5 };

struct Totals {
  std::int64_t diamond = 0, gold = 0, food = 0, wood = 0, exp = 0, honor = 0;
  // The total of a resource kind (1..6); null for any other.
  std::int64_t* Of(int item);
};
Totals LoadTotals(sqlite3* db, std::int64_t account);
void SaveTotals(sqlite3* db, std::int64_t account, const Totals& t);
// Adds `count` of `item` to `t` (saturating at the int32 the replies carry); false for an unknown kind.
bool Grant(Totals& t, int item, std::int64_t count);
// Items of a drop row, each drawn with its chance; added to `t` and to `gained`.
void GrantDrop(const RequestContext& ctx, int dropId, Totals& t, Totals& gained);

struct Building {
  int level = 0;
  bool markup = false;
  std::int64_t finishMs = 0;
};
// Indexed by building type 1..5 (0 unused).
using Buildings = std::array<Building, 6>;
Buildings LoadBuildings(sqlite3* db, std::int64_t account);
void SaveBuilding(sqlite3* db, std::int64_t account, int type, const Building& b);

// The diamonds a speed-up costs with `remainingMs` left, as the client shows it: the remaining
// seconds rounded half to even, integer-divided by 180, plus 1 (nothing left counts as 0 s).
std::int64_t SpeedupPrice(std::int64_t remainingMs);
// A row's duration in seconds as this server runs it (divided by the clock speed), in ms.
std::int64_t DurationMs(const RequestContext& ctx, std::int64_t seconds);

// The first of the five level gates of a row that the buildings miss, as the error code the
// level-up and training replies share (4 main base .. 8 monster tower); 0 when all are met.
template <typename Row>
int MissingGate(const Row& row, const Buildings& b) {
  if (b[kMainBase].level < row.main_base_level()) return 4;
  if (b[kGoldBase].level < row.gold_base_level()) return 5;
  if (b[kFoodBase].level < row.food_base_level()) return 6;
  if (b[kWoodBase].level < row.wood_base_level()) return 7;
  if (b[kMonsterTower].level < row.monster_tower_level()) return 8;
  return 0;
}

// The price check the level-up and training replies share: 9 diamond (only with row diamonds
// charged), 10 gold, 11 food, 12 wood, or 0 when `t` pays `times` units of the row; on 0 the
// price is taken from `t`.
template <typename Row>
int Pay(const RequestContext& ctx, const Row& row, Totals& t, std::int64_t times = 1) {
  const std::int64_t diamond = ctx.settings.chargeRowDiamonds ? row.diamond() * times : 0;
  if (t.diamond < diamond) return 9;
  if (t.gold < row.gold() * times) return 10;
  if (t.food < row.food() * times) return 11;
  if (t.wood < row.wood() * times) return 12;
  t.diamond -= diamond;
  t.gold -= row.gold() * times;
  t.food -= row.food() * times;
  t.wood -= row.wood() * times;
  return 0;
}

inline int Int32(std::int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

// The six totals of an account and what a reply added to them, in the field names that PVE
// results and chapter rewards share.
template <class Reply>
void SetTotalsAndGains(Reply& out, const Totals& totals, const Totals& gained) {
  out.set_diamond(Int32(totals.diamond));
  out.set_gold(Int32(totals.gold));
  out.set_food(Int32(totals.food));
  out.set_wood(Int32(totals.wood));
  out.set_exp(Int32(totals.exp));
  out.set_honer(Int32(totals.honor));
  out.set_add_diamond(Int32(gained.diamond));
  out.set_add_gold(Int32(gained.gold));
  out.set_add_food(Int32(gained.food));
  out.set_add_wood(Int32(gained.wood));
  out.set_add_exp(Int32(gained.exp));
  out.set_add_honer(Int32(gained.honor));
}

// One PVP monster kind of the account. `startMs` is the stamp the client sees: the unit in
// training ends at start + the row's `time` (as the client computes it), and each later unit
// moves the stamp on by the scaled duration, so that a fast clock also speeds up the client.
struct MonsterState {
  int id = 0;
  std::int64_t count = 0, trainCount = 0;
  bool markup = false;
  std::int64_t startMs = 0;
};
std::vector<MonsterState> LoadMonsters(sqlite3* db, std::int64_t account);
void SaveMonster(sqlite3* db, std::int64_t account, const MonsterState& m);
// Moves every unit whose time has run out by `nowMs` into the stock (training.cpp), in memory.
std::vector<MonsterState> AdvanceTraining(const RequestContext& ctx, sqlite3* db, std::int64_t account,
                                          std::int64_t nowMs);
// Saves the kinds that differ from the stored ones.
void SaveMonsters(sqlite3* db, std::int64_t account, const std::vector<MonsterState>& all);
void Fill(wire::Monster* out, const MonsterState& m);

// Runs `fn` in one write transaction. When the same session sent the same bytes for the same id
// within the replay window and was answered OK, that answer is given again and nothing runs;
// otherwise `fn` answers into `reply`, and when it returns true (a change was made) its answer is
// kept for a repeat.
void Guarded(RequestContext& ctx, Reply& reply, const std::function<bool(sqlite3* db)>& fn);

}  // namespace devserver
