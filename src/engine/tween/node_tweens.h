#pragma once
// Tweens of a node's transform and of a graphic's colour. The node (or the
// graphic) is the tween's target: tween::Kill(node) stops them all, and they
// stop by themselves once the target is destroyed.
#include "engine/core/node.h"
#include "engine/render/color.h"
#include "engine/tween/tween.h"

namespace engine::ui {
class Graphic;
}

namespace engine::tween {

Tween DOMove(Node* n, Vec3 to, float duration);  // world position
Tween DOMoveX(Node* n, float to, float duration);
Tween DOMoveY(Node* n, float to, float duration);
Tween DOLocalMove(Node* n, Vec3 to, float duration);
Tween DOLocalMoveX(Node* n, float to, float duration);
Tween DOLocalMoveY(Node* n, float to, float duration);
Tween DOScale(Node* n, Vec3 to, float duration);
Tween DOScale(Node* n, float to, float duration);
Tween DOLocalRotate(Node* n, float degrees, float duration);  // z
Tween DORotate(Node* n, float degrees, float duration);       // world z
// The anchored position of a UI node's rectangle.
Tween DOAnchorPos(Node* n, Vec2 to, float duration);
Tween DOSizeDelta(Node* n, Vec2 to, float duration);

Tween DOColor(ui::Graphic* g, Color to, float duration);
Tween DOFade(ui::Graphic* g, float alpha, float duration);

}  // namespace engine::tween
