#pragma once
#include <string>

#include "engine/ui/selectable.h"

namespace engine::ui {

class Text;

// A value between a minimum and a maximum shown by a fill rectangle (and an
// optional handle) whose anchors follow the value.
class Slider : public Cloneable<Slider, Selectable>,
               public IDragHandler,
               public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  UIEvent<float> onValueChanged;

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool WholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  Direction GetDirection() const { return direction_; }
  void SetDirection(Direction d);
  float Value() const { return value_; }
  // Clamped (and rounded with whole numbers); onValueChanged when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  RectTransform* FillRect() const;
  void SetFillRect(RectTransform* rt) { fill_ = rt; }
  RectTransform* HandleRect() const;
  void SetHandleRect(RectTransform* rt) { handle_ = rt; }
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.use_drag_threshold = false; }

  void ReadFields(const nlohmann::json& j) override;
  void AfterClone(const CloneMap& map) override;

 protected:
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  void DragTo(Vec2 screen);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Direction direction_ = Direction::LeftToRight;
  mutable Ref<RectTransform> fill_, handle_;
  std::string fill_path_ = "Fill Area/Fill", handle_path_ = "Handle Slide Area/Handle";
};

// A single-line (or multi-line) text entry. Focus comes with a press or a
// click; typed text (SDL text input or injected) is appended, Backspace
// removes the last character, Return ends the edit. The label shows the text
// (stars for a password); the placeholder shows while the text is empty.
class InputField : public Cloneable<InputField, Selectable>,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IUpdateSelectedHandler {
 public:
  enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name,
                           EmailAddress, Password, Pin, Custom };
  enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Applies the character limit and the content type; onValueChanged when it changed.
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  int CharacterLimit() const { return limit_; }
  void SetCharacterLimit(int n);
  ContentType GetContentType() const { return content_; }
  void SetContentType(ContentType c);
  LineType GetLineType() const { return line_; }
  void SetLineType(LineType l) { line_ = l; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  // The character shown for each character of a password.
  void SetAsteriskChar(char32_t c) { asterisk_ = c; }
  bool IsFocused() const { return focused_; }

  void ActivateInputField();
  void DeactivateInputField();
  // Types text as if it came from the keyboard (needs focus).
  void Append(const std::string& utf8);
  void Backspace();
  // What the label shows.
  std::string DisplayText() const;

  Text* TextComponent() const;
  void SetTextComponent(Text* t) { text_component_ = t; }
  Graphic* Placeholder() const;
  void SetPlaceholder(Graphic* g) { placeholder_ = g; }

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

  void ReadFields(const nlohmann::json& j) override;
  void AfterClone(const CloneMap& map) override;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  std::string Filter(const std::string& in, const std::string& existing) const;
  void UpdateLabel();
  std::string text_;
  int limit_ = 0;
  ContentType content_ = ContentType::Standard;
  LineType line_ = LineType::SingleLine;
  bool read_only_ = false;
  char32_t asterisk_ = U'*';
  bool focused_ = false;
  mutable Ref<Text> text_component_;
  mutable Ref<Graphic> placeholder_;
  std::string text_path_ = "Text", placeholder_path_ = "Placeholder";
};

// Scrolls a content rectangle inside a viewport by dragging and by the
// wheel; the viewport (with a RectMask2D or Mask) clips it.
class ScrollRect : public Cloneable<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  UIEvent<Vec2> onValueChanged;

  bool horizontal = true, vertical = true;
  MovementType movement = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float deceleration_rate = 0.135f;
  float scroll_sensitivity = 20;  // canvas units per wheel step

  RectTransform* Content() const;
  void SetContent(RectTransform* rt) { content_ = rt; }
  // The viewport, or the scroll rect's own rectangle.
  RectTransform* Viewport() const;
  void SetViewport(RectTransform* rt) { viewport_ = rt; }
  Vec2 Velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  // 0..1 per axis (0: left / bottom).
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  void ReadFields(const nlohmann::json& j) override;
  void AfterClone(const CloneMap& map) override;

 protected:
  void Update() override;

 private:
  // How far the content must move to sit inside the viewport (0 when it does).
  Vec2 Offset(Vec2 delta) const;
  void SetContentPosition(Vec2 p);
  mutable Ref<RectTransform> content_, viewport_;
  std::string content_path_ = "Viewport/Content", viewport_path_ = "Viewport";
  bool dragging_ = false;
  Vec2 pointer_start_, content_start_, prev_position_, velocity_;
};

}  // namespace engine::ui
