// Fuzzes what discovery reads from a datagram: the handshake and length check, then a
// host's reading of a request and a searching device's reading of an answer. Whatever
// arrives, each reader says yes or no, and a yes is a request or a game it can list.
#include <cstddef>
#include <cstdint>
#include <span>

#include "lobby/DiscoveryMessages.hpp"
#include "platform/net/DiscoveryEndpoint.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/Assert.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vq::DiscoverySettings settings;
  const std::span<const std::uint8_t> datagram(data, size);
  // Both with the handshake as received and with it put in front, so the fuzzer need
  // not find the number to reach the fields.
  const auto wrapped = vq::DiscoveryEndpoint::Wrap(settings.handshake, datagram);
  for (std::span<const std::uint8_t> input : {datagram, std::span<const std::uint8_t>(wrapped)}) {
    const auto message = vq::DiscoveryEndpoint::Unwrap(input, settings.handshake, settings.maxDatagramBytes);
    if (!message) continue;
    if (const auto request = velquor::DiscoveryRequest::Read(*message))
      VQ_ASSERT(velquor::DiscoveryRequest::Read(request->Write()).has_value(), "the request reads back");
    const auto response = velquor::DiscoveryResponse::Read(*message);
    if (!response) continue;
    VQ_ASSERT(vq::ParseNetAddress(response->uri).has_value(), "a listed game has an address");
    VQ_ASSERT(response->currentPlayersAmount >= 0 && response->maxPlayersAmount >= 0, "counts are not negative");
    // What was read can be written again (a null string comes back empty).
    VQ_ASSERT(velquor::DiscoveryResponse::Read(response->Write()).has_value(), "the answer reads back");
  }
  return 0;
}
