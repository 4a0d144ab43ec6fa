#pragma once
// Puts this device's own vehicle back on the arena's floor when it is found where no
// vehicle belongs: outside the floor's bounds (beyond the wall, sunk into or fallen
// below the ground), or with its middle inside a piece standing on the floor (a wall,
// a building). It goes to the nearest free point of the floor,
// at rest; its pose then travels to the other devices as always. Nothing in the game
// should bring a vehicle there (the arena's pieces are deep, vehicles pass through
// one another): this is the net under that rule, and it says so in the log.
#include <glm/glm.hpp>

#include "platform/math/Bounds.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/runtime/Component.hpp"

namespace velquor {

class KeepInArena : public vq::Component {
 public:
  // Template settings.
  vq::Ref<vq::Rigidbody> rb;
  vq::Bounds floor;                           // where the vehicle's position belongs
  vq::LayerMask solidMask = 0;                // pieces whose inside is no place for a vehicle
  vq::LayerMask blockMask = 0;                // what keeps a point from being free
  glm::vec3 middle{0.0f};                     // the body's middle, from the vehicle's position
  float clearance = 1.0f;                     // how far a free point is from anything in blockMask
  float restHeight = 0.0f;                    // the height a vehicle is put back at
  static constexpr float kSearchStep = 1.0f;  // rings of candidate points, this far apart
  static constexpr int kSearchRings = 12;

  int putBacks = 0;  // times this vehicle was put back

  void FixedUpdate() override;

  // Whether a vehicle at `position` is where no vehicle belongs.
  bool Misplaced(const glm::vec3& position) const;
  // The free point of the floor nearest to `position`: on the navigation mesh when
  // there is one, clear of blockMask by `clearance`; the nearest point of the floor
  // when none within the search is free.
  glm::vec3 NearestFreePoint(const glm::vec3& position) const;

 private:
  bool Free(const glm::vec3& point) const;
  bool Owned() const;
  void Report(const glm::vec3& from, const glm::vec3& to);
  int unreportedPutBacks_ = 0;
  double nextReportLine_ = 0.0;
};

}  // namespace velquor
