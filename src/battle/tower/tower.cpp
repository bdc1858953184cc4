/*
 * Runs one tower on the board, from the waking of its object until it leaves. OnAwake looks up the
 * parts of the template, then one of the two Init forms fills them from the tower's row: a new
 * tower waits to be placed by hand, a saved one is written to the grid at once. After that
 * BattleSystem events drive it, received between OnRegEvent and OnUnregEvent. Towers share
 * BattleSystem::TowerGridList, whose blocks point back to their tower, the Registry of subscribed
 * towers, and a flag that GuardDestroy sets ahead of the destroy handlers. Handlers that end a
 * tower finish with LeaveBoard, which does not touch the grid.
 */
#include "battle/tower/tower.h"

#include <algorithm>

#include "battle/board/block.h"
#include "battle/board/board_geometry.h"
#include "battle/factory/weapon_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower_config.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/global.h"
#include "framework/ui/button_effect.h"
#include "player/player_system.h"
#include "proto/messages.h"

namespace {

using R = proto::TowerReference;

// Accepts null, because OnAwake leaves a part's pointer null when the template has no such child.
void ShowNode(engine::Node* n, bool on) {
  if (n) n->SetActive(on);
}

}  // namespace

// ---- Waking and initialisation ------------------------------------------------------------

void Tower::OnAwake() {
  range = t->Find("Range");
  if (engine::Node* n = t->Find("IconButton")) {
    iconRectTransform = n;
    icon = n->GetComponent<engine::ui::Image>();
    iconButton = n->GetComponent<ButtonEffect>();
  }
  backBullet = t->Find("BackBullet");
  foreBullet = t->Find("ForeBullet");
  leftLine = t->Find("LeftLine");
  rightLine = t->Find("RightLine");
  devour = t->Find("Devour");
  through = t->Find("Through");
  if (engine::Node* n = t->Find("DestroyButton")) destroyButton = n->GetComponent<ButtonEffect>();
  if (engine::Node* n = t->Find("DestroyButton/Text")) destroy = n->GetComponent<engine::ui::Text>();
  children.clear();
  // A shape may have fewer than four cells: missing names are skipped, so children holds no null.
  // The names matter later, as AddToGrid looks each one up among the passable cells.
  for (const char* name : {"0", "1", "2", "3"}) {
    engine::Node* n = t->FindChild(name);
    if (!n) continue;
    // A fresh copy of the template has its cells' places only in their rectangles until its
    // first layout pass, and a saved tower writes its cells in the frame it is made: take them
    // from there, or every cell would read as the first one.
    if (auto* rt = engine::ui::RectTransform::Of(n)) rt->ApplyLayout();
    children.push_back(n);
  }
  // The buttons outlive this component on the pooled object: a handle keeps a late click from
  // reaching a destroyed tower (the next component binds them again).
  engine::Ref<Tower> self(this);
  if (iconButton)
    iconButton->AddListener(
        [self] {
          if (Tower* s = self.Get(); s && s->IsAlive()) s->OnIconClick();
        },
        false);
  if (destroyButton)
    destroyButton->AddListener(
        [self] {
          if (Tower* s = self.Get(); s && s->IsAlive()) s->OnDestroyClick();
        },
        false);
}

// This form leaves TowerIndex as it stands; SetDestroy then enables the icon button only if that
// number is 0 or more.
void Tower::Init(TowerDataPtr towerData, engine::Node* towersLayer, engine::Node* child, engine::Node* fore,
                 engine::Node* back) {
  InitCommon(std::move(towerData), towersLayer, child, fore, back, false);
}

void Tower::Init(TowerDataPtr towerData, EmbattlePtr embattleTowerData, engine::Node* towersLayer,
                 engine::Node* child, engine::Node* fore, engine::Node* back) {
  // The number has to be set before InitCommon runs: SetDestroy decides by it whether the icon can
  // be clicked, and AddToGrid copies it into the blocks. Without a layout entry it becomes -1, and
  // initialisation still goes on.
  TowerIndex = embattleTowerData ? embattleTowerData->TowerIndex : -1;
  if (!embattleTowerData) engine::log::Error("Tower: a saved tower without its layout entry");
  InitCommon(std::move(towerData), towersLayer, child, fore, back, true);
}

// Shared by both Init forms; `saved` picks the starting state. A missing row is logged and the
// steps that need it are skipped, but the flags at the end are still set, so the tower is in a
// defined state either way. A non-null row also proves TowerData non-null, which the later uses of
// TowerData rely on.
void Tower::InitCommon(TowerDataPtr towerData, engine::Node* towersLayer, engine::Node* child, engine::Node* fore,
                       engine::Node* back, bool saved) {
  towers = towersLayer;
  towersChild = child;
  foreBulletsChild = fore;
  backBulletsChild = back;
  TowerData = std::move(towerData);
  const R* row = Row();
  if (!row) engine::log::Error("Tower: no tower row for tower " + std::to_string(TowerData ? TowerData->TowerId : 0));

  // Icon.
  if (icon && row) {
    Global::SetSprite(icon, "tower", row->scene_icon(), true);
    icon->SetType(engine::ui::Image::Type::Simple);
  }
  // Attack area: shown while the tower is placed by hand.
  if (range) {
    range->SetActive(!saved);
    if (!saved && row)
      if (auto* rt = engine::ui::RectTransform::Of(range))
        rt->SetSizeDelta({static_cast<float>(row->atk_range_width()), static_cast<float>(row->atk_range_height())});
  }
  // Weapon.
  switch (row ? row->tower_type() : 0) {
    case R::Prickle:
    case R::Needle:
    case R::Trap:
    case R::FrozenNeedle: {
      // The row's bullet type picks the layer behind or in front of the icon. With any other type,
      // or if the template lacks that node, no stationary bullet is made.
      engine::Node* parent = row->bullet_type() == R::Back ? backBullet : row->bullet_type() == R::Fore ? foreBullet : nullptr;
      if (parent)
        if (auto* f = BulletFactory::Live("stationary bullet"))
          f->CreateBullet(0, TowerData, target.Get(), this, iconRectTransform, parent);
      break;
    }
    case R::Guillotine:
      if (auto* f = GuillotineFactory::Live("blade")) f->CreateGuillotine(t, TowerData, this);
      break;
    case R::Musher:
      if (auto* f = MusherFactory::Live("crusher")) f->CreateMusher(t, TowerData, this);
      break;
    case R::Spring:
      if (icon) {
        // Replaces the simple sprite set above with a sliced one of fixed size, so it has to come
        // after the general icon step.
        Global::SetSprite(icon, "tower", row->scene_icon(), engine::Vec2{80, 40});
        icon->SetType(engine::ui::Image::Type::Sliced);
      }
      break;
    default:
      break;
  }
  // Centre of the attack area and the icon's turn.
  if (row) {
    // The rotation and the centre are both optional: where the facing gives none, the icon keeps
    // its turn and Center its earlier value.
    const TowerConfig::Facing f = TowerConfig::FacingOf(*row, TowerData->Direction);
    if (!f.error.empty()) engine::log::Error("Tower " + std::to_string(row->tower_id()) + ": " + f.error);
    if (f.rotation && iconRectTransform) iconRectTransform->SetLocalRotation(*f.rotation);
    if (f.center) Center = *f.center;
  }
  // Placed only after Center is final, so the drawn area matches the facing.
  if (range) range->SetLocalPosition(Center);

  SetDestroy();
  if (saved) {
    // Needs the cells' laid-out positions from OnAwake and the TowerIndex set by Init.
    AddToGrid();
    PlayerSystem::OnRefreshTowerItem();
  }
  ShowNode(leftLine, !saved);
  ShowNode(rightLine, !saved);
  ShowNode(devour, false);
  ShowNode(through, false);

  // The two starting states are opposites: a new tower has IsCanPlace true with IsMoveComplete and
  // isPlace false, a saved one the reverse. The event handlers tell the two apart by these flags.
  IsCanPlace = !saved;
  isCanMove = IsCanAgainMove = false;
  IsMoveComplete = isPlace = saved;
  previousTime = 0;
  IsDevoured = IsThrough = IsBomb = isPress = false;
  isRestore = false;
  time = 0;
  fallTime = Define::FallTime;
  startX = static_cast<float>(BattleSystem::RoundedX);
  isPrickleAttack = isNeedleAttack = isGuillotineAttack = isMusherAttack = isTrapAttack = isSpringAttack = false;
}

void Tower::SetDestroy() {
  SetIconButton(TowerIndex >= 0);
  if (destroyButton) destroyButton->GetNode()->SetActive(false);
  if (destroy) {
    destroy->SetText(Global::LanguageText(68));
    destroy->SetFontSize(Global::IsChineseLanguage(Global::Language) ? 20 : 14);
  }
}

void Tower::SetIconButton(bool on) {
  if (iconButton) iconButton->SetEnabled(on);
  // A tower without a working button does not count as one under the pointer, so the new tower
  // can be pressed and dragged.
  if (icon) icon->SetRaycastTarget(on);
}

// ---- The grid -----------------------------------------------------------------------------

std::vector<Board::Cell> Tower::Cells() const {
  // Worked out afresh on each call from the node's position plus each cell's local offset, so the
  // result follows the tower as it moves. The turn of the icon plays no part in it. The order is
  // that of children.
  std::vector<Board::Cell> out;
  const engine::Vec3 p = Position();
  for (engine::Node* c : children) {
    const engine::Vec3 o = c->LocalPosition();
    out.push_back(Board::CellOfPosition(p.x + o.x, p.y + o.y));
  }
  return out;
}

// True when every cell lies inside the grid and is either empty or holds a ladder. The tower's own
// blocks count as obstacles too, so a tower still written to the grid fails here until
// RemoveTowerGrid has taken them out.
bool Tower::ValidMove() {
  for (const Board::Cell& c : Cells()) {
    if (!BattleSystem::TowerGridList.Contains(c.column, c.row)) return false;
    const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(c.column, c.row));
    if (b && !b->IsLadder) return false;
  }
  return true;
}

void Tower::AddToGrid() {
  const R* row = Row();
  const TowerConfig::PassableCells pass =
      TowerConfig::PassableOf(row ? row->box_through() : std::string(), TowerType(), TowerData ? TowerData->Direction : Define::Direction::None);
  if (!pass.error.empty())
    engine::log::Error("Tower " + std::to_string(row ? row->tower_id() : 0) + ": " + pass.error);
  const engine::Vec3 p = Position();
  for (engine::Node* c : children) {
    Block* b = c->GetComponent<Block>();
    // The Block is kept on the cell node and reused by later calls, which is why all its flags are
    // written again here, including those that are only cleared.
    if (!b) b = c->AddComponent<Block>();
    b->IsThrough = pass.Contains(c->Name());
    b->Tower = this;
    // This is a copy: when the tower is renumbered the block keeps the old number until AddToGrid
    // runs again.
    b->TowerIndex = TowerIndex;
    b->IsTower = true;
    b->IsLadder = b->IsMonster = b->IsFalling = false;
    const engine::Vec3 o = c->LocalPosition();
    const Board::Cell cell = Board::CellOfPosition(p.x + o.x, p.y + o.y);
    BattleSystem::TowerGridList.Set(cell.column, cell.row, b);
  }
}

void Tower::RemoveTowerGrid() {
  // Only what stands in the tower's own cells for it: its blocks, or a ladder on a passable part.
  for (const Board::Cell& c : Cells()) {
    const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(c.column, c.row));
    if (!b) continue;
    if (b->IsLadder || b->Tower.Get() == this) BattleSystem::TowerGridList.Set(c.column, c.row, nullptr);
  }
}

// ---- Leaving the board --------------------------------------------------------------------

void Tower::LeaveBoard() {
  // Makes a second call harmless, since more than one event may end the same tower.
  if (left_) return;
  left_ = true;
  std::erase_if(BattleSystem::Towers, [this](const engine::Ref<Tower>& r) { return r.Get() == this; });
  // Also takes the tower out of Registry, so a later GuardDestroy no longer looks at it.
  OnUnregEvent();
  if (iconRectTransform) engine::tween::Kill(iconRectTransform);
  isRestore = true;
  engine::Destroy(this);
}

// ---- Buttons ------------------------------------------------------------------------------

void Tower::OnIconClick() {
  if (BattleSystem::Battle == Define::Battle::PVP || BattleSystem::IsStartGame) return;
  // Hiding comes before showing; the other way round it could take away the button just shown. It
  // also happens when this tower may not show its own button, so a click elsewhere closes an open
  // one.
  BattleSystem::OnHideDestroyButton();
  if (BattleSystem::IsEmbattle && TowerIndex >= 0 && destroyButton) destroyButton->GetNode()->SetActive(true);
}

void Tower::OnDestroyClick() { BattleSystem::OnDestroyTower(TowerIndex); }

// ---- Events -------------------------------------------------------------------------------

namespace {

// Whether the destroy being raised names a placed tower. A number that names none changes
// nothing: without this every tower would renumber itself and its saved entry for it.
bool destroyNamesATower = false;
// Only its address is used, as the owner key of the guard's subscription; the value has no
// meaning.
const int kDestroyGuard = 0;

// The answer is settled once, before the handlers run, because the matching tower leaves Registry
// partway through the raise and those after it could no longer find it. With towers 0 to 4 placed,
// index 2 gives true and index 7 gives false, which makes every handler return at once.
void GuardDestroy(int index) {
  destroyNamesATower = false;
  for (const Tower* tw : Tower::Registry())
    if (!tw->HasLeft() && tw->isPlace && tw->TowerIndex == index) destroyNamesATower = true;
}

}  // namespace

void Tower::OnRegEvent() {
  // The guard runs before every tower's own handler of the same raise.
  if (!BattleSystem::EventDestroyTower.HasOwner(&kDestroyGuard))
    BattleSystem::EventDestroyTower.Subscribe(&kDestroyGuard, [](int i) { GuardDestroy(i); });
  BattleSystem::EventRestoreTower.Subscribe(this, [this] { BattleSystem_EventRestoreTower(); });
  BattleSystem::EventStartGame.Subscribe(this, [this] { BattleSystem_EventStartGame(); });
  BattleSystem::EventResetGame.Subscribe(this, [this] { BattleSystem_EventResetGame(); });
  BattleSystem::EventSpringAttack.Subscribe(this, [this](::Tower* tw, Monster* m) { BattleSystem_EventSpringAttack(tw, m); });
  BattleSystem::EventDestroyTower.Subscribe(this, [this](int i) { BattleSystem_EventDestroyTower(i); });
  BattleSystem::EventResetTower.Subscribe(this, [this] { BattleSystem_EventResetTower(); });
  BattleSystem::EventEmbattle.Subscribe(this, [this](bool on) { BattleSystem_EventEmbattle(on); });
  BattleSystem::EventClearTowers.Subscribe(this, [this] { BattleSystem_EventClearTowers(); });
  BattleSystem::EventHideDestroyButton.Subscribe(this, [this] { BattleSystem_EventHideDestroyButton(); });
  BattleSystem::EventTowerDevourAttacked.Subscribe(this, [this](::Tower* tw) { BattleSystem_EventTowerDevourAttacked(tw); });
  BattleSystem::EventTowerThroughAttacked.Subscribe(
      this, [this](::Tower* tw, int progress, int ms) { BattleSystem_EventTowerThroughAttacked(tw, progress, ms); });
  BattleSystem::EventTowerBombAttacked.Subscribe(this, [this](::Tower* tw) { BattleSystem_EventTowerBombAttacked(tw); });
  Registry().push_back(this);
}

// Must mirror OnRegEvent: the handlers capture a raw `this`, so an event subscribed there but not
// dropped here could call into a destroyed tower.
void Tower::OnUnregEvent() {
  BattleSystem::EventRestoreTower.UnsubscribeOwner(this);
  BattleSystem::EventStartGame.UnsubscribeOwner(this);
  BattleSystem::EventResetGame.UnsubscribeOwner(this);
  BattleSystem::EventSpringAttack.UnsubscribeOwner(this);
  BattleSystem::EventDestroyTower.UnsubscribeOwner(this);
  BattleSystem::EventResetTower.UnsubscribeOwner(this);
  BattleSystem::EventEmbattle.UnsubscribeOwner(this);
  BattleSystem::EventClearTowers.UnsubscribeOwner(this);
  BattleSystem::EventHideDestroyButton.UnsubscribeOwner(this);
  BattleSystem::EventTowerDevourAttacked.UnsubscribeOwner(this);
  BattleSystem::EventTowerThroughAttacked.UnsubscribeOwner(this);
  BattleSystem::EventTowerBombAttacked.UnsubscribeOwner(this);
  std::erase(Registry(), this);
}

// Holds raw pointers without owning them; they stay valid because OnUnregEvent removes the tower.
// Being a local static, the list exists by the time of the first call.
std::vector<Tower*>& Tower::Registry() {
  static std::vector<Tower*> live;
  return live;
}

// All three conditions count: a saved tower fails on IsCanPlace, a numbered one on TowerIndex, and
// one already released on isCanMove.
bool Tower::IsBeingPlaced() const { return IsCanPlace && TowerIndex == -1 && !isCanMove; }

void Tower::BattleSystem_EventRestoreTower() {
  // A released tower is on its way down and stays: only the one still under the pointer goes.
  if (!IsBeingPlaced()) return;
  BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::Normal);
  LeaveBoard();
}

void Tower::BattleSystem_EventStartGame() {
  if (destroyButton) destroyButton->GetNode()->SetActive(false);
  if (!IsBeingPlaced()) return;
  BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::StartGame);
  LeaveBoard();
}

// The tower stays on the board with its number and cells; only its movement, its attacks and its
// bullets are reset.
void Tower::BattleSystem_EventResetGame() {
  isCanMove = false;
  isPrickleAttack = isNeedleAttack = isGuillotineAttack = isMusherAttack = isTrapAttack = isSpringAttack = false;
  BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::StartGame);
}

void Tower::BattleSystem_EventDestroyTower(int index) {
  if (!destroyNamesATower) return;
  if (TowerIndex == index && isPlace) {
    // Empties the whole grid, not just this tower's cells; the remaining towers are set moving
    // again below.
    BattleSystem::TowerGridList.Clear();
    BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::Destroy);
    LeaveBoard();
    BattleSystem::TowerCount = std::max(0, BattleSystem::TowerCount - 1);
    PlayerSystem::OnShowWeight();
    return;
  }
  // A tower still hanging from the pointer has no cells to write.
  if (TowerIndex < 0) return;
  if (!ValidMove()) AddToGrid();
  // Closes the gap in the numbering: after tower 2 is destroyed, 3 becomes 2 and 4 becomes 3,
  // while 0 and 1 keep theirs. The saved entry is looked up by the old number, so it has to be
  // changed before TowerIndex is.
  if (index < TowerIndex) {
    if (auto e = PlayerSystem::GetEmbattleTowerData(TowerIndex)) e->TowerIndex = TowerIndex - 1;
    TowerIndex -= 1;
  }
  // Applies to lower-numbered towers as well, since the numbers say nothing about which tower
  // rested on the one removed.
  IsCanAgainMove = true;
  IsMoveComplete = false;
}

void Tower::BattleSystem_EventResetTower() {
  if (!isPlace) return;
  // Scans the whole grid instead of Cells(), so blocks are found even if the tower has moved since
  // they were written. A match by number or by pointer is enough, and ladders stay.
  for (int c = 0; c < BattleSystem::TowerGridList.Columns(); ++c)
    for (int r = 0; r < BattleSystem::TowerGridList.Rows(); ++r) {
      const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(c, r));
      if (b && !b->IsLadder && (b->TowerIndex == TowerIndex || b->Tower.Get() == this))
        BattleSystem::TowerGridList.Set(c, r, nullptr);
    }
  // Each placed tower sets this to zero rather than counting down, which works because the event
  // removes them all.
  BattleSystem::TowerCount = 0;
  BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::Destroy);
  PlayerSystem::OnShowWeight();
  LeaveBoard();
}

// The argument is ignored: switching layout mode on or off removes an unnumbered tower. Unlike
// IsBeingPlaced this does not test isCanMove, so one already released goes too if its number is
// still -1.
void Tower::BattleSystem_EventEmbattle(bool) {
  if (TowerIndex != -1) return;
  BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::Embattle);
  LeaveBoard();
}

// Removes the tower whatever its state, and leaves its grid cells as they are.
void Tower::BattleSystem_EventClearTowers() {
  BattleSystem::OnRestoreBullet(this, Define::RestoreBullet::Normal);
  LeaveBoard();
}

void Tower::BattleSystem_EventHideDestroyButton() {
  if (destroyButton) destroyButton->GetNode()->SetActive(false);
}

void Tower::BattleSystem_EventTowerDevourAttacked(Tower* tower) {
  if (tower == this) IsDevoured = true;
}

void Tower::BattleSystem_EventTowerThroughAttacked(Tower* tower, int progress, int ms) {
  if (tower != this) return;
  // The cells are opened before the road is made anew, so that the new road can lead through them.
  SetCellsThrough(true);
  BattleSystem::OnRecreateThroughRoad(progress);
  ShowNode(through, true);
  // A further hit starts the period again from zero with the new length, instead of adding to what
  // was left.
  throughTime = 0;
  allThroughTime = ms;
  pathIndex = progress;
  IsThrough = true;
}

void Tower::BattleSystem_EventTowerBombAttacked(Tower* tower) {
  if (tower == this) {
    IsBomb = true;
    return;
  }
  // Only towers that stand in the layout fall again; one hanging from the pointer stays.
  if (!isPlace || TowerIndex < 0) return;
  // The cells are freed before the tower may move again, because ValidMove would take its own
  // blocks for obstacles.
  RemoveTowerGrid();
  IsCanAgainMove = true;
  IsMoveComplete = false;
  // Called after IsMoveComplete is cleared, so the check sees this tower as still moving.
  BattleSystem::OnCheckMoveComplete();
}

// Sets all cells alike, overriding the cell-by-cell choice made by AddToGrid, which comes back the
// next time that runs. Cells that have no Block yet are passed over.
void Tower::SetCellsThrough(bool on) {
  for (engine::Node* c : children)
    if (Block* b = c->GetComponent<Block>()) b->IsThrough = on;
}

// ---- Reading ------------------------------------------------------------------------------

const proto::TowerReference* Tower::Row() const { return TowerData ? TowerData->Reference.get() : nullptr; }

// Gives 0 when there is no row, so callers need no null check of their own.
int Tower::TowerType() const {
  const auto* r = Row();
  return r ? r->tower_type() : 0;
}

// Local to the parent, the space in which Cells and AddToGrid add the cell offsets; without a node
// it is the origin.
engine::Vec3 Tower::Position() const { return GetNode() ? GetNode()->LocalPosition() : engine::Vec3{}; }
