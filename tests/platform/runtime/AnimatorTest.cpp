/*
 * Animators and particle systems are driven here through a device's frames, with no rendering.
 * Each test opens a Scope on a fresh device, adds a component, configures it, and then advances
 * time with Step before reading the state back. Triggers and Play calls are made between steps,
 * and their effect on poses, particle age or position is checked after the following steps. Step
 * counts are chosen against clip lengths and lifetimes, so changing one of these numbers means
 * recalculating the other.
 */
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
  // The clip lasts 0.5 s and does not loop. Its function receives time as a fraction of that
  // length, so the scale goes from 1 down to 0.
  anim.AddState("Disappear", vq::Animator::Clip{0.5f, false, [](vq::GameObject& o, float t) {
                                                  o.transform().SetLocalScale(glm::vec3(1.0f - t));
                                                }});
  anim.AddTriggerTransition("Idle", "Disappear", "Disappear");
  dev.Step(0.1f);
  EXPECT_TRUE(anim.IsInState("Idle"));
  anim.SetTrigger("Disappear");
  // Three steps make 0.3 s, and 0.3 / 0.5 = 0.6, so the scale expected below is 1 - 0.6 = 0.4. The
  // step that takes the transition already counts towards the clip.
  for (int i = 0; i < 3; ++i) dev.Step(0.1f);
  EXPECT_TRUE(anim.IsInState("Disappear"));
  EXPECT_NEAR(obj.transform().localScale().x, 0.4f, 1e-4f);
  // In total 0.8 s have passed, beyond the clip's 0.5 s, so the time must stop at 1 instead of
  // wrapping round.
  for (int i = 0; i < 5; ++i) dev.Step(0.1f);
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.0f);  // a one-shot clip holds its last pose
  EXPECT_EQ(anim.firedTriggers(), std::vector<std::string>{"Disappear"});
}

TEST(Animator, AParameterByNumberIsTheNamedOneAndTheLastFiredTriggersAreKeptInOrder) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& anim = dev.CreateObject("model").AddComponent<vq::Animator>();
  anim.AddState("Idle", {});
  anim.AddState("Walk", {});
  anim.AddTriggerTransition("Idle", "Walk", "Walk");
  const int walk = anim.ParameterId("Walk");
  // No state or transition mentions this name; asking for its number is enough to use it. The
  // value set by number is then read by name, which shows that both reach the same parameter.
  const int speed = anim.ParameterId("WalkSpeed");
  EXPECT_EQ(anim.ParameterId("Walk"), walk) << "resolved once, the same number every time";
  anim.SetFloat(speed, 2.5f);
  EXPECT_FLOAT_EQ(anim.GetFloat("WalkSpeed"), 2.5f);
  EXPECT_FLOAT_EQ(anim.GetFloat("Missing"), 0.0f);
  // The transition was added by name, yet firing its trigger by number must take it.
  anim.SetTrigger(walk);
  dev.Step(0.1f);
  EXPECT_TRUE(anim.IsInState("Walk"));
  // Seventy more: the oldest go, the last 64 stay, oldest first.
  for (int i = 0; i < 70; ++i) anim.SetTrigger(i % 2 ? "Attack" : "Walk");
  // With the earlier trigger, 71 have fired and 64 are kept, so that one and indices 0 to 5 are
  // gone. Index 6 is even, hence "Walk" in front; 7 and 69 are odd, hence "Attack" second and
  // last.
  const std::vector<std::string> fired = anim.firedTriggers();
  ASSERT_EQ(fired.size(), vq::Animator::kFiredKept);
  EXPECT_EQ(fired.front(), "Walk");  // the 7th of the seventy (index 6)
  EXPECT_EQ(fired.back(), "Attack");
  EXPECT_EQ(fired[1], "Attack");
}

TEST(ParticleSystem, PlaysEmitsAndStopsWhileParticlesFadeOut) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  auto& fx = dev.CreateObject("dust").AddComponent<vq::ParticleSystem>();
  fx.settings.emissionRate = 60.0f;
  fx.settings.lifetime = 0.5f;
  EXPECT_FALSE(fx.isPlaying());
  fx.Play();
  // Thirty steps are 0.5 s, about 30 particles at 60 a second. Asking for more than 20 leaves
  // slack for rounding and for particles just reaching the end of their life.
  for (int i = 0; i < 30; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_GT(fx.particles().size(), 20u);
  EXPECT_LE(fx.particles().size(), static_cast<std::size_t>(fx.settings.maxParticles));
  fx.Stop();
  EXPECT_FALSE(fx.isPlaying());
  // Forty steps are about 0.67 s, longer than the 0.5 s lifetime, so even a particle born just
  // before Stop has expired.
  for (int i = 0; i < 40; ++i) dev.Step(1.0f / 60.0f);
  EXPECT_TRUE(fx.particles().empty());
}

TEST(ParticleSystem, AnIdleSystemMovesAgainOnceItIsPlayedOrEmitsFromOutside) {
  // An idle system rests its frame update; each way of giving it particles again must
  // bring the update back, or its particles would hang in the air for ever.
  enum class Wake { Play, Emit, PlayWhileInactive };
  for (Wake wake : {Wake::Play, Wake::Emit, Wake::PlayWhileInactive}) {
    SCOPED_TRACE(static_cast<int>(wake));
    vq::Device dev;
    vq::Device::Scope scope(dev);
    vq::GameObject& o = dev.CreateObject("sparks");
    auto& fx = o.AddComponent<vq::ParticleSystem>();
    fx.settings.burstCount = 4;
    // With no steady emission the burst is the sole source, so the count of 4 can be checked
    // exactly.
    fx.settings.emissionRate = 0.0f;
    fx.settings.lifetime = 0.25f;
    fx.settings.startSpeed = 3.0f;
    fx.settings.loop = false;
    fx.settings.duration = 0.1f;
    for (int i = 0; i < 10; ++i) dev.Step(1.0f / 60.0f);  // idle from the start
    EXPECT_TRUE(fx.particles().empty());
    // Here Play is called while the object is off, and the object is switched on afterwards; the
    // particles must be there before the next step.
    if (wake == Wake::PlayWhileInactive) o.SetActive(false);
    if (wake == Wake::Emit)
      fx.Emit(4);
    else
      fx.Play();
    if (wake == Wake::PlayWhileInactive) o.SetActive(true);
    ASSERT_EQ(fx.particles().size(), 4u);
    // The position is copied, since the step changes the particle in place.
    const glm::vec3 start = fx.particles()[0].position;
    dev.Step(1.0f / 60.0f);
    ASSERT_EQ(fx.particles().size(), 4u);
    EXPECT_GT(fx.particles()[0].age, 0.0f);
    EXPECT_NE(fx.particles()[0].position, start);
    // With the step above this makes 21 frames, or 0.35 s: past both the 0.25 s lifetime and the
    // 0.1 s duration, so the system also stops playing by itself.
    for (int i = 0; i < 20; ++i) dev.Step(1.0f / 60.0f);
    EXPECT_TRUE(fx.particles().empty()) << "the particles live out their lives";
    EXPECT_FALSE(fx.isPlaying());
    // Idle again, and woken again.
    fx.Play();
    dev.Step(1.0f / 60.0f);
    ASSERT_EQ(fx.particles().size(), 4u);
    EXPECT_GT(fx.particles()[0].age, 0.0f);
  }
}

TEST(ParticleSystem, AnEffectFromADefPlaysAsOneSetUpFieldByField) {
  // A burst that falls and shrinks, played on awake.
  const auto run = [](bool fromDef) {
    // Both runs use the same name and seed, so their random draws agree and the results can be
    // compared exactly.
    vq::Device dev("fx", 5);
    vq::Device::Scope scope(dev);
    vq::ParticleSystemDef def;
    def.burstCount = 12;
    def.emissionRate = 30.0f;
    def.lifetime = 0.8f;
    def.startSpeed = 2.0f;
    def.endSize = 0.1f;
    def.gravity = {0.0f, -9.8f, 0.0f};
    def.color = {1.0f, 0.5f, 0.2f, 0.9f};
    def.maxParticles = 20;
    def.loop = false;
    def.duration = 0.3f;
    def.playOnAwake = true;
    vq::GameObject& o = dev.CreateObject("sparks");
    vq::ParticleSystem* fx = nullptr;
    if (fromDef) {
      fx = &o.AddComponent<vq::ParticleSystem>(def);
    } else {
      // Field by field, before the effect wakes (as a template would).
      o.SetActive(false);
      // Added to an active object, the component would wake with default settings, before the def
      // is assigned, and its playOnAwake would come too late.
      fx = &o.AddComponent<vq::ParticleSystem>();
      fx->settings = def;
      o.SetActive(true);
    }
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(fx->particles().size(), 12u) << "the burst comes out on awake";
    // These 0.2 s lie within the 0.3 s duration and the 0.8 s lifetime: the burst is still alive
    // and about 6 more have joined it, 18 in all, below the cap of 20.
    for (int i = 0; i < 12; ++i) dev.Step(1.0f / 60.0f);
    std::vector<float> out;
    for (const auto& p : fx->particles()) out.insert(out.end(), {p.position.x, p.position.y, p.size, p.color.a});
    EXPECT_FALSE(out.empty());
    EXPECT_LE(fx->particles().size(), 20u);
    return out;
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
