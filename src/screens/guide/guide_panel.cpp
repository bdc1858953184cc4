/*
 * Shows the tutorial as typed intro pages, a dialog box or a spotlight on a control. OnShow stores
 * the tutorial type in PlayerData and picks the form from that type's current step. The intro then
 * runs from OnUpdate: a page types out, fades, and the next begins, until the last one advances
 * the step and sends it. Dialogs advance by a tap in OnDialogClick, while a spotlight's step is
 * not advanced here. The mask's material, the Guide and the EventPermeate work together, so a
 * change of form must update all three.
 */
#include "screens/guide/guide_panel.h"

#include <algorithm>
#include <any>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/log/log.h"
#include "engine/render/font.h"
#include "engine/time/clock.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "player/player_system.h"
#include "player/records/player_data.h"
#include "screens/guide/guide.h"
#include "screens/login/screen_parts.h"

namespace {
constexpr const char* kOwner = "GuidePanel";
constexpr float kDialogInset = 110;  // from the screen's edge to the box's centre
}  // namespace

// Counts characters, not bytes, by jumping from lead byte to lead byte, so that it agrees with
// Utf8Prefix.
int GuidePanel::Utf8Length(const std::string& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += engine::render::Utf8SequenceLength(static_cast<unsigned char>(s[i])))
    ++n;
  return n;
}

// Cuts between characters: a two-byte letter followed by a plain one gives two bytes for count 1.
// The min covers text that ends inside a sequence.
std::string GuidePanel::Utf8Prefix(const std::string& s, int count) {
  std::size_t i = 0;
  for (int n = 0; n < count && i < s.size(); ++n)
    i += engine::render::Utf8SequenceLength(static_cast<unsigned char>(s[i]));
  return s.substr(0, std::min(i, s.size()));
}

void GuidePanel::OnAwake() {
  using engine::ui::Image;
  using engine::ui::Text;
  mask = screenparts::Child<Image>(t, "GuideMask", kOwner);
  text = screenparts::Child<Text>(t, "Text", kOwner);
  dialogText = screenparts::Child<Text>(t, "DialogButton/Text", kOwner);
  dialogButton = t ? t->Find("DialogButton") : nullptr;
  if (mask) {
    // Both components sit on the mask's node, because Guide::SetContent looks for EventPermeate on
    // its own node and the mask is what receives the presses.
    guide = mask->node().GetComponent<Guide>();
    if (!guide) guide = mask->node().AddComponent<Guide>();
    permeate = mask->node().GetComponent<EventPermeate>();
    if (!permeate) permeate = mask->node().AddComponent<EventPermeate>();
  }
  // The dialog button covers the screen and answers any tap; no press effect on it.
  if (dialogButton) {
    auto* b = dialogButton->GetComponent<ButtonEffect>();
    if (!b) b = dialogButton->AddComponent<ButtonEffect>();
    b->AddListener([this] { OnDialogClick(); }, false);
  } else {
    engine::log::Error("GuidePanel: no DialogButton");
  }
}

void GuidePanel::OnRegEvent() {
  PlayerSystem::EventRefreshGuideStep.Subscribe(this, [this] { PlayerSystem_EventRefreshGuideStep(); });
}

void GuidePanel::OnUnregEvent() { PlayerSystem::EventRefreshGuideStep.UnsubscribeOwner(this); }

void GuidePanel::SetMaskAlpha(float a) {
  if (mask) mask->SetColor(mask->GetColor().WithAlpha(a));
}

// The box at the top of the screen, or at its bottom. A dialog's box is its one button; a
// spotlight's caption only tells, so it catches no press (a drag under it must go on).
void GuidePanel::PlaceDialog(bool atBottom, bool tappable) {
  if (!dialogButton) return;
  if (auto* rt = engine::ui::RectTransform::Of(dialogButton)) {
    // Anchors at 1 are the top edge and at 0 the bottom, so the inset of 110 changes sign to keep
    // the box inside the screen.
    const float y = atBottom ? 0.0f : 1.0f;
    rt->SetAnchorMin({0.5f, y});
    rt->SetAnchorMax({0.5f, y});
    rt->SetAnchoredPosition({0, atBottom ? kDialogInset : -kDialogInset});
  }
  if (auto* img = dialogButton->GetComponent<engine::ui::Image>()) img->SetRaycastTarget(tappable);
}

void GuidePanel::ShowDialog(int textId) {
  spotlight = false;
  // Without this, a tap could still pass to the control lit last.
  if (permeate) permeate->target = nullptr;
  PlaceDialog(false, true);
  if (dialogButton) dialogButton->SetActive(true);
  if (mask) Global::SetMaterial(mask, "");
  if (guide) guide->material = nullptr;
  SetMaskAlpha(0.5f);
  if (text) text->SetText("");
  if (dialogText) dialogText->SetText(Global::LanguageText(textId));
}

void GuidePanel::ShowSpotlight(engine::Node* target, int textId) {
  if (text) text->SetText("");
  const bool withDialog = textId > 0;
  // The caption keeps clear of the lit control: below it when the control is in the upper half.
  // While a tower is placed the caption goes down too, since the new tower hangs at the top of
  // the board.
  bool atBottom = PlayerData::GuideType == Define::GuideType::Guide && PlayerData::GuideStep == Define::GuideStep::PlaceTower;
  if (target)
    if (auto* rt = engine::ui::RectTransform::Of(target)) {
      const auto c = rt->GetWorldCorners();
      const engine::Vec2 mid = Guide::WordToCanvasPos({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
      engine::Node* canvas = engine::FindNode("Canvas");
      if (auto* crt = canvas ? engine::ui::RectTransform::Of(canvas) : nullptr) {
        const auto r = crt->GetRect();
        // For a canvas rectangle from y -450 with height 900 the middle is 0; a control centred at
        // 200 sends the caption to the bottom.
        if (mid.y > r.y + r.height / 2) atBottom = true;
      }
    }
  PlaceDialog(atBottom, false);
  if (dialogButton) dialogButton->SetActive(withDialog);
  if (withDialog && dialogText) dialogText->SetText(Global::LanguageText(textId));
  if (!mask || !guide) return;
  Global::SetMaterial(mask, Define::Material::GuideMask);
  // Taken after SetMaterial, so Guide writes to the material the mask now shows, and before
  // SetContent, which writes the hole's centre and radius into it.
  guide->material = mask->GetMaterial();
  SetMaskAlpha(0.5f);
  spotlight = guide->SetContent(target);
  if (!spotlight) {
    // Nothing to light: no dim layer over a screen the player could not get past.
    Global::SetMaterial(mask, "");
    guide->material = nullptr;
    SetMaskAlpha(0);
    if (dialogButton) dialogButton->SetActive(false);
  }
}

void GuidePanel::OnShow(const PanelArgs& args) {
  if (args.empty()) {
    engine::log::Error("GuidePanel: shown without a tutorial");
    return;
  }
  const auto* type = std::any_cast<Define::GuideType>(&args[0]);
  if (!type) {
    engine::log::Error("GuidePanel: the first argument is not a tutorial");
    return;
  }
  engine::Node* target = nullptr;
  if (args.size() > 1) {
    if (const auto* n = std::any_cast<engine::Node*>(&args[1])) target = *n;
  }
  // The login screen and the loading bar both answer the player information with the intro: the
  // second call must not start the pages again.
  if (*type == Define::GuideType::Guide && PlayerData::GuideStep == Define::GuideStep::Dialog && IntroRunning()) {
    // Returns before any state is touched, so the page being typed goes on.
    MDebug::Log("GuidePanel: the intro runs already");
    return;
  }
  // OnDialogClick, IntroRunning and the guide-step handler read the type from here, so it is set
  // before anything is shown.
  PlayerData::GuideType = *type;
  // Ends typing or fading left from an earlier show; otherwise OnUpdate would go on and change the
  // step.
  isActive = false;
  isDialog = false;
  switch (*type) {
    case Define::GuideType::Guide: {
      const int s = PlayerData::GuideStep;
      if (s == Define::GuideStep::Dialog) {
        spotlight = false;
        if (permeate) permeate->target = nullptr;
        if (dialogButton) dialogButton->SetActive(false);
        if (mask) Global::SetMaterial(mask, "");
        if (guide) guide->material = nullptr;
        SetMaskAlpha(1);
        step = 0;
        InitDialog();
      } else if (s == Define::GuideStep::PlaceTower) {
        ShowSpotlight(target, 101);
      } else if (s == Define::GuideStep::CollectYieldDialog) {
        ShowDialog(102);
      } else if (s == Define::GuideStep::LevelupMainBaseDialog) {
        // Here step counts the two boxes of this dialog, texts 103 and 104; in the intro the same
        // field counts pages.
        step = 0;
        ShowDialog(103 + step);
      } else {
        ShowSpotlight(target, 0);
      }
      break;
    }
    case Define::GuideType::MonsterTowerGuide:
      switch (PlayerData::MonsterTowerGuideStep) {
        case Define::MonsterTowerGuideStep::Dialog: ShowDialog(105); break;
        case Define::MonsterTowerGuideStep::TrainMonster: ShowSpotlight(target, 0); break;
        case Define::MonsterTowerGuideStep::Monster: ShowSpotlight(target, 106); break;
        default: break;
      }
      break;
    case Define::GuideType::PVPGuide:
      switch (PlayerData::PVPGuideStep) {
        case Define::PVPGuideStep::PlunderStart: ShowSpotlight(target, 0); break;
        case Define::PVPGuideStep::Matching: ShowSpotlight(target, 107); break;
        case Define::PVPGuideStep::ChallengeStart: ShowSpotlight(target, 108); break;
        case Define::PVPGuideStep::PVPMonster: ShowSpotlight(target, 109); break;
        default: break;
      }
      break;
  }
}

// One of the two flags is set from the first page to the end of the last fade: between pages,
// OnUpdate clears isDialog and InitDialog sets isActive within the same call.
bool GuidePanel::IntroRunning() const {
  return PlayerData::GuideType == Define::GuideType::Guide && (isActive || isDialog) && GetNode() &&
         GetNode()->ActiveInHierarchy();
}

void GuidePanel::InitDialog() {
  isActive = true;
  time = 0;
  currentPosition = 0;
  // Despite its name this is the delay in seconds between characters, as OnUpdate uses it; the
  // floor allows ten characters a second at most.
  charsPerSecond = std::max(0.1f, charsPerSecond);
  if (text) {
    text->SetText("");
    text->SetColor(text->GetColor().WithAlpha(1));
  }
  // Pages 0, 1 and 2 take texts 98, 99 and 100.
  words = Global::LanguageText(98 + step);
}

void GuidePanel::OnUpdate() {
  if (isDialog) {
    // A drop of 5 per update from 255 takes 51 updates, so the fade's length follows the frame
    // rate.
    alpha -= 5;
    if (text) text->SetColor(text->GetColor().WithAlpha(std::clamp(alpha / 255.0f, 0.0f, 1.0f)));
    if (alpha <= 0) {
      isDialog = false;
      if (step > 1) {
        PlayerData::GuideStep = Define::GuideStep::EmbattleTower;
        PlayerSystem::SendGuideStep();
      } else {
        ++step;
        InitDialog();
      }
    }
  }
  if (!isActive) return;
  time += engine::Time::DeltaTime();
  if (time < charsPerSecond) return;
  // Reset to zero and not reduced by the delay, so one update adds at most one character, however
  // long the frame was.
  time = 0;
  ++currentPosition;
  if (text) text->SetText(Utf8Prefix(words, currentPosition));
  // An empty text finishes too: the position is 1 after the first delay, already past length 0.
  if (currentPosition >= Utf8Length(words)) OnDialogFinish();
}

void GuidePanel::OnDialogFinish() {
  if (step <= 2) {
    isDialog = true;
    alpha = 255;
  }
  isActive = false;
  time = 0;
  currentPosition = 0;
  if (text) text->SetText(words);
}

// Acts only in the steps that show a dialog; a tap in another step changes nothing.
void GuidePanel::OnDialogClick() {
  switch (PlayerData::GuideType) {
    case Define::GuideType::MonsterTowerGuide:
      if (PlayerData::MonsterTowerGuideStep == Define::MonsterTowerGuideStep::Dialog) {
        PlayerData::MonsterTowerGuideStep = Define::MonsterTowerGuideStep::TrainMonster;
        PlayerSystem::OnMonsterTowerGuide();
      }
      return;
    case Define::GuideType::Guide:
      if (PlayerData::GuideStep == Define::GuideStep::LevelupMainBaseDialog) {
        if (step == 0) {
          step = 1;
          if (dialogText) dialogText->SetText(Global::LanguageText(104));
        } else {
          // Stored before the call, because SendGuideStep takes no step argument.
          PlayerData::GuideStep = Define::GuideStep::LevelupMainBase;
          PlayerSystem::SendGuideStep();
          GetNode()->SetActive(false);
        }
      } else if (PlayerData::GuideStep == Define::GuideStep::CollectYieldDialog) {
        PlayerData::GuideStep = Define::GuideStep::CollectGoldYield;
        PlayerSystem::SendGuideStep();
        GetNode()->SetActive(false);
      }
      return;
    default:
      return;
  }
}

// The intro runs in the start scene; the step-1 reply there opens the game. Elsewhere (a game
// scene already running) the same event must not reload it.
void GuidePanel::PlayerSystem_EventRefreshGuideStep() {
  // The intro's last page sets EmbattleTower and sends it in OnUpdate; this handler then loads the
  // game, while other steps and the other tutorials return early.
  if (PlayerData::GuideType != Define::GuideType::Guide) return;
  if (PlayerData::GuideStep != Define::GuideStep::EmbattleTower) return;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (!e || e->Scenes().ActiveIndex() != Define::Scene::Login) return;
  engine::LoadScene(Define::Scene::Game);
}
