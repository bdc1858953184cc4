#pragma once
// The update prompt on the start scene's hidden "UpdatePanel": a message and a download button.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine::ui {
class Text;
}

class UpdateTipsPanel : public engine::Component {
 public:
  UpdateTipsPanel() = default;
  UpdateTipsPanel(const UpdateTipsPanel&) = delete;

  engine::ui::Text* message = nullptr;
  // Raised when the download button is clicked.
  static inline engine::Event<> EventOkClick;

  void OnOkButton();
  void SetMessage(const std::string& text);

 protected:
  void Awake() override;
};
