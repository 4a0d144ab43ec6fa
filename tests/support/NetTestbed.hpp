#pragma once
// A host and N clients in one process over the in-memory network, stepped in
// lockstep at a fixed frame time. Each device gets the same templates and scenes
// (from `setUp`) and the same session settings.
//
//   vqtest::NetTestbed bed({.clients = 2});
//   ASSERT_TRUE(bed.StartAll());          // host up, every client ready with a vehicle
//   bed.StepFrames(10);
//   bed.StepUntil([&] { return ...; });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Protocol.hpp"  // the wire's framing, for tests that write messages by hand
#include "platform/net/InMemoryNetwork.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"

namespace vqtest {

struct NetTestbedOptions {
  int clients = 2;
  float frameTime = 1.0f / 60.0f;
  vq::LinkConditions link;
  std::uint32_t seed = 1;
  // Registers templates and scenes on a device; the sample content when unset.
  std::function<void(vq::Device&)> setUp;
  std::string onlineScene = "TestArena";
  std::string offlineScene = "TestMenu";
  std::string playerTemplate = "TestVehicle";
  std::uint16_t port = 7777;
};

class NetTestbed {
 public:
  explicit NetTestbed(NetTestbedOptions options = {});
  ~NetTestbed();
  NetTestbed(const NetTestbed&) = delete;
  NetTestbed& operator=(const NetTestbed&) = delete;

  vq::Device& host() { return *devices_[0]; }
  vq::Device& client(int index) { return *devices_[static_cast<std::size_t>(index) + 1]; }
  int clientCount() const { return static_cast<int>(devices_.size()) - 1; }
  // Every device: the host first.
  const std::vector<std::unique_ptr<vq::Device>>& devices() const { return devices_; }
  static vq::NetworkManager& Net(vq::Device& device) { return vq::NetworkManager::Of(device); }
  vq::InMemoryNetwork& network() { return *network_; }
  const NetTestbedOptions& options() const { return options_; }

  bool StartHost();
  bool StartClient(int index);
  // Starts the host, then every client, and steps until each device holds every
  // vehicle. False when that takes more than `maxFrames`.
  bool StartAll(int maxFrames = 600);

  void StepFrames(int frames);
  // A held device is not stepped: its connection stays open and says nothing of its
  // own, so what it "sends" is the test's to forge (a modified client).
  void Hold(vq::Device& device) { held_.push_back(&device); }
  // Steps until `done` (checked before each frame) or `maxFrames` frames; returns done().
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);

  // The copy of network id `netId` on `device`, or nullptr.
  static vq::NetworkIdentity* Find(vq::Device& device, std::uint32_t netId);
  template <class T>
  static T* FindBehaviour(vq::Device& device, std::uint32_t netId) {
    vq::NetworkIdentity* identity = Find(device, netId);
    return identity ? identity->gameObject().GetComponent<T>() : nullptr;
  }
  // Vehicles (objects built from the player template) alive on `device`.
  std::vector<vq::NetworkIdentity*> Vehicles(vq::Device& device) const;
  // The device's own vehicle.
  vq::NetworkIdentity* LocalVehicle(vq::Device& device) const;

 private:
  NetTestbedOptions options_;
  std::shared_ptr<vq::InMemoryNetwork> network_;
  std::vector<std::unique_ptr<vq::Device>> devices_;
  std::vector<const vq::Device*> held_;
};

}  // namespace vqtest
