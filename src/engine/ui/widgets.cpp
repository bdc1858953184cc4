/*
 * Turns pointer, keyboard and wheel events into a slider's value, a text field's contents and a
 * scrolled content position, and moves the child nodes that show them. Children are named by paths
 * and looked up on first use, so a widget can be loaded before its children are there. Slider
 * changes run through one setter that clamps, redraws and then notifies. Text passes a filter when
 * it is set or typed, and the label follows it. Scrolling measures the content against the
 * viewport, corrects overshoot, and leaves inertia and spring back to the per-frame update.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/input/pointer.h"
#include "engine/render/font.h"
#include "engine/time/clock.h"
#include "engine/ui/event_system.h"
#include "engine/ui/json_fields.h"

namespace engine::ui {
namespace {

// Returns the cached reference if it is set, so an explicitly assigned target wins over the path.
// A successful lookup is stored in ref; a failed one is not, so the next call searches again and
// finds children added later. Returns null without a node, a path, a matching child or a T on that
// child.
template <class T>
T* Resolve(const Component& self, Ref<T>& ref, const std::string& path) {
  if (T* t = ref.Get()) return t;
  Node* n = self.GetNode();
  if (!n || path.empty()) return nullptr;
  Node* f = n->Find(path);
  if (!f) return nullptr;
  T* t = f->GetComponent<T>();
  if (t) ref = t;
  return t;
}

// The order in these tables must match the enums they are read into, since a name stands for the
// value at its index.
const char* const kDirectionNames[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
const char* const kContentNames[] = {"Standard", "Autocorrected", "IntegerNumber", "DecimalNumber",
                                     "Alphanumeric", "Name", "EmailAddress", "Password", "Pin", "Custom"};
const char* const kLineNames[] = {"SingleLine", "MultiLineSubmit", "MultiLineNewline"};
const char* const kMovementNames[] = {"Unrestricted", "Elastic", "Clamped"};

// Splits UTF-8 text into one string per encoded character, so that limits, password characters and
// Backspace work on characters, not bytes. The length is capped at the bytes left, which keeps a
// sequence cut off at the end inside the string.
std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = std::min(render::Utf8SequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Encodes one code point as one to four UTF-8 bytes. For example 0xE9 takes the two-byte branch:
// 0xC0 | 3 gives 0xC3, and 0x80 | 0x29 gives 0xA9.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

// ---- Slider

void Slider::SetMinValue(float v) {
  // Running the current value through Set again fits it to the new range and redraws. With a range
  // of 0 to 10 and a value of 2, a new minimum of 5 moves the value to 5 and raises
  // onValueChanged. SetMaxValue and SetWholeNumbers work the same way.
  min_ = v;
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
}
void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
  // An empty range would divide by zero. A reversed range still works: minimum 10, maximum 0 and
  // value 7.5 give 0.25.
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
  // The bounds are ordered first because std::clamp needs low <= high, and the minimum may be
  // above the maximum.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  // NaN would pass through the clamp and compare as changed on each call, so it becomes the lower
  // bound.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  // Redraws even when the value is the same, because a new minimum or maximum moves the fill too.
  // It comes before the event, so listeners see the value and the rectangles already updated.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

RectTransform* Slider::FillRect() const { return Resolve(*this, fill_, fill_path_); }
RectTransform* Slider::HandleRect() const { return Resolve(*this, handle_, handle_path_); }

// Shows the value through anchors alone, as fractions of the parent's rectangle. At t = 0.25 a
// LeftToRight fill spans 0 to 0.25 and a RightToLeft fill spans 0.75 to 1. The handle has both
// anchors at one point on the sliding axis, and both rectangles span the whole of the other axis.
void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  int axis = (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
  if (RectTransform* f = FillRect()) {
    Vec2 mn{0, 0}, mx{1, 1};
    if (axis == 0) (reverse ? mn.x : mx.x) = reverse ? 1 - t : t;
    else (reverse ? mn.y : mx.y) = reverse ? 1 - t : t;
    f->SetAnchors(mn, mx);
  }
  if (RectTransform* h = HandleRect()) {
    float at = reverse ? 1 - t : t;
    Vec2 mn{0, 0}, mx{1, 1};
    if (axis == 0) mn.x = mx.x = at;
    else mn.y = mx.y = at;
    h->SetAnchors(mn, mx);
  }
}

// Measures the pointer against the fill's parent, since the fill itself changes size with the
// value; without one, the slider's own rectangle serves. With r.x = -50, a width of 200 and
// local.x = 0, t is 0.25, or 0.75 for RightToLeft. A pointer past the ends is clamped by
// SetNormalizedValue.
void Slider::DragTo(Vec2 screen) {
  RectTransform* area = nullptr;
  if (RectTransform* f = FillRect(); f && f->GetNode()->Parent()) area = RectTransform::Of(f->GetNode()->Parent());
  if (!area) area = RectTransform::Of(GetNode());
  if (!area) return;
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, screen, &local)) return;
  Rect r = area->GetRect();
  bool horiz = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
  float t = horiz ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
  if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // The value jumps to the pressed point at once, without waiting for a drag.
  if (IsInteractable()) DragTo(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) DragTo(e.position);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

// Writes the members directly, so loading raises no onValueChanged and moves no rectangles;
// UpdateVisuals, which OnEnable calls, applies them.
void Slider::ReadFields(const nlohmann::json& j) {
  Selectable::ReadFields(j);
  fields::Get(j, "minValue", min_);
  fields::Get(j, "maxValue", max_);
  fields::Get(j, "wholeNumbers", whole_);
  fields::GetEnum(j, "direction", direction_, kDirectionNames);
  fields::Get(j, "fillRect", fill_path_);
  fields::Get(j, "handleRect", handle_path_);
  float v;
  if (fields::Get(j, "value", v)) value_ = v;
}

// Moves references already resolved in the template to the copy's own children. Those not yet
// resolved stay empty and are found later by path from the copy's node.
void Slider::AfterClone(const CloneMap& map) {
  Selectable::AfterClone(map);
  Remap(fill_, map);
  Remap(handle_, map);
}

// ---- InputField

std::string InputField::Filter(const std::string& in, const std::string& existing) const {
  // Returns the characters of in that may follow existing, which supplies the starting count and
  // tells whether a decimal point is already there. With a limit of 5, existing "abc" and in
  // "defg" give "de". Rejected characters are skipped and do not count towards the limit; a limit
  // of 0 means none.
  std::string out;
  std::size_t count = Chars(existing).size();
  bool has_dot = existing.find('.') != std::string::npos;
  for (const auto& ch : Chars(in)) {
    if (limit_ > 0 && static_cast<int>(count) >= limit_) break;
    unsigned char c = static_cast<unsigned char>(ch[0]);
    bool newline = ch == "\n" || ch == "\r";
    if (newline && line_ != LineType::MultiLineNewline) continue;
    if (!newline && ch.size() == 1 && c < 0x20) continue;
    bool ok = true;
    // A minus sign is accepted only as the very first character, so both the existing text and the
    // output must still be empty.
    bool at_start = existing.empty() && out.empty();
    switch (content_) {
      case ContentType::IntegerNumber: ok = std::isdigit(c) || (c == '-' && at_start); break;
      case ContentType::DecimalNumber:
        // Only one decimal point gets through: "-1.2.3" becomes "-1.23".
        ok = std::isdigit(c) || (c == '-' && at_start) || (c == '.' && !has_dot);
        if (c == '.') has_dot = true;
        break;
      case ContentType::Pin: ok = std::isdigit(c); break;
      case ContentType::Alphanumeric: ok = ch.size() == 1 && std::isalnum(c); break;
      default: break;
    }
    if (!ok) continue;
    out += ch;
    ++count;
  }
  return out;
}

void InputField::SetText(const std::string& t) {
  // The new text replaces the old one, so it is filtered against an empty string and the old text
  // does not use up the limit.
  std::string v = Filter(t, "");
  bool changed = v != text_;
  text_ = v;
  UpdateLabel();
  if (changed) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  text_ = Filter(t, "");
  UpdateLabel();
}

void InputField::SetCharacterLimit(int n) {
  limit_ = std::max(0, n);
  // Filters the current text again, so a lower limit cuts it at once and may raise onValueChanged.
  // Negative limits have become 0, which is no limit.
  SetText(text_);
}

void InputField::SetContentType(ContentType c) {
  content_ = c;
  // The content type decides whether the label shows the text or password characters, so the label
  // must be refreshed.
  UpdateLabel();
}

Text* InputField::TextComponent() const { return Resolve(*this, text_component_, text_path_); }
Graphic* InputField::Placeholder() const { return Resolve(*this, placeholder_, placeholder_path_); }

std::string InputField::DisplayText() const {
  if (content_ != ContentType::Password && content_ != ContentType::Pin) return text_;
  if (content_ == ContentType::Pin) return text_;
  std::string star = Utf8(asterisk_), out;
  // One mark per character, not per byte: a two-byte letter shows as a single mark.
  for (std::size_t i = 0, n = Chars(text_).size(); i < n; ++i) out += star;
  return out;
}

void InputField::UpdateLabel() {
  if (Text* t = TextComponent()) {
    std::string shown = DisplayText();
    // Update comes here each frame, so the label is set only when its text differs.
    if (t->GetText() != shown) t->SetText(shown);
  }
  if (Graphic* p = Placeholder()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  // The focus check makes repeated calls harmless, such as a click on a field that selection has
  // already activated, and keeps StartTextInput paired with the stop in DeactivateInputField.
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  input::Keyboard::StartTextInput();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before onEndEdit is raised, so a listener that leads back here returns at once and one
  // edit ends with one event.
  focused_ = false;
  if (Text* t = TextComponent()) t->SetCaret(false);
  input::Keyboard::StopTextInput();
  onEndEdit.Invoke(text_);
}

void InputField::Append(const std::string& utf8) {
  if (!focused_ || read_only_) return;
  // Passing the current text makes the limit and the single decimal point hold for old and new
  // text together.
  std::string add = Filter(utf8, text_);
  if (add.empty()) return;
  text_ += add;
  UpdateLabel();
  onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
  if (!focused_ || read_only_ || text_.empty()) return;
  // Works on whole characters, so a multi-byte letter is removed completely and the text stays
  // valid UTF-8.
  auto cs = Chars(text_);
  cs.pop_back();
  std::string t;
  for (auto& c : cs) t += c;
  text_ = t;
  UpdateLabel();
  onValueChanged.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnSubmit(BaseEventData&) { ActivateInputField(); }

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

// Typed text goes in before the keys are handled, so text and a Backspace arriving in the same
// frame add first and then remove.
void InputField::OnUpdateSelected(BaseEventData&) {
  if (!focused_) return;
  if (const auto& typed = input::Keyboard::Text(); !typed.empty()) Append(typed);
  for (SDL_Keycode k : input::Keyboard::KeysDown()) {
    if (k == SDLK_BACKSPACE) {
      Backspace();
    } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
      if (line_ == LineType::MultiLineNewline) {
        Append("\n");
      } else {
        // Editing ends before the selection is cleared, so a resulting OnDeselect finds the field
        // unfocused and does not raise onEndEdit again. The selection is cleared only if it is
        // still this node, as an onEndEdit listener may have moved it. Keys left in this frame are
        // dropped.
        DeactivateInputField();
        if (EventSystem::Selected() == GetNode()) EventSystem::SetSelected(nullptr);
        return;
      }
    }
  }
}

void InputField::Update() {
  Selectable::Update();
  // Refreshing each frame picks up text that ReadFields stored directly and label nodes that could
  // not be found earlier.
  UpdateLabel();
  if (Text* t = TextComponent()) {
    // The cursor blinks twice a second while the field has focus.
    bool on = focused_ && !read_only_ && std::fmod(Time::UnscaledTime(), 1.0) < 0.5;
    if (t->Caret() != on) t->SetCaret(on);
  }
}

void InputField::OnDisable() {
  // A field disabled during an edit still stops text input and raises onEndEdit.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::ReadFields(const nlohmann::json& j) {
  Selectable::ReadFields(j);
  fields::Get(j, "text", text_);
  fields::Get(j, "characterLimit", limit_);
  fields::GetEnum(j, "contentType", content_, kContentNames);
  fields::GetEnum(j, "lineType", line_, kLineNames);
  fields::Get(j, "readOnly", read_only_);
  fields::Get(j, "textComponent", text_path_);
  fields::Get(j, "placeholder", placeholder_path_);
  std::string a;
  if (fields::Get(j, "asteriskChar", a) && !a.empty()) asterisk_ = static_cast<unsigned char>(a[0]);
}

void InputField::AfterClone(const CloneMap& map) {
  Selectable::AfterClone(map);
  Remap(text_component_, map);
  Remap(placeholder_, map);
}

// ---- ScrollRect

RectTransform* ScrollRect::Content() const { return Resolve(*this, content_, content_path_); }
RectTransform* ScrollRect::Viewport() const {
  if (auto* v = Resolve(*this, viewport_, viewport_path_)) return v;
  return RectTransform::Of(GetNode());
}

namespace {
// The content's rectangle in the viewport's local space (min, max).
std::pair<Vec2, Vec2> ContentBounds(RectTransform& content, RectTransform& view) {
  // The corners go through world space into the viewport's space, where they can be compared with
  // its GetRect. Taking the minimum and maximum of all four also covers rotated or mirrored
  // content. The starting values are reversed extremes, so the first corner replaces them.
  auto c = content.GetWorldCorners();
  Affine2 inv = view.GetNode()->WorldMatrix().Inverse();
  Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  for (auto& p : c) {
    Vec2 q = inv.Apply(Vec3(p)).xy();
    mn = {std::min(mn.x, q.x), std::min(mn.y, q.y)};
    mx = {std::max(mx.x, q.x), std::max(mx.y, q.y)};
  }
  return {mn, mx};
}
}  // namespace

// Returns the correction needed if the content were first moved by delta. For a view from 0 to 100
// and content from -20 to 150, a delta of 30 puts the left edge at 10 and gives -10; a delta of
// -70 puts the right edge at 80 and gives 20. Unrestricted movement and locked axes give 0.
Vec2 ScrollRect::Offset(Vec2 delta) const {
  Vec2 off{0, 0};
  RectTransform* c = Content();
  RectTransform* v = Viewport();
  if (!c || !v || movement == MovementType::Unrestricted) return off;
  auto [mn, mx] = ContentBounds(*c, *v);
  Rect view = v->GetRect();
  // Content smaller than the view stays put around its pivot.
  for (int axis = 0; axis < 2; ++axis) {
    float& lo = axis == 0 ? mn.x : mn.y;
    float& hi = axis == 0 ? mx.x : mx.y;
    float vs = axis == 0 ? view.width : view.height;
    float piv = axis == 0 ? c->Pivot().x : c->Pivot().y;
    // Content smaller than the view is treated as if it filled it, with the spare room split by
    // the pivot. A height of 60 in a view of 100 with pivot y = 1 gains 40 at the bottom, so it
    // rests against the top edge.
    float excess = vs - (hi - lo);
    if (excess > 0) {
      lo -= excess * piv;
      hi += excess * (1 - piv);
    }
  }
  mn = mn + delta;
  mx = mx + delta;
  // By now the content is at least as large as the view, so at most one edge per axis can leave a
  // gap. The 0.001 margin keeps rounding errors from counting as one.
  if (horizontal) {
    float max_off = view.x + view.width - mx.x, min_off = view.x - mn.x;
    if (min_off < -0.001f) off.x = min_off;
    else if (max_off > 0.001f) off.x = max_off;
  }
  if (vertical) {
    float max_off = view.y + view.height - mx.y, min_off = view.y - mn.y;
    if (max_off > 0.001f) off.y = max_off;
    else if (min_off < -0.001f) off.y = min_off;
  }
  return off;
}

// Drags, wheel steps, inertia and SetNormalizedPosition all move the content through here. Locked
// axes keep their current position, and onValueChanged is raised only after a real move, with the
// position that results.
void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = Content();
  if (!c) return;
  Vec2 cur = c->AnchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p == cur) return;
  c->SetAnchoredPosition(p);
  onValueChanged.Invoke(NormalizedPosition());
}

Vec2 ScrollRect::NormalizedPosition() const {
  RectTransform* c = Content();
  RectTransform* v = Viewport();
  if (!c || !v) return {0, 0};
  auto [mn, mx] = ContentBounds(*c, *v);
  Rect view = v->GetRect();
  Vec2 out{0, 0};
  // The scrollable length is the content size minus the view size. Content 300 wide in a view of
  // 100, with its left edge 50 before the view's, gives 50 / 200 = 0.25. An axis that fits reports
  // 0, and overscrolled content can report values outside 0 to 1.
  float sx = (mx.x - mn.x) - view.width, sy = (mx.y - mn.y) - view.height;
  out.x = sx > 0 ? (view.x - mn.x) / sx : 0;
  out.y = sy > 0 ? (view.y - mn.y) / sy : 0;
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* c = Content();
  RectTransform* v = Viewport();
  if (!c || !v) return;
  auto [mn, mx] = ContentBounds(*c, *v);
  Rect view = v->GetRect();
  float sx = (mx.x - mn.x) - view.width, sy = (mx.y - mn.y) - view.height;
  // The reverse of NormalizedPosition: with 200 to scroll and view.x = 0, p.x = 0.25 puts the
  // content's left edge at -50.
  Vec2 want_min{view.x - p.x * std::max(0.0f, sx), view.y - p.y * std::max(0.0f, sy)};
  Vec2 shift = want_min - mn;
  if (!horizontal || sx <= 0) shift.x = 0;
  if (!vertical || sy <= 0) shift.y = 0;
  SetContentPosition(c->AnchoredPosition() + shift);
  // Leftover velocity would carry the content away from the requested position.
  velocity_ = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* v = Viewport();
  RectTransform* c = Content();
  if (!v || !c) return;
  // The start point is kept in the viewport's space because the content's own space moves with the
  // drag. If the conversion fails, dragging_ stays as it was.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*v, e.position, &pointer_start_)) return;
  content_start_ = c->AnchoredPosition();
  // Update measures drag velocity from this position, so movement before the drag is not counted.
  prev_position_ = content_start_;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_) return;
  RectTransform* v = Viewport();
  RectTransform* c = Content();
  if (!v || !c) return;
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*v, e.position, &local)) return;
  // Computed from the start of the drag rather than step by step, so resistance at the edges does
  // not add up from event to event.
  Vec2 pos = content_start_ + (local - pointer_start_);
  Vec2 off = Offset(pos - c->AnchoredPosition());
  if (movement == MovementType::Clamped) {
    pos = pos + off;
  } else if (movement == MovementType::Elastic) {
    // Beyond the edge the content follows the pointer less and less.
    Rect view = v->GetRect();
    // Turns an overshoot into a smaller one that approaches size but never reaches it. For 50 over
    // in a view of 100: 50 * 0.55 / 100 = 0.275, and 1 - 1 / 1.275 leaves about 21.6. Adding off
    // and subtracting this therefore leaves the content 21.6 past the edge instead of 50.
    auto rubber = [](float over, float size) {
      return (1 - 1 / (std::fabs(over) * 0.55f / std::max(size, 1.0f) + 1)) * size * (over < 0 ? -1 : 1);
    };
    if (off.x != 0) pos.x = pos.x + off.x - rubber(off.x, view.width);
    if (off.y != 0) pos.y = pos.y + off.y - rubber(off.y, view.height);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  RectTransform* c = Content();
  if (!c) return;
  Vec2 d = e.scroll_delta;
  // A positive vertical wheel step moves the content down, towards its top end.
  d.y = -d.y;
  // With one axis enabled, the larger of the two deltas drives it, so a vertical wheel also
  // scrolls a horizontal list. A wheel y of 1 at sensitivity 20 moves such a list by -20 in x.
  if (vertical && !horizontal) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  } else if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  Vec2 pos = c->AnchoredPosition() + d * scroll_sensitivity;
  if (movement == MovementType::Clamped) pos = pos + Offset(pos - c->AnchoredPosition());
  SetContentPosition(pos);
  velocity_ = {};
}

void ScrollRect::Update() {
  RectTransform* c = Content();
  if (!c) return;
  float dt = Time::UnscaledDeltaTime();
  // The drag velocity below divides by dt, so a frame without elapsed time is skipped.
  if (dt <= 0) return;
  Vec2 pos = c->AnchoredPosition();
  if (!dragging_) {
    Vec2 off = Offset({0, 0});
    if (movement == MovementType::Elastic && (off.x != 0 || off.y != 0)) {
      // With elasticity 0.1 and dt = 1/60 this is 1 - exp(-0.5), about 0.39. The floor of 0.01
      // prevents a division by zero elasticity.
      float k = 1 - std::exp(-dt / std::max(0.01f, elasticity) * 3);
      if (std::fabs(off.x) < 0.5f) k = 1;
      pos = pos + off * k;
      velocity_ = {};
    } else if (inertia && (velocity_.x != 0 || velocity_.y != 0)) {
      // The rate is the share of speed left after one second, whatever the frame rate: 1000 units
      // per second at 0.135 slow to 135. Speeds below 1 are cut to zero, as the decay alone would
      // take very long to end.
      velocity_ = velocity_ * std::pow(deceleration_rate, dt);
      if (velocity_.Length() < 1) velocity_ = {};
      pos = pos + velocity_ * dt;
      if (movement == MovementType::Clamped) {
        Vec2 o = Offset(pos - c->AnchoredPosition());
        pos = pos + o;
        // Only the axis that hit an edge stops; the other keeps coasting.
        if (o.x != 0) velocity_.x = 0;
        if (o.y != 0) velocity_.y = 0;
      }
    } else {
      velocity_ = {};
    }
    if (pos != c->AnchoredPosition()) SetContentPosition(pos);
  } else if (inertia) {
    Vec2 v = (pos - prev_position_) / dt;
    // Blends the latest speed into the average so that one uneven frame does not decide the
    // release speed. At dt = 1/60 the new sample weighs about 0.17; the cap stops frames longer
    // than 0.1 s from overshooting it.
    velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10);
  }
  // Read back from the content, since SetContentPosition may have kept a locked axis where it was.
  prev_position_ = c->AnchoredPosition();
}

void ScrollRect::ReadFields(const nlohmann::json& j) {
  fields::Get(j, "horizontal", horizontal);
  fields::Get(j, "vertical", vertical);
  fields::GetEnum(j, "movementType", movement, kMovementNames);
  fields::Get(j, "elasticity", elasticity);
  fields::Get(j, "inertia", inertia);
  fields::Get(j, "decelerationRate", deceleration_rate);
  fields::Get(j, "scrollSensitivity", scroll_sensitivity);
  // Only the paths are stored here; Content and Viewport look the nodes up when they are first
  // needed.
  fields::Get(j, "content", content_path_);
  fields::Get(j, "viewport", viewport_path_);
}

void ScrollRect::AfterClone(const CloneMap& map) {
  Remap(content_, map);
  Remap(viewport_, map);
}

}  // namespace engine::ui
