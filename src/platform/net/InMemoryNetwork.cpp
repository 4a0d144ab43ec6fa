/*
 * Simulates a network inside one process. Each link has two pipes, one per direction: sends push
 * packets stamped with a delivery time, and polls drain those whose time has come by the network's
 * clock `now_`. Both ends share the link, so a client can still read what was queued after the
 * server end has gone. A Disconnected packet ends a pipe: draining stops there and the polling
 * side treats the link as closed. Buffers of handled events return through Recycle and are used
 * again by Push.
 */
#include "platform/net/InMemoryNetwork.hpp"

#include <algorithm>

namespace vq {

namespace {

using Kind = TransportEvent::Kind;

// The server end of one listener's links. A connection exists here only while its link is in
// `listener_->links`; once erased, sends and closes for that id do nothing.
class InMemoryServer final : public ServerTransport {
 public:
  InMemoryServer(std::shared_ptr<InMemoryNetwork> net, std::shared_ptr<InMemoryNetwork::Listener> listener)
      : net_(std::move(net)), listener_(std::move(listener)) {}
  ~InMemoryServer() override {
    // On a severed link the goodbye queues behind the timeout's Disconnected, where the client
    // stops reading, so that client still sees only the timeout.
    for (auto& link : listener_->links) net_->PushGoodbye(link->toClient);
    listener_->links.clear();
    listener_->open = false;
    net_->RemoveListener(listener_.get());
  }

  void Send(TransportConnection connection, std::span<const std::uint8_t> packet) override {
    // An oversized packet is dropped without an error and is not counted in the stats.
    if (packet.size() > kMaxPacketBytes) return;
    if (auto* link = Find(connection); link && !link->severed) {
      net_->Push(link->toClient, Kind::Data, packet);
      stats_.bytesSent += packet.size();
      ++stats_.packetsSent;
    }
  }
  void Disconnect(TransportConnection connection) override { Close(connection, true); }
  void Drop(TransportConnection connection) override { Close(connection, false); }
  void Abandon(TransportConnection connection) override {
    auto& links = listener_->links;
    auto it = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l->serverSideId == connection; });
    if (it == links.end()) return;
    net_->Abandon(**it);
    links.erase(it);
  }
  void Poll(std::vector<TransportEvent>& events) override {
    auto& links = listener_->links;
    // Erasing a link moves the next one into slot `i`, so `i` advances only when the link stays.
    for (std::size_t i = 0; i < links.size();) {
      // The caller's vector may already hold events, from earlier links among others; only those
      // added from here on are counted and labelled for this link.
      const std::size_t before = events.size();
      const bool closed = net_->Drain(links[i]->toServer, links[i]->serverSideId, events);
      for (std::size_t e = before; e < events.size(); ++e) {
        if (events[e].kind == Kind::Data) {
          stats_.bytesReceived += events[e].data.size();
          ++stats_.packetsReceived;
        }
        // Drain knows only the connection id, so the client's address is filled in here.
        if (events[e].kind == Kind::Connected) events[e].peer = links[i]->clientAddress;
      }
      if (closed)
        links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
  }
  void Recycle(std::vector<TransportEvent>& events) override { net_->Recycle(events); }
  void Flush() override {}
  TransportStats stats() const override { return stats_; }

 private:
  // The link leaves the server at once, so data the client sent that is still in `toServer` is not
  // delivered. The client still gets the packets queued earlier, because the Disconnected goes
  // behind them. A severed link gets nothing more, as its pipe already ends in a Disconnected.
  void Close(TransportConnection connection, bool goodbye) {
    auto& links = listener_->links;
    auto it = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l->serverSideId == connection; });
    if (it == links.end()) return;
    if (!(*it)->severed) {
      if (goodbye)
        net_->PushGoodbye((*it)->toClient);
      else
        net_->Push((*it)->toClient, Kind::Disconnected, {});
    }
    links.erase(it);
  }
  InMemoryNetwork::Link* Find(TransportConnection connection) {
    for (auto& l : listener_->links)
      if (l->serverSideId == connection) return l.get();
    return nullptr;
  }
  std::shared_ptr<InMemoryNetwork> net_;
  std::shared_ptr<InMemoryNetwork::Listener> listener_;
  TransportStats stats_;
};

class InMemoryClient final : public ClientTransport {
 public:
  InMemoryClient(std::shared_ptr<InMemoryNetwork> net, std::shared_ptr<InMemoryNetwork::Link> link)
      : net_(std::move(net)), link_(std::move(link)) {}
  ~InMemoryClient() override {
    // The server finds the goodbye in a later Poll, after the usual delay and behind any data sent
    // before.
    if (!closed_ && !link_->severed) net_->PushGoodbye(link_->toServer);
  }

  void Send(std::span<const std::uint8_t> packet) override {
    if (closed_ || link_->severed || packet.size() > kMaxPacketBytes) return;
    net_->Push(link_->toServer, Kind::Data, packet);
    stats_.bytesSent += packet.size();
    ++stats_.packetsSent;
  }
  void Poll(std::vector<TransportEvent>& events) override {
    if (closed_) return;
    const std::size_t before = events.size();
    // A client has a single connection, so its events carry the id 1, whatever `serverSideId` the
    // server uses. Once the Disconnected is drained, later polls and sends do nothing.
    closed_ = net_->Drain(link_->toClient, 1, events);
    for (std::size_t e = before; e < events.size(); ++e)
      if (events[e].kind == Kind::Data) {
        stats_.bytesReceived += events[e].data.size();
        ++stats_.packetsReceived;
      }
  }
  void Recycle(std::vector<TransportEvent>& events) override { net_->Recycle(events); }
  void Flush() override {}
  TransportStats stats() const override { return stats_; }

 private:
  std::shared_ptr<InMemoryNetwork> net_;
  std::shared_ptr<InMemoryNetwork::Link> link_;
  bool closed_ = false;
  TransportStats stats_;
};

class InMemoryTransport final : public Transport {
 public:
  InMemoryTransport(std::shared_ptr<InMemoryNetwork> net, std::string address)
      : net_(std::move(net)), address_(std::move(address)) {}

  std::unique_ptr<ServerTransport> Listen(std::uint16_t port, int maxConnections, std::string& error) override {
    if (net_->FindListener(address_, port)) {
      error = "the port " + std::to_string(port) + " of " + address_ + " is already in use";
      return nullptr;
    }
    auto listener = std::make_shared<InMemoryNetwork::Listener>();
    listener->address = address_;
    listener->port = port;
    listener->maxConnections = maxConnections;
    net_->AddListener(listener);
    return std::make_unique<InMemoryServer>(net_, std::move(listener));
  }

  // Returns a client in both cases and leaves `error` untouched; a refusal shows up as a
  // Disconnected event when the client polls.
  std::unique_ptr<ClientTransport> Connect(std::string_view host, std::uint16_t port, std::string&) override {
    auto link = std::make_shared<InMemoryNetwork::Link>();
    link->clientAddress = address_;
    link->serverAddress = std::string(host);
    auto listener = net_->FindListener(host, port);
    // A limit of 2 with two links present refuses the third client. A link counts from the moment
    // it is added below, before its Connected event is delivered.
    if (!listener || static_cast<int>(listener->links.size()) >= listener->maxConnections ||
        net_->Unplugged(address_) || net_->Unplugged(host)) {
      // Nobody answers (or the server is full): the client learns it after a round trip.
      net_->Push(link->toClient, Kind::Disconnected, {}, net_->conditions().latency);
    } else {
      // Ids count up per listener, so an id kept after its link closed does not match a newer
      // link.
      link->serverSideId = listener->nextId++;
      listener->links.push_back(link);
      net_->Push(link->toServer, Kind::Connected, {});
      // Push adds one latency itself and this adds another: with a latency of 0.05 and no jitter
      // or loss, the client hears after 0.1, the server after 0.05.
      net_->Push(link->toClient, Kind::Connected, {}, net_->conditions().latency);
    }
    net_->AddLink(link);
    return std::make_unique<InMemoryClient>(net_, std::move(link));
  }

 private:
  std::shared_ptr<InMemoryNetwork> net_;
  std::string address_;
};

}  // namespace

std::shared_ptr<InMemoryNetwork> InMemoryNetwork::Create(std::uint32_t seed) {
  // TransportFor uses shared_from_this, which needs the network to be owned by a shared_ptr from
  // the start.
  return std::shared_ptr<InMemoryNetwork>(new InMemoryNetwork(seed));
}

std::shared_ptr<Transport> InMemoryNetwork::TransportFor(std::string address) {
  return std::make_shared<InMemoryTransport>(shared_from_this(), std::move(address));
}

// For a 32-bit draw the shift leaves 24 bits, at most 16777215, so dividing by 2^24 keeps the
// result below 1.0.
double InMemoryNetwork::Random01() { return static_cast<double>(random_() >> 8) / 16777216.0; }

void InMemoryNetwork::Push(Pipe& pipe, TransportEvent::Kind kind, std::span<const std::uint8_t> data,
                           double extraDelay) {
  // With a latency of 0.05, no jitter, a resendDelay of 0.2 and one lost try, the delay is 0.25.
  double delay = conditions_.latency + extraDelay;
  if (conditions_.jitter > 0.0f) delay += conditions_.jitter * Random01();
  // Each lost try costs a resend; the channel is reliable, so the packet gets through.
  for (int tries = 0; tries < 32 && conditions_.loss > 0.0f && Random01() < conditions_.loss; ++tries)
    delay += conditions_.resendDelay;
  // In order: nothing is handed over before the packets sent earlier.
  const double at = std::max(pipe.lastDeliverAt, now_ + delay);
  pipe.lastDeliverAt = at;
  std::vector<std::uint8_t> buffer;
  if (!spareBuffers_.empty()) {
    buffer = std::move(spareBuffers_.back());
    spareBuffers_.pop_back();
  }
  // Room for a typical packet from the start, so buffers passed around a steady match
  // (small commands one way, larger state the other) are not regrown.
  constexpr std::size_t kBufferBytes = 2048;
  if (buffer.capacity() < data.size() || buffer.capacity() < kBufferBytes)
    buffer.reserve(std::max(kBufferBytes, data.size()));
  buffer.assign(data.begin(), data.end());
  pipe.queue.push_back(Packet{at, kind, std::move(buffer)});
}

void InMemoryNetwork::PushGoodbye(Pipe& pipe) {
  Push(pipe, TransportEvent::Kind::Disconnected, {});
  // Push appends, so the packet just added is the last in the queue.
  pipe.queue.back().goodbye = true;
}

void InMemoryNetwork::Recycle(std::vector<TransportEvent>& events) {
  constexpr std::size_t kMaxSpareBuffers = 1024;
  for (TransportEvent& e : events)
    if (e.data.capacity() > 0 && spareBuffers_.size() < kMaxSpareBuffers) spareBuffers_.push_back(std::move(e.data));
  // Buffers not kept, because the spare list is full, are freed here.
  events.clear();
}

bool InMemoryNetwork::Drain(Pipe& pipe, TransportConnection connection, std::vector<TransportEvent>& events) {
  bool closed = false;
  // The small slack absorbs rounding in the summed times, so a packet due exactly now does not
  // wait for another poll.
  while (pipe.head < pipe.queue.size() && pipe.queue[pipe.head].deliverAt <= now_ + 1e-9) {
    // Reading moves `head` instead of erasing from the front. The queue is emptied only once
    // everything in it has been read.
    Packet& p = pipe.queue[pipe.head++];
    events.push_back(TransportEvent{p.kind, connection, std::move(p.data), p.goodbye});
    if (p.kind == TransportEvent::Kind::Disconnected) {
      closed = true;
      break;
    }
  }
  if (pipe.head == pipe.queue.size()) {
    pipe.queue.clear();
    pipe.head = 0;
  }
  return closed;
}

std::shared_ptr<InMemoryNetwork::Listener> InMemoryNetwork::FindListener(std::string_view address,
                                                                         std::uint16_t port) const {
  for (const auto& l : listeners_)
    if (l->open && l->address == address && l->port == port) return l;
  return nullptr;
}

void InMemoryNetwork::RemoveListener(const Listener* listener) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.get() == listener; }),
      listeners_.end());
}

void InMemoryNetwork::Sever(std::string_view address, float timeout) {
  links_.erase(std::remove_if(links_.begin(), links_.end(), [](const auto& w) { return w.expired(); }), links_.end());
  for (auto& weak : links_) {
    auto link = weak.lock();
    // A link already severed keeps its first timeout; severing it again does not postpone the end.
    if (!link || link->severed) continue;
    if (link->clientAddress != address && link->serverAddress != address) continue;
    link->severed = true;
    for (Pipe* pipe : {&link->toServer, &link->toClient}) {
      // Packets on their way are lost in both directions. With `now_` at 12 and a timeout of 5,
      // both ends see Disconnected at 17.
      pipe->queue.clear();
      pipe->head = 0;
      // Keeps anything pushed later from being due before the timeout.
      pipe->lastDeliverAt = now_ + timeout;
      pipe->queue.push_back(Packet{now_ + timeout, TransportEvent::Kind::Disconnected, {}});
    }
  }
}

void InMemoryNetwork::Abandon(Link& link) {
  // The server end is gone at once; the client hears nothing until its timeout.
  link.severed = true;
  // This side gets no Disconnected, because the server transport erases the link right after this
  // call.
  link.toServer.queue.clear();
  link.toServer.head = 0;
  link.toClient.queue.clear();
  link.toClient.head = 0;
  link.toClient.lastDeliverAt = now_ + kAbandonTimeout;
  link.toClient.queue.push_back(Packet{now_ + kAbandonTimeout, TransportEvent::Kind::Disconnected, {}});
}

// Cuts the existing links and makes Connect refuse new ones from or to this address until Replug.
// Replug does not revive links that were cut.
void InMemoryNetwork::Unplug(std::string_view address, float timeout) {
  if (!Unplugged(address)) unplugged_.emplace_back(address);
  Sever(address, timeout);
}

void InMemoryNetwork::Replug(std::string_view address) {
  unplugged_.erase(std::remove(unplugged_.begin(), unplugged_.end(), address), unplugged_.end());
}

bool InMemoryNetwork::Unplugged(std::string_view address) const {
  return std::find(unplugged_.begin(), unplugged_.end(), address) != unplugged_.end();
}

}  // namespace vq
