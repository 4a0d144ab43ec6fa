#include <gtest/gtest.h>

#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/ParticleSystem.hpp"

namespace {

TEST(Animator, TriggerMovesToItsStateOnceAndTheClipPosesTheObject) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& obj = dev.CreateObject("banner");
  auto& anim = obj.AddComponent<vq::Animator>();
  anim.AddState("Idle", {});
  anim.AddState("Disappear", vq::Animator::Clip{0.5f, false, [](vq::GameObject& o, float t) {
                                                  o.transform().SetLocalScale(glm::vec3(1.0f - t));
                                                }});
  anim.AddTriggerTransition("Idle", "Disappear", "Disappear");
  dev.Step(0.1f);
  EXPECT_TRUE(anim.IsInState("Idle"));
  anim.SetTrigger("Disappear");
  for (int i = 0; i < 3; ++i) dev.Step(0.1f);
  EXPECT_TRUE(anim.IsInState("Disappear"));
  EXPECT_NEAR(obj.transform().localScale().x, 0.4f, 1e-4f);
  for (int i = 0; i < 5; ++i) dev.Step(0.1f);
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.0f);  // a one-shot clip holds its last pose
  EXPECT_EQ(anim.firedTriggers(), std::vector<std::string>{"Disappear"});
}

TEST(ParticleSystem, PlaysEmitsAndStopsWhileParticlesFadeOut) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& fx = dev.CreateObject("dust").AddComponent<vq::ParticleSystem>();
  fx.settings.emissionRate = 60.0f;
  fx.settings.lifetime = 0.5f;
  EXPECT_FALSE(fx.isPlaying());
  fx.Play();
  for (int i = 0; i < 30; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_GT(fx.particles().size(), 20u);
  EXPECT_LE(fx.particles().size(), static_cast<std::size_t>(fx.settings.maxParticles));
  fx.Stop();
  EXPECT_FALSE(fx.isPlaying());
  for (int i = 0; i < 40; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_TRUE(fx.particles().empty());
}

}  // namespace
