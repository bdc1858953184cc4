/*
 * Checks the content tables for missing fields, values out of range, duplicate keys, gaps in
 * numbering and references to rows that do not exist. CheckTables runs a Checker, whose methods
 * each walk one or more tables and record problems through Fail instead of stopping, so one run
 * reports many errors. The order in Run matters: CollectKeys gathers the ids and highest levels
 * that later checks look up, and Waves stores the PVE levels that Rewards needs.
 */
#include "table_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace contentc {
namespace {

// Ids of the texts the client shows (screens, tips of refused requests, tutorial pages).
const std::vector<int> kUsedTextIds = {
    1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25,  26,  27,  28,
    29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 47, 48, 49, 50, 51, 52,  53,  55,  57,
    58, 59, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81,  82,  83,  84,
    85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    201,
};

constexpr int kBuildingTypes = 5;   // main base, gold, food, wood, monster tower
// Valid values of fly_height are therefore 0..83.
constexpr int kFlightRows = 84;     // rows of a flying monster's grid
// A new tower type also needs a decision in each of the four predicates below, which list types by
// number.
constexpr int kTowerTypes = 21;
constexpr int kItemTypes = 6;

// Tower kinds by what they need of their row.
bool FiresProjectiles(int t) { return t == 1 || t == 3 || t == 5 || t == 6 || t == 8 || t == 16; }
// These types need a bullet_type, but no bullet_speed and no minimum bullet_count.
bool HasStationaryBullet(int t) { return t == 2 || t == 4 || t == 10 || t == 21; }
// Types 12 to 15 and 17 to 20 are not asked for an atk_interval.
bool Attacks(int t) { return (t >= 1 && t <= 11) || t == 16 || t == 21; }
// Not the same set as FiresProjectiles: type 7 needs a speed without being listed there, while 8
// and 16 are listed there and need none.
bool MovesAtBulletSpeed(int t) { return t == 1 || t == 3 || t == 5 || t == 6 || t == 7; }

// Cells of each footprint (box_type 1-6), named "0", "1", ... in the tower models.
int CellCount(int box) {
  // Entry 0 is a filler so that box_type can be the index. Box 6 has 3 cells, named 0 to 2; an
  // unknown box has none.
  static const int cells[] = {0, 1, 2, 4, 2, 4, 3};
  return box >= 1 && box <= 6 ? cells[box] : 0;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  // std::getline drops an empty last part and yields nothing for empty text; these two lines put
  // them back. "1,2," gives "1", "2" and "", and "" gives one empty part, so a stray separator
  // reaches the caller's check.
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  if (text.empty()) parts.emplace_back();
  return parts;
}

// The whole text must be one finite number. std::from_chars skips no blanks and takes no plus
// sign, so " 1.5" and "+1.5" fail while "-0.5" passes; it does parse "inf" and "nan", which
// isfinite refuses.
bool IsDecimal(const std::string& s) {
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Holds references to the data and the error list, and keeps pointers to rows while checking, so
// both must outlive it and the rows must not change during a run.
class Checker {
 public:
  Checker(const DataSet& data, std::vector<std::string>& errors) : data_(data), errors_(errors) {}

  void Run() {
    CollectKeys();
    Language();
    Towers();
    Monsters("PVPMonsterReference");
    Monsters("PVEMonsterReference");
    Waves();
    Buildings();
    Conditions();
    Rewards();
  }

 private:
  // The table names are fixed in this code, so a missing one means the schema and the checks
  // disagree. That is thrown, not listed among the data errors.
  const TableData& T(const char* element) const {
    const TableData* t = data_.Find(element);
    if (!t) throw std::logic_error(std::string("the schema has no table ") + element);
    return *t;
  }

  // Three forms, from narrow to wide: a field of a row, a whole row, and a whole table when no
  // single row is to blame.
  void Fail(const TableData& t, const Row& r, std::string_view field, const std::string& what) {
    errors_.push_back(Where(t, r) + ": field \"" + std::string(field) + "\": " + what);
  }
  void Fail(const TableData& t, const Row& r, const std::string& what) { errors_.push_back(Where(t, r) + ": " + what); }
  void Fail(const TableData& t, const std::string& what) { errors_.push_back(t.info->element + ": " + what); }

  // An int field that must be present and within [lo, hi]; nothing when it is not.
  std::optional<int> Need(const TableData& t, const Row& r, std::string_view field, long lo = INT32_MIN,
                          long hi = INT32_MAX) {
    auto v = IntField(t, r, field);
    if (!v) {
      Fail(t, r, field, "missing");
      return std::nullopt;
    }
    // A value out of range is reported and then withheld like a missing one, so callers skip the
    // checks that build on it and do not pile up follow-on errors.
    if (*v < lo || *v > hi) {
      Fail(t, r, field, std::to_string(*v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
      return std::nullopt;
    }
    return *v;
  }
  // An optional int field (absent reads as 0) that must lie within [lo, hi].
  int Range(const TableData& t, const Row& r, std::string_view field, long lo, long hi) {
    // Because absent counts as 0, a lower limit of 1 makes the field compulsory; the message then
    // says that 0 is outside the range.
    int v = IntField(t, r, field).value_or(0);
    if (v < lo || v > hi) {
      Fail(t, r, field, std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    // Returned even when it is out of range, so a caller that uses it as an index must test it
    // again.
    return v;
  }
  void NotNegative(const TableData& t, const Row& r, std::initializer_list<std::string_view> fields) {
    for (auto f : fields) Range(t, r, f, 0, INT32_MAX);
  }
  void NeedText(const TableData& t, const Row& r, std::string_view field) {
    auto v = TextField(t, r, field);
    if (!v || v->empty()) Fail(t, r, field, "missing");
  }

  // The first row of each key wins every lookup; a later row with the same key is unreachable.
  template <class Key>
  void Unique(const TableData& t, const std::string& what, std::function<std::optional<Key>(const Row&)> key) {
    // Maps each key to the first row that has it.
    std::map<Key, const Row*> seen;
    for (const Row& r : t.rows) {
      auto k = key(r);
      // A row with an incomplete key cannot be compared; a missing compulsory field is left to the
      // Need checks.
      if (!k) continue;
      // emplace leaves an existing entry alone, so a third row with the same key is also reported
      // against the first one.
      auto [it, fresh] = seen.emplace(*k, &r);
      if (!fresh) {
        Fail(t, r, what, "the same as row " + std::to_string(it->second->number) +
                             (it->second->line ? " (line " + std::to_string(it->second->line) + ")" : "") +
                             ", which every lookup finds first");
      }
    }
  }
  // The returned function keeps a reference to the table and the bare field pointer; both must
  // live as long as it is used. Callers pass string literals.
  std::function<std::optional<int>(const Row&)> ById(const TableData& t, const char* field = "id") {
    return [&t, field](const Row& r) { return IntField(t, r, field); };
  }
  // Gives a key only when both fields are present. The same lifetime rule holds as for ById.
  std::function<std::optional<std::pair<int, int>>(const Row&)> ByPair(const TableData& t, const char* a,
                                                                       const char* b) {
    return [&t, a, b](const Row& r) -> std::optional<std::pair<int, int>> {
      auto x = IntField(t, r, a);
      auto y = IntField(t, r, b);
      if (!x || !y) return std::nullopt;
      return std::make_pair(*x, *y);
    };
  }

  // Rows without the field are passed over, and duplicates collapse; Unique reports those
  // separately.
  std::set<int> Ids(const TableData& t, const char* field = "id") {
    std::set<int> ids;
    for (const Row& r : t.rows) {
      if (auto v = IntField(t, r, field)) ids.insert(*v);
    }
    return ids;
  }

  // Must run before the other checks. It reads the tables as they are, even rows that a later
  // check will reject.
  void CollectKeys() {
    pvpIds_ = Ids(T("PVPMonsterReference"));
    pveIds_ = Ids(T("PVEMonsterReference"));
    itemIds_ = Ids(T("ItemReference"));
    dropIds_ = Ids(T("DropReference"));
    const TableData& b = T("BuildingLevelReference");
    for (const Row& r : b.rows) {
      auto type = IntField(b, r, "building_type");
      auto level = IntField(b, r, "level");
      // operator[] starts a new building type at 0, so the highest level is never negative.
      if (type && level) maxLevel_[*type] = std::max(maxLevel_[*type], *level);
    }
    const TableData& tw = T("TowerReference");
    for (const Row& r : tw.rows) {
      auto id = IntField(tw, r, "tower_id");
      // An absent tower_level compares unequal to 1, so such a row does not count as a level-1
      // tower.
      if (id && IntField(tw, r, "tower_level") == 1) levelOneTowers_.insert(*id);
    }
  }

  void Language() {
    const TableData& t = T("LanguageReference");
    std::set<int> ids;
    for (const Row& r : t.rows) {
      if (auto id = Need(t, r, "id")) ids.insert(*id);
      NeedText(t, r, "chinese_name");
      NeedText(t, r, "english_name");
    }
    Unique<int>(t, "id", ById(t));
    // Reported against the table, since there is no row to point to.
    for (int id : kUsedTextIds) {
      if (!ids.count(id)) Fail(t, "text " + std::to_string(id) + " is missing; the client shows it");
    }
  }

  void CenterList(const TableData& t, const Row& r, std::string_view field, std::size_t count) {
    auto text = TextField(t, r, field);
    if (!text) {
      Fail(t, r, field, "missing");
      return;
    }
    // A single number is not split, so "1,5" fails as one decimal number instead of passing as
    // two.
    auto parts = count == 1 ? std::vector<std::string>{*text} : Split(*text, ',');
    // A list may be longer than needed but not shorter: for count 4, "0,1,0,-1" passes and "0,1"
    // fails.
    bool good = parts.size() >= count && std::all_of(parts.begin(), parts.end(), IsDecimal);
    if (!good) {
      Fail(t, r, field, "\"" + *text + "\" must be " +
                            (count == 1 ? std::string("one decimal number")
                                        : "a list of " + std::to_string(count) + " decimal numbers"));
    }
  }

  void Towers() {
    const TableData& t = T("TowerReference");
    std::map<int, const Row*> firstOfKind;
    std::map<int, std::set<int>> levels;
    // Building type 1 is the main base. Testing with count first avoids adding an entry to
    // maxLevel_, which Conditions walks.
    const int maxMainBase = maxLevel_.count(1) ? maxLevel_[1] : 0;
    for (const Row& r : t.rows) {
      auto id = Need(t, r, "tower_id");
      auto level = Need(t, r, "tower_level", 1);
      auto type = Need(t, r, "tower_type", 1, kTowerTypes);
      auto box = Need(t, r, "box_type", 1, 6);
      int dir = Range(t, r, "direction_type", 0, 4);
      NeedText(t, r, "tower_icon");
      NeedText(t, r, "scene_icon");
      NotNegative(t, r, {"time", "gold", "wood", "weight", "frozen_time", "slowdown_time", "bullet_count"});
      Range(t, r, "slowdown_permill", 0, 1000);
      int mb = Range(t, r, "main_base_level", 0, INT32_MAX);
      // An absent level reads as 0 and passes; if the main base goes up to 10, a value of 11 is
      // reported.
      if (mb > maxMainBase) {
        Fail(t, r, "main_base_level", "main-base level " + std::to_string(mb) + " does not exist (highest is " +
                                          std::to_string(maxMainBase) + ")");
      }
      if (id && level) levels[*id].insert(*level);
      if (type) {
        // Range is enough to make these fields compulsory for the types that need them, since an
        // absent field reads as 0 and falls below 1.
        if (FiresProjectiles(*type) || HasStationaryBullet(*type)) Range(t, r, "bullet_type", 1, 2);
        if (Attacks(*type)) Range(t, r, "atk_interval", 1, INT32_MAX);
        if (MovesAtBulletSpeed(*type)) Range(t, r, "bullet_speed", 1, INT32_MAX);
        if (FiresProjectiles(*type)) Range(t, r, "bullet_count", 1, INT32_MAX);
        // Type 1 already passed through the check above; this one adds the upper limit of 2.
        if (*type == 1) Range(t, r, "bullet_count", 1, 2);
        if (*type == 7) Range(t, r, "bullet_range", 1, 20);
      }
      // The attack-area centre: one number, or one per facing the direction type offers.
      static const std::size_t centres[] = {1, 2, 2, 4, 0};
      // Range returns a bad direction as it is, so it is tested again before it indexes the table.
      // Direction type 4 has no centre, and its fields are not checked.
      if (dir >= 0 && dir <= 4 && centres[dir] > 0) {
        CenterList(t, r, "center_position_x", centres[dir]);
        CenterList(t, r, "center_position_y", centres[dir]);
      }
      // An unusable tower type is passed as 0, which leaves out the shift-cage rule but still
      // checks the cells.
      if (box) BoxThrough(t, r, *box, type.value_or(0));
      if (id) {
        // The first row of a tower sets its type, footprint and direction; every later level is
        // compared with that row.
        auto [it, fresh] = firstOfKind.emplace(*id, &r);
        if (!fresh) {
          for (const char* f : {"tower_type", "box_type", "direction_type"}) {
            // An absent field equals a written 0 on either side.
            if (IntField(t, r, f).value_or(0) != IntField(t, *it->second, f).value_or(0)) {
              Fail(t, r, f, "differs from level " + std::to_string(IntField(t, *it->second, "tower_level").value_or(0)) +
                                " of tower " + std::to_string(*id) + "; a tower keeps its kind and shape");
            }
          }
        }
      }
    }
    Unique<std::pair<int, int>>(t, "(tower_id, tower_level)", ByPair(t, "tower_id", "tower_level"));
    for (const auto& [id, set] : levels) Contiguous(t, "tower " + std::to_string(id), set);
  }

  // Reads cells separated by "," in groups separated by "|": "0,1|2" is cells 0 and 1, then cell
  // 2. An absent field counts as one empty group, which passes for every type but 19.
  void BoxThrough(const TableData& t, const Row& r, int box, int type) {
    std::string text = TextField(t, r, "box_through").value_or("");
    auto groups = Split(text, '|');
    if (groups.size() > 2) Fail(t, r, "box_through", "at most two groups separated by \"|\"");
    if (type == 19 && groups.size() != 2) {
      Fail(t, r, "box_through", "a shift cage needs two groups, for facing up and for facing left");
    }
    for (const auto& g : groups) {
      // An empty group names no cells and is allowed, so "|" alone gives a type 19 tower its two
      // groups.
      if (g.empty()) continue;
      for (const auto& cell : Split(g, ',')) {
        int n = -1;
        auto res = std::from_chars(cell.data(), cell.data() + cell.size(), n);
        // The whole text must be a number that names a cell: a blank or a trailing letter fails,
        // and footprint 1 accepts only 0.
        if (res.ec != std::errc() || res.ptr != cell.data() + cell.size() || n < 0 || n >= CellCount(box)) {
          Fail(t, r, "box_through", "\"" + cell + "\" is not a cell of footprint " + std::to_string(box) + " (cells 0.." +
                                        std::to_string(CellCount(box) - 1) + ")");
        }
      }
    }
  }

  // Levels (or waves) numbered 1, 2, ... without gaps.
  void Contiguous(const TableData& t, const std::string& what, const std::set<int>& numbers) {
    // The set is sorted, so the first mismatch is the first gap: {1, 2, 4} stops at 4 with 3
    // expected and reports that 3 is missing from 1..4. Only that gap is reported, and an empty
    // set passes. Callers put in numbers of at least 1.
    int expect = 1;
    for (int n : numbers) {
      if (n != expect) {
        Fail(t, what + ": number " + std::to_string(expect) + " is missing (numbers run 1.." +
                    std::to_string(*numbers.rbegin()) + ")");
        return;
      }
      ++expect;
    }
  }

  // Serves both monster tables; the element name chooses which one.
  void Monsters(const char* element) {
    const TableData& t = T(element);
    for (const Row& r : t.rows) {
      Need(t, r, "id", 1);
      // Also used below to choose the rules for speed and height. If it is unusable, speed may be
      // 0 and the height is not checked.
      auto etype = Need(t, r, "etype", 0, 6);
      Need(t, r, "hp", 1);
      NeedText(t, r, "icon");
      NotNegative(t, r, {"atk", "through_time"});
      // Only a monster of kind None stands still; any other with no speed never arrives or leaves.
      Range(t, r, "spd", etype && *etype != 0 ? 1 : 0, INT32_MAX);
      // The height is a row of the flight grid, so the last valid value is one below the row
      // count.
      if (etype == 2) Range(t, r, "fly_height", 0, kFlightRows - 1);
      // Only done where the schema has this column; FieldIndex is negative otherwise. A monster
      // without a drop is fine.
      if (t.info->FieldIndex("drop_item_id") >= 0) {
        if (auto item = IntField(t, r, "drop_item_id"); item && !itemIds_.count(*item)) {
          Fail(t, r, "drop_item_id", "no item has id " + std::to_string(*item));
        }
      }
    }
    Unique<int>(t, "id", ById(t));
  }

  // Here `custom` is the PVE level and `wave` the number within it. Levels and the waves of each
  // level must both run from 1 without gaps.
  void Waves() {
    const TableData& t = T("WaveReference");
    std::map<int, std::set<int>> waves;
    int last = 0;
    const Row* lastRow = nullptr;
    for (const Row& r : t.rows) {
      auto custom = Need(t, r, "custom", 1);
      auto wave = Need(t, r, "wave", 1);
      auto monster = Need(t, r, "monster_id");
      Need(t, r, "monster_count", 1);
      NotNegative(t, r, {"interval_time", "next_wave_interval_time"});
      if (monster && !pveIds_.count(*monster)) {
        Fail(t, r, "monster_id", "no PVE monster has id " + std::to_string(*monster));
      }
      if (custom && wave) waves[*custom].insert(*wave);
      if (custom) {
        // Equal levels are fine, as a level has several waves. `last` starts at 0 and custom is at
        // least 1, so the first row cannot get in here, where lastRow would still be null.
        if (*custom < last) {
          Fail(t, r, "custom", "level " + std::to_string(*custom) + " follows level " + std::to_string(last) + " (row " +
                                   std::to_string(lastRow->number) + "); levels must stand in ascending order");
        }
        last = std::max(last, *custom);
        lastRow = &r;
      }
    }
    Unique<std::pair<int, int>>(t, "(custom, wave)", ByPair(t, "custom", "wave"));
    std::set<int> levels;
    for (const auto& [custom, set] : waves) {
      levels.insert(custom);
      Contiguous(t, "waves of level " + std::to_string(custom), set);
    }
    // Reported on its own because Contiguous accepts an empty set.
    if (levels.empty()) Fail(t, "no PVE level has waves");
    Contiguous(t, "levels", levels);
    // Kept for Rewards, which checks that settlement rows point to a level with waves.
    levels_ = levels;
  }

  void Buildings() {
    const TableData& t = T("BuildingLevelReference");
    std::map<int, std::set<int>> levels;
    for (const Row& r : t.rows) {
      auto type = Need(t, r, "building_type", 1, kBuildingTypes);
      auto level = Need(t, r, "level", 1);
      if (type && level) levels[*type].insert(*level);
      // The main base alone needs hit points and a tower weight, and type 5 alone a monster
      // weight.
      if (type == 1) {
        Need(t, r, "hp", 1);
        Need(t, r, "tower_weight", 1);
      }
      if (type == 5) Need(t, r, "monster_weight", 1);
      NotNegative(t, r, {"gold_yield", "food_yield", "wood_yield", "gold_max", "food_max", "wood_max"});
    }
    Unique<std::pair<int, int>>(t, "(building_type, level)", ByPair(t, "building_type", "level"));
    for (int type = 1; type <= kBuildingTypes; ++type) {
      // Tested before the set is used: levels[type] would create an empty set, and Contiguous
      // would accept it silently.
      if (!levels.count(type)) {
        Fail(t, "building type " + std::to_string(type) + " has no rows");
        continue;
      }
      Contiguous(t, "levels of building type " + std::to_string(type), levels[type]);
    }
  }

  // The table mixes two kinds of rows. One with condition_type holds the upgrade of a building at
  // a level; one without it trains the PVP monster named by its id.
  void Conditions() {
    const TableData& t = T("ConditionReference");
    const TableData& towers = T("TowerReference");
    std::map<int, std::set<int>> upgrades;
    std::set<int> trained;
    for (const Row& r : t.rows) {
      NotNegative(t, r, {"time", "gold", "food", "wood"});
      // Read without Need because its absence is no error here: it decides which kind of row this
      // is. Need reads it again below for the range.
      auto typeField = IntField(t, r, "condition_type");
      if (typeField) {
        auto type = Need(t, r, "condition_type", 1, kBuildingTypes);
        auto level = Need(t, r, "level", 1);
        auto id = IntField(t, r, "id");
        if (id && pvpIds_.count(*id)) {
          Fail(t, r, "id", std::to_string(*id) + " is the id of a PVP monster; the training lookup would find this row");
        }
        if (!type || !level) continue;
        upgrades[*type].insert(*level);
        const int top = maxLevel_.count(*type) ? maxLevel_[*type] : 0;
        if (*level > top) {
          Fail(t, r, "level", "building type " + std::to_string(*type) + " has no level " + std::to_string(*level));
        }
        // A main base at its highest level has no further upgrade, so only lower levels must list
        // towers.
        if (*type == 1 && *level < top) UnlockTowers(t, r, towers);
      } else {
        auto id = Need(t, r, "id");
        if (id && !pvpIds_.count(*id)) {
          Fail(t, r, "id", "no PVP monster has id " + std::to_string(*id) + " (a row without condition_type trains one)");
        }
        if (id) trained.insert(*id);
        // The last argument is the building type whose highest level limits the field.
        RequiredLevel(t, r, "main_base_level", 1);
        RequiredLevel(t, r, "gold_base_level", 2);
        RequiredLevel(t, r, "food_base_level", 3);
        RequiredLevel(t, r, "wood_base_level", 4);
        RequiredLevel(t, r, "monster_tower_level", 5);
      }
    }
    // Each of these two key functions returns nothing for the other kind of row, so upgrades and
    // trainings are compared only among themselves.
    Unique<std::pair<int, int>>(t, "(condition_type, level)", [&t](const Row& r) -> std::optional<std::pair<int, int>> {
      auto type = IntField(t, r, "condition_type");
      auto level = IntField(t, r, "level");
      if (!type || !level) return std::nullopt;
      return std::make_pair(*type, *level);
    });
    Unique<int>(t, "training id", [&t](const Row& r) -> std::optional<int> {
      if (IntField(t, r, "condition_type")) return std::nullopt;
      return IntField(t, r, "id");
    });
    // An upgrade row is needed for every level but the highest: with a top level of 5, rows for 1
    // to 4 must exist.
    for (const auto& [type, top] : maxLevel_) {
      for (int level = 1; level < top; ++level) {
        if (!upgrades[type].count(level)) {
          Fail(t, "building type " + std::to_string(type) + " has no upgrade row for level " + std::to_string(level));
        }
      }
    }
    // The reverse of the id check above: every PVP monster must also have a row that trains it.
    for (int id : pvpIds_) {
      if (!trained.count(id)) Fail(t, "PVP monster " + std::to_string(id) + " has no training row");
    }
  }

  // Absent or 0 asks for nothing. If the building has no rows, its top is 0 and any positive
  // demand is reported.
  void RequiredLevel(const TableData& t, const Row& r, const char* field, int type) {
    int need = IntField(t, r, field).value_or(0);
    int top = maxLevel_.count(type) ? maxLevel_[type] : 0;
    if (need > top) {
      Fail(t, r, field, "level " + std::to_string(need) + " does not exist (highest is " + std::to_string(top) + ")");
    }
  }

  // Expects ids such as "3,7,12", each of a tower that has a level-1 row.
  void UnlockTowers(const TableData& t, const Row& r, const TableData& towers) {
    auto text = TextField(t, r, "unlock_tower");
    if (!text || text->empty()) {
      Fail(t, r, "unlock_tower", "missing; a main-base upgrade lists the one to three towers it unlocks");
      return;
    }
    // The text is not empty here, so there is at least one part. A trailing comma gives an empty
    // part, which is reported below as not being a tower id.
    auto ids = Split(*text, ',');
    if (ids.size() > 3) Fail(t, r, "unlock_tower", "lists " + std::to_string(ids.size()) + " towers, at most 3");
    for (const auto& s : ids) {
      int id = 0;
      auto res = std::from_chars(s.data(), s.data() + s.size(), id);
      if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        Fail(t, r, "unlock_tower", "\"" + s + "\" is not a tower id");
      } else if (!levelOneTowers_.count(id)) {
        Fail(t, r, "unlock_tower", "tower " + std::to_string(id) + " has no level-1 row in " + towers.info->file);
      }
    }
  }

  // Checks the shop, items, drops and the rewards that refer to drops. It must run after Waves,
  // which fills levels_.
  void Rewards() {
    const TableData& shop = T("ShopReference");
    for (const Row& r : shop.rows) {
      Need(shop, r, "id");
      Need(shop, r, "buy_item_type", 1, kItemTypes);
      Need(shop, r, "item_type", 1, kItemTypes);
      Need(shop, r, "buy_item_count", 1);
      Need(shop, r, "item_count", 1);
    }
    Unique<int>(shop, "id", ById(shop));

    const TableData& items = T("ItemReference");
    for (const Row& r : items.rows) {
      Need(items, r, "id");
      // Absent or 0 is allowed here, while both item types of a shop row must be at least 1.
      Range(items, r, "item_type", 0, kItemTypes);
    }
    Unique<int>(items, "id", ById(items));

    const TableData& drops = T("DropReference");
    for (const Row& r : drops.rows) {
      Need(drops, r, "id");
      // A drop has six numbered slots, item_1_id to item_6_id, each with a count and a percentage.
      // A slot without an id skips only the reference check.
      for (int k = 1; k <= 6; ++k) {
        std::string p = "item_" + std::to_string(k);
        if (auto item = IntField(drops, r, p + "_id"); item && !itemIds_.count(*item)) {
          Fail(drops, r, p + "_id", "no item has id " + std::to_string(*item));
        }
        Range(drops, r, p + "_count", 0, INT32_MAX);
        Range(drops, r, p + "_percent", 0, 100);
      }
    }
    Unique<int>(drops, "id", ById(drops));

    const TableData& settle = T("SettlementReference");
    for (const Row& r : settle.rows) {
      auto custom = Need(settle, r, "custom");
      // With no usable waves at all, every settlement row is reported here.
      if (custom && !levels_.count(*custom)) Fail(settle, r, "custom", "level " + std::to_string(*custom) + " has no waves");
      DropRef(settle, r, "drop_id");
    }
    Unique<int>(settle, "custom", ById(settle, "custom"));

    const TableData& chapters = T("ChapterRewardReference");
    for (const Row& r : chapters.rows) {
      Need(chapters, r, "id", 1);
      for (const char* f : {"drop_1_id", "drop_2_id", "drop_3_id"}) DropRef(chapters, r, f);
    }
    Unique<int>(chapters, "id", ById(chapters));

    // These two tables are only checked for duplicate levels, not for gaps or missing fields.
    for (const char* element : {"LevelReference", "VipReference"}) {
      const TableData& t = T(element);
      Unique<int>(t, "level", ById(t, "level"));
    }
  }

  // The reference is optional: an absent field passes, a present one must name an existing drop.
  void DropRef(const TableData& t, const Row& r, const char* field) {
    if (auto id = IntField(t, r, field); id && !dropIds_.count(*id)) {
      Fail(t, r, field, "no drop has id " + std::to_string(*id));
    }
  }

  const DataSet& data_;
  std::vector<std::string>& errors_;
  // levels_ is filled by Waves, the other sets by CollectKeys.
  std::set<int> pvpIds_, pveIds_, itemIds_, dropIds_, levelOneTowers_, levels_;
  std::map<int, int> maxLevel_;  // highest level of each building type
};

}  // namespace

const std::vector<int>& UsedTextIds() { return kUsedTextIds; }

// Adds to `errors` without clearing it, so the caller must compare with what was there before the
// call to see whether the tables passed.
void CheckTables(const DataSet& data, std::vector<std::string>& errors) { Checker(data, errors).Run(); }

}  // namespace contentc
