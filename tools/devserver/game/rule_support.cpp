/*
 * Common ground for the request handlers: it moves balances and buildings between the database and
 * plain structs, applies grants and drops, and answers repeated requests. A handler loads a copy,
 * changes it in memory and saves it within the same store write; unsaved changes are lost. Guarded
 * wraps such a handler. It either returns the reply kept for an identical request or runs the
 * handler and keeps the new reply along with a snapshot of the account.
 */
#include "game/rule_support.h"

#include <cmath>
#include <string>

#include "game/messages.h"

namespace devserver {

// The pointer leads into this object and lasts only as long as it does. Null marks an item that is
// not a balance, which Grant and BuyItem use as their validity test.
std::int64_t* Totals::Of(int item) {
  switch (item) {
    case kDiamond: return &diamond;
    case kGold: return &gold;
    case kFood: return &food;
    case kWood: return &wood;
    case kExp: return &exp;
    case kHonor: return &honor;
    default: return nullptr;
  }
}

Totals LoadTotals(sqlite3* db, std::int64_t account) {
  Statement s(db, "SELECT diamond, gold, food, wood, exp, honor FROM accounts WHERE id = ?");
  if (!s.Bind(1, account).Step()) throw StoreError("no account " + std::to_string(account));
  // The values fill the members in declaration order, so the column order of the SELECT has to
  // match it.
  return {s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5)};
}

void SaveTotals(sqlite3* db, std::int64_t account, const Totals& t) {
  // All six balances are written, including untouched ones, so saving an old copy would undo
  // whatever changed since it was loaded.
  Statement s(db, "UPDATE accounts SET diamond = ?, gold = ?, food = ?, wood = ?, exp = ?, honor = ? WHERE id = ?");
  s.Bind(1, t.diamond).Bind(2, t.gold).Bind(3, t.food).Bind(4, t.wood).Bind(5, t.exp).Bind(6, t.honor);
  s.Bind(7, account).Run();
}

// Raises a balance up to INT32_MAX, the largest value the 32-bit wire fields hold: 2147483600 plus
// 100 becomes 2147483647. For an unknown item it changes nothing and returns false.
bool Grant(Totals& t, int item, std::int64_t count) {
  std::int64_t* total = t.Of(item);
  if (!total) return false;
  *total = std::min<std::int64_t>(*total + count, INT32_MAX);
  return true;
}

// Rolls each of the six slots separately, so one drop can give several items or none. An unknown
// drop id gives nothing.
void GrantDrop(const RequestContext& ctx, int dropId, Totals& t, Totals& gained) {
  const wire::DropReference* d = ctx.tables.Drop(dropId);
  if (!d) return;
  const int items[6][3] = {{d->item_1_id(), d->item_1_count(), d->item_1_percent()},
                           {d->item_2_id(), d->item_2_count(), d->item_2_percent()},
                           {d->item_3_id(), d->item_3_count(), d->item_3_percent()},
                           {d->item_4_id(), d->item_4_count(), d->item_4_percent()},
                           {d->item_5_id(), d->item_5_count(), d->item_5_percent()},
                           {d->item_6_id(), d->item_6_count(), d->item_6_percent()}};
  for (const auto& [itemId, count, percent] : items) {
    if (itemId == 0 || count <= 0) continue;
    // At 30 percent the rolls 0 to 29 win. At 100 or more no random number is drawn, and at 0 the
    // slot never wins.
    if (percent < 100 && static_cast<int>(ctx.random() % 100) >= percent) continue;
    const int kind = ctx.tables.ItemType(itemId);
    // Gains are recorded only for items that reached a balance, so the reply does not list a kind
    // that Totals cannot hold.
    if (Grant(t, kind, count)) Grant(gained, kind, count);
  }
}

Buildings LoadBuildings(sqlite3* db, std::int64_t account) {
  // Types without a row stay at level 0 with no upgrade running. Slot 0 is unused, because the
  // type number serves directly as index.
  Buildings b{};
  Statement s(db, "SELECT type, level, markup, finish_ms FROM buildings WHERE account_id = ?");
  s.Bind(1, account);
  while (s.Step()) {
    const auto type = s.Int(0);
    if (type >= 1 && type <= 5) b[type] = {static_cast<int>(s.Int(1)), s.Int(2) != 0, s.Int(3)};
  }
  return b;
}

void SaveBuilding(sqlite3* db, std::int64_t account, int type, const Building& b) {
  // An UPDATE alone: a building type that has no row yet is not created.
  Statement s(db, "UPDATE buildings SET level = ?, markup = ?, finish_ms = ? WHERE account_id = ? AND type = ?");
  s.Bind(1, b.level).Bind(2, b.markup ? 1 : 0).Bind(3, b.finishMs).Bind(4, account).Bind(5, type).Run();
}

// One unit for each full 180 seconds left, plus one, so even a finished timer costs 1. 179 seconds
// cost 1 and 180 cost 2; 179.5 seconds round to the even 180 and also cost 2.
std::int64_t SpeedupPrice(std::int64_t remainingMs) {
  if (remainingMs < 0) remainingMs = 0;
  // nearbyint rounds half to even in the default rounding mode, as the client does.
  const auto seconds = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(remainingMs) / 1000.0));
  return seconds / 180 + 1;
}

std::int64_t DurationMs(const RequestContext& ctx, std::int64_t seconds) {
  // The lower bound of 1 prevents a division by zero. At clockSpeed 10, 60 seconds shrink to 6000
  // ms.
  return seconds * 1000 / std::max(1, ctx.settings.clockSpeed);
}

namespace {

// A kept reply: for each record its id, body length (4 bytes, little end) and body.
std::string PackReply(const Reply& reply) {
  // A record with id 38 and a body of 300 bytes starts with the bytes 38, 44, 1, 0, 0, since 300 =
  // 1 * 256 + 44. One byte is enough for the id because reply ids end at 64.
  std::string out;
  for (const ReplyRecord& r : reply.records) {
    const std::string body = r.body->SerializeAsString();
    out.push_back(static_cast<char>(r.protoId));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xff));
    out += body;
  }
  return out;
}

// Reverses PackReply. Records are gathered in a local Reply, so damaged data leaves the caller's
// reply untouched and Guarded can run the handler as usual. Empty input returns false as well.
bool UnpackReply(const std::string& packed, Reply& reply) {
  Reply out;
  std::size_t at = 0;
  while (at < packed.size()) {
    if (packed.size() - at < 5) return false;
    const int protoId = static_cast<unsigned char>(packed[at]);
    std::size_t size = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and spoil
    // the higher bits of the size.
    for (int i = 0; i < 4; ++i) size |= static_cast<std::size_t>(static_cast<unsigned char>(packed[at + 1 + i])) << (8 * i);
    at += 5;
    if (packed.size() - at < size) return false;
    auto body = NewReply(protoId);
    if (!body || !body->ParseFromString(packed.substr(at, size))) return false;
    at += size;
    out.records.push_back(ReplyRecord{protoId, std::move(body), {}, {}});
  }
  reply = std::move(out);
  return !reply.records.empty();
}

}  // namespace

namespace {

// The account's rows that a paying request can change, as bytes: a repeat is only a repeat while
// the account is exactly as the first request left it (a refresh or another request in between
// makes the same bytes a new request).
std::string AccountState(sqlite3* db, std::int64_t account) {
  // The ORDER BY clauses make equal data give equal bytes, whatever order the rows are stored in.
  // SELECT * brings a newly added column into the comparison by itself, but a new table must be
  // listed here.
  static const char* const kQueries[] = {
      "SELECT * FROM accounts WHERE id = ?",
      "SELECT * FROM buildings WHERE account_id = ? ORDER BY type",
      "SELECT * FROM towers WHERE account_id = ? ORDER BY tower_id",
      "SELECT * FROM monsters WHERE account_id = ? ORDER BY monster_id",
      "SELECT * FROM customs WHERE account_id = ? ORDER BY custom",
      "SELECT * FROM chapter_rewards WHERE account_id = ? ORDER BY chapter",
      "SELECT * FROM embattle WHERE account_id = ? ORDER BY position",
      "SELECT * FROM matches WHERE account_id = ?",
  };
  std::string out;
  for (const char* q : kQueries) {
    Statement s(db, q);
    s.Bind(1, account);
    while (s.Step()) {
      for (int c = 0; c < s.Columns(); ++c) {
        const std::string v = s.Text(c);
        // The length prefix keeps neighbouring values apart: "ab", "c" becomes 2:ab1:c, while "a",
        // "bc" becomes 1:a2:bc.
        out += std::to_string(v.size()) + ":" + v;
      }
      out += ';';
    }
    out += '|';
  }
  return out;
}

}  // namespace

// Runs fn at most once for a request and its quick repeats. Lookup, handler and storing the reply
// share one store write, and fn returns true only when its reply should be kept.
void Guarded(RequestContext& ctx, Reply& reply, const std::function<bool(sqlite3* db)>& fn) {
  const std::int64_t account = ctx.session->accountId;
  ctx.store.Write([&](sqlite3* db) {
    Statement last(db, "SELECT session_id, proto_id, request, reply, state, time_ms FROM replays WHERE account_id = ?");
    // The cheap comparisons come before the snapshot, which reads eight tables. UnpackReply must
    // stay last, because on success it replaces the reply, and that may happen only once
    // everything else has matched.
    if (last.Bind(1, account).Step() && last.Text(0) == ctx.session->sessionId && last.Int(1) == ctx.protoId &&
        last.Text(2) == ctx.requestBytes && ctx.nowMs - last.Int(5) <= ctx.settings.replayWindowMs &&
        last.Text(4) == AccountState(db, account) && UnpackReply(last.Text(3), reply)) {
      ctx.outcome = "repeat: the first reply again";
      return;
    }
    // After a refusal nothing is stored, and the reply kept earlier for this account stays in
    // place.
    if (!fn(db)) return;
    Statement keep(db,
                   "INSERT OR REPLACE INTO replays (account_id, session_id, proto_id, request, reply, state, time_ms)"
                   " VALUES (?,?,?,?,?,?,?)");
    keep.Bind(1, account).Bind(2, ctx.session->sessionId).Bind(3, ctx.protoId).BindBlob(4, ctx.requestBytes);
    // The snapshot is taken after fn has made its changes, since that is the state a repeat will
    // find. The replays table is not part of it, so storing this row does not make the snapshot
    // out of date.
    keep.BindBlob(5, PackReply(reply)).BindBlob(6, AccountState(db, account)).Bind(7, ctx.nowMs).Run();
  });
}

}  // namespace devserver
