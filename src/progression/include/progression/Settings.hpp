#pragma once
// The settings panel: music, sounds, shadows, vibration, screen shake, the joysticks'
// base and the damage numbers, kept in the preferences store and applied to the
// mixer, the engine's shadows and the class-wide flags (SettingsFlags).
#include <string_view>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Toggle.hpp"

namespace vq {
class Device;
}

namespace velquor {

class Settings : public vq::Component {
 public:
  // What the seven switches say, as stored or as the panel shows them.
  struct Choices {
    bool music = true;
    bool sounds = true;
    bool shadows = true;
    bool vibration = true;
    bool screenShake = true;
    bool hideJoystick = false;
    bool damageNumbers = true;
  };

  static vq::Ref<Settings>& Instance();
  // The stored choices (defaults for keys never written).
  static Choices Stored(vq::Device& device);
  // Applies choices to the mixer, the shadows and the flags, without storing them.
  static void Apply(vq::Device& device, const Choices& choices);

  // Scene settings.
  vq::Ref<vq::Toggle> music, sounds, shadows, vibration, screenShake, hideJoystick, damageNumbers;

  void Awake() override { Instance() = this; }
  void Start() override;

  // Applies the toggles and stores them.
  void ApplyChanges();
  // Opens an address of the panel (a help page, the studio's site) in the browser.
  void OpenURL(std::string_view url);

 private:
  Choices FromToggles() const;
};

}  // namespace velquor
