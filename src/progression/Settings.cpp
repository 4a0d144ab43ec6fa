/*
 * Carries the player's choices between the preferences store, the panel's toggles and the device.
 * Stored reads them, Apply puts them into effect without needing a panel, and ApplyChanges
 * collects them from the toggles, applies them and writes them back. Start first shows the stored
 * choices on the toggles, then goes the same way as a change.
 */
#include "progression/Settings.hpp"

#include "platform/audio/DeviceAudio.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/QualitySettings.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/SettingsFlags.hpp"

namespace velquor {

namespace {
constexpr float kFullLevel = 0.0f;  // decibels
// As an amplitude, -80 dB is 10^(-80/20) = 0.0001 of the full level.
constexpr float kSilent = -80.0f;

// Sets the switch without its change notice, so filling the panel does not count as a change by
// the player.
void SetToggle(const vq::Ref<vq::Toggle>& toggle, bool on) {
  if (vq::Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(on);
}
bool IsOn(const vq::Ref<vq::Toggle>& toggle, bool otherwise) {
  const vq::Toggle* t = toggle.get();
  return t ? t->isOn() : otherwise;
}
}  // namespace

vq::Ref<Settings>& Settings::Instance() { return vq::ClassInstance<Settings>(); }

// A key never stored reads as on, except "HideJoystick", which reads as off.
Settings::Choices Settings::Stored(vq::Device& device) {
  const vq::PreferencesStore& store = vq::PreferencesStore::Of(device);
  Choices c;
  c.music = store.GetFlag("Music", true);
  c.sounds = store.GetFlag("Sounds", true);
  c.shadows = store.GetFlag("Shadows", true);
  c.vibration = store.GetFlag("Vibration", true);
  c.screenShake = store.GetFlag("ScreenShake", true);
  c.hideJoystick = store.GetFlag("HideJoystick", false);
  c.damageNumbers = store.GetFlag("DamageNumbers", true);
  return c;
}

void Settings::Apply(vq::Device& device, const Choices& c) {
  vq::AudioMixer& mixer = vq::DeviceAudio::Of(device).mixer();
  mixer.SetFloat("Music", c.music ? kFullLevel : kSilent);
  mixer.SetFloat("Sounds", c.sounds ? kFullLevel : kSilent);
  vq::QualitySettings::Of(device).shadows =
      c.shadows ? vq::QualitySettings::Shadows::HardOnly : vq::QualitySettings::Shadows::Disable;
  SettingsFlags& flags = device.Get<SettingsFlags>();
  flags.VibrationEnabled = c.vibration;
  flags.ScreenShakeEnabled = c.screenShake;
  flags.HideJoystick = c.hideJoystick;
  flags.DamageNumbersEnabled = c.damageNumbers;
}

void Settings::Start() {
  const Choices c = Stored(device());
  SetToggle(music, c.music);
  SetToggle(sounds, c.sounds);
  SetToggle(shadows, c.shadows);
  SetToggle(vibration, c.vibration);
  SetToggle(screenShake, c.screenShake);
  SetToggle(hideJoystick, c.hideJoystick);
  SetToggle(damageNumbers, c.damageNumbers);
  // This reads the switches back, so they must hold the stored values by now; one left unset would
  // overwrite its stored choice with whatever it showed.
  ApplyChanges();
}

Settings::Choices Settings::FromToggles() const {
  // A switch the panel lacks keeps its stored value.
  const Choices stored = Stored(device());
  Choices c;
  c.music = IsOn(music, stored.music);
  c.sounds = IsOn(sounds, stored.sounds);
  c.shadows = IsOn(shadows, stored.shadows);
  c.vibration = IsOn(vibration, stored.vibration);
  c.screenShake = IsOn(screenShake, stored.screenShake);
  c.hideJoystick = IsOn(hideJoystick, stored.hideJoystick);
  c.damageNumbers = IsOn(damageNumbers, stored.damageNumbers);
  return c;
}

void Settings::ApplyChanges() {
  // Collected before the writes below, so a missing switch writes back its own stored value: with
  // "Music" stored off and no music toggle, off is stored again.
  const Choices c = FromToggles();
  Apply(device(), c);
  vq::PreferencesStore& store = vq::PreferencesStore::Of(device());
  store.SetFlag("Music", c.music);
  store.SetFlag("Sounds", c.sounds);
  store.SetFlag("Shadows", c.shadows);
  store.SetFlag("Vibration", c.vibration);
  store.SetFlag("ScreenShake", c.screenShake);
  store.SetFlag("HideJoystick", c.hideJoystick);
  store.SetFlag("DamageNumbers", c.damageNumbers);
}

void Settings::OpenURL(std::string_view url) {
  // Handing an address to the system's browser is a device service the platform does
  // not offer yet; the press is noted so the panel's buttons are seen to work.
  device().log().Info("Open {} in the browser", url);
}

}  // namespace velquor
