// Monster: a life from its row, the per-frame operation, moving along the path, the facing,
// the surface it walks on, the road events and moving with towers.
#include "battle/monster/monster.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "battle/board/block.h"
#include "battle/board/board_geometry.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/path/route.h"
#include "battle/tower/tower.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/time/clock.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/services/sound_manager.h"
#include "player/player_system.h"

namespace {

// A template because both row kinds offer the same getters. The values are copied, so the rest of
// the class reads one struct whatever kind of row the life came from.
template <class Row>
MonsterStats StatsOf(const Row& r) {
  MonsterStats s;
  s.id = r.id();
  s.icon = r.icon();
  s.etype = static_cast<proto::MonsterType>(r.etype());
  s.atk = r.atk();
  s.hp = r.hp();
  s.spd = r.spd();
  s.fly_height = r.fly_height();
  s.anti_trap = r.anti_trap();
  s.anti_musher = r.anti_musher();
  s.anti_spring = r.anti_spring();
  s.static_hurt = r.static_hurt();
  s.anti_front = r.anti_front();
  s.anti_poison = r.anti_poison();
  s.through_time = r.through_time();
  return s;
}

// Size of the collider when the template has no icon to take it from.
constexpr float kDefaultColliderSize = 40.0f;

// Seeded once on first use, then shared by every monster that draws through the default
// RandomRange.
std::mt19937& Rng() {
  static std::mt19937 rng{std::random_device{}()};
  return rng;
}

}  // namespace

// Both ends are included: (0, 2) can give 0, 1 or 2. The distribution requires lo <= hi.
std::function<int(int, int)> Monster::RandomRange = [](int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(Rng());
};

// The flight grid belongs to the component, not to a life: ResetLife leaves it alone, and InitLife
// hands it to BuildFlightLane for each flying life.
Monster::Monster() : flyRoadGridList(Define::RoadGridWidth, Define::RoadGridHeight) {}
// A copy is a fresh component: a life starts only with Init.
Monster::Monster(const Monster& other)
    : engine::Cloneable<Monster, UIPanelBehaviour>(other),
      flyRoadGridList(Define::RoadGridWidth, Define::RoadGridHeight) {}
Monster::~Monster() = default;

// ---- A life ---------------------------------------------------------------------------------

void Monster::Init(PveRow row) {
  if (!row) {
    MDebug::LogError("Monster::Init: no PVE monster row");
    // ResetLife clears restore_, so the request to go back has to be set after it.
    ResetLife();
    restore_ = true;
    return;
  }
  // The order matters: the values are copied out first, and the row is stored only after InitLife,
  // whose ResetLife clears both row references. Code that runs inside InitLife, the path search
  // included, therefore has to read Row() and not pveMonsterReference.
  auto stats = StatsOf(*row);
  InitLife(stats, true);
  pveMonsterReference = std::move(row);
}

void Monster::Init(PvpRow row) {
  if (!row) {
    MDebug::LogError("Monster::Init: no PVP monster row");
    ResetLife();
    restore_ = true;
    return;
  }
  // Same order as for a PVE row. The false marks the life as PVP, so Row() returns its values only
  // while the battle mode is not PVE.
  auto stats = StatsOf(*row);
  InitLife(stats, false);
  pvpMonsterReference = std::move(row);
}

// Raising life_ comes first, so a MoveTo callback of the previous life fails its check even if it
// still fires. Child pointers and subscribed_ are kept, because they belong to the component and
// outlast a life.
void Monster::ResetLife() {
  ++life_;
  EndTimedWork();
  startPoint = tempStartPoint = targetPoint = tempTargetPoint = endPoint = nullptr;
  currentPosition = targetPosition = {};
  newPath.clear();
  tempPath.clear();
  pveMonsterReference = nullptr;
  pvpMonsterReference = nullptr;
  tower = nullptr;
  latelyTower = nullptr;
  currentHp = 0;
  isPlayDead = isCanFindPath = false;
  pathIndex = -1;
  isPoisoning = false;
  poisonTime = 0;
  poisonAtk = 0;
  isRestore = false;
  isTrapFrozen = false;
  trapFrozenTime = 0;
  isFrozenNeedleFrozen = false;
  frozenNeedleFrozenTime = 0;
  startPositionY = 0;
  isMusherFrozen = isSpringFrozen = false;
  isSlowdown = false;
  slowdownTime = slowdownPermill = slowdownAllTime = 0;
  IsLadder = isFalling = false;
  MonsterType = proto::MonsterType::None;
  direction = Define::Direction::Right;
  isDevourTower = isThrough = isBomb = false;
  isMonsterFalling = isMonsterRising = false;
  isShield = false;
  alpha = 0;
  hasStats_ = false;
  restore_ = false;
  // Matches the direction Right set above; RotateMonster may have left the icon turned.
  if (icon && icon->GetNode()) icon->GetNode()->SetLocalRotation(0);
  if (shield) shield->GetNode()->SetActive(false);
  if (poison) poison->SetActive(false);
  if (ice) ice->SetActive(false);
}

// Leaves life_ unchanged: the reset, clear and disable paths call this to stop a life without
// starting another.
void Monster::EndTimedWork() {
  CancelInvoke();
  if (t) engine::tween::Kill(t);
}

// Runs in a fixed order: the old life is wiped, then the stats are stored, then the start and
// target points are set, and only then is the path searched. Row() returns null until hasStats_ is
// set, so nothing that reads the row may move above that line.
void Monster::InitLife(const MonsterStats& stats, bool isPve) {
  ResetLife();
  stats_ = stats;
  hasStats_ = true;
  isPveLife_ = isPve;
  // 1. Hit points and kind.
  currentHp = stats.hp;
  MonsterType = stats.etype;
  SetHpBar();

  // 2. Where it begins and where it goes.
  if (MonsterType == proto::MonsterType::Flying) {
    // The lane supplies only rows; the monster starts in column 0 and heads for the last column of
    // its own flight grid.
    const AStar::FlightLane lane = AStar::BuildFlightLane(flyRoadGridList, stats.fly_height, isPve, RandomRange);
    startPoint = tempStartPoint = flyRoadGridList.Get(0, lane.startRow);
    targetPoint = tempTargetPoint = flyRoadGridList.Get(Define::RoadGridWidth - 1, lane.endRow);
    if (startPoint) SetPosition(startPoint->Position);
  } else {
    // Two pairs of points are kept: startPoint and targetPoint lie on the waypoint grid, the temp
    // pair on the finer road grid. Either can be null when its grid has no point at that cell.
    startPoint = Waypoint(Board::kStartWaypointColumn, 0);
    tempStartPoint = RoadPoint(Board::kRoadStartColumn, Board::kRoadWalkRow);
    targetPoint = Waypoint(Board::kBaseWaypointColumn, 0);
    tempTargetPoint = RoadPoint(Board::kRoadEndColumn, Board::kRoadWalkRow);
    // Without a road yet the monster still starts at the entry.
    const engine::Vec3 start = startPoint ? startPoint->Position : Board::TowerCellCentre(Board::kStartWaypointColumn, 0);
    SetPosition(start);
    currentPosition = start;
  }
  targetPosition = currentPosition;

  // 3. Look and collider.
  if (icon) Global::SetSprite(icon, "monster", stats.icon, true);
  engine::Vec2 size{kDefaultColliderSize, kDefaultColliderSize};
  if (iconRectTransform) size = iconRectTransform->Size();
  if (boxCollider) {
    boxCollider->SetSize(size);
    boxCollider->SetEnabled(true);
  }
  if (hit) hit->SetActive(false);
  if (bomb) bomb->SetActive(false);
  if (shield) shield->GetNode()->SetActive(false);

  // 4. The path.
  FindPathAndShowPath();

  // 5. Whatever the path search made of the ladder flag, a new life walks.
  isPlayDead = isMusherFrozen = isTrapFrozen = IsLadder = isDevourTower = isThrough = isBomb = false;
  restore_ = false;
}

// Callers take null as "do nothing". A PVP life gets null while the mode is PVE, so OnUpdate stops
// early and the road events ignore it.
const MonsterStats* Monster::Row() const {
  if (!hasStats_) return nullptr;
  const bool pveMode = BattleSystem::Battle == Define::Battle::PVE;
  return pveMode == isPveLife_ ? &stats_ : nullptr;
}

// A linear search by address. Event handlers call it because a monster can stay subscribed after
// it has left the board, and must not react then.
bool Monster::IsOnBoard() const {
  for (const auto& m : MonsterSystem::Monsters)
    if (m.Get() == this) return true;
  return false;
}

// Keeps the spawn order of the others. It erases from the shared list, so it must not run inside a
// loop that holds iterators into MonsterSystem::Monsters.
void Monster::LeaveBoard() {
  auto& list = MonsterSystem::Monsters;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const engine::Ref<Monster>& m) { return m.Get() == this; }),
             list.end());
}

engine::Vec3 Monster::Position() const { return t ? t->LocalPosition() : engine::Vec3{}; }
void Monster::SetPosition(engine::Vec3 p) {
  if (t) t->SetLocalPosition(p);
}

// The life number is captured at the start and compared on arrival, so a pooled monster that has
// begun a new life is not changed by an old move. Without a node nothing moves and `done` does not
// run.
void Monster::MoveTo(engine::Vec3 to, float seconds, std::function<void()> done) {
  if (!t) return;
  const unsigned life = life_;
  auto tw = engine::tween::DOLocalMove(t, to, seconds);
  if (done) tw.OnComplete([this, life, done = std::move(done)] {
    if (life == life_) done();
  });
}

// Looked up in the hub on each call, because NewRoadGrids replaces the grids. A cell outside the
// grid gives null.
Monster::PointRef Monster::RoadPoint(int x, int y) { return MonsterSystem::RoadGridList.Get(x, y); }
Monster::PointRef Monster::Waypoint(int x, int y) { return MonsterSystem::TowerRoadGridList.Get(x, y); }

// ---- Per frame ------------------------------------------------------------------------------

void Monster::OnUpdate() {
  // 1.
  if (PlayerSystem::IsPause || BattleSystem::IsSettlement) return;
  // 2. Shield flash.
  if (shield) shield->GetNode()->SetActive(isShield);
  if (isShield) {
    // The fade is counted in frames, not seconds: from 255 it takes 26 frames to reach 0 or below.
    // The last step can go negative, hence the clamp. The image itself is hidden on the next
    // frame, when isShield is read again above.
    alpha -= 10;
    if (shield) shield->SetColor({0, 1, 0, std::clamp(alpha / 255.0f, 0.0f, 1.0f)});
    if (alpha <= 0) isShield = false;
  }
  // A dying monster only plays its death.
  if (isPlayDead || !Row()) return;
  // 3.
  if (isMonsterFalling || isMonsterRising) return;
  // 4.
  if (MonsterType != proto::MonsterType::Flying && currentHp >= 1) GetLatelyTower();
  // 5. A consumed monster (it devoured, passed or blew up a tower) does nothing more.
  if (isBomb || isDevourTower || isThrough || isMusherFrozen) return;
  const float dt = engine::Time::DeltaTime();
  // 6. Trap hold; a hold whose tower is gone cannot be timed and ends.
  if (isTrapFrozen) {
    // Every frame of the hold returns early, including the one that ends it, so walking resumes on
    // the next frame. The needle, slow-down and poison clocks further down stand still meanwhile.
    trapFrozenTime += dt;
    const Tower* tw = tower.Get();
    const proto::TowerReference* row = tw ? tw->Row() : nullptr;
    // frozen_time is in milliseconds and the timer in seconds: 1500 holds the monster for 1.5
    // seconds.
    if (!row || trapFrozenTime >= static_cast<float>(row->frozen_time()) / 1000.0f) isTrapFrozen = false;
    return;
  }
  // 7.
  if (isSpringFrozen) return;
  // 8. Frozen needle.
  if (ice) ice->SetActive(isFrozenNeedleFrozen);
  // Timed like the trap hold, and from the same `tower` field, so the duration comes from
  // whichever tower was stored there last.
  if (isFrozenNeedleFrozen) {
    frozenNeedleFrozenTime += dt;
    const Tower* tw = tower.Get();
    const proto::TowerReference* row = tw ? tw->Row() : nullptr;
    if (!row || frozenNeedleFrozenTime >= static_cast<float>(row->frozen_time()) / 1000.0f) {
      isFrozenNeedleFrozen = false;
      if (ice) ice->SetActive(false);
    }
    return;
  }
  // 9. Slow-down.
  if (isSlowdown) {
    // Counted before the walk below, so the frame in which the time runs out already moves at full
    // speed.
    slowdownTime += dt;
    if (slowdownTime >= slowdownAllTime) isSlowdown = false;
  }
  // 10.
  if (MonsterType == proto::MonsterType::Ladder) LadderMove();
  // 11.
  if (isCanFindPath && pathIndex >= 1 && pathIndex <= static_cast<int>(newPath.size()) && !isPlayDead) {
    // pathIndex counts from 1 at the main base end, so the point being walked to is
    // newPath[pathIndex - 1]. With 5 points and pathIndex 5 the monster heads for newPath[4]; at
    // pathIndex 1 it heads for newPath[0], the base.
    endPoint = newPath[static_cast<std::size_t>(pathIndex) - 1];
    if (endPoint) {
      // A copy, so Move and CheckDistance get the same position even if endPoint changes in
      // between.
      const engine::Vec3 end = endPoint->Position;
      Move(end);
      CheckDistance(end);
    }
  }
  // 12. Poison.
  if (poison) poison->SetActive(isPoisoning);
  if (isPoisoning && !isPlayDead) TickPoison(dt);
}

// Takes one frame's step in a straight line. At speed 100 and a frame of 0.02 seconds the step is
// 2 units; with 10 units left the monster covers 2/10 of the difference.
void Monster::Move(engine::Vec3 end) {
  const MonsterStats* row = Row();
  if (!row || !t) return;
  float step = engine::Time::DeltaTime() * static_cast<float>(row->spd);
  // slowdownPermill is applied as a fraction: 0.3 leaves 70 percent of the step.
  if (isSlowdown) step *= 1.0f - slowdownPermill;
  const engine::Vec3 p = Position();
  const engine::Vec3 d = end - p;
  const float dist = d.Length();
  // Landing exactly on the point prevents overshooting it, and also keeps a zero distance out of
  // the division below.
  if (dist <= step || dist <= 0.0f) {
    SetPosition(end);
  } else if (step > 0.0f) {
    SetPosition(p + d * (step / dist));
  }
}

// Moves on to the next point once the current one is reached. An index below 2 means the point
// just reached was newPath[0], the main base, and the life ends there.
void Monster::RefreshNewPath() {
  const int old = pathIndex;
  pathIndex = old - 1;
  if (old < 2) {
    // At the main base. A dying monster never gets here (it stops moving).
    if (isPlayDead) return;
    isCanFindPath = false;
    const MonsterStats* row = Row();
    // The base loses the monster's atk, or 0 when the row is of the other battle mode.
    PlayerSystem::OnRefreshMainBaseHp(row ? row->atk : 0);
    SoundManager::Sound(Define::Sound::EnterTower);
    MonsterSystem::AttackTowerMonsterCount += 1;
    // Off the list first, so IsOnBoard is false and road events pass the monster by while it waits
    // for the pool.
    LeaveBoard();
    restore_ = true;
    return;
  }
  // The index has already dropped by one, so the next point is newPath[old - 2]. For example, old
  // 3 gives pathIndex 2 and newPath[1], the same entry OnUpdate will walk to. A null entry leaves
  // targetPosition as it was.
  const std::size_t next = static_cast<std::size_t>(old) - 2;
  if (next < newPath.size() && newPath[next]) targetPosition = newPath[next]->Position;
}

// Compares coordinates exactly, so only a purely vertical or horizontal leg turns the monster. On
// a diagonal leg, or with both positions equal, it keeps its facing.
void Monster::RotateMonster() {
  // `direction` is updated even without an icon node, because GetLatelyTower depends on it.
  engine::Node* iconNode = icon ? icon->GetNode() : (iconRectTransform ? iconRectTransform->GetNode() : nullptr);
  auto turn = [&](float degrees, Define::Direction d) {
    if (iconNode) iconNode->SetLocalRotation(degrees);
    direction = d;
  };
  if (targetPosition.x == currentPosition.x) {
    if (targetPosition.y > currentPosition.y) turn(90, Define::Direction::Up);
    else if (targetPosition.y < currentPosition.y) turn(270, Define::Direction::Down);
  } else if (targetPosition.y == currentPosition.y) {
    if (targetPosition.x > currentPosition.x) turn(0, Define::Direction::Right);
    else turn(180, Define::Direction::Left);
  }
}

// Finds the tower the monster walks on: the neighbouring cell on its feet side, which turns with
// its facing. Walking Right in cell (5, 3) it looks at (5, 2) below; walking Up there it looks at
// (6, 3).
void Monster::GetLatelyTower() {
  const engine::Vec3 p = Position();
  const Board::Cell cell = Board::CellOfPosition(p.x, p.y);
  const int c = cell.column;
  const int r = cell.row;
  int x = 0, y = 0;
  bool none = false;
  switch (direction) {
    case Define::Direction::Up: x = c + 1; y = r; none = c > 30; break;
    case Define::Direction::Down: x = c - 1; y = r; none = c < 1; break;
    case Define::Direction::Left: x = c; y = r + 1; none = r > 18; break;
    case Define::Direction::Right: x = c; y = r - 1; none = r < 1; break;
    default: return;
  }
  if (none) {
    latelyTower = nullptr;
    return;
  }
  const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(x, y));
  // A cell without a live block clears the reference, so the monster no longer reacts when its
  // former tower falls.
  latelyTower = b ? b->Tower : MonsterTowerRef{};
}

void Monster::RestoreMonster() { restore_ = true; }

// Gives up the shared points. pathIndex is not reset, but with newPath empty the range check in
// OnUpdate fails and the monster stands still. tempPath holds raw pointers and must not outlive
// the grid they came from.
void Monster::RefreshMap() {
  startPoint = tempStartPoint = targetPoint = tempTargetPoint = nullptr;
  newPath.clear();
  tempPath.clear();
}

// ---- Events ---------------------------------------------------------------------------------

void Monster::OnRegEvent() {
  // Registering twice would run each handler twice per event.
  if (subscribed_) return;
  subscribed_ = true;
  BattleSystem::EventResetGame.Subscribe(this, [this] { BattleSystem_EventResetGame(); });
  MonsterSystem::EventMusherAttacked.Subscribe(
      this, [this](Tower* tw, Define::MusherAttackState s) { MonsterSystem_EventMusherAttacked(tw, s); });
  MonsterSystem::EventTrapAttacked.Subscribe(this, [this](Tower* tw, Monster* m) { MonsterSystem_EventTrapAttacked(tw, m); });
  MonsterSystem::EventSpringAttacked.Subscribe(this,
                                               [this](Tower* tw, Monster* m) { MonsterSystem_EventSpringAttacked(tw, m); });
  BattleSystem::EventFrozenNeedleAttack.Subscribe(this, [this](Tower* tw) { BattleSystem_EventFrozenNeedleAttack(tw); });
  MonsterSystem::EventRefreshThroughRoad.Subscribe(this, [this](int p) { MonsterSystem_EventRefreshThroughRoad(p); });
  MonsterSystem::EventRefreshBombRoad.Subscribe(this, [this] { MonsterSystem_EventRefreshBombRoad(); });
  MonsterSystem::EventRefreshRoad.Subscribe(this, [this] { MonsterSystem_EventRefreshRoad(); });
  MonsterSystem::EventClearMonsters.Subscribe(this, [this] { MonsterSystem_EventClearMonsters(); });
  MonsterSystem::EventMonsterStartFalling.Subscribe(this, [this](Tower* tw) { MonsterSystem_EventMonsterStartFalling(tw); });
  MonsterSystem::EventMonsterStopFalling.Subscribe(this, [this](Tower* tw) { MonsterSystem_EventMonsterStopFalling(tw); });
  MonsterSystem::EventMonsterRising.Subscribe(this, [this] { MonsterSystem_EventMonsterRising(); });
}

void Monster::OnUnregEvent() {
  if (!subscribed_) return;
  subscribed_ = false;
  // The handlers capture `this`, so every event subscribed in OnRegEvent needs its line here; one
  // left out could call into a destroyed monster.
  BattleSystem::EventResetGame.UnsubscribeOwner(this);
  MonsterSystem::EventMusherAttacked.UnsubscribeOwner(this);
  MonsterSystem::EventTrapAttacked.UnsubscribeOwner(this);
  MonsterSystem::EventSpringAttacked.UnsubscribeOwner(this);
  BattleSystem::EventFrozenNeedleAttack.UnsubscribeOwner(this);
  MonsterSystem::EventRefreshThroughRoad.UnsubscribeOwner(this);
  MonsterSystem::EventRefreshBombRoad.UnsubscribeOwner(this);
  MonsterSystem::EventRefreshRoad.UnsubscribeOwner(this);
  MonsterSystem::EventClearMonsters.UnsubscribeOwner(this);
  MonsterSystem::EventMonsterStartFalling.UnsubscribeOwner(this);
  MonsterSystem::EventMonsterStopFalling.UnsubscribeOwner(this);
  MonsterSystem::EventMonsterRising.UnsubscribeOwner(this);
}

// The life ends with the battle: nothing of it may run on in the pool.
void Monster::BattleSystem_EventResetGame() {
  restore_ = true;
  EndTimedWork();
}
void Monster::MonsterSystem_EventClearMonsters() {
  // Does not ask IsOnBoard, unlike the road events: every subscribed monster is told to go back.
  restore_ = true;
  EndTimedWork();
}

void Monster::MonsterSystem_EventRefreshRoad() {
  if (!IsOnBoard() || !Row()) return;
  // Flying monsters keep their own lane; ladder pieces and consumed monsters stay put.
  if (MonsterType == proto::MonsterType::Flying || IsLadder || isDevourTower || isThrough || isBomb || isPlayDead) return;
  if (MonsterType == proto::MonsterType::Ladder) {
    // Ladder monsters fetch their road points again before the search, since those they hold may
    // belong to a grid that has been replaced.
    tempStartPoint = RoadPoint(Board::kRoadStartColumn, Board::kRoadWalkRow);
    tempTargetPoint = RoadPoint(Board::kRoadEndColumn, Board::kRoadWalkRow);
  }
  FindPathAndShowPath();
}

void Monster::MonsterSystem_EventRefreshThroughRoad(int progress) {
  if (!IsOnBoard() || !Row()) return;
  if (MonsterType == proto::MonsterType::Flying || IsLadder || isDevourTower || isThrough || isBomb || isPlayDead) return;
  // The left side is the number of path points already behind the monster. With 20 points and
  // pathIndex 15 that is 5: a progress of 8 makes it search again, while a progress of 5 leaves
  // its path alone.
  if (static_cast<int>(newPath.size()) - pathIndex >= progress) return;
  tempStartPoint = RoadPoint(Board::kRoadStartColumn, Board::kRoadWalkRow);
  tempTargetPoint = RoadPoint(Board::kRoadEndColumn, Board::kRoadWalkRow);
  FindPathAndShowPath();
}

void Monster::MonsterSystem_EventRefreshBombRoad() {
  // Works like the through-road event but without a progress test, so every walking monster on the
  // board searches again, however far it has come.
  if (!IsOnBoard() || !Row()) return;
  if (MonsterType == proto::MonsterType::Flying || IsLadder || isDevourTower || isThrough || isBomb || isPlayDead) return;
  tempStartPoint = RoadPoint(Board::kRoadStartColumn, Board::kRoadWalkRow);
  tempTargetPoint = RoadPoint(Board::kRoadEndColumn, Board::kRoadWalkRow);
  FindPathAndShowPath();
}

void Monster::MonsterSystem_EventMonsterStartFalling(Tower* fallingTower) {
  if (!fallingTower || !IsOnBoard() || latelyTower.Get() != fallingTower) return;
  // While this is set OnUpdate returns before GetLatelyTower, so latelyTower keeps pointing at the
  // falling tower and the stop event can still match it.
  isMonsterFalling = true;
  SetPosition(Position() + engine::Vec3{0, -static_cast<float>(Define::PerGridHeight), 0});
}

void Monster::MonsterSystem_EventMonsterStopFalling(Tower* fallingTower) {
  if (!fallingTower || !IsOnBoard() || latelyTower.Get() != fallingTower) return;
  isMonsterFalling = false;
  // Undoes the exact offset of the start event. The two must come in pairs, or the monster ends up
  // a cell too low or too high.
  SetPosition(Position() + engine::Vec3{0, static_cast<float>(Define::PerGridHeight), 0});
}

// Lifts a monster out of a column where a tower now fills its cell, then puts it back on its path.
// A second event during the climb is ignored.
void Monster::MonsterSystem_EventMonsterRising() {
  if (!IsOnBoard() || isPlayDead || isMonsterRising) return;
  const engine::Vec3 p = Position();
  const Board::Cell cell = Board::CellOfPosition(p.x, p.y);
  const PointRef here = Waypoint(cell.column, cell.row);
  if (!here || !here->IsTower) return;
  // The exit: the first cell up the column that is no tower cell or a passable one.
  PointRef exit;
  // Starts at the monster's own cell, so a passable tower there is already the exit. The top row
  // is left out of the loop and is taken below without a test when nothing else is found.
  for (int r = cell.row; r < Define::GridHeight - 1 && !exit; ++r) {
    const PointRef w = Waypoint(cell.column, r);
    if (!w) continue;
    const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(cell.column, r));
    if (!w->IsTower || (b && b->IsThrough)) exit = w;
  }
  if (!exit) exit = Waypoint(cell.column, Define::GridHeight - 1);
  if (!exit) return;
  // Nowhere to step out to: the monster stays as it is rather than held for good.
  if (!Waypoint(exit->X - 1, exit->Y)) return;
  // Set before the move, so OnUpdate does not walk the monster while it is being lifted; the
  // callback clears it on arrival.
  isMonsterRising = true;
  // Counts both end cells, at 0.1 seconds each: from row 2 to an exit with Y 4 gives 3 cells and
  // 0.3 seconds.
  const int n = (exit->Y - cell.row) + 1;
  IsLadder = false;
  MoveTo({exit->Position.x - Define::PerGridWidth, exit->Position.y, 0}, static_cast<float>(n) * 0.1f, [this] {
    // The climb ends one cell left of the exit, so the old index no longer fits the position. It
    // is worked out again before isMonsterRising is cleared and walking resumes.
    pathIndex = MonsterType == proto::MonsterType::Ladder ? CurrentIndex() : RejoinIndex();
    isMonsterRising = false;
  });
}

// ---- Hooks ----------------------------------------------------------------------------------

void Monster::OnAwake() {
  // A child missing from the template leaves its pointer null, which is why the rest of the class
  // tests these pointers before use. Shield is looked up under Icon, the others directly under the
  // monster's node.
  if (!t) return;
  if (engine::Node* n = t->Find("Icon")) {
    icon = n->GetComponent<engine::ui::Image>();
    iconRectTransform = n->GetComponent<engine::ui::RectTransform>();
    if (engine::Node* s = n->Find("Shield")) shield = s->GetComponent<engine::ui::Image>();
  }
  if (engine::Node* n = t->Find("HpBar")) hpBar = n->GetComponent<engine::ui::Slider>();
  poison = t->Find("Poison");
  ice = t->Find("Ice");
  hit = t->Find("Hit");
  bomb = t->Find("Bomb");
  // Monsters only react to weapons: two monsters touching is no contact at all, which spares
  // the physics a pair for every two monsters walking together.
  t->SetLayer(Define::Layer::Monster);
  // This rule holds for the whole physics world; each monster that wakes sets the same value
  // again.
  if (engine::Engine* eng = GetEngine())
    engine::physics::PhysicsWorld::Of(*eng).SetLayerCollision(Define::Layer::Monster, Define::Layer::Monster, false);
  // A collider already on the template is reused; one is added only when there is none. InitLife
  // gives it its size and enables it.
  boxCollider = t->GetComponent<engine::physics::BoxCollider2D>();
  if (!boxCollider) boxCollider = t->AddComponent<engine::physics::BoxCollider2D>();
  // Contacts only: the weapons' colliders pass through monsters.
  boxCollider->SetTrigger(true);
}

void Monster::OnBeginDisable() {
  // Back in the pool (or hidden with its scene): this life's timed work ends here.
  EndTimedWork();
}

// Releases the shared points along with the component, so it no longer keeps the points of a
// replaced grid alive through its path.
void Monster::OnBeginDestroy() { RefreshMap(); }
