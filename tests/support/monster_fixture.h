#pragma once
// A battle board for monsters without the world panel: a headless engine at a fixed step with
// tweens and physics, the hubs' grids with a road builder over them, boards drawn as text,
// stand-in towers carrying what a monster reads of a tower, a pool of monster objects taken
// and given back the way the monster factory does, and the world panel's part of a frame
// (ladder occupancy marks, road rebuilds on the road events) done by the fixture.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "battle/board/block.h"
#include "battle/board/board_geometry.h"
#include "battle/board/road_builder.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "battle/weapon/bullet.h"
#include "battle/weapon/guillotine.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "framework/core/global.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/content/pool/vokt.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"

namespace support {

// The frame's world-panel work, run before every monster (it is made first).
class BoardDriver : public engine::Component {
 public:
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

// A monster row of either table (PVE or PVP) with what a monster reads of it.
template <class Reference>
GlobalConfig::Ref<Reference> MonsterRow(proto::MonsterType kind, int spd, int hp, int atk, int id) {
  auto r = std::make_shared<Reference>();
  r->set_id(id);
  r->set_icon("monster" + std::to_string(static_cast<int>(kind)));
  r->set_etype(static_cast<int>(kind));
  r->set_spd(spd);
  r->set_hp(hp);
  r->set_atk(atk);
  r->set_fly_height(40);
  return r;
}

inline GlobalConfig::Ref<proto::PVEMonsterReference> PveRow(proto::MonsterType kind, int spd = 80, int hp = 100,
                                                            int atk = 7, int id = 1001) {
  return MonsterRow<proto::PVEMonsterReference>(kind, spd, hp, atk, id);
}

inline GlobalConfig::Ref<proto::PVPMonsterReference> PvpRow(proto::MonsterType kind, int spd = 80, int hp = 100,
                                                            int atk = 7, int id = 2001) {
  return MonsterRow<proto::PVPMonsterReference>(kind, spd, hp, atk, id);
}

inline std::shared_ptr<proto::TowerReference> TowerRow(int towerType, int boxType = 1, int atk = 10) {
  auto r = std::make_shared<proto::TowerReference>();
  r->set_id(towerType * 100 + boxType);
  r->set_tower_type(towerType);
  r->set_box_type(boxType);
  r->set_atk(atk);
  r->set_atk_tower(1);
  r->set_atk_range_width(200);
  r->set_atk_range_height(200);
  return r;
}

class MonsterBoard : public ::testing::Test {
 public:
  static constexpr double kStep = 1.0 / 32.0;  // exact in binary

  void SetUp() override {
    e.SetFixedStep(kStep);
    ui = std::make_unique<engine::ui::UiRuntime>(e, MakeRenderer());
    ResetHubs();
    // The monsters' atlas, empty: their icons have no pictures in these tests.
    savedAtlas_ = Global::SpriteAtlases["monster"];
    Global::SpriteAtlases["monster"] = std::make_shared<engine::render::SpriteAtlas>("monster");
    driver = engine::Node::Create("Driver")->AddComponent<BoardDriver>();
    towers = engine::Node::Create("Towers");
    towersChild = engine::Node::Create("Child", towers);
    monsters = engine::Node::Create("Monsters");
    monstersChild = engine::Node::Create("Child", monsters);
    standIns = engine::Node::Create("StandIns");
    standIns->SetActive(false);  // stand-in towers never run: they only carry values
    builder = std::make_unique<RoadBuilder>(towersChild);
    driver->onUpdate = [this] { MarkOccupancy(); };
    BattleSystem::EventRecreateRoad.Subscribe(this, [this] {
      ++rebuilds;
      builder->CreateRoad();
      MonsterSystem::OnRefreshRoad();
    });
    BattleSystem::EventRecreateThroughRoad.Subscribe(this, [this](int progress) {
      ++rebuilds;
      builder->CreateRoad();
      MonsterSystem::OnRefreshThroughRoad(progress);
    });
    PlayerSystem::EventRefreshMainBaseHp.Subscribe(this, [this](int atk) {
      baseDamage += atk;
      ++baseHits;
    });
    MakePool();
  }

  void TearDown() override {
    BattleSystem::EventRecreateRoad.UnsubscribeOwner(this);
    BattleSystem::EventRecreateThroughRoad.UnsubscribeOwner(this);
    PlayerSystem::EventRefreshMainBaseHp.UnsubscribeOwner(this);
    engine::tween::KillAll();
    ResetHubs();
    HttpGameNetwork::ResetForTests();
    Global::SpriteAtlases["monster"] = savedAtlas_;
    if (!savedAtlas_) Global::SpriteAtlases.erase("monster");
  }

  virtual std::unique_ptr<engine::render::Renderer> MakeRenderer() {
    return std::make_unique<engine::render::NullRenderer>(1280, 720);
  }

  static void ResetHubs() {
    BattleSystem::NewTowerGrid();
    MonsterSystem::NewRoadGrids();
    MonsterSystem::Monsters.clear();
    MonsterSystem::DeadMonsterDatas.clear();
    MonsterSystem::AttackTowerMonsterCount = 0;
    BattleSystem::Towers.clear();
    BattleSystem::Battle = Define::Battle::PVE;
    BattleSystem::IsSettlement = false;
    BattleSystem::IsStartGame = true;
    PlayerSystem::IsPause = false;
  }

  // ---- Board -------------------------------------------------------------------------------

  // Cells from text, top row first; the first character is grid column `firstColumn` and the
  // last line is row 0. '#' a solid one-cell tower, 't' a passable one, '.' empty. Other
  // characters are left for the caller (Cell()).
  void Draw(std::initializer_list<const char*> rows, int firstColumn = Board::kFirstTowerColumn) {
    const int h = static_cast<int>(rows.size());
    int row = h - 1;
    for (const char* line : rows) {
      for (int k = 0; line[k]; ++k) {
        const int col = firstColumn + k;
        if (line[k] == '#') Solid(col, row);
        else if (line[k] == 't') Solid(col, row)->IsThrough = true;
        else if (line[k] != '.') marks.push_back({line[k], {col, row}});
      }
      --row;
    }
  }
  struct Mark {
    char ch;
    Board::Cell cell;
  };
  Board::Cell Cell(char ch) const {
    for (const auto& m : marks)
      if (m.ch == ch) return m.cell;
    ADD_FAILURE() << "no mark " << ch;
    return {};
  }

  // A bare solid block at [column, row].
  Block* Solid(int column, int row) {
    engine::Node* n = engine::Node::Create("0", towersChild);
    Block* b = n->AddComponent<Block>();
    b->IsTower = true;
    BattleSystem::TowerGridList.Set(column, row, b);
    return b;
  }

  // A stand-in tower of one cell at [column, row] on the board and in BattleSystem::Towers,
  // its block naming it; it carries the row, the facing and the attack area centre.
  Tower* PlaceTower(std::shared_ptr<proto::TowerReference> row, int column, int row_, Define::Direction d = Define::Direction::None) {
    engine::Node* n = engine::Node::Create("Tower", standIns);
    n->SetLocalPosition(
        {static_cast<float>((column - Board::kBoardColumnOffset) * Define::PerGridWidth),
         static_cast<float>(row_ * Define::PerGridHeight), 0});
    Tower* tw = n->AddComponent<Tower>();
    tw->TowerData = std::make_shared<TowerData>();
    tw->TowerData->Reference = row;
    tw->TowerData->Direction = d;
    tw->IsMoveComplete = true;
    BattleSystem::Towers.push_back(tw);
    Block* b = Solid(column, row_);
    b->Tower = tw;
    b->TowerIndex = static_cast<int>(BattleSystem::Towers.size());
    rows_.push_back(std::move(row));
    return tw;
  }

  void Build() { builder->CreateRoad(); }

  // The ladder occupancy marks, as the world panel sets them each frame.
  void MarkOccupancy() {
    if (!BattleSystem::IsStartGame) return;
    std::vector<engine::Vec3> pieces;
    for (const auto& ref : MonsterSystem::Monsters)
      if (const Monster* m = ref.Get(); m && m->IsLadder) pieces.push_back(m->GetNode()->LocalPosition());
    builder->MarkOccupancy(pieces);
  }

  // ---- Monsters ----------------------------------------------------------------------------

  // The monster model: the children a monster finds when it wakes.
  static std::shared_ptr<engine::Node> MonsterTemplate() {
    auto root = engine::Node::CreateDetached("Monster");
    engine::Node* iconNode = engine::Node::Create("Icon", root.get());
    auto* rt = iconNode->AddComponent<engine::ui::RectTransform>();
    rt->SetSizeDelta({36, 36});
    iconNode->AddComponent<engine::ui::Image>();
    engine::Node* shieldNode = engine::Node::Create("Shield", iconNode);
    shieldNode->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({44, 44});
    shieldNode->AddComponent<engine::ui::Image>();
    engine::Node* bar = engine::Node::Create("HpBar", root.get());
    bar->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({36, 5});
    bar->AddComponent<engine::ui::Slider>();
    for (const char* name : {"Poison", "Ice", "Hit", "Bomb"}) engine::Node::Create(name, root.get());
    root->AddComponent<engine::physics::BoxCollider2D>();
    return root;
  }

  void MakePool() {
    engine::Node* holder = engine::Node::Create("MonsterFactory");
    pool = holder->AddComponent<Com::ObjectPool::Pool::Vokt::VoktAutoRestoreObjectPool>();
    pool->modlet = MonsterTemplate();
    pool->parent = holder;
    pool->maxCount = 100;
    pool->initCount = 0;
    pool->Init();
  }

  // Take, place, activate, get-or-add, Init, register: the factory's steps; then the world
  // panel puts it on the board.
  template <class Row>
  Monster* Spawn(const Row& row) {
    auto h = pool->Take();
    engine::Node* n = h ? h->Get().Get() : nullptr;
    if (!n) return nullptr;
    n->SetParent(monstersChild);
    n->SetLocalPosition({20, 20, 0});
    n->SetLocalRotation(0);
    n->SetLocalScale(engine::Vec3::One());
    n->SetActive(true);
    Monster* m = n->GetComponent<Monster>();
    if (!m) m = n->AddComponent<Monster>();
    m->Init(row);
    h->SetRestore(Com::ObjectPool::Pool::Vokt::CheckerOf(m));
    MonsterSystem::Monsters.push_back(m);
    return m;
  }

  // ---- Weapons -----------------------------------------------------------------------------

  // A bullet of `tw` on layer 9 with a box collider, placed at `at`; its component does not
  // run (the weapons are not under test here), only its values are read.
  Bullet* MakeBullet(Tower* tw, engine::Vec3 at, Define::Direction d = Define::Direction::None, engine::Vec2 size = {10, 10}) {
    return MakeWeapon<Bullet>("Bullet", Define::Layer::Bullet, tw, at, size, [d](Bullet& b) { b.Direction = d; });
  }

  Guillotine* MakeBlade(Tower* tw, engine::Vec3 at, engine::Vec2 size = {40, 10}) {
    return MakeWeapon<Guillotine>("Guillotine", Define::Layer::Guillotine, tw, at, size);
  }

  // A weapon node of `tw` on `layer` with a trigger box of `size` at `at`, its component
  // disabled; `set` fills what else it carries before the node is turned on.
  template <class Weapon>
  Weapon* MakeWeapon(const char* name, int layer, Tower* tw, engine::Vec3 at, engine::Vec2 size,
                     const std::function<void(Weapon&)>& set = {}) {
    engine::Node* n = engine::Node::Create(name, monstersChild);
    n->SetActive(false);
    n->SetLayer(layer);
    n->SetLocalPosition(at);
    auto* box = n->AddComponent<engine::physics::BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(true);
    Weapon* w = n->AddComponent<Weapon>();
    w->SetEnabled(false);
    w->Tower = tw;
    w->TowerData = tw->TowerData;
    if (set) set(*w);
    n->SetActive(true);
    weapons.push_back(n);
    return w;
  }

  // Takes every bullet and blade made so far off the board.
  void RemoveWeapons() {
    for (const auto& w : weapons)
      if (engine::Node* n = w.Get()) engine::Destroy(n);
    weapons.clear();
  }

  // ---- Running -----------------------------------------------------------------------------

  void Frames(int n) { e.StepFrames(n); }
  // Frames until `done` holds or `limit` frames passed; the frames run.
  int FramesUntil(const std::function<bool()>& done, int limit = 4000) {
    int n = 0;
    while (!done() && n < limit) {
      e.StepFrames(1);
      ++n;
    }
    return n;
  }
  static Board::Cell CellOf(const Monster* m) {
    const engine::Vec3 p = m->GetNode()->LocalPosition();
    return Board::CellOfPosition(p.x, p.y);
  }
  static bool OnBoard(const Monster* m) {
    for (const auto& r : MonsterSystem::Monsters)
      if (r.Get() == m) return true;
    return false;
  }
  // Requests waiting in the transport's queue with that id.
  static int Queued(int32_t id) {
    int n = 0;
    for (const auto& b : HttpGameNetwork::msgBufList) n += b.frame.id == id;
    return n;
  }

  engine::Engine e;
  std::unique_ptr<engine::ui::UiRuntime> ui;
  BoardDriver* driver = nullptr;
  engine::Node* towers = nullptr;
  engine::Node* towersChild = nullptr;
  engine::Node* monsters = nullptr;
  engine::Node* monstersChild = nullptr;
  engine::Node* standIns = nullptr;
  std::unique_ptr<RoadBuilder> builder;
  Com::ObjectPool::Pool::Vokt::VoktAutoRestoreObjectPool* pool = nullptr;
  std::vector<Mark> marks;
  std::vector<engine::Ref<engine::Node>> weapons;
  int rebuilds = 0;
  int baseDamage = 0;
  int baseHits = 0;

 private:
  std::vector<std::shared_ptr<proto::TowerReference>> rows_;
  std::shared_ptr<engine::render::SpriteAtlas> savedAtlas_;
};

}  // namespace support
