#include "battle/weapon/bomb.h"

#include "engine/core/node.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"

namespace {
constexpr float kFlashStartScale = 0.6f;
constexpr float kFlashEndScale = 1.4f;
}  // namespace

void Bomb::Init() {
  engine::Node* n = GetNode();
  if (!n) return;
  // Hidden and shown again: the effect starts over.
  n->SetActive(false);
  n->SetActive(true);
  isRestore = false;
  // The flash swells and fades while the explosion plays.
  if (engine::Node* flash = n->FindChild("Flash")) {
    engine::tween::Kill(flash);
    flash->SetLocalScale({kFlashStartScale, kFlashStartScale, 1});
    engine::tween::DOScale(flash, kFlashEndScale, kPlaySeconds);
    if (auto* g = flash->GetComponent<engine::ui::Graphic>()) {
      auto c = g->GetColor();
      c.a = 1;
      g->SetColor(c);
      engine::tween::DOFade(g, 0, kPlaySeconds);
    }
  }
  // Once the effect has played the object goes back to its pool.
  CancelInvoke(kRestoreOperation);
  Invoke(kRestoreOperation, kPlaySeconds, [this] { isRestore = true; });
}
