/*
 * Turns the outcome of a battle into the screen shown after it. OnShow reads the arguments, then
 * takes one of two paths: a victory unpacks the reward amounts from a PVP or PVE reply, a defeat
 * hides the slots and shows dark stars. The monster list is filled from
 * MonsterSystem::DeadMonsterDatas after PVP and hidden after PVE. Each path sets or hides what
 * another may have left, so the same panel can be shown again with a different result. battleType
 * is kept for OnConfirmClick, which picks the door by it.
 */
#include "screens/result/settlement_panel.h"

#include <any>
#include <string>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/services/sdk_manager.h"
#include "framework/services/sound_manager.h"
#include "player/player_system.h"
#include "screens/common/row_list.h"
#include "screens/login/screen_parts.h"
#include "screens/training/monster_list_item.h"

using screenparts::Child;

namespace {
constexpr const char* kPanel = "SettlementPanel";
// Item-atlas names, index for index in the order RewardsOf writes the amounts; reordering one
// without the other would put amounts beside the wrong pictures. The names are lookup keys, so a
// spelling changed here alone would ask the atlas for a different sprite.
constexpr const char* kRewardSprites[SettlementPanel::kRewardSlots] = {"diamond", "gold", "food",
                                                                       "wood",    "exp",  "honer"};

// A template because the PVE and PVP replies are separate message types that share these six
// accessors. Taking the array by reference lets the compiler check that it has exactly
// kRewardSlots entries.
template <class Reply>
void RewardsOf(const Reply& r, int (&out)[SettlementPanel::kRewardSlots]) {
  out[0] = r.add_diamond();
  out[1] = r.add_gold();
  out[2] = r.add_food();
  out[3] = r.add_wood();
  out[4] = r.add_exp();
  out[5] = r.add_honer();
}

// Reads argument i as exactly T. Given a pointer, any_cast returns null on a mismatch instead of
// throwing, so a missing argument and one of another type both end in the fallback. The match is
// strict: a shared_ptr to a non-const reply is not a shared_ptr to a const one, so callers must
// pass the very type the header names.
template <class T>
T ArgOr(const PanelArgs& args, std::size_t i, T fallback) {
  if (i >= args.size()) return fallback;
  if (const T* v = std::any_cast<T>(&args[i])) return *v;
  return fallback;
}

// Ignores a null node and skips SetActive when the node is already in the wanted state.
void SetShown(engine::Node* n, bool on) {
  if (n && n->ActiveSelf() != on) n->SetActive(on);
}
void SetText(engine::ui::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}
}  // namespace

void SettlementPanel::OnAwake() {
  banner = Child<engine::ui::Image>(t, "Banner", kPanel);
  title = Child<engine::ui::Image>(t, "Title", kPanel);
  for (int i = 0; i < 3; ++i) stars[i] = Child<engine::ui::Image>(t, "Stars/" + std::to_string(i), kPanel);
  // icons and counts grow in step, one entry each per slot, so one index serves both; ShowRewards
  // relies on this when it checks its index against icons alone.
  for (int i = 0; i < kRewardSlots; ++i) {
    const std::string slot = "Items/" + std::to_string(i);
    icons.push_back(Child<engine::ui::Image>(t, slot, kPanel));
    counts.push_back(Child<engine::ui::Text>(t, slot + "/Count", kPanel));
  }
  monsterTitle = Child<engine::ui::Text>(t, "MonsterTitle", kPanel);
  monsters = t->Find("Monsters");
  monsterContent = t->Find("Monsters/ScrollView/Viewport/Content");
  if (!monsters || !monsterContent) engine::log::Error(std::string(kPanel) + ": no Monsters list");
  confirmButton = t->Find("ConfirmButton");
  confirmText = Child<engine::ui::Text>(t, "ConfirmButton/Text", kPanel);
  screenparts::Bind(t, "ConfirmButton", kPanel, [this] { OnConfirmClick(); });
}

int SettlementPanel::PVEStars(int hpLeft, int fullHp) {
  // Without a positive full value the ratio is 0, which avoids the division and ends in one star.
  // With fullHp 1000, 1000 left gives three stars, 500 gives two and 499 gives one.
  const float ratio = fullHp > 0 ? static_cast<float>(hpLeft) / static_cast<float>(fullHp) : 0.0f;
  if (ratio >= 1.0f) return 3;
  if (ratio >= 0.5f) return 2;
  return 1;
}

void SettlementPanel::OnShow(const PanelArgs& args) {
  BattleSystem::IsEmbattle = false;
  BattleSystem::IsSettlement = true;
  // With no arguments at all the panel falls back to a PVE defeat, a path that needs no reply.
  isVictory = ArgOr<bool>(args, 0, false);
  battleType = ArgOr<Define::Battle>(args, 1, Define::Battle::PVE);
  SoundManager::StopMusic();

  if (isVictory) {
    SoundManager::Sound(Define::Sound::Victory);
    // Zeroed so that a victory whose reply is missing shows no reward slots instead of stray
    // numbers.
    int amounts[kRewardSlots] = {};
    if (battleType == Define::Battle::PVP) {
      auto reply = ArgOr<std::shared_ptr<const proto::S2CPVPSettlement>>(args, 2, nullptr);
      if (reply) RewardsOf(*reply, amounts);
      else MDebug::LogError("SettlementPanel: a PVP victory without its reply");
      ShowRewards(amounts);
      // A PVP win gets all three stars; only a PVE win is graded by the base's hit points.
      SetStars("smallstar", "bigstar", "smallstar");
      ShowMonsterTitle();
      ShowDeadMonsters();
      if (SDKManager* sdk = SDKManager::GetInstance()) sdk->SetAnalytics(SDKManager::kPvpVictory);
    } else {
      auto reply = ArgOr<std::shared_ptr<const proto::S2CPVESettlement>>(args, 2, nullptr);
      if (reply) RewardsOf(*reply, amounts);
      else MDebug::LogError("SettlementPanel: a PVE victory without its reply");
      ShowRewards(amounts);
      // The level the battle started with, as the world panel reported the stars.
      auto row = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::BuildingType::MainBase,
                                                         PlayerData::CurrentMainBaseLevel);
      if (!row) MDebug::LogError("SettlementPanel: no main-base row for level " + std::to_string(PlayerData::CurrentMainBaseLevel));
      // A missing row passes 0 as the full value, for which PVEStars answers 1, so a win still
      // shows one star.
      const int won = PVEStars(PlayerData::MainBaseHp, row ? row->hp() : 0);
      // The left star is lit on any win and the other two follow the count: won = 2 lights left
      // and middle and leaves the right one dark.
      SetStars("smallstar", won >= 2 ? "bigstar" : "bigblackstar", won >= 3 ? "smallstar" : "smallblackstar");
      SetText(monsterTitle, "");
      HideDeadMonsters();
      SetShown(monsters, false);
      // The reply has already moved the current level on to the next one; the event names the
      // level that was won.
      const int level = reply && reply->has_current_custom() ? reply->current_custom() : PlayerData::CurrentCustom;
      if (SDKManager* sdk = SDKManager::GetInstance()) sdk->SetAnalytics(SDKManager::CustomResultEvent(level, true));
    }
    Global::SetSprite(banner, Define::SpriteAtlas::Settlement, "victorybanner", true);
    Global::SetSprite(title, Define::SpriteAtlas::Settlement, "victory", true);
  } else {
    SoundManager::Sound(Define::Sound::Fail);
    SetStars("smallblackstar", "bigblackstar", "smallblackstar");
    HideRewards();
    Global::SetSprite(banner, Define::SpriteAtlas::Settlement, "failbanner", true);
    Global::SetSprite(title, Define::SpriteAtlas::Settlement, "fail", true);
  }

  SetText(confirmText, Global::LanguageText(45));

  if (!isVictory) {
    // A lost PVP attack lists its fallen monsters just as a won one does; a lost PVE battle has no
    // list to show.
    if (BattleSystem::Battle == Define::Battle::PVP) {
      ShowMonsterTitle();
      ShowDeadMonsters();
      if (SDKManager* sdk = SDKManager::GetInstance()) sdk->SetAnalytics(SDKManager::kPvpFail);
    } else {
      HideDeadMonsters();
      SetText(monsterTitle, "");
      SetShown(monsters, false);
      if (SDKManager* sdk = SDKManager::GetInstance())
        sdk->SetAnalytics(SDKManager::CustomResultEvent(PlayerData::CurrentCustom, false));
    }
  }
}

// Names come left to right, in the order of stars; a star whose child was not found is skipped.
void SettlementPanel::SetStars(const char* leftStar, const char* middleStar, const char* rightStar) {
  const char* names[3] = {leftStar, middleStar, rightStar};
  for (int i = 0; i < 3; ++i)
    if (stars[i]) Global::SetSprite(stars[i], Define::SpriteAtlas::Common, names[i]);
}

// Packs the positive amounts into the slots from the left, so a slot is not tied to one resource.
// Amounts of {0, 50, 0, 20, 0, 0} put gold with 50 into slot 0 and wood with 20 into slot 1, and
// slots 2 to 5 are then hidden.
void SettlementPanel::ShowRewards(const int (&amounts)[kRewardSlots]) {
  std::size_t next = 0;
  for (int i = 0; i < kRewardSlots; ++i) {
    // The size check keeps next inside both vectors, even while they are still empty.
    if (amounts[i] <= 0 || next >= icons.size()) continue;
    if (icons[next]) {
      Global::SetSprite(icons[next], Define::SpriteAtlas::Item, kRewardSprites[i], true);
      SetShown(&icons[next]->node(), true);
    }
    SetText(counts[next], std::to_string(amounts[i]));
    ++next;
  }
  // The slots left over may still be lit from an earlier result.
  for (; next < icons.size(); ++next)
    if (icons[next]) SetShown(&icons[next]->node(), false);
}

// Switching off the icon's node takes its amount along, because the count is a child of it.
void SettlementPanel::HideRewards() {
  for (engine::ui::Image* icon : icons)
    if (icon) SetShown(&icon->node(), false);
}

void SettlementPanel::ShowMonsterTitle() { SetText(monsterTitle, Global::LanguageText(46)); }

void SettlementPanel::ShowDeadMonsters() {
  SetShown(monsters, true);
  // The filter lets through entries that are not null and count at least one monster. The row
  // filler dereferences its entry without a check of its own and depends on that filter.
  screens::ShowRows(monsterList, {kPanel, Define::UI::MonsterListItem, monsterContent},
                    MonsterSystem::DeadMonsterDatas, [](const auto& entry) { return entry && entry->MonsterCount > 0; },
                    [](MonsterListItem& row, const auto& entry) { row.SetContent(*entry); });
}

// The rows are only switched off; monsterList keeps its pointers to them.
void SettlementPanel::HideDeadMonsters() {
  for (MonsterListItem* row : monsterList) SetShown(row->GetNode(), false);
}

// Works from the battleType that OnShow stored, as PVE and PVP leave through different doors. The
// door comes first, and a missing SDK skips nothing but the advertisement.
void SettlementPanel::OnConfirmClick() {
  PlayerSystem::OnCloseDoor(battleType == Define::Battle::PVP ? Define::Door::PVPSettlement
                                                              : Define::Door::PVESettlement);
  if (SDKManager* sdk = SDKManager::GetInstance()) sdk->ShowFullScreenAD();
}
