/*
 * Turns one account's database rows into the wire records that are pushed to the client. The
 * functions share no state beyond the database handle and write nothing, so they can run in any
 * order, and inside a transaction they see the changes already made there. PlayerInfo throws for
 * an unknown account. The others answer with success set and whatever rows they find, so an
 * account without towers or monsters gets an empty list.
 */
#include "game/pushes.h"

#include <map>

#include "game/store.h"

namespace devserver {

wire::S2CPlayerInfo PlayerInfo(sqlite3* db, std::int64_t accountId) {
  wire::S2CPlayerInfo m;
  // The getters below address columns by position, 0 for name up to 13 for pvp_guide, so a column
  // added in the middle shifts every later index.
  Statement a(db,
              "SELECT name, gold, diamond, food, wood, exp, honor, custom, trophy, ranking, vip, guide_step,"
              " monster_tower_guide, pvp_guide FROM accounts WHERE id = ?");
  if (!a.Bind(1, accountId).Step()) throw StoreError("no account " + std::to_string(accountId));
  m.set_success(true);
  m.set_name(a.Text(0));
  m.set_gold(static_cast<int>(a.Int(1)));
  m.set_diamond(static_cast<int>(a.Int(2)));
  m.set_food(static_cast<int>(a.Int(3)));
  m.set_wood(static_cast<int>(a.Int(4)));
  m.set_exp(static_cast<int>(a.Int(5)));
  m.set_honor(static_cast<int>(a.Int(6)));
  m.set_custom(static_cast<int>(a.Int(7)));
  m.set_trophy(static_cast<int>(a.Int(8)));
  m.set_ranking(static_cast<int>(a.Int(9)));
  m.set_vip(static_cast<int>(a.Int(10)));
  m.set_guide_step(static_cast<int>(a.Int(11)));
  m.set_monster_tower_guide(a.Int(12) != 0);
  m.set_pvp_guide(a.Int(13) != 0);
  Statement b(db, "SELECT type, level, markup, finish_ms FROM buildings WHERE account_id = ?");
  b.Bind(1, accountId);
  while (b.Step()) {
    const int level = static_cast<int>(b.Int(1));
    const bool markup = b.Int(2) != 0;
    const std::int64_t finish = b.Int(3);
    // The type column uses the same numbers 1 to 5 that LoadBuildings takes as array index. A row
    // of type 3 at level 4 sets the food base's level to 4, a base without a row keeps the
    // protobuf defaults, and an unknown type is skipped.
    switch (b.Int(0)) {
      case 1: m.set_main_base_level(level), m.set_main_base_level_markup(markup), m.set_main_base_level_time_stamp(finish); break;
      case 2: m.set_gold_base_level(level), m.set_gold_base_level_markup(markup), m.set_gold_base_level_time_stamp(finish); break;
      case 3: m.set_food_base_level(level), m.set_food_base_level_markup(markup), m.set_food_base_level_time_stamp(finish); break;
      case 4: m.set_wood_base_level(level), m.set_wood_base_level_markup(markup), m.set_wood_base_level_time_stamp(finish); break;
      case 5: m.set_monster_tower_level(level), m.set_monster_tower_level_markup(markup), m.set_monster_tower_level_time_stamp(finish); break;
      default: break;
    }
  }
  // A repeated field keeps insertion order, so sorting by position sends the layout in its saved
  // order.
  Statement e(db,
              "SELECT tower_id, tower_index, direction, x, y FROM embattle WHERE account_id = ? ORDER BY position");
  e.Bind(1, accountId);
  while (e.Step()) {
    auto* t = m.add_embattle_tower();
    t->set_tower_id(static_cast<int>(e.Int(0)));
    t->set_tower_index(static_cast<int>(e.Int(1)));
    t->set_direction(static_cast<int>(e.Int(2)));
    t->set_position_x(static_cast<int>(e.Int(3)));
    t->set_position_y(static_cast<int>(e.Int(4)));
  }
  return m;
}

wire::S2CTowerInfo TowerInfo(sqlite3* db, std::int64_t accountId) {
  wire::S2CTowerInfo m;
  m.set_success(true);
  Statement s(db, "SELECT tower_id, level, markup, finish_ms FROM towers WHERE account_id = ? ORDER BY tower_id");
  s.Bind(1, accountId);
  while (s.Step()) {
    auto* t = m.add_tower();
    t->set_tower_id(static_cast<int>(s.Int(0)));
    t->set_tower_level(static_cast<int>(s.Int(1)));
    t->set_tower_level_markup(s.Int(2) != 0);
    t->set_tower_level_time_stamp(s.Int(3));
  }
  return m;
}

wire::S2CCustomInfo CustomInfo(sqlite3* db, std::int64_t accountId) {
  wire::S2CCustomInfo m;
  m.set_success(true);
  Statement s(db, "SELECT custom, star FROM customs WHERE account_id = ? ORDER BY custom");
  s.Bind(1, accountId);
  while (s.Step()) {
    auto* c = m.add_custom();
    c->set_custom(static_cast<int>(s.Int(0)));
    c->set_star(static_cast<int>(s.Int(1)));
  }
  return m;
}

wire::S2CMonsterInfo MonsterInfo(sqlite3* db, std::int64_t accountId) {
  wire::S2CMonsterInfo m;
  m.set_success(true);
  Statement s(db,
              "SELECT monster_id, count, train_count, markup, train_start_ms FROM monsters WHERE account_id = ?"
              " ORDER BY monster_id");
  s.Bind(1, accountId);
  while (s.Step()) {
    auto* x = m.add_monster();
    x->set_monster_id(static_cast<int>(s.Int(0)));
    x->set_monster_count(static_cast<int>(s.Int(1)));
    x->set_monster_train_count(static_cast<int>(s.Int(2)));
    x->set_monster_train_markup(s.Int(3) != 0);
    x->set_monster_train_time_stamp(s.Int(4));
  }
  return m;
}

wire::S2CChallengedInfo ChallengedInfo(sqlite3* db, std::int64_t accountId) {
  wire::S2CChallengedInfo m;
  m.set_success(true);
  // The inner query picks the newest entries and the outer one turns them back to oldest first.
  // With 25 attacks the five oldest drop out and numbers 6 to 25 go out in that order. The id
  // settles equal times, and ?1 stands twice so that one bind covers attacks made and attacks
  // suffered.
  Statement s(db,
              "SELECT record FROM (SELECT id, time_ms, record FROM attacks WHERE attacker_id = ?1 OR defender_id = ?1"
              " ORDER BY time_ms DESC, id DESC LIMIT ?2) ORDER BY time_ms, id");
  s.Bind(1, accountId).Bind(2, kAttackLogPushed);
  while (s.Step()) {
    // A record that does not decode is left out rather than sent broken.
    wire::Challenged c;
    if (c.ParseFromString(s.Text(0))) *m.add_challenged() = std::move(c);
  }
  return m;
}

wire::S2CChapterRewardInfo ChapterRewardInfo(sqlite3* db, const Tables& tables, std::int64_t accountId) {
  // The zeros go in first and saved rewards overwrite them. With chapters 1, 2 and 3 in the table
  // and one box saved for chapter 2, the record carries 0, 1, 0. The map also sorts by chapter,
  // and a saved chapter that the table lacks is still sent.
  std::map<int, int> rewards;
  for (int chapter : tables.Chapters()) rewards[chapter] = 0;
  Statement s(db, "SELECT chapter, reward FROM chapter_rewards WHERE account_id = ?");
  s.Bind(1, accountId);
  while (s.Step()) rewards[static_cast<int>(s.Int(0))] = static_cast<int>(s.Int(1));
  wire::S2CChapterRewardInfo m;
  m.set_success(true);
  for (const auto& [chapter, reward] : rewards) {
    auto* c = m.add_chapter_reward();
    c->set_chapter(chapter);
    c->set_reward(reward);
  }
  return m;
}

}  // namespace devserver
