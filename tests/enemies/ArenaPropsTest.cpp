// The arena's props: buildings that turn see-through while they hide the vehicle
// from the camera, and stones that wake when a vehicle comes near and settle again
// three seconds after it leaves.
#include <gtest/gtest.h>

#include "enemies/BuildingOcclusion.hpp"
#include "enemies/StonesRigidbody.hpp"
#include "platform/runtime/Renderable.hpp"
#include "support/PhysicsFixture.hpp"

namespace velquor {
namespace {

class BuildingOcclusionTest : public vqtest::PhysicsTest {
 protected:
  struct Building {
    vq::GameObject* object = nullptr;
    vq::Renderable* normal = nullptr;
    vq::Renderable* seeThrough = nullptr;
    // Shown as the scene starts it: the normal look on, the second one off.
    bool normalLook() const { return normal->isActiveAndEnabled() && !seeThrough->isActiveAndEnabled(); }
    bool switched() const { return !normal->isActiveAndEnabled() && seeThrough->isActiveAndEnabled(); }
  };

  BuildingOcclusion* occlusion = nullptr;
  vq::GameObject* vehicle = nullptr;

  BuildingOcclusionTest() {
    // The camera looks along +z from the origin; the vehicle stands 30 units ahead.
    device.CreateObject("Main Camera").AddComponent<vq::Camera>();
    vehicle = &StaticBox("Vehicle", {0.0f, 0.0f, 30.0f}, glm::vec3(1.0f));
    vehicle->SetTag("Player");
    occlusion = &vehicle->AddComponent<BuildingOcclusion>();
  }

  Building MakeBuilding(const char* name, glm::vec3 position) {
    Building b;
    b.object = &StaticBox(name, position, {4.0f, 4.0f, 2.0f});
    b.object->SetTag("Building");
    b.normal = &device.CreateObject("Look", b.object).AddComponent<vq::Renderable>();
    vq::GameObject& second = device.CreateObject("SeeThroughLook", b.object);
    b.seeThrough = &second.AddComponent<vq::Renderable>();
    second.SetActive(false);
    return b;
  }
  void MoveVehicle(float x) {
    vehicle->transform().SetPosition({x, 0.0f, 30.0f});
    Step();  // the collider follows, then the line is cast
    Step();
  }
};

TEST_F(BuildingOcclusionTest, ALineThroughAThenThroughBSwitchesABackAndBOn) {
  Building a = MakeBuilding("A", {0.0f, 0.0f, 15.0f});
  Building b = MakeBuilding("B", {10.0f, 0.0f, 15.0f});
  Step();
  EXPECT_TRUE(a.switched());
  EXPECT_TRUE(b.normalLook());
  EXPECT_EQ(occlusion->switchedBuilding(), &a.normal->gameObject());

  MoveVehicle(20.0f);  // now only B stands in the line
  EXPECT_TRUE(a.normalLook());
  EXPECT_TRUE(b.switched());
  EXPECT_TRUE(a.object->GetComponent<vq::BoxCollider>()->enabled()) << "a switched building still blocks";
}

TEST_F(BuildingOcclusionTest, AClearLineToTheVehicleSwitchesTheBuildingBack) {
  Building a = MakeBuilding("A", {0.0f, 0.0f, 15.0f});
  Step();
  ASSERT_TRUE(a.switched());
  MoveVehicle(-20.0f);  // the line passes beside A and meets the vehicle itself
  EXPECT_TRUE(a.normalLook());
  MoveVehicle(-20.5f);  // and stays so while the line is clear
  EXPECT_TRUE(a.normalLook());
}

// On the camera rig, which trails the vehicle, the line still ends at the vehicle: the
// building turns back the frame the vehicle drives out from behind it, though the rig
// is still behind the building.
TEST_F(BuildingOcclusionTest, ARigTrailingTheVehicleKeepsTheVehicleItselfInView) {
  occlusion->SetEnabled(false);
  vq::GameObject& rig = device.CreateObject("CameraRig");
  rig.transform().SetPosition({0.0f, 0.0f, 30.0f});
  auto& onRig = rig.AddComponent<BuildingOcclusion>();
  onRig.subject = [this]() -> const vq::GameObject* { return vehicle; };
  Building a = MakeBuilding("A", {0.0f, 0.0f, 15.0f});
  Step();
  ASSERT_TRUE(a.switched());
  MoveVehicle(-20.0f);
  EXPECT_TRUE(a.normalLook()) << "the rig behind A is not what the player must see";

  onRig.subject = [] { return static_cast<const vq::GameObject*>(nullptr); };
  MoveVehicle(0.0f);
  EXPECT_TRUE(a.normalLook()) << "no vehicle yet: nothing changes";
}

TEST_F(BuildingOcclusionTest, OfTwoBuildingsInLineOnlyTheNearerSwitches) {
  Building far = MakeBuilding("Far", {0.0f, 0.0f, 22.0f});
  Building near = MakeBuilding("Near", {0.0f, 0.0f, 8.0f});
  Step(3);
  EXPECT_TRUE(near.switched());
  EXPECT_TRUE(far.normalLook());
}

TEST_F(BuildingOcclusionTest, ABuildingWithOneLookIsLeftAsItIs) {
  vq::GameObject& shed = StaticBox("Shed", {0.0f, 0.0f, 15.0f}, {4.0f, 4.0f, 2.0f});
  shed.SetTag("Building");
  vq::Renderable& only = device.CreateObject("Look", &shed).AddComponent<vq::Renderable>();
  Step(3);
  EXPECT_TRUE(only.isActiveAndEnabled());
  EXPECT_EQ(device.log().Count(vq::LogLevel::Warning), 1u) << "said once, not every frame";
}

class StonesRigidbodyTest : public vqtest::PhysicsTest {
 protected:
  StonesRigidbody* stone = nullptr;
  vq::Rigidbody* body = nullptr;
  vq::Collider* vehicle = nullptr;
  vq::Collider* enemy = nullptr;

  StonesRigidbodyTest() {
    vq::GameObject& o = device.CreateObject("Stone");
    o.AddComponent<vq::SphereCollider>(0.7f);
    body = &o.AddComponent<vq::Rigidbody>(vq::BodyDef{.isKinematic = true});
    stone = &o.AddComponent<StonesRigidbody>();
    stone->rb = *body;
    vq::GameObject& car = StaticBox("Vehicle", {20.0f, 0.0f, 0.0f}, glm::vec3(1.0f));
    car.SetTag("Player");
    vehicle = car.GetComponent<vq::BoxCollider>();
    vq::GameObject& baby = StaticBox("Baby", {-20.0f, 0.0f, 0.0f}, glm::vec3(1.0f));
    baby.SetTag("Enemy");
    enemy = baby.GetComponent<vq::BoxCollider>();
    Step();
  }
  void Seconds(float s) { Step(static_cast<int>(s * 50.0f + 0.5f)); }
};

TEST_F(StonesRigidbodyTest, AVehicleFreesTheStoneAndItSettlesThreeSecondsAfterTheVehicleLeaves) {
  stone->OnTriggerEnter(*enemy);
  EXPECT_TRUE(body->isKinematic()) << "only vehicles wake stones";
  stone->OnTriggerEnter(*vehicle);
  EXPECT_FALSE(body->isKinematic());
  stone->OnTriggerExit(*vehicle);
  Seconds(2.9f);
  EXPECT_FALSE(body->isKinematic());
  Seconds(0.2f);
  EXPECT_TRUE(body->isKinematic());
}

TEST_F(StonesRigidbodyTest, AVehicleBackWithinThreeSecondsDoesNotCallOffTheFixing) {
  stone->OnTriggerEnter(*vehicle);
  stone->OnTriggerExit(*vehicle);
  Seconds(2.0f);
  stone->OnTriggerEnter(*vehicle);  // back two seconds later, and stays
  EXPECT_FALSE(body->isKinematic());
  Seconds(0.9f);
  EXPECT_FALSE(body->isKinematic());
  Seconds(0.2f);
  EXPECT_TRUE(body->isKinematic()) << "fixed one second after the re-entry, the vehicle inside";
  Seconds(5.0f);
  EXPECT_TRUE(body->isKinematic()) << "until the next entry";
}

}  // namespace
}  // namespace velquor
