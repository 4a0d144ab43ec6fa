// The game scene's busy sounds are held to their voice limits under the very names the
// templates play them by: a renamed clip would slip its limit and, in a full match,
// fill the engine's voices again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.hpp"
#include "platform/audio/DeviceAudio.hpp"
#include "platform/runtime/Device.hpp"
#include "scenes/BulletHitLayout.hpp"
#include "scenes/EnemyLayout.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/GunLayout.hpp"
#include "scenes/PowerUpLayout.hpp"
#include "support/GameTestbed.hpp"

namespace velquor {
namespace {

int LimitOf(const std::string& clip) {
  for (const auto& limit : GameSceneLayout::kVoiceLimits)
    if (clip == limit.clip) return limit.voices;
  return 0;
}

TEST(GameSound, EveryBusySoundOfTheMatchKeepsToItsVoiceLimit) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(0)};
  ASSERT_TRUE(bed.StartAll());
  vq::Device::Scope scope(bed.host());
  vq::DeviceAudio& audio = vq::DeviceAudio::Of(bed.host());
  std::vector<std::string> busy = {gun::kShotSound, bullet_hit::kImpactSound, enemy::kAttackSound, enemy::kDeathSound};
  for (const auto& pickup : powerup::kPowerUps)
    if (pickup.symbol == powerup::Bomb) busy.push_back(pickup.sound);
  std::sort(busy.begin(), busy.end());
  busy.erase(std::unique(busy.begin(), busy.end()), busy.end());  // the bombs share theirs
  for (const std::string& name : busy) {
    SCOPED_TRACE(name);
    const int limit = LimitOf(name);
    ASSERT_GT(limit, 0) << "a busy sound without a limit";
    const auto clip = audio.Clip(name);
    ASSERT_TRUE(clip && !clip->samples.empty()) << "the limit names a clip the game has";
    // Thirty at once, each farther than the last: the nearest `limit` play on.
    std::vector<vq::VoiceId> voices;
    for (int i = 0; i < 30; ++i)
      voices.push_back(audio.engine().Start(clip, 1.0f, false, vq::kNoAudioGroup, {.distance = 1.0f + i}));
    EXPECT_EQ(audio.engine().PlayingCount(name), limit);
    for (int i = 0; i < limit; ++i) EXPECT_TRUE(audio.engine().IsPlaying(voices[i])) << "nearest " << i;
  }
}

}  // namespace
}  // namespace velquor
