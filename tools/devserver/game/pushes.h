#pragma once
// The account's state as the records the server pushes: the player, tower, level, monster,
// attack-log and chapter-reward information. Each is read inside the caller's transaction, so a
// push always shows the state that the reply beside it committed.
#include <sqlite3.h>

#include <cstdint>

#include "game/tables.h"
#include "player.pb.h"

namespace devserver {

// Attack-log entries pushed at most: the newest ones.
constexpr int kAttackLogPushed = 20;

wire::S2CPlayerInfo PlayerInfo(sqlite3* db, std::int64_t accountId);
wire::S2CTowerInfo TowerInfo(sqlite3* db, std::int64_t accountId);
wire::S2CCustomInfo CustomInfo(sqlite3* db, std::int64_t accountId);
wire::S2CMonsterInfo MonsterInfo(sqlite3* db, std::int64_t accountId);
wire::S2CChallengedInfo ChallengedInfo(sqlite3* db, std::int64_t accountId);
// Every chapter of the table, reward 0 where none was taken yet.
wire::S2CChapterRewardInfo ChapterRewardInfo(sqlite3* db, const Tables& tables, std::int64_t accountId);

}  // namespace devserver
