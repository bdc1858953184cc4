#pragma once
// One tower on the battle board: dragged onto the grid while new, falling cell by cell until it
// lands, written into the tower grid and the saved layout, falling again when the towers under
// it go, and attacking monsters in its area while a battle runs. Pooled by footprint; a tower
// that leaves the board destroys its component, so each use starts with a new one.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/board/board_geometry.h"
#include "battle/hubs/battle_types.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "framework/content/pool/object_pool.h"
#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/tower_data.h"

namespace engine::ui {
class Image;
class Button;
class Text;
}  // namespace engine::ui
class ButtonEffect;

class Tower : public engine::Cloneable<Tower, UIPanelBehaviour>, public Com::ObjectPool::Pool::IAutoRestoreChecker {
 public:
  using TowerDataPtr = std::shared_ptr<::TowerData>;
  using EmbattlePtr = std::shared_ptr<::EmbattleTowerData>;

  // ---- Children, found when the component wakes ------------------------------------------
  engine::Node* range = nullptr;  // the attack area
  engine::ui::Image* icon = nullptr;
  engine::Node* iconRectTransform = nullptr;
  ButtonEffect* iconButton = nullptr;
  engine::Node* backBullet = nullptr;  // parents of the stationary bullet
  engine::Node* foreBullet = nullptr;
  engine::Node* leftLine = nullptr;  // placement guides
  engine::Node* rightLine = nullptr;
  engine::Node* devour = nullptr;
  engine::Node* through = nullptr;
  ButtonEffect* destroyButton = nullptr;
  engine::ui::Text* destroy = nullptr;
  // The cell objects "0".."3" that the template has, in that order.
  std::vector<engine::Node*> children;

  // ---- Fields ----------------------------------------------------------------------------
  engine::Node* towers = nullptr;
  engine::Node* towersChild = nullptr;
  engine::Node* foreBulletsChild = nullptr;
  engine::Node* backBulletsChild = nullptr;
  TowerDataPtr TowerData;
  engine::Ref<Monster> target;
  engine::Vec3 Center;  // centre of the attack area, relative to the tower
  float previousTime = 0;
  bool IsCanPlace = false;      // new, may be dragged
  bool isCanMove = false;       // released, falling for the first time
  bool IsCanAgainMove = false;  // falling again
  bool IsMoveComplete = false;  // landed
  bool isPlace = false;         // stands in the layout
  float startX = 0;
  float time = 0;  // attack timer
  float fallTime = Define::FallTime;
  bool isPrickleAttack = false, isNeedleAttack = false, isGuillotineAttack = false, isMusherAttack = false,
       isTrapAttack = false, isSpringAttack = false, isFrozenNeedleAttack = false;
  bool IsDevoured = false;
  bool IsThrough = false;
  float throughTime = 0;
  int allThroughTime = 0;  // ms
  bool IsBomb = false;
  bool isPress = false;
  int TowerIndex = -1;
  int pathIndex = 0;

  // The pool takes the object back once this reads true.
  bool isRestore = false;
  bool Restore() const override { return isRestore; }

  // ---- Operations ------------------------------------------------------------------------
  // A new tower to place.
  void Init(TowerDataPtr towerData, engine::Node* towers, engine::Node* towersChild, engine::Node* foreBulletsChild,
            engine::Node* backBulletsChild);
  // A saved tower, rebuilt where the layout has it.
  void Init(TowerDataPtr towerData, EmbattlePtr embattleTowerData, engine::Node* towers, engine::Node* towersChild,
            engine::Node* foreBulletsChild, engine::Node* backBulletsChild);

  void OnAwake() override;
  void OnUpdate() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  bool ValidMove();
  void AddToGrid();
  void RemoveTowerGrid();
  void SetDestroy();
  void OnIconClick();
  void OnDestroyClick();
  void AttackMonster();
  void CreateBullet();

  // Event handlers.
  void BattleSystem_EventRestoreTower();
  void BattleSystem_EventStartGame();
  void BattleSystem_EventResetGame();
  void BattleSystem_EventSpringAttack(Tower* tower, Monster* monster);
  void BattleSystem_EventDestroyTower(int index);
  void BattleSystem_EventResetTower();
  void BattleSystem_EventEmbattle(bool isEmbattle);
  void BattleSystem_EventClearTowers();
  void BattleSystem_EventHideDestroyButton();
  void BattleSystem_EventTowerDevourAttacked(Tower* tower);
  void BattleSystem_EventTowerThroughAttacked(Tower* tower, int progress, int throughTime);
  void BattleSystem_EventTowerBombAttacked(Tower* tower);

  // A board position inside the attack area (bounds included, half sizes in whole units).
  bool InAttackArea(engine::Vec3 position) const;
  // The row, or null when the record has none.
  const proto::TowerReference* Row() const;
  int TowerType() const;
  // The tower's local position on the board.
  engine::Vec3 Position() const;

  // The grid cells the tower covers where it stands now, in the order of its cell objects.
  std::vector<Board::Cell> Cells() const;
  // New, under the pointer, not yet released.
  bool IsBeingPlaced() const;
  // Has left the board (its component goes at the end of the frame).
  bool HasLeft() const { return left_; }

  // Every tower component on a board, in the order they were made.
  static std::vector<Tower*>& Registry();

  // The board x under a screen point (the towers layer's child's own x).
  float PointerBoardX(engine::Vec2 screen) const;
  // The drag column for a board x, within the caps of the footprint as seen from `startX`.
  static int DragColumn(float boardX, float startX, int boxType);

 private:
  // Removes itself from BattleSystem::Towers, destroys the component and asks the pool to take
  // the object back.
  void LeaveBoard();
  void InitCommon(TowerDataPtr towerData, engine::Node* towers, engine::Node* towersChild,
                  engine::Node* foreBulletsChild, engine::Node* backBulletsChild, bool saved);
  void SetIconButton(bool on);
  void SetCellsThrough(bool on);
  void Drag();
  void Release();
  // The fall steps of every falling tower that has not taken this frame's step, lowest first,
  // so that a tower lands on one below it that lands in the same frame.
  static void StepFalls();
  void FallStep();
  void FirstFallStep();
  void AgainFallStep();
  void LandFirst();
  void Explode();
  void AttackTimer();
  bool left_ = false;
  std::int64_t fallFrame_ = -1;  // frame of the last fall step
};
