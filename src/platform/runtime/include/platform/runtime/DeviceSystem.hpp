#pragma once
// A per-device engine service that takes part in the frame (network, physics,
// navigation, audio, drawing). Systems register with their device and are called in
// the order of registration at each stage.
#include "platform/runtime/FrameSections.hpp"

namespace vq {

class DeviceSystem {
 public:
  virtual ~DeviceSystem() = default;
  // Start of the frame, before any behaviour runs: deliver received messages.
  virtual void BeginFrame() {}
  // After the behaviours' FixedUpdate, once per fixed step: step the simulation and
  // deliver its callbacks.
  virtual void FixedStep(float /*step*/) {}
  // After the behaviours' Update and before timed routines resume.
  virtual void Update(float /*deltaTime*/) {}
  // After LateUpdate: send what changed.
  virtual void EndFrame() {}
  // The scene is about to be torn down / has just been built.
  virtual void SceneUnloading() {}
  virtual void SceneLoaded() {}
  // The part of the frame this system's stages are timed under.
  virtual FrameSection frameSection() const { return FrameSection::Other; }
};

}  // namespace vq
