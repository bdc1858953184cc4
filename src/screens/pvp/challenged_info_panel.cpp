/*
 * Lists attacks from the player's point of view, with their age, opponent, outcome and resources.
 * The panel turns PlayerSystem::ChallengedDatas into rows each time it is shown. A row compares
 * PlayerSystem::Account with the two accounts of its entry to choose side, colours and signs, so
 * the account must be set before the rows are filled.
 */
#include "screens/pvp/challenged_info_panel.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/render/color.h"
#include "engine/ui/graphic.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/core/singleton.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "player/server_time.h"
#include "screens/common/row_list.h"
#include "screens/levels/panel_parts.h"

using panelparts::Child;

namespace {
constexpr const char* kPanel = "ChallengedInfoPanel";
constexpr const char* kRow = "ChallengedInfoListItem";
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

// Sets text and colour together, so that a reused label cannot keep the colour of an earlier
// entry.
void Paint(engine::ui::Text* text, const std::string& value, engine::Color colour) {
  if (!text) return;
  text->SetText(value);
  text->SetColor(colour);
}
}  // namespace

void ChallengedInfoPanel::OnAwake() {
  title = Child<engine::ui::Text>(t, "Title", kPanel);
  content = panelparts::ChildNode(t, "Challengeds/ScrollView/Viewport/Content", kPanel);
  panelparts::Bind(t->Find("CloseButton"), [this] { OnCloseClick(); }, kPanel);
}

void ChallengedInfoPanel::OnShow(const PanelArgs&) {
  panelparts::SetText(title, Global::LanguageText(61));
  screens::ShowRows(challengeds, {kPanel, Define::UI::ChallengedInfoListItem, content}, PlayerSystem::ChallengedDatas);
}

void ChallengedInfoPanel::OnCloseClick() { UIManager::ClosePanel<ChallengedInfoPanel>(Define::UILayer::UI); }

// ---- ChallengedInfoListItem -----------------------------------------------------------------

void ChallengedInfoListItem::OnAwake() {
  type = Child<engine::ui::Text>(t, "Type", kRow);
  end = Child<engine::ui::Text>(t, "End", kRow);
  account = Child<engine::ui::Text>(t, "Account", kRow);
  time = Child<engine::ui::Text>(t, "Time", kRow);
  gold = Child<engine::ui::Text>(t, "Gold/Text", kRow);
  food = Child<engine::ui::Text>(t, "Food/Text", kRow);
  wood = Child<engine::ui::Text>(t, "Wood/Text", kRow);
  review = Child<engine::ui::Text>(t, "ReviewButton/Text", kRow);
  panelparts::Bind(t->Find("ReviewButton"), [this] { OnReviewClick(); }, kRow);
}

int ChallengedInfoListItem::AgeSeconds(const DateTime& now, const DateTime& at) {
  // An entry 90.7 seconds old gives 90 and returns 91; one stamped at this very moment returns 1.
  // A stamp 3.2 seconds ahead gives -3 and returns 0, while one less than a second ahead truncates
  // to zero and returns 1.
  const double seconds = std::trunc((now - at).TotalSeconds());
  if (seconds < 0) return 0;
  // Clamped before the cast: a stamp from year 1 is still a number of seconds.
  if (seconds >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  // The clamp above leaves at most one less than the largest int, so adding one cannot overflow.
  return static_cast<int>(seconds) + 1;
}

void ChallengedInfoListItem::SetContent(const std::shared_ptr<ChallengedData>& data) {
  if (!data) return;
  // Ages are measured against the ServerTime clock; the row computes its age here and does not
  // update it afterwards.
  const int age = AgeSeconds(Singleton<ServerTime>::Instance()->DateTime, data->DateTime);
  panelparts::SetText(time, Global::ConvertToTimeString(age, true) + " " + Global::LanguageText(67));

  // Every text of the row is written for every entry, so a reused row keeps nothing of the
  // entry it showed before.
  Paint(type, "", engine::Color::White());
  Paint(end, "", engine::Color::White());
  panelparts::SetText(account, "");
  for (auto* label : {gold, food, wood}) panelparts::SetText(label, "");

  // The sign is the player's gain or loss: a successful attack shows "+" to the one who made it
  // and "-" to the one who suffered it.
  auto amounts = [&](const char* sign) {
    panelparts::SetText(gold, sign + Global::NumDispose(std::to_string(data->Gold)));
    panelparts::SetText(food, sign + Global::NumDispose(std::to_string(data->Food)));
    panelparts::SetText(wood, sign + Global::NumDispose(std::to_string(data->Wood)));
  };
  // A failed attack moves nothing, so the row shows a plain 0 without a sign.
  auto zeros = [&] {
    for (auto* label : {gold, food, wood}) panelparts::SetText(label, "0");
  };

  // The two account tests are independent. If neither matches, type, outcome, account and amounts
  // stay blank; if both did, the second block would overwrite the first.
  if (PlayerSystem::Account == data->ChallengeAccount) {  // an attack the player made
    Paint(type, Global::LanguageText(62), kGreen);
    if (data->Success) {
      Paint(end, Global::LanguageText(64), kGreen);
      amounts("+");
    } else {
      Paint(end, Global::LanguageText(65), kRed);
      zeros();
    }
    panelparts::SetText(account, data->ChallengedAccount);
  }
  if (PlayerSystem::Account == data->ChallengedAccount) {  // an attack the player suffered
    Paint(type, Global::LanguageText(63), kRed);
    // Success belongs to the attacker, so the outcome is reversed here: text 65 in red when the
    // attack succeeded, text 64 in green when it was held off.
    if (data->Success) {
      Paint(end, Global::LanguageText(65), kRed);
      amounts("-");
    } else {
      Paint(end, Global::LanguageText(64), kGreen);
      zeros();
    }
    // Each side sees the other's name: the attacker's here, the attacked account's in the block
    // above.
    panelparts::SetText(account, data->ChallengeAccount);
  }
  panelparts::SetText(review, Global::LanguageText(66));
}

void ChallengedInfoListItem::OnReviewClick() {}
