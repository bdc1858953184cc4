#include "battle/monster/monster.h"

#include <algorithm>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "framework/core/mdebug.h"

namespace {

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

}  // namespace

Monster::Monster() : flyRoadGridList(Define::RoadGridWidth, Define::RoadGridHeight) {}
Monster::Monster(const Monster& other)
    : engine::Cloneable<Monster, UIPanelBehaviour>(other), flyRoadGridList(Define::RoadGridWidth, Define::RoadGridHeight) {}
Monster::~Monster() = default;

void Monster::Init(PveRow row) {
  pveMonsterReference = row;
  pvpMonsterReference = nullptr;
  if (!row) {
    MDebug::LogError("Monster::Init: no PVE monster row");
    restore_ = true;
    return;
  }
  InitLife(StatsOf(*row), true);
}

void Monster::Init(PvpRow row) {
  pvpMonsterReference = row;
  pveMonsterReference = nullptr;
  if (!row) {
    MDebug::LogError("Monster::Init: no PVP monster row");
    restore_ = true;
    return;
  }
  InitLife(StatsOf(*row), false);
}

void Monster::InitLife(const MonsterStats& stats, bool isPve) {
  stats_ = stats;
  hasStats_ = true;
  isPveLife_ = isPve;
  MonsterType = stats.etype;
  currentHp = stats.hp;
  restore_ = false;
}

void Monster::ResetLife() {}

const MonsterStats* Monster::Row() const {
  if (!hasStats_) return nullptr;
  const bool pveMode = BattleSystem::Battle == Define::Battle::PVE;
  return pveMode == isPveLife_ ? &stats_ : nullptr;
}

bool Monster::IsOnBoard() const {
  return std::any_of(MonsterSystem::Monsters.begin(), MonsterSystem::Monsters.end(),
                     [this](const auto& m) { return m.Get() == this; });
}

void Monster::FindPathAndShowPath() {}
void Monster::CreatePath(AStar::Point*, AStar::Point*) {}
void Monster::CreateNormalPath(AStar::Point*, AStar::Point*) {}
void Monster::CreateLadderPath(AStar::Point*, AStar::Point*) {}
void Monster::CreateFlyingPath() {}
int Monster::CurrentIndex() const { return -1; }
void Monster::Move(engine::Vec3) {}
void Monster::CheckDistance(engine::Vec3) {}
void Monster::CheckNormalDistance(engine::Vec3) {}
void Monster::CheckFlyingDistance(engine::Vec3) {}
void Monster::CheckLadderDistance(engine::Vec3) {}
void Monster::CheckSpecialDistance(proto::MonsterType, engine::Vec3) {}
void Monster::RefreshNewPath() {}
void Monster::RotateMonster() {}
void Monster::GetLatelyTower() {}
void Monster::LadderMove() {}
void Monster::RestoreMonster() { restore_ = true; }
void Monster::RefreshMap() {
  startPoint = tempStartPoint = targetPoint = tempTargetPoint = nullptr;
  newPath.clear();
  tempPath.clear();
}

void Monster::MusherMoveUp() {}
void Monster::MusherMoveDown() {}
void Monster::PlayHitEffect() {}
void Monster::PlayDeadAnimator() {}
void Monster::RefreshDeadMonsterData() {}

void Monster::BattleSystem_EventResetGame() { restore_ = true; }
void Monster::MonsterSystem_EventMusherAttacked(Tower*, Define::MusherAttackState) {}
void Monster::MonsterSystem_EventTrapAttacked(Tower*, Monster*) {}
void Monster::MonsterSystem_EventSpringAttacked(Tower*, Monster*) {}
void Monster::BattleSystem_EventFrozenNeedleAttack(Tower*) {}
void Monster::MonsterSystem_EventRefreshThroughRoad(int) {}
void Monster::MonsterSystem_EventRefreshBombRoad() {}
void Monster::MonsterSystem_EventRefreshRoad() {}
void Monster::MonsterSystem_EventClearMonsters() { restore_ = true; }
void Monster::MonsterSystem_EventMonsterStartFalling(Tower*) {}
void Monster::MonsterSystem_EventMonsterStopFalling(Tower*) {}
void Monster::MonsterSystem_EventMonsterRising() {}

void Monster::OnContactEnter(const engine::physics::Contact2D&) {}

void Monster::OnAwake() {}
void Monster::OnUpdate() {}
void Monster::OnBeginDestroy() { RefreshMap(); }
void Monster::OnRegEvent() {}
void Monster::OnUnregEvent() {}
