#pragma once
// A device with a physics world, helpers to place bodies and colliders, and a
// component that records the callbacks it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Device.hpp"

namespace vqtest {

// Records "Enter Wall", "Stay Wall", "Exit Wall", "TriggerEnter Zone" ... in order.
class EventRecorder : public vq::Component {
 public:
  std::vector<std::string> events;
  void OnCollisionEnter(const vq::Collision& c) override { events.push_back("Enter " + c.gameObject().name()); }
  void OnCollisionStay(const vq::Collision& c) override { events.push_back("Stay " + c.gameObject().name()); }
  void OnCollisionExit(const vq::Collision& c) override { events.push_back("Exit " + c.gameObject().name()); }
  void OnTriggerEnter(vq::Collider& c) override { events.push_back("TriggerEnter " + c.gameObject().name()); }
  void OnTriggerStay(vq::Collider& c) override { events.push_back("TriggerStay " + c.gameObject().name()); }
  void OnTriggerExit(vq::Collider& c) override { events.push_back("TriggerExit " + c.gameObject().name()); }

  // The events with consecutive repeats folded: "Stay Wall" x5 reads as one "Stay Wall".
  std::vector<std::string> Folded() const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (out.empty() || out.back() != e) out.push_back(e);
    return out;
  }
  int Count(const std::string& e) const {
    int n = 0;
    for (const auto& x : events) n += x == e ? 1 : 0;
    return n;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : scope_(device) { device.log().SetEcho(false); }

  vq::PhysicsWorld& world() { return device.Get<vq::PhysicsWorld>(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) device.Step(kStep);
  }

  vq::GameObject& StaticBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                            bool trigger = false) {
    vq::GameObject& o = device.CreateObject(name);
    o.transform().SetPosition(position);
    o.AddComponent<vq::BoxCollider>(size).SetTrigger(trigger);
    return o;
  }
  // A sphere body without gravity (tests drive it by velocity).
  vq::GameObject& Ball(const std::string& name, const glm::vec3& position, float radius = 0.5f, float mass = 1.0f) {
    vq::GameObject& o = device.CreateObject(name);
    o.transform().SetPosition(position);
    o.AddComponent<vq::SphereCollider>(radius);
    auto& rb = o.AddComponent<vq::Rigidbody>();
    rb.SetMass(mass);
    rb.SetUseGravity(false);
    return o;
  }

  static constexpr float kStep = 0.02f;
  vq::Device device{"physics-test"};

 private:
  vq::Device::Scope scope_;
};

}  // namespace vqtest
