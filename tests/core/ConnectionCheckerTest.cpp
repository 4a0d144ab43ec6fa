// The internet probe on loopback (inside the network jail): an answered ping counts as
// internet, an address that is none as no internet; both keep probing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/ConnectionChecker.hpp"
#include "platform/device/Ping.hpp"
#include "platform/runtime/Device.hpp"

namespace velquor {
namespace {

bool StepUntil(vq::Device& device, const std::function<bool()>& done) {
  for (int i = 0; i < 300 && !done(); ++i) {
    device.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

TEST(ConnectionChecker, AnAnsweredPingMeansInternetAndAnAddressThatIsNoneMeansNone) {
  vq::Device device("probe");
  vq::Device::Scope scope(device);
  device.log().SetEcho(false);
  {
    vq::Ping ping("127.0.0.1", device.log());
    if (ping.isDone() && ping.time() < 0) GTEST_SKIP() << "this system lets the test open no ICMP socket";
  }
  struct Case {
    const char* address;
    bool internet;
  };
  for (const Case& c : {Case{"127.0.0.1", true}, Case{"not an address", false}}) {
    SCOPED_TRACE(c.address);
    auto& checker = device.CreateObject("Checker").AddComponent<ConnectionChecker>();
    checker.address = c.address;
    EXPECT_FALSE(checker.HasInternet);  // until the first ping is done
    if (c.internet) {
      EXPECT_TRUE(StepUntil(device, [&] { return checker.HasInternet; }));
    } else {
      StepUntil(device, [] { return false; });
      EXPECT_FALSE(checker.HasInternet);
    }
    device.Destroy(checker.gameObject());
    device.Step(0.0f);
  }
}

}  // namespace
}  // namespace velquor
