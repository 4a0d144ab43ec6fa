/*
 * Edits a line of UTF-8 text for the one field that holds the device's InputFocus. Typing and
 * deleting go through SetText, which applies the limit, refreshes the label and placeholder, and
 * notifies on a real change.
 */
#include "platform/ui/InputField.hpp"

#include "platform/runtime/Device.hpp"

namespace vq {

namespace {

struct InputFocus {
  Ref<InputField> field;
};

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += IsContinuation(c) ? 0 : 1;
  return count;
}

std::string Utf8Truncate(std::string_view text, std::size_t limit) {
  // Zero means no limit. Otherwise the cut falls before a lead byte: "aéb" with limit 2 keeps
  // three bytes, "aé".
  if (limit == 0) return std::string(text);
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    if (seen == limit) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

void InputField::SetText(std::string_view value) {
  const std::string before = text_;
  SetTextWithoutNotify(value);
  // Compared after truncation, so typing into a full field notifies nobody.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string_view value) {
  text_ = Utf8Truncate(value, characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : 0);
  Show();
}

bool InputField::isFocused() const { return device().Get<InputFocus>().field.get() == this; }

InputField* InputField::Focused() { return Device::Current().Get<InputFocus>().field.get(); }

void InputField::ActivateInputField() {
  if (!IsInteractable() || isFocused()) return;
  if (InputField* other = Focused()) other->DeactivateInputField();
  device().Get<InputFocus>().field = Ref<InputField>(this);
}

void InputField::DeactivateInputField() {
  auto& focus = device().Get<InputFocus>();
  if (focus.field.get() != this) return;
  // Cleared before onEndEdit, so listeners see the field as no longer focused.
  focus.field.reset();
  onEndEdit.Invoke(text_);
}

void InputField::InsertText(std::string_view utf8) {
  if (!isFocused() || !IsInteractable()) return;
  std::string typed;
  // Control bytes go, line breaks included; the unsigned cast keeps multi-byte characters.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) typed.push_back(c);
  if (typed.empty()) return;
  SetText(text_ + typed);
}

void InputField::DeleteBackward() {
  if (!isFocused() || !IsInteractable() || text_.empty()) return;
  // Steps back over continuation bytes to delete a whole character: "aé" is cut at 1, not 2.
  std::size_t cut = text_.size() - 1;
  while (cut > 0 && IsContinuation(text_[cut])) --cut;
  SetText(std::string_view(text_).substr(0, cut));
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::Show() {
  if (Text* label = textComponent.get()) label->SetLiteralText(text_);
  if (Text* hint = placeholder.get()) hint->SetEnabled(text_.empty());
}

}  // namespace vq
