/*
 * Shows the values of one monster kind, handed over as a shared PVPMonsterData. OnShow draws on
 * two sources: data->Reference for the stats, picture and description, and the condition row found
 * by MonsterId for the training time and price. Either may be missing; that is logged and its
 * numbers are shown as 0, while the rest is still filled. Without the monster itself nothing is
 * drawn.
 */
#include "screens/training/monster_info_panel.h"

#include <algorithm>
#include <memory>
#include <string>

#include "data/tables/global_config.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/ui/ui_manager.h"
#include "player/records/monster_data.h"
#include "screens/building/screen_children.h"

namespace {
constexpr const char* kOwner = "MonsterInfoPanel";
using screens::Child;

void SetText(engine::ui::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

// Sets the bar to value's share of full, held between 0 and 1. A value above full gives a full
// bar, and a full of 0 or less an empty one without dividing.
void SetBar(engine::ui::Slider* bar, double value, double full) {
  if (!bar) return;
  const double v = full > 0 ? value / full : 0;
  bar->SetValue(static_cast<float>(std::clamp(v, 0.0, 1.0)));
}

// "{0}" replaced by the value; other braces stay as they are.
std::string Format0(std::string format, const std::string& value) {
  // The search resumes behind the inserted value, so a value that itself contained "{0}" would not
  // be replaced again and the loop is sure to end. "{0} of {0}" with 30 becomes "30 of 30".
  for (std::size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + value.size()))
    format.replace(at, 3, value);
  return format;
}
}  // namespace

void MonsterInfoPanel::OnAwake() {
  title = Child<engine::ui::Text>(t, "Title", kOwner);
  icon = Child<engine::ui::Image>(t, "Icon/Image", kOwner);
  nameText = Child<engine::ui::Text>(t, "Name", kOwner);
  trainTime = Child<engine::ui::Text>(t, "TrainTime", kOwner);
  atk = Child<engine::ui::Text>(t, "DescriptionFrame/Atk", kOwner);
  spd = Child<engine::ui::Text>(t, "DescriptionFrame/Spd", kOwner);
  def = Child<engine::ui::Text>(t, "DescriptionFrame/Def", kOwner);
  hp = Child<engine::ui::Text>(t, "DescriptionFrame/Hp", kOwner);
  atkBar = Child<engine::ui::Slider>(t, "DescriptionFrame/AtkBar", kOwner);
  spdBar = Child<engine::ui::Slider>(t, "DescriptionFrame/SpdBar", kOwner);
  defBar = Child<engine::ui::Slider>(t, "DescriptionFrame/DefBar", kOwner);
  hpBar = Child<engine::ui::Slider>(t, "DescriptionFrame/HpBar", kOwner);
  description = Child<engine::ui::Text>(t, "DescriptionFrame/Description", kOwner);
  trainConsumeTitle = Child<engine::ui::Text>(t, "TrainConsumeTitle", kOwner);
  gold = Child<engine::ui::Image>(t, "Gold", kOwner);
  goldText = Child<engine::ui::Text>(t, "Gold/Text", kOwner);
  food = Child<engine::ui::Image>(t, "Food", kOwner);
  foodText = Child<engine::ui::Text>(t, "Food/Text", kOwner);
  screens::BindButton(t, "CloseButton", kOwner, [this] { OnCloseClick(); });
}

void MonsterInfoPanel::OnShow(const PanelArgs& args) {
  std::shared_ptr<PVPMonsterData> data;
  if (!args.empty()) {
    // Given a pointer, any_cast returns null for another type, so a wrong argument takes the same
    // error path as none. The type must be exactly shared_ptr<PVPMonsterData>, without const.
    if (auto* p = std::any_cast<std::shared_ptr<PVPMonsterData>>(&args[0])) data = *p;
  }
  // The lines below dereference data freely and depend on this return.
  if (!data) {
    MDebug::LogError("MonsterInfoPanel: shown without a monster");
    return;
  }
  const auto row = GlobalConfig::GetConditionReference(data->MonsterId);
  if (!row) MDebug::LogError("MonsterInfoPanel: no training row for " + std::to_string(data->MonsterId));
  // Only a reference; the local data keeps the record behind it alive until the method ends.
  const auto& m = data->Reference;
  if (!m) MDebug::LogError("MonsterInfoPanel: no monster row for " + std::to_string(data->MonsterId));
  if (m) Global::SetSprite(icon, Define::SpriteAtlas::Monster, m->icon(), true);
  Global::SetSprite(gold, Define::SpriteAtlas::Item, "gold");
  Global::SetSprite(food, Define::SpriteAtlas::Item, "food");
  SetText(title, Global::LanguageText(47));
  SetText(atk, Global::LanguageText(2) + ":  " + std::to_string(m ? m->atk() : 0));
  SetText(spd, Global::LanguageText(48) + ":  " + std::to_string(m ? m->spd() : 0));
  SetText(def, Global::LanguageText(49) + ":  " + std::to_string(m ? m->def() : 0));
  SetText(hp, Global::LanguageText(50) + ":  " + std::to_string(m ? m->hp() : 0));
  // Any language but Chinese gets the English text. Without a row the text is emptied, so no
  // earlier monster's description stays on screen.
  SetText(description, !m ? std::string()
                          : (Global::IsChineseLanguage(Global::Language) ? m->chinese_description() : m->english_description()));
  // The time goes into the "{0}" of the translated text, so each language can place the number
  // where it needs it.
  SetText(trainTime, Format0(Global::LanguageText(51), std::to_string(row ? row->time() : 0)));
  SetText(trainConsumeTitle, Global::LanguageText(52));
  // Each stat has its own full mark, since their ranges differ widely. An attack of 25 fills a
  // quarter of its bar, while a defence of 25 is past its mark of 20 and fills the bar; the texts
  // above still show the uncut numbers.
  SetBar(atkBar, m ? m->atk() : 0, 100);
  SetBar(spdBar, m ? m->spd() : 0, 500);
  SetBar(defBar, m ? m->def() : 0, 20);
  SetBar(hpBar, m ? m->hp() : 0, 1000);
  SetText(goldText, std::to_string(row ? row->gold() : 0));
  SetText(foodText, std::to_string(row ? row->food() : 0));
}

void MonsterInfoPanel::OnCloseClick() { UIManager::ClosePanel<MonsterInfoPanel>(Define::UILayer::UI); }
