#pragma once
// A one-line text entry. A click focuses it (one focused field per device); typed
// text arrives through InsertText / DeleteBackward (the window layer forwards its
// text-input and key events to InputField::Focused()), and the edit ends with
// DeactivateInputField — Enter, a pointer-down elsewhere, or the field going inactive
// — which calls `onEndEdit` with the text.
// What the player types is shown literally in `textComponent`, never as markup.
#include <string>
#include <string_view>

#include "platform/runtime/Ref.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiEvent.hpp"

namespace vq {

class InputField : public Selectable {
 public:
  // Most characters (UTF-8 code points) the text may hold; 0 for no limit.
  int characterLimit = 0;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  Ref<Text> textComponent;  // shows the text
  Ref<Text> placeholder;    // shown while the text is empty

  const std::string& text() const { return text_; }
  // Sets the text from code (cut to the limit); `onValueChanged` runs on a change.
  void SetText(std::string_view value);
  void SetTextWithoutNotify(std::string_view value);

  bool isFocused() const;
  void ActivateInputField();
  void DeactivateInputField();
  // Typed input: control characters (line breaks, tabs) are dropped and the limit
  // applies. Both do nothing unless the field is focused and interactable.
  void InsertText(std::string_view utf8);
  void DeleteBackward();

  // The current device's focused field, or nullptr.
  static InputField* Focused();

  void Start() override { Show(); }
  void OnDisable() override { DeactivateInputField(); }
  void OnPointerClick(const PointerEventData&) override;

 private:
  void Show();
  std::string text_;
};

// Counts UTF-8 code points; cuts `text` to at most `limit` of them (0: no cut).
std::size_t Utf8Length(std::string_view text);
std::string Utf8Truncate(std::string_view text, std::size_t limit);

}  // namespace vq
