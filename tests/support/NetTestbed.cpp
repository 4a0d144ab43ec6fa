/*
 * Builds a host and its clients as separate devices on one seeded in-memory network and moves them
 * forward together. The constructor only prepares content and session settings; sessions begin in
 * StartHost and StartClient, and frames pass only through StepFrames. StepUntil repeats that
 * single step around a condition, and StartAll uses it with the vehicle queries to decide when
 * everyone has joined.
 */
#include "support/NetTestbed.hpp"

#include <algorithm>
#include <cstdlib>

#include "support/NetSampleBehaviours.hpp"

namespace vqtest {

NetTestbed::NetTestbed(NetTestbedOptions options) : options_(std::move(options)) {
  network_ = vq::InMemoryNetwork::Create(options_.seed);
  network_->SetConditions(options_.link);
  // The bound is inclusive because index 0 is the host: clients = 2 gives "host", "client1" and
  // "client2", seeded with seed, seed + 1 and seed + 2. The device named "client1" is therefore
  // client(0).
  for (int i = 0; i <= options_.clients; ++i) {
    const std::string name = i == 0 ? "host" : "client" + std::to_string(i);
    devices_.push_back(std::make_unique<vq::Device>(name, options_.seed + static_cast<std::uint32_t>(i)));
    vq::Device& d = *devices_.back();
    // VELQUOR_TEST_LOG=1 shows every device's information lines too.
    d.log().SetEchoInfo(std::getenv("VELQUOR_TEST_LOG") != nullptr);
    vq::Device::Scope scope(d);
    if (options_.setUp)
      options_.setUp(d);
    else
      RegisterSampleContent(d);
    vq::NetworkManager& net = vq::NetworkManager::Of(d);
    net.SetTransport(network_->TransportFor(name));
    net.settings.onlineScene = options_.onlineScene;
    net.settings.offlineScene = options_.offlineScene;
    net.settings.playerTemplate = options_.playerTemplate;
    net.settings.port = options_.port;
    // Vehicles side by side, so each device's copies have distinct poses (unless the
    // content set up its own start places).
    if (!net.playerStartPose)
      net.playerStartPose = [](vq::ConnectionId, int index) {
        // Index 2 stands at x = 6. The quaternion takes w first, so this is no rotation.
        return std::pair{glm::vec3(3.0f * static_cast<float>(index), 0.0f, 0.0f), glm::quat(1, 0, 0, 0)};
      };
    if (!options_.offlineScene.empty() && d.scenes().Contains(options_.offlineScene))
      d.scenes().Load(options_.offlineScene);
  }
}

// An explicit loop fixes the order from the last client down to the host at index 0. The network
// member is still alive while it runs.
NetTestbed::~NetTestbed() {
  // Clients first, so the host sees them leave rather than the other way round.
  for (std::size_t i = devices_.size(); i-- > 0;) devices_[i].reset();
}

bool NetTestbed::StartHost() {
  vq::Device::Scope scope(host());
  return Net(host()).StartHost();
}

// The index counts clients from 0, and the address is the name under which the host's transport
// was created.
bool NetTestbed::StartClient(int index) {
  vq::Device::Scope scope(client(index));
  return Net(client(index)).StartClient(vq::NetAddress{"host", options_.port});
}

bool NetTestbed::StartAll(int maxFrames) {
  if (!StartHost()) return false;
  StepFrames(1);
  for (int i = 0; i < clientCount(); ++i)
    if (!StartClient(i)) return false;
  // Each device needs a copy of every vehicle, the host's included: with two clients, three on
  // each of three devices.
  const std::size_t expected = static_cast<std::size_t>(clientCount()) + 1;
  return StepUntil(
      [&] {
        for (const auto& d : devices_)
          if (Vehicles(*d).size() != expected || !LocalVehicle(*d)) return false;
        return true;
      },
      maxFrames);
}

void NetTestbed::StepFrames(int frames) {
  for (int f = 0; f < frames; ++f) {
    // The network advances once per frame, before any device steps. Held devices are skipped, but
    // network time still passes for them.
    network_->Advance(options_.frameTime);
    for (auto& d : devices_)
      if (std::find(held_.begin(), held_.end(), d.get()) == held_.end()) d->Step(options_.frameTime);
  }
}

bool NetTestbed::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int f = 0; f < maxFrames; ++f) {
    if (done()) return true;
    StepFrames(1);
  }
  // Looks once more after the last frame, so success on that frame counts, and maxFrames = 0 still
  // tests the condition once.
  return done();
}

vq::NetworkIdentity* NetTestbed::Find(vq::Device& device, std::uint32_t netId) {
  return Net(device).FindIdentity(netId);
}

std::vector<vq::NetworkIdentity*> NetTestbed::Vehicles(vq::Device& device) const {
  std::vector<vq::NetworkIdentity*> out;
  // Objects whose network id is still 0 are left out, so they can't satisfy StartAll early.
  for (vq::NetworkIdentity* identity : device.FindComponents<vq::NetworkIdentity>())
    if (identity->templateName() == options_.playerTemplate && identity->netId() != 0) out.push_back(identity);
  return out;
}

vq::NetworkIdentity* NetTestbed::LocalVehicle(vq::Device& device) const {
  for (vq::NetworkIdentity* identity : Vehicles(device))
    if (identity->isLocalPlayer()) return identity;
  return nullptr;
}

}  // namespace vqtest
