// battlesim: plays one PVE level, or one PVP raid, on the real world panel, its towers,
// monsters and weapons and the real reference data, headless at the fixed step as fast as the
// CPU goes, and prints what the battle ended with. No server: the records the battle reads are
// filled from the tables and the layout file; the settlement the panel sends stays queued.
//
//   battlesim pve LEVEL LAYOUT        a PVE level defended by LAYOUT's towers
//   battlesim pvp LAYOUT [STOCK]      a raid on LAYOUT's towers with the monster lines of
//                                     LAYOUT and then of STOCK, sent in that order
//   options: --content DIR  (the content compiler's output; default: this build's)
//            --json          one JSON object instead of the text line
//            --verbose       every log line of the battle on stderr
//
// Output: result (victory|defeat|undecided), stars (PVE victory), the main base's hit points
// left and full, the battle's seconds (simulated) and the wall time taken. Exit 0 after a
// battle, 1 on bad input, 2 when the battle did not end within its time limit.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower.h"
#include "battle/world/battle_panel.h"
#include "data/tables/global_config.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/platform/paths.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "framework/content/asset_loader.h"
#include "framework/content/content_path.h"
#include "framework/content/xml_resource_list.h"
#include "framework/core/global.h"
#include "framework/startup/engine_settings.h"
#include "framework/startup/scenes.h"
#include "framework/ui/ui_manager.h"
#include "layout_file.h"
#include "player/player_system.h"

namespace fs = std::filesystem;

namespace {

constexpr double kStep = 1.0 / 64.0;   // the battle tests' step: the tables' times fall on whole frames
constexpr double kPvpSeconds = 301;    // the HUD's countdown: 300 down to 0, the timeout a second later
constexpr double kPveLimitSeconds = 1800;

struct Outcome {
  std::string result = "undecided";
  int stars = 0;
  int hpLeft = 0, hpFull = 0;
  double seconds = 0;
  double wallMs = 0;
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Fail(const std::string& what) {
  std::cerr << "battlesim: " << what << "\n";
  return false;
}

class Sim {
 public:
  bool verbose = false;
  bool Start(const fs::path& content) {
    engine::ui::RegisterComponents();
    engine::physics::RegisterComponents();
    RegisterFrameworkComponents();
    engine::Configure(GameEngineSettings());
    Global::IsShowLog = verbose;
    engine::log::SetEnabled(verbose);  // info lines go to stdout, where the result goes
    engine::log::SetSink([this](engine::log::Level level, std::string_view line) {
      if (level == engine::log::Level::Error) errors_.emplace_back(line);
    });
    GlobalConfig::InitBin();
    const std::string bytes = ReadText(content / "res" / "bins" / "reference.bytes");
    if (bytes.empty()) return Fail("no reference data under " + content.string() + " (build the content first)");
    if (!GlobalConfig::AnalyzeBin(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
      return Fail("the reference data does not read");

    e_.emplace();
    e_->SetFixedStep(kStep);
    ui_ = std::make_unique<engine::ui::UiRuntime>(*e_, std::make_unique<engine::render::NullRenderer>(1280, 720));
    RegisterScenes(*e_);

    // The content as the content update leaves it: UI packages and atlases, effects, models.
    const std::string list = ReadText(content / "res" / "fileinfo.xml");
    auto resources = std::make_shared<XmlResourceList>();
    if (list.empty() || !resources->ReadFromXml(list)) return Fail("no resource list under " + content.string());
    engine::platform::SetPackagedDataPath(content);
    AssetLoader::Init();
    AssetLoader::BuiltinResourceList = resources;
    AssetLoader::RemoteResourceList = resources;
    AssetLoader::UIAssetList items;
    for (const auto& item : resources->FindItem(ContentPath::kUI)) items.emplace_back(item.Path, item);
    for (const auto& item : resources->FindItem(ContentPath::kSpriteAtlas)) items.emplace_back(item.Path, item);
    if (!Run(AssetLoader::PreLoadUIAsset(items))) return Fail("the UI packages did not load");
    Global::SpriteAtlases.clear();
    Global::InitSpriteAtlases();
    if (!Run(AssetLoader::LoadEffects()) || !Run(AssetLoader::LoadModels())) return Fail("the battle content did not load");
    if (!AssetLoader::GetBundle(AssetLoader::GetModelPath("Monster"))) return Fail("no monster model in the content");

    canvas_ = engine::Node::Create("Canvas");
    canvas_->AddComponent<engine::ui::RectTransform>();
    canvas_->AddComponent<engine::ui::Canvas>();
    canvas_->AddComponent<UIManager>();
    e_->StepFrames(1);
    BattlePanel::ShowSettlementPanel = [this](const PanelArgs& args) {
      if (!args.empty()) lost_ = !std::any_cast<bool>(args[0]);
      ended_ = true;
    };
    return true;
  }

  void Stop() {
    BattlePanel::ShowSettlementPanel = nullptr;
    engine::tween::KillAll();
    ui_.reset();
    e_.reset();
    engine::log::SetSink(nullptr);
  }

  // The player's towers of the layout: one level per kind, as the records hold them.
  bool FillTowers(const battlesim::Layout& layout, PlayerSystem::List<TowerData>& kinds,
                  PlayerSystem::List<EmbattleTowerData>& saved) {
    std::map<int, int> levelOf;
    kinds.clear();
    saved.clear();
    for (const auto& t : layout.towers) {
      auto [it, fresh] = levelOf.emplace(t.towerId, t.towerLevel);
      if (!fresh && it->second != t.towerLevel)
        return Fail("tower " + std::to_string(t.towerId) + " at two levels; a player has one level per kind");
      if (fresh) {
        auto d = std::make_shared<TowerData>();
        d->TowerId = t.towerId;
        d->SetTowerLevel(t.towerLevel);
        if (!d->Reference)
          return Fail("no tower row " + std::to_string(t.towerId) + " level " + std::to_string(t.towerLevel));
        kinds.push_back(d);
      }
      auto s = std::make_shared<EmbattleTowerData>();
      s->TowerId = t.towerId;
      s->TowerIndex = static_cast<int>(saved.size());
      s->Direction = static_cast<Define::Direction>(t.direction);
      s->PositionX = static_cast<float>(t.x);
      s->PositionY = static_cast<float>(t.y);
      saved.push_back(s);
    }
    return true;
  }

  std::optional<Outcome> Pve(int level, const battlesim::Layout& layout) {
    if (GlobalConfig::GetWaveCount(level) <= 0) {
      Fail("level " + std::to_string(level) + " has no waves");
      return std::nullopt;
    }
    if (!FillTowers(layout, PlayerSystem::TowerDatas, PlayerSystem::EmbattleTowerDatas)) return std::nullopt;
    PlayerData::MainBaseLevel = layout.baseLevel;
    PlayerData::GuideStep = Define::GuideStep::CompleteGuideStep;  // no tutorial in the way
    PlayerData::Custom = level;
    PlayerData::CurrentCustom = level;
    BattlePanel* panel = UIManager::ShowPanel<BattlePanel>();
    if (!panel) {
      Fail("the world panel did not show");
      return std::nullopt;
    }
    e_->StepFrames(1);
    if (!CheckBuilt(layout)) return std::nullopt;
    const auto t0 = std::chrono::steady_clock::now();
    BattleSystem::OnStartGame();
    Outcome out;
    out.hpFull = BattlePanel::MainBaseFullHp(PlayerData::CurrentMainBaseLevel);
    long frames = 0;
    const long limit = static_cast<long>(kPveLimitSeconds / kStep);
    auto judge = [&] {
      const float ratio = out.hpFull > 0 ? static_cast<float>(PlayerData::MainBaseHp) / out.hpFull : 0.0f;
      out.result = "victory";
      out.stars = ratio >= 1.0f ? 3 : ratio >= 0.5f ? 2 : 1;
    };
    for (; frames < limit && !ended_; ++frames) {
      // The victory as the panel judges it at the top of its next frame, decided here so the
      // settlement is not sent to a server that is not there...
      if (BattleSystem::IsStartGame && !panel->isSettlement && panel->maxWave < panel->wave &&
          panel->GetAliveMonster() == 0) {
        judge();
        break;
      }
      e_->StepFrames(1);
      // ... or already judged by the panel within the frame the last monster left.
      if (panel->isSettlement && !ended_) {
        ++frames;
        judge();
        break;
      }
    }
    if (ended_ && lost_) out.result = "defeat";
    if (verbose)
      std::cerr << "battlesim: wave " << panel->wave << "/" << panel->maxWave << ", " << panel->GetAliveMonster()
                << " monsters on the board, spawning " << (panel->isCreateMonsterComplete ? "done" : "on") << "\n";
    if (verbose) DumpMonsters();
    out.hpLeft = std::max(0, PlayerData::MainBaseHp);
    out.seconds = static_cast<double>(frames) * kStep;
    out.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out;
  }

  std::optional<Outcome> Pvp(const battlesim::Layout& layout) {
    if (!FillTowers(layout, PlayerSystem::ChallengedTowerDatas, PlayerSystem::ChallengedEmbattleTowerDatas))
      return std::nullopt;
    MonsterSystem::PVPMonsterDatas.clear();
    MonsterSystem::PVPMonsters.clear();
    MonsterSystem::DeadMonsterDatas.clear();
    for (const auto& m : layout.stock) {
      auto d = std::make_shared<PVPMonsterData>();
      d->MonsterId = m.monsterId;
      d->MonsterCount = m.count;
      d->Reference = GlobalConfig::GetPVPMonsterReference(m.monsterId);
      if (!d->Reference) {
        Fail("no PVP monster row " + std::to_string(m.monsterId));
        return std::nullopt;
      }
      MonsterSystem::PVPMonsterDatas.push_back(d);
      for (int k = 0; k < m.count; ++k) MonsterSystem::PVPMonsters.push_back(d);  // sent in this order
    }
    PlayerData::MainBaseLevel = 1;
    PlayerData::GuideStep = Define::GuideStep::CompleteGuideStep;
    BattlePanel* panel = UIManager::ShowPanel<BattlePanel>();
    if (!panel) {
      Fail("the world panel did not show");
      return std::nullopt;
    }
    e_->StepFrames(1);
    // What a match and the PVP entry do before the door opens.
    ChallengeData::ChallengedAccount = "battlesim";
    ChallengeData::MainBaseLevel = layout.baseLevel;
    ChallengeData::MainBaseHp = BattlePanel::MainBaseFullHp(layout.baseLevel);
    BattleSystem::Battle = Define::Battle::PVP;
    BattleSystem::OnClearTowers();
    BattleSystem::OnInitPVPTowers();
    e_->StepFrames(1);
    if (!CheckBuilt(layout)) return std::nullopt;
    const auto t0 = std::chrono::steady_clock::now();
    BattleSystem::OnStartGame();
    Outcome out;
    out.hpFull = BattlePanel::MainBaseFullHp(layout.baseLevel);
    long frames = 0;
    const long limit = static_cast<long>(kPvpSeconds / kStep);
    // An empty stock: nothing is sent, the raid is lost at once as the panel's rule has it.
    for (; frames <= limit && !panel->isSettlement; ++frames) {
      if (frames == limit) BattleSystem::OnPVPCountdownTimeout();
      else e_->StepFrames(1);
    }
    // The panel's PVP end sends the result; the attacker won when the base fell.
    if (panel->isSettlement) out.result = ChallengeData::MainBaseHp <= 0 ? "victory" : "defeat";
    out.hpLeft = std::max(0, ChallengeData::MainBaseHp);
    out.seconds = static_cast<double>(std::min(frames, limit)) * kStep;
    out.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out;
  }

  const std::vector<std::string>& Errors() const { return errors_; }

  // What is left on the board when a battle stops: why a battle did not end.
  static void DumpMonsters() {
    for (const auto& ref : MonsterSystem::Monsters) {
      const Monster* m = ref.Get();
      if (!m) continue;
      const engine::Vec3 p = m->GetNode()->LocalPosition();
      const MonsterStats* row = m->Row();
      std::cerr << "battlesim:   monster " << (row ? row->id : 0) << " kind " << static_cast<int>(m->MonsterType)
                << " at (" << p.x << ", " << p.y << ") hp " << m->currentHp << " path " << m->pathIndex << "/"
                << m->newPath.size() << (m->isCanFindPath ? "" : " no-path") << (m->IsLadder ? " ladder" : "")
                << (m->isPlayDead ? " dying" : "") << (m->isMonsterRising ? " rising" : "")
                << (m->isMonsterFalling ? " falling" : "") << (m->isTrapFrozen ? " trapped" : "")
                << (m->isMusherFrozen ? " crushed" : "") << (m->isSpringFrozen ? " sprung" : "") << "\n";
    }
  }

 private:
  bool Run(engine::Routine routine) {
    engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(std::move(routine));
    for (int i = 0; i < 2400 && h.IsRunning(); ++i) e_->StepFrames(1);
    return !h.IsRunning();
  }
  // Every tower of the file stands on the board: a layout the board refuses is a bad file, not
  // a weaker defence.
  bool CheckBuilt(const battlesim::Layout& layout) {
    int alive = 0;
    for (const auto& r : BattleSystem::Towers)
      if (r.Get() && r.Get()->IsAlive()) ++alive;
    if (alive == static_cast<int>(layout.towers.size())) return true;
    std::string why = "the board took " + std::to_string(alive) + " of the layout's " +
                      std::to_string(layout.towers.size()) + " towers";
    for (const auto& e : errors_) why += "\n  " + e;
    return Fail(why);
  }

  std::optional<engine::Engine> e_;
  std::unique_ptr<engine::ui::UiRuntime> ui_;
  engine::Node* canvas_ = nullptr;
  bool ended_ = false, lost_ = false;
  std::vector<std::string> errors_;
};

int Usage() {
  std::cerr << "usage: battlesim pve LEVEL LAYOUT [--content DIR] [--json]\n"
               "       battlesim pvp LAYOUT [STOCK] [--content DIR] [--json]\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  fs::path content = fs::path(RAMPARTS_BINARY_DIR) / "content" / "out";
  bool json = false, verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") json = true;
    else if (a == "--verbose") verbose = true;
    else if (a == "--content" && i + 1 < argc) content = argv[++i];
    else args.push_back(a);
  }
  const bool pve = args.size() == 3 && args[0] == "pve";
  const bool pvp = (args.size() == 2 || args.size() == 3) && args[0] == "pvp";
  if (!pve && !pvp) return Usage();
  int level = 0;
  if (pve) {
    try {
      std::size_t used = 0;
      level = std::stoi(args[1], &used);
      if (used != args[1].size() || level < 1) return Usage();
    } catch (const std::exception&) {
      return Usage();
    }
  }
  battlesim::Layout layout;
  std::string error;
  if (!battlesim::ReadLayout(pve ? args[2] : args[1], layout, error)) {
    std::cerr << "battlesim: " << error << "\n";
    return 1;
  }
  if (pvp && args.size() == 3) {
    battlesim::Layout stock;
    if (!battlesim::ReadLayout(args[2], stock, error)) {
      std::cerr << "battlesim: " << error << "\n";
      return 1;
    }
    if (!stock.towers.empty()) {
      std::cerr << "battlesim: " << args[2] << ": a stock file holds monster lines only\n";
      return 1;
    }
    layout.stock.insert(layout.stock.end(), stock.stock.begin(), stock.stock.end());
  }
  Sim sim;
  sim.verbose = verbose;
  if (!sim.Start(content)) return 1;
  const std::optional<Outcome> out = pve ? sim.Pve(level, layout) : sim.Pvp(layout);
  sim.Stop();
  if (!out) return 1;
  char line[256];
  if (json) {
    std::snprintf(line, sizeof line,
                  "{\"mode\":\"%s\",\"level\":%d,\"result\":\"%s\",\"stars\":%d,\"hp_left\":%d,\"hp_full\":%d,"
                  "\"seconds\":%.2f,\"wall_ms\":%.1f}",
                  pve ? "pve" : "pvp", level, out->result.c_str(), out->stars, out->hpLeft, out->hpFull,
                  out->seconds, out->wallMs);
  } else {
    std::snprintf(line, sizeof line, "%s%s %s stars=%d hp=%d/%d battle=%.2fs wall=%.1fms", pve ? "pve level " : "pvp",
                  pve ? std::to_string(level).c_str() : "", out->result.c_str(), out->stars, out->hpLeft,
                  out->hpFull, out->seconds, out->wallMs);
  }
  std::cout << line << std::endl;
  return out->result == "undecided" ? 2 : 0;
}
