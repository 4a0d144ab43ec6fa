// Fuzzes everything a device decodes from the network: whole packets as the host
// receives them from a client (remote and its own local connection), packets as a
// client receives them from the host, and single behaviour blocks handed straight to
// the deserialisers. First byte: which of these; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/net/InMemoryNetwork.hpp"
#include "platform/net/NetworkManager.hpp"
#include "support/NetSampleBehaviours.hpp"

namespace {

using namespace vq;

struct Match {
  std::shared_ptr<InMemoryNetwork> network = InMemoryNetwork::Create();
  Device host{"host"};
  Device client{"client"};

  Match() {
    for (Device* d : {&host, &client}) {
      d->log().SetEcho(false);
      Device::Scope scope(*d);
      vqtest::RegisterSampleContent(*d);
      NetworkManager& net = NetworkManager::Of(*d);
      net.SetTransport(network->TransportFor(d->name()));
      net.settings.onlineScene = vqtest::kTestOnlineScene;
      net.settings.offlineScene = vqtest::kTestOfflineScene;
      net.settings.playerTemplate = vqtest::kTestPlayerTemplate;
      net.settings.maxObjects = 64;
    }
    {
      Device::Scope scope(host);
      NetworkManager::Of(host).StartHost();
    }
    {
      Device::Scope scope(client);
      NetworkManager::Of(client).StartClient("host");
    }
    for (int frame = 0; frame < 8; ++frame) Step();
  }
  void Step() {
    network->Advance(1.0 / 60.0);
    host.Step(1.0f / 60.0f);
    client.Step(1.0f / 60.0f);
  }
  ConnectionId RemoteConnection() {
    for (ConnectionId c : NetworkManager::Of(host).connections())
      if (c != kLocalConnection) return c;
    return kNoConnection;
  }
};

void FeedBlock(Device& device, std::uint8_t selector, std::span<const std::uint8_t> block) {
  std::vector<NetworkBehaviour*> behaviours = device.FindComponents<NetworkBehaviour>();
  if (behaviours.empty()) return;
  NetworkBehaviour* target = behaviours[selector % behaviours.size()];
  NetReader reader(block, &NetworkManager::Of(device));
  target->Deserialize(reader, (selector & 0x80) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Match match;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      Device::Scope scope(match.host);
      NetworkManager::Of(match.host).ReceiveOnServer(match.RemoteConnection(), input);
      break;
    }
    case 1: {
      Device::Scope scope(match.host);
      NetworkManager::Of(match.host).ReceiveOnServer(kLocalConnection, input);
      break;
    }
    case 2: {
      Device::Scope scope(match.client);
      NetworkManager::Of(match.client).ReceiveOnClient(input);
      break;
    }
    case 3: {
      Device::Scope scope(match.client);
      FeedBlock(match.client, input[0], input.subspan(1));
      break;
    }
  }
  // Let whatever the message set off run its course through a frame on both sides.
  match.Step();
  match.Step();
  return 0;
}
