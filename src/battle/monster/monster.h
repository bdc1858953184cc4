#pragma once
// One monster on the battle board, PVE (a wave's row) or PVP (a launch's row): finds its way
// from the board's left end to the main base, walks, climbs, flies or stacks as a ladder piece
// by kind, takes damage from the weapons, carries its status effects and dies. Pooled: Init
// starts a new life, the Restore property hands it back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/hubs/battle_types.h"
#include "battle/hubs/grid.h"
#include "battle/path/astar.h"
#include "data/tables/global_config.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/contact.h"
#include "engine/tween/tween.h"
#include "framework/content/pool/object_pool.h"
#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "proto/reference.msg.h"

namespace engine::ui {
class Image;
class Slider;
class RectTransform;
}  // namespace engine::ui
namespace engine::physics {
class BoxCollider2D;
}  // namespace engine::physics

// The tower references a monster keeps: handles that read empty once the tower is gone.
using MonsterTowerRef = engine::Ref<Tower>;

// The values a monster reads from its row, the same for both row kinds.
struct MonsterStats {
  int id = 0;
  std::string icon;
  proto::MonsterType etype = proto::MonsterType::None;
  int atk = 0;
  int hp = 0;
  int spd = 0;
  int fly_height = 0;
  int anti_trap = 0;
  int anti_musher = 0;
  int anti_spring = 0;
  int static_hurt = 0;
  int anti_front = 0;
  int anti_poison = 0;
  int through_time = 0;
};

class Monster : public engine::Cloneable<Monster, UIPanelBehaviour>,
                public Com::ObjectPool::Pool::IAutoRestoreChecker,
                public engine::physics::ContactHandler {
 public:
  using PveRow = GlobalConfig::Ref<proto::PVEMonsterReference>;
  using PvpRow = GlobalConfig::Ref<proto::PVPMonsterReference>;
  using FlightGrid = AStar::PointGrid;
  using PointRef = std::shared_ptr<AStar::Point>;

  // Draws an integer in [lo, hi] for the PVE flight lanes' early turns; tests replace it.
  static std::function<int(int, int)> RandomRange;

  Monster();
  Monster(const Monster& other);
  ~Monster() override;

  // ---- Pool -------------------------------------------------------------------------------

  // A new life from a wave's row (PVE) or a launch's row (PVP). A null row logs and leaves
  // the monster asking to go back.
  void Init(PveRow row);
  void Init(PvpRow row);
  // True once the monster asks the pool to take it back.
  bool Restore() const override { return restore_; }
  void SetRestore(bool on) { restore_ = on; }

  // ---- Fields -----------------------------------------------------------------------------

  // Points are shared with their grids, so a replaced grid leaves none dangling.
  PointRef startPoint;
  PointRef tempStartPoint;
  PointRef targetPoint;
  PointRef tempTargetPoint;
  engine::Vec3 currentPosition;
  engine::Vec3 targetPosition;
  PointRef endPoint;
  // The path, main base end first (waypoints, or flight points for a flying monster).
  std::vector<PointRef> newPath;
  // Road points of the last search, start first; read only right after the search (they
  // belong to the road grid of that search).
  std::vector<AStar::Point*> tempPath;
  PveRow pveMonsterReference;
  PvpRow pvpMonsterReference;
  // The monster's own flight grid, made with the component.
  FlightGrid flyRoadGridList;
  // The tower whose trap, spring, crusher or frozen needle last acted on the monster.
  MonsterTowerRef tower;
  int currentHp = 0;
  bool isPlayDead = false;
  bool isCanFindPath = false;
  int pathIndex = -1;
  bool isPoisoning = false;
  float poisonTime = 0;
  int poisonAtk = 0;
  bool isRestore = false;
  bool isTrapFrozen = false;
  float trapFrozenTime = 0;
  bool isFrozenNeedleFrozen = false;
  float frozenNeedleFrozenTime = 0;
  float startPositionY = 0;
  bool isMusherFrozen = false;
  bool isSpringFrozen = false;
  bool isSlowdown = false;
  float slowdownTime = 0;
  float slowdownPermill = 0;
  float slowdownAllTime = 0;
  bool IsLadder = false;
  bool isFalling = false;
  proto::MonsterType MonsterType = proto::MonsterType::None;
  Define::Direction direction = Define::Direction::Right;
  bool isDevourTower = false;
  bool isThrough = false;
  bool isBomb = false;
  MonsterTowerRef latelyTower;
  bool isMonsterFalling = false;
  bool isMonsterRising = false;
  bool isShield = false;
  float alpha = 0;

  // Children, found when the component wakes (null when the template lacks them).
  engine::ui::Image* icon = nullptr;
  engine::ui::RectTransform* iconRectTransform = nullptr;
  engine::ui::Image* shield = nullptr;
  engine::ui::Slider* hpBar = nullptr;
  engine::Node* poison = nullptr;
  engine::Node* ice = nullptr;
  engine::Node* hit = nullptr;
  engine::Node* bomb = nullptr;
  engine::physics::BoxCollider2D* boxCollider = nullptr;

  // ---- Reading the row --------------------------------------------------------------------

  // The row of the current battle mode: null when this life's row is of the other mode.
  const MonsterStats* Row() const;
  // Whether this life's row is a PVE row.
  bool IsPveLife() const { return isPveLife_; }
  // On the board: in MonsterSystem::Monsters.
  bool IsOnBoard() const;

  // ---- Movement ---------------------------------------------------------------------------

  void FindPathAndShowPath();
  void CreatePath(AStar::Point* start, AStar::Point* target);
  void CreateNormalPath(AStar::Point* start, AStar::Point* target);
  void CreateLadderPath(AStar::Point* start, AStar::Point* target);
  void CreateFlyingPath();
  int CurrentIndex() const;
  // CurrentIndex, or for a monster beside the road the index from which it walks to the road's
  // nearest waypoint.
  int RejoinIndex() const;
  void Move(engine::Vec3 endPosition);
  void CheckDistance(engine::Vec3 endPosition);
  void CheckNormalDistance(engine::Vec3 endPosition);
  void CheckFlyingDistance(engine::Vec3 endPosition);
  void CheckLadderDistance(engine::Vec3 endPosition);
  void CheckSpecialDistance(proto::MonsterType monsterType, engine::Vec3 endPosition);
  void RefreshNewPath();
  void RotateMonster();
  void GetLatelyTower();
  void LadderMove();
  void RestoreMonster();
  void RefreshMap();

  // ---- Damage and death -------------------------------------------------------------------

  void MusherMoveUp();
  void MusherMoveDown();
  void PlayHitEffect();
  void PlayDeadAnimator();
  void RefreshDeadMonsterData();

  // ---- Event handlers ---------------------------------------------------------------------

  void BattleSystem_EventResetGame();
  void MonsterSystem_EventMusherAttacked(Tower* attacker, Define::MusherAttackState state);
  void MonsterSystem_EventTrapAttacked(Tower* attacker, Monster* target);
  void MonsterSystem_EventSpringAttacked(Tower* attacker, Monster* target);
  void BattleSystem_EventFrozenNeedleAttack(Tower* attacker);
  void MonsterSystem_EventRefreshThroughRoad(int progress);
  void MonsterSystem_EventRefreshBombRoad();
  void MonsterSystem_EventRefreshRoad();
  void MonsterSystem_EventClearMonsters();
  void MonsterSystem_EventMonsterStartFalling(Tower* fallingTower);
  void MonsterSystem_EventMonsterStopFalling(Tower* fallingTower);
  void MonsterSystem_EventMonsterRising();

  // ---- Contacts ---------------------------------------------------------------------------

  void OnContactEnter(const engine::physics::Contact2D& contact) override;

  // ---- Hooks ------------------------------------------------------------------------------

  void OnAwake() override;
  void OnUpdate() override;
  void OnBeginDestroy() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

 protected:
  void OnBeginDisable() override;

 private:
  void InitLife(const MonsterStats& stats, bool isPve);
  // Everything of the last life back to a new component's state; its timed moves and calls
  // cancelled.
  void ResetLife();
  // Cancels the timed moves and calls of this life.
  void EndTimedWork();
  engine::Vec3 Position() const;
  void SetPosition(engine::Vec3 p);
  // A timed move of the local position; `done` runs on arrival, only in the same life.
  void MoveTo(engine::Vec3 to, float seconds, std::function<void()> done = nullptr);
  void LeaveBoard();
  // The road point of the hubs' road grid at that cell (the grid may have been replaced).
  static PointRef RoadPoint(int x, int y);
  static PointRef Waypoint(int x, int y);
  // Damage of one hit by a tower of attack `towerAtk`.
  int Damage(int towerAtk) const;
  // Takes the damage, redraws the bar, optionally replays the hit, dies at 0.
  void Hurt(int damage, bool hitEffect);
  void SetHpBar();
  void ShieldFlash();
  void ScheduleHideHit();
  bool InsideAttackArea(const Tower& t) const;
  void ContactBlade(engine::Node& other);
  void ContactBullet(engine::Node& other);
  void TickPoison(float dt);
  // Marks IsFalling on the waypoint [x, y] and its block.
  static void SetFallingMark(int x, int y, bool on);
  static void SetMonsterMark(const PointRef& waypoint, bool on);

  MonsterStats stats_;
  bool hasStats_ = false;
  bool isPveLife_ = true;
  bool restore_ = false;
  // Counts lives; a timed callback of an earlier life does nothing.
  unsigned life_ = 0;
  bool subscribed_ = false;
};
