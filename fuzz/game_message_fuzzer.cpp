// Fuzzes every message the game's host and clients decode, through the game's own
// templates and behaviours: packets the host takes from a remote client and from its
// own local client, and packets a client takes from the host. First byte: which of
// these; the rest is the packet. After each input every rule of GameInvariants holds
// on every device.
#include <cstddef>
#include <cstdint>
#include <span>

#include "GameFuzzMatch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  vqfuzz::GameFuzzMatch& match = vqfuzz::GameFuzzMatch::Get();
  vqtest::NetTestbed& bed = match.bed();
  const std::span<const std::uint8_t> packet(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      vq::Device::Scope scope(bed.host());
      bed.Net(bed.host()).ReceiveOnServer(match.remoteConnection(), packet);
      break;
    }
    case 1: {
      vq::Device::Scope scope(bed.host());
      bed.Net(bed.host()).ReceiveOnServer(vq::kLocalConnection, packet);
      break;
    }
    case 2: {
      vq::Device::Scope scope(bed.client(0));
      bed.Net(bed.client(0)).ReceiveOnClient(packet);
      break;
    }
  }
  match.StepAndCheck();
  return 0;
}
