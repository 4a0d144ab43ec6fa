// Fuzzes every networked class's deserialiser of the game with blocks handed straight
// to it, initial and delta, on the clients (the devices that take state from the wire;
// the host only sends it): byte 0 picks the client and whether the block is initial, byte 1 the behaviour among the
// device's networked ones; the rest is the block. A block is checked (CheckBlock) and then applied, and the two must
// agree; after each input every rule of GameInvariants holds on every device.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "GameFuzzMatch.hpp"
#include "platform/net/NetReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  vqfuzz::GameFuzzMatch& match = vqfuzz::GameFuzzMatch::Get();
  vqtest::NetTestbed& bed = match.bed();
  vq::Device& device = (data[0] & 1) ? bed.client(1) : bed.client(0);
  const bool initial = (data[0] & 2) != 0;
  const std::span<const std::uint8_t> block(data + 2, size - 2);
  {
    vq::Device::Scope scope(device);
    std::vector<vq::NetworkBehaviour*> behaviours = device.FindComponents<vq::NetworkBehaviour>();
    if (behaviours.empty()) return 0;
    vq::NetworkBehaviour* target = behaviours[data[1] % behaviours.size()];
    vq::NetworkManager* net = &vq::NetworkManager::Of(device);
    vq::NetReader check(block, net);
    const bool checked = target->CheckBlock(check, initial);
    vq::NetReader apply(block, net);
    const bool applied = target->Deserialize(apply, initial);
    if (checked != applied) {
      std::fprintf(stderr, "CheckBlock and Deserialize disagree on a %.*s block\n",
                   static_cast<int>(target->networkClassName().size()), target->networkClassName().data());
      std::abort();
    }
  }
  match.StepAndCheck();
  return 0;
}
