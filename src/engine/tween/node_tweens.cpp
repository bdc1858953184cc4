/*
 * Builds tweens that animate node transforms and graphics by wrapping a getter and a setter around
 * a Ref to the object. ToValue or To turns the pair into a tween; ValueCore calls the getter once
 * at startup and the setter at each step. Each tween also gets its object as target and an alive
 * test, which Update asks before moving it. A null object gives an empty Tween, on which setters
 * and Kill do nothing.
 */
#include "engine/tween/node_tweens.h"

#include "engine/tween/value_tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::tween {
namespace {

template <class T, class Get, class Set>
Tween Make(Node* n, T to, float d, Get get, Set set) {
  if (!n) return {};
  // Update skips tweens nested in a sequence and so never asks their alive test. The getter and
  // setter therefore look the node up on each call, and give T{} or do nothing once it is gone.
  Ref<Node> ref = n;
  Tween t = ToValue<T>([ref, get]() -> T { Node* x = ref.Get(); return x ? get(x) : T{}; },
                       [ref, set](T v) { if (Node* x = ref.Get()) set(x, v); }, to, d);
  t.SetTarget(n);
  t.core()->alive = [ref] { Node* x = ref.Get(); return x && !x->IsDestroyed(); };
  return t;
}

}  // namespace

Tween DOMove(Node* n, Vec3 to, float d) {
  return Make(n, to, d, [](Node* x) { return x->Position(); }, [](Node* x, Vec3 v) { x->SetPosition(v); });
}
// The setter reads the position afresh and replaces one axis, so DOMoveX and DOMoveY can run on
// the same node together.
Tween DOMoveX(Node* n, float to, float d) {
  return Make(n, to, d, [](Node* x) { return x->Position().x; },
              [](Node* x, float v) { Vec3 p = x->Position(); p.x = v; x->SetPosition(p); });
}
Tween DOMoveY(Node* n, float to, float d) {
  return Make(n, to, d, [](Node* x) { return x->Position().y; },
              [](Node* x, float v) { Vec3 p = x->Position(); p.y = v; x->SetPosition(p); });
}
Tween DOLocalMove(Node* n, Vec3 to, float d) {
  return Make(n, to, d, [](Node* x) { return x->LocalPosition(); },
              [](Node* x, Vec3 v) { x->SetLocalPosition(v); });
}
Tween DOLocalMoveX(Node* n, float to, float d) {
  return Make(n, to, d, [](Node* x) { return x->LocalPosition().x; },
              [](Node* x, float v) { Vec3 p = x->LocalPosition(); p.x = v; x->SetLocalPosition(p); });
}
Tween DOLocalMoveY(Node* n, float to, float d) {
  return Make(n, to, d, [](Node* x) { return x->LocalPosition().y; },
              [](Node* x, float v) { Vec3 p = x->LocalPosition(); p.y = v; x->SetLocalPosition(p); });
}
Tween DOScale(Node* n, Vec3 to, float d) {
  return Make(n, to, d, [](Node* x) { return x->LocalScale(); }, [](Node* x, Vec3 v) { x->SetLocalScale(v); });
}
Tween DOScale(Node* n, float to, float d) { return DOScale(n, Vec3(to, to, to), d); }
// Degrees are blended as plain numbers: from 350 to 10 the halfway value is 180, so the turn goes
// back through 340 degrees, not forward through 20.
Tween DOLocalRotate(Node* n, float deg, float d) {
  return Make(n, deg, d, [](Node* x) { return x->LocalRotation(); },
              [](Node* x, float v) { x->SetLocalRotation(v); });
}
Tween DORotate(Node* n, float deg, float d) {
  return Make(n, deg, d, [](Node* x) { return x->Rotation(); }, [](Node* x, float v) { x->SetRotation(v); });
}
// On a node without a RectTransform the start reads as zero and nothing is written, yet the tween
// runs its full time and callbacks.
Tween DOAnchorPos(Node* n, Vec2 to, float d) {
  return Make(n, to, d,
              [](Node* x) { auto* rt = ui::RectTransform::Of(x); return rt ? rt->AnchoredPosition() : Vec2{}; },
              [](Node* x, Vec2 v) { if (auto* rt = ui::RectTransform::Of(x)) rt->SetAnchoredPosition(v); });
}
Tween DOSizeDelta(Node* n, Vec2 to, float d) {
  return Make(n, to, d,
              [](Node* x) { auto* rt = ui::RectTransform::Of(x); return rt ? rt->SizeDelta() : Vec2{}; },
              [](Node* x, Vec2 v) { if (auto* rt = ui::RectTransform::Of(x)) rt->SetSizeDelta(v); });
}

Tween DOColor(ui::Graphic* g, Color to, float d) {
  if (!g) return {};
  Ref<ui::Graphic> ref = g;
  Tween t = ToValue<Color>([ref] { auto* x = ref.Get(); return x ? x->GetColor() : Color{}; },
                           [ref](Color c) { if (auto* x = ref.Get()) x->SetColor(c); }, to, d);
  t.SetTarget(g);
  t.core()->alive = [ref] { return static_cast<bool>(ref); };
  return t;
}

Tween DOFade(ui::Graphic* g, float alpha, float d) {
  if (!g) return {};
  Ref<ui::Graphic> ref = g;
  Tween t = To([ref] { auto* x = ref.Get(); return x ? x->Alpha() : 0.0f; },
               [ref](float a) { if (auto* x = ref.Get()) x->SetAlpha(a); }, alpha, d);
  t.SetTarget(g);
  t.core()->alive = [ref] { return static_cast<bool>(ref); };
  return t;
}

}  // namespace engine::tween
