#pragma once
// A deterministic network inside one process, for a host and its clients stepped in
// lockstep by a test. Each device gets a Transport bound to its own address name; a
// server listens on (name, port) and clients connect to it by that name.
//
// The link under the game channel can be given latency, jitter (which reorders the
// link's packets), and loss; the channel on top stays reliable and ordered, as ENet's
// channel 0 does: a lost packet is sent again after `resendDelay`, and a packet is
// handed over only after every earlier one. Time moves only through Advance(), so a
// run is the same every time for the same seed and conditions.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Transport.hpp"

namespace vq {

struct LinkConditions {
  float latency = 0.0f;      // one-way delay, seconds
  float jitter = 0.0f;       // extra random delay per packet, up to this many seconds
  float loss = 0.0f;         // chance that one try of a packet is lost (0..1)
  float resendDelay = 0.1f;  // a lost try is sent again after this long
};

class InMemoryNetwork : public std::enable_shared_from_this<InMemoryNetwork> {
 public:
  static std::shared_ptr<InMemoryNetwork> Create(std::uint32_t seed = 1);

  void SetConditions(const LinkConditions& conditions) { conditions_ = conditions; }
  const LinkConditions& conditions() const { return conditions_; }
  // Moves the network's clock; packets due by then become visible to Poll().
  void Advance(double seconds) { now_ += seconds; }
  double now() const { return now_; }

  // The transport for the device reachable as `address`.
  std::shared_ptr<Transport> TransportFor(std::string address);
  // Cuts every link of `address` without a goodbye: data in flight is lost and both
  // ends see the connection drop after `timeout` seconds.
  void Sever(std::string_view address, float timeout = 0.5f);
  // Takes `address` off the network until Replug: its links are severed, and while it
  // is off nobody answers its calls, as if a phone had walked out of the Wi-Fi.
  void Unplug(std::string_view address, float timeout = 0.5f);
  void Replug(std::string_view address);
  bool Unplugged(std::string_view address) const;
  // A client whose server forgot it (ServerTransport::Abandon) hears of it this much
  // later, as a timeout.
  static constexpr double kAbandonTimeout = 8.0;

  // Implementation details shared with the transports.
  struct Packet {
    double deliverAt;
    TransportEvent::Kind kind;
    std::vector<std::uint8_t> data;
    bool goodbye = false;
  };
  struct Pipe {
    std::vector<Packet> queue;  // in delivery order
    std::size_t head = 0;
    double lastDeliverAt = 0.0;
  };
  struct Link {
    TransportConnection serverSideId = 0;
    std::string clientAddress;
    std::string serverAddress;
    Pipe toServer;
    Pipe toClient;
    bool severed = false;
  };
  struct Listener {
    std::string address;
    std::uint16_t port = 0;
    int maxConnections = 0;
    std::vector<std::shared_ptr<Link>> links;
    TransportConnection nextId = 1;
    bool open = true;
  };

  void Push(Pipe& pipe, TransportEvent::Kind kind, std::span<const std::uint8_t> data, double extraDelay = 0.0);
  // A close on purpose: the other end sees Disconnected with its goodbye flag.
  void PushGoodbye(Pipe& pipe);
  // Moves due packets of `pipe` into `events` (tagged with `connection`); true when a
  // Disconnected event was among them.
  bool Drain(Pipe& pipe, TransportConnection connection, std::vector<TransportEvent>& events);
  // Keeps the handled events' buffers for the next packets: a steady match allocates nothing.
  void Recycle(std::vector<TransportEvent>& events);
  std::shared_ptr<Listener> FindListener(std::string_view address, std::uint16_t port) const;
  void AddListener(std::shared_ptr<Listener> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveListener(const Listener* listener);
  void AddLink(std::shared_ptr<Link> link) { links_.push_back(std::move(link)); }
  void Abandon(Link& link);

 private:
  explicit InMemoryNetwork(std::uint32_t seed) : random_(seed) {}
  double Random01();

  LinkConditions conditions_;
  double now_ = 0.0;
  std::mt19937 random_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::vector<std::weak_ptr<Link>> links_;
  std::vector<std::vector<std::uint8_t>> spareBuffers_;
  std::vector<std::string> unplugged_;
};

}  // namespace vq
