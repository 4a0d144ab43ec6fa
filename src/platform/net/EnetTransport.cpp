/*
 * Opens ENet hosts, either listening for a server or making one outgoing client connection, and
 * hands each finished host to enet_link, which wraps it in a transport. Both paths settle the
 * addresses first, create the host, apply the limits and only then take a further hold on the ENet
 * library for the returned object. A step that fails returns null with a message in `error`,
 * before that further hold is taken.
 */
#include "platform/net/EnetTransport.hpp"

#include "EnetLink.hpp"

namespace vq {

namespace {
constexpr std::size_t kMaxPeersPerAddress = 4;
}  // namespace

using enet_link::AcquireEnet;
using enet_link::ApplyLimits;
using enet_link::ReleaseEnet;
using enet_link::SetReceiveBuffer;

EnetTransport::EnetTransport(std::string bindAddress, EnetLimits limits)
    : bindAddress_(std::move(bindAddress)), limits_(limits) {
  initialised_ = AcquireEnet();
}

EnetTransport::~EnetTransport() {
  // Released only when the constructor's acquire succeeded, so the two stay paired.
  if (initialised_) ReleaseEnet();
}

std::unique_ptr<ServerTransport> EnetTransport::Listen(std::uint16_t port, int maxConnections, std::string& error) {
  if (!initialised_) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (!bindAddress_.empty() && enet_address_set_host_ip(&address, bindAddress_.c_str()) != 0) {
    error = "\"" + bindAddress_ + "\" is not an IP address";
    return nullptr;
  }
  // A `maxConnections` of 0 or less still opens a host with one peer slot.
  const int peers = maxConnections < 1 ? 1 : maxConnections;
  ENetHost* host = enet_host_create(&address, static_cast<std::size_t>(peers), 1, 0, 0);
  if (!host) {
    error = "the port is in use or cannot be opened";
    return nullptr;
  }
  ApplyLimits(host, limits_);
  // A match has at most four players; more connections from one address are refused,
  // so one machine cannot take every slot.
  host->duplicatePeers = kMaxPeersPerAddress;
  SetReceiveBuffer(host->socket, limits_.receiveBufferBytes);
  AcquireEnet();  // held by the server transport
  return enet_link::MakeServer(host, limits_);
}

std::unique_ptr<ClientTransport> EnetTransport::Connect(std::string_view hostName, std::uint16_t port,
                                                        std::string& error) {
  if (!initialised_) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetAddress address;
  address.port = port;
  const std::string name(hostName);
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    error = "the host name \"" + name + "\" cannot be resolved";
    return nullptr;
  }
  ENetAddress local;
  local.host = ENET_HOST_ANY;
  // Port 0 lets the system pick a free port; `local` is passed on only when a client bind address
  // is set.
  local.port = 0;
  if (!limits_.clientBindAddress.empty() && enet_address_set_host_ip(&local, limits_.clientBindAddress.c_str()) != 0) {
    error = "\"" + limits_.clientBindAddress + "\" is not an IP address";
    return nullptr;
  }
  ENetHost* host = enet_host_create(limits_.clientBindAddress.empty() ? nullptr : &local, 1, 1, 0, 0);
  if (!host) {
    error = "no local socket could be opened";
    return nullptr;
  }
  ApplyLimits(host, limits_);
  // This only starts the attempt; the outcome arrives later as an event. kProtocolTag travels with
  // the connect request to the server.
  ENetPeer* peer = enet_host_connect(host, &address, 1, kProtocolTag);
  if (!peer) {
    // No transport owns the host yet, so it has to be destroyed here.
    enet_host_destroy(host);
    error = "the connection could not be started";
    return nullptr;
  }
  AcquireEnet();
  return enet_link::MakeClient(host, peer, limits_);
}

}  // namespace vq
