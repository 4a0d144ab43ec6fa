/*
 * Runs a lone shadow switch: Start shows its stored choice, and OnValueChange applies and stores
 * what it shows. Its key "Shadow" is separate from Settings' "Shadows", but both set the same
 * quality value.
 */
#include "progression/ShadowToggle.hpp"

#include "platform/runtime/Device.hpp"
#include "platform/runtime/QualitySettings.hpp"
#include "platform/store/PreferencesStore.hpp"

namespace velquor {

void ShadowToggle::Start() {
  if (vq::Toggle* t = toggle.get())
    t->SetIsOnWithoutNotify(vq::PreferencesStore::Of(device()).GetFlag("Shadow", false));
  OnValueChange();
}

void ShadowToggle::OnValueChange() {
  const vq::Toggle* t = toggle.get();
  // A missing toggle counts as off, and off is stored.
  const bool on = t && t->isOn();
  vq::QualitySettings::Of(device()).shadows =
      on ? vq::QualitySettings::Shadows::HardOnly : vq::QualitySettings::Shadows::Disable;
  vq::PreferencesStore::Of(device()).SetFlag("Shadow", on);
}

}  // namespace velquor
