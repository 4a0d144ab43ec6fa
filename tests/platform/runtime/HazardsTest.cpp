// Game code does surprising things from its callbacks: loads scenes, re-parents,
// spawns and destroys. None of it may leave the device pointing at freed memory
// (ASan watches these tests) or call a callback twice.
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/Device.hpp"

namespace {

// A component whose callbacks run what the test gives them.
class Scripted : public vq::Component {
 public:
  std::function<void(Scripted&)> awake, onDisable, onDestroy;
  int awakes = 0, enables = 0, disables = 0, destroys = 0, starts = 0;
  void Awake() override {
    ++awakes;
    if (awake) awake(*this);
  }
  void OnEnable() override { ++enables; }
  void Start() override { ++starts; }
  void OnDisable() override {
    ++disables;
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    ++destroys;
    if (onDestroy) onDestroy(*this);
  }
};

vq::Routine Forever(int& count) {
  for (;;) {
    ++count;
    co_await vq::NextFrame{};
  }
}

TEST(Hazards, SceneLoadsAskedForFromGameCodeWaitForTheEndOfTheFrame) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  int menuBuilt = 0;
  dev.scenes().Register("Menu", [&](vq::Device&) { ++menuBuilt; });
  // A scene whose own Awake asks for the next scene (a logo screen that moves on).
  dev.scenes().Register("Logo", [](vq::Device& d) {
    d.CreateObject("logo").AddComponent<Scripted>().awake = [](Scripted& s) { s.device().scenes().Load("Menu"); };
  });
  ASSERT_TRUE(dev.scenes().Load("Logo"));
  EXPECT_EQ(dev.scenes().activeSceneName(), "Logo");  // not torn down while it was being built
  dev.Step(0.01f);
  EXPECT_EQ(dev.scenes().activeSceneName(), "Menu");
  EXPECT_EQ(menuBuilt, 1);

  // A button handler (a window event, outside any frame) asking for a load.
  auto& button = dev.CreateObject("button").AddComponent<Scripted>();
  vq::Ref<Scripted> buttonRef(&button);
  {
    vq::Device::CallbackScope event(dev);
    dev.scenes().Load("Logo");
    EXPECT_TRUE(buttonRef);  // the handler's own object is still there
  }
  dev.Step(0.01f);
  EXPECT_FALSE(buttonRef);
}

TEST(Hazards, ADyingObjectKeepsItsChildrenAndNothingJoinsItsTree) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& arena = dev.CreateObject("arena");
  auto& vehicle = dev.CreateObject("vehicle");
  auto& dust = dev.CreateObject("dust", &vehicle);
  vq::GameObject* debris = nullptr;
  auto& s = vehicle.AddComponent<Scripted>();
  s.onDestroy = [&](Scripted& self) {
    dust.transform().SetParent(&arena.transform());  // "let the effect fade on its own"
    debris = &self.device().CreateObject("debris", &self.gameObject());
    self.gameObject().AddComponent<Scripted>();  // added while dying: never woken
  };
  dev.Destroy(vehicle);
  EXPECT_EQ(s.destroys, 1);
  dev.Step(0.01f);  // the vehicle's memory goes here
  EXPECT_TRUE(arena.transform().children().empty());
  ASSERT_NE(debris, nullptr);
  EXPECT_FALSE(debris->destroyed());
  EXPECT_EQ(debris->transform().parent(), nullptr);
  EXPECT_TRUE(dev.log().Contains(vq::LogLevel::Warning, "is being destroyed"));
  // Nothing joins an object destroyed earlier in the frame either.
  auto& gone = dev.CreateObject("gone");
  dev.Destroy(gone);
  debris->transform().SetParent(&gone.transform());
  EXPECT_EQ(debris->transform().parent(), nullptr);
  dev.Step(0.01f);
}

TEST(Hazards, DestroyingAComponentWhoseCallbacksDestroyItsObjectCallsThemOnce) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& obj = dev.CreateObject("o");
  auto& health = obj.AddComponent<Scripted>();
  health.onDisable = [](Scripted& self) { self.device().Destroy(self.gameObject()); };
  health.onDestroy = [](Scripted& self) { self.device().Destroy(self.gameObject()); };
  dev.Destroy(health);
  EXPECT_EQ(health.disables, 1);
  EXPECT_EQ(health.destroys, 1);
  EXPECT_TRUE(obj.destroyed());
  dev.Step(0.01f);
}

TEST(Hazards, ReparentingFollowsTheActiveStateOfTheNewParent) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& pool = dev.CreateObject("pool");
  pool.SetActive(false);
  auto& bullet = dev.CreateObject("bullet", &pool);
  auto& s = bullet.AddComponent<Scripted>();
  dev.Step(0.01f);
  EXPECT_EQ(s.awakes, 0);
  bullet.transform().SetParent(nullptr);  // taken out of the inactive pool
  EXPECT_EQ(s.awakes, 1);
  EXPECT_EQ(s.enables, 1);
  dev.Step(0.01f);
  EXPECT_EQ(s.starts, 1);
  bullet.transform().SetParent(&pool.transform());  // back in
  EXPECT_EQ(s.disables, 1);
}

TEST(Hazards, DeactivatingEndsRoutinesAtOnceSoARespawnDoesNotDoubleThem) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& obj = dev.CreateObject("pooled");
  auto& s = obj.AddComponent<Scripted>();
  int count = 0;
  s.StartRoutine(Forever(count));
  dev.Step(0.01f);
  obj.SetActive(false);
  obj.SetActive(true);  // despawned and respawned within a frame
  s.StartRoutine(Forever(count));
  EXPECT_EQ(dev.routines().activeCount(), 1u + 1u);  // the stopped one is collected at the pass
  dev.Step(0.01f);
  EXPECT_EQ(dev.routines().activeCount(), 1u);
}

TEST(Hazards, UnloadingAlsoClearsWhatDyingObjectsSpawnAndKeepsPersistentTimers) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  dev.templates().Register("Explosion", [](vq::GameObject&) {});
  dev.scenes().Register("Game", [](vq::Device& d) {
    d.CreateObject("enemy").AddComponent<Scripted>().onDestroy = [](Scripted& self) {
      vq::GameObject* fx = self.device().Instantiate("Explosion");
      self.device().Destroy(*fx, 2.0f);
    };
  });
  dev.scenes().Register("Menu", [](vq::Device&) {});
  auto& fader = dev.CreateObject("fader");
  dev.DontDestroyOnLoad(fader);
  vq::Ref<vq::GameObject> faderRef(&fader);
  dev.Destroy(fader, 0.5f);
  dev.scenes().Load("Game");
  dev.scenes().Load("Menu");
  EXPECT_EQ(dev.FindObject("Explosion"), nullptr);
  EXPECT_TRUE(faderRef);
  for (int i = 0; i < 40; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_FALSE(faderRef);  // its timer survived the loads
}

TEST(Hazards, TearingDownADeviceWhoseObjectsSpawnOnDeathIsSafe) {
  auto dev = std::make_unique<vq::Device>();
  {
    vq::Device::Scope scope(*dev);
    dev->templates().Register("Wreck", [](vq::GameObject& root) { root.AddComponent<Scripted>(); });
    for (int i = 0; i < 40; ++i)
      dev->CreateObject("enemy").AddComponent<Scripted>().onDestroy = [](Scripted& self) {
        self.device().Instantiate("Wreck");
      };
  }
  dev.reset();  // every enemy spawns a wreck while the device goes
  SUCCEED();
}

}  // namespace
