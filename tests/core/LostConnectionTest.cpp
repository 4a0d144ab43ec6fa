#include <gtest/gtest.h>

#include "core/LostConnection.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/Bullet.hpp"
#include "vehicle/JoystickInstance.hpp"

namespace velquor {
namespace {

using vq::testing::NetTestbed;

// A host and one pure client whose player holds the fire flag throughout.
struct Heartbeat : ::testing::Test {
  NetTestbed bed{testing::GameTestbedOptions(1)};
  LostConnection* onClient = nullptr;
  void SetUp() override {
    testing::SetCapacity(bed, 2);
    ASSERT_TRUE(bed.StartAll());
    vq::Device::Scope scope(bed.client(0));
    onClient = LostConnection::instance().get();
    ASSERT_NE(onClient, nullptr);
    JoystickInstance::Instance()->isShootingPress = true;
  }
  float IconAlpha() const { return onClient->wifiError->colour.a; }
  // Only the client runs: the host is frozen and sends nothing.
  void StepClientOnly(int frames) {
    for (int f = 0; f < frames; ++f) {
      bed.network().Advance(bed.options().frameTime);
      bed.client(0).Step(bed.options().frameTime);
    }
  }
  int BulletsOnClient() { return static_cast<int>(bed.client(0).FindComponents<Bullet>().size()); }
};

TEST_F(Heartbeat, TheHostsValueTravelsAtEverySyncSoAClientStaysConnected) {
  float largest = 0.0f;
  for (int f = 0; f < 300; ++f) {
    bed.StepFrames(1);
    largest = std::max(largest, onClient->timeOut.value());
    ASSERT_FALSE(onClient->lostConnection) << "frame " << f;
  }
  EXPECT_LT(largest, 0.5f);
  EXPECT_EQ(IconAlpha(), 0.0f);
  vq::Device::Scope scope(bed.host());
  EXPECT_FALSE(LostConnection::instance()->lostConnection) << "the host never counts as disconnected";
}

TEST_F(Heartbeat, ASilentHostStopsTheClientsFireUntilTheNextHeartbeat) {
  bed.StepFrames(30);
  ASSERT_GT(BulletsOnClient(), 0) << "the client fires while the host is heard";
  // Just under two seconds of silence: still connected.
  StepClientOnly(110);
  EXPECT_FALSE(onClient->lostConnection);
  StepClientOnly(15);
  ASSERT_TRUE(onClient->lostConnection);

  // Lost: no new volley on this device, for any vehicle; the icon fades in towards 0.9.
  float lastAlpha = IconAlpha();
  for (int f = 0; f < 60; ++f) {
    const std::vector<Bullet*> before = bed.client(0).FindComponents<Bullet>();
    StepClientOnly(1);
    for (Bullet* b : bed.client(0).FindComponents<Bullet>())
      ASSERT_TRUE(b->started() || std::find(before.begin(), before.end(), b) != before.end()) << "frame " << f;
    EXPECT_GE(IconAlpha(), lastAlpha);
    lastAlpha = IconAlpha();
  }
  EXPECT_FLOAT_EQ(IconAlpha(), LostConnection::kIconAlpha);
  EXPECT_EQ(onClient->wifiError->colour.r, 1.0f);

  // The host speaks again: the next heartbeat clears it, and the icon fades out.
  ASSERT_TRUE(bed.StepUntil([&] { return !onClient->lostConnection; }, 10));
  const int bullets = BulletsOnClient();
  bed.StepFrames(30);
  EXPECT_GT(BulletsOnClient(), bullets) << "firing resumes";
  EXPECT_LT(IconAlpha(), LostConnection::kIconAlpha);
  bed.StepFrames(30);
  EXPECT_EQ(IconAlpha(), 0.0f);
}

}  // namespace
}  // namespace velquor
