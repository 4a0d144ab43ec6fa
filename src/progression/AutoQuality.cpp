/*
 * Runs a frame-rate test once, on the first start, and turns shadows off when the mean falls below
 * kMinimumFps. Start launches the Lifetime routine, which collects a sample per interval and
 * judges their mean when kTestSeconds have passed.
 */
#include "progression/AutoQuality.hpp"

#include <numeric>
#include <vector>

#include "platform/runtime/Device.hpp"
#include "platform/runtime/QualitySettings.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/Settings.hpp"

namespace velquor {

void AutoQuality::Start() {
  vq::PreferencesStore& store = vq::PreferencesStore::Of(device());
  if (store.GetInt("FirstTime", 1) != 1) return;
  StartRoutine(Lifetime());
  // Written as soon as the routine starts, not when it ends, so a later start finds 0 and returns
  // early.
  store.SetInt("FirstTime", 0);
}

vq::Routine AutoQuality::Lifetime() {
  float sampleClock = 0.0f;
  float testClock = 0.0f;
  std::vector<int> samples;
  for (;;) {
    const vq::Clock& clock = device().clock();
    sampleClock += clock.deltaTime();
    testClock += clock.deltaTime();
    if (sampleClock > kSampleInterval) {
      // A frame of 0.02 seconds counts as 50; a frame length of zero counts as 0 instead of
      // dividing by it.
      const float frame = clock.unscaledDeltaTime();
      samples.push_back(frame > 0.0f ? static_cast<int>(1.0f / frame) : 0);
      sampleClock = 0.0f;
    }
    if (testClock > kTestSeconds) {
      // With no samples the mean equals the minimum, which is not below it, so shadows stay on.
      const float mean = samples.empty() ? static_cast<float>(kMinimumFps)
                                         : static_cast<float>(std::accumulate(samples.begin(), samples.end(), 0)) /
                                               static_cast<float>(samples.size());
      if (mean < static_cast<float>(kMinimumFps)) {
        device().log().Info("Frame-rate test: {:.1f} frames per second, shadows off", mean);
        Settings* panel = Settings::Instance().get();
        if (vq::Toggle* toggle = panel ? panel->shadows.get() : nullptr) {
          // The toggle is set silently, and ApplyChanges then runs once; with no panel the setting
          // and its stored value are written directly.
          toggle->SetIsOnWithoutNotify(false);
          panel->ApplyChanges();
        } else {
          vq::QualitySettings::Of(device()).shadows = vq::QualitySettings::Shadows::Disable;
          vq::PreferencesStore::Of(device()).SetInt("Shadows", 0);
        }
      }
      co_return;
    }
    co_await vq::NextFrame{};
  }
}

}  // namespace velquor
