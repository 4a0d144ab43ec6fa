// Packets of every message kind through the wire's packet layer: the per-connection
// compression alone, and the ENet transport end to end on loopback (compression plus
// packets joined between paced sends), both ways. Every kind MessageName knows is
// covered, so a kind added to the table is covered too. The history the compression
// leans on, and what the layer refuses: bytes that are not a compressed stream of ours,
// a packet that would inflate past the limit, and a joiner of another version.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/EnetTransport.hpp"
#include "Protocol.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/net/PacketCompression.hpp"
#include "support/alloc/AllocationCount.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint8_t> KnownMessageIds() {
  std::vector<std::uint8_t> ids;
  for (int id = 0; id < 256; ++id)
    if (std::strcmp(vq::MessageName(static_cast<std::uint8_t>(id)), "unknown") != 0)
      ids.push_back(static_cast<std::uint8_t>(id));
  return ids;
}

void AppendMessage(Bytes& packet, std::uint8_t id, const Bytes& payload) {
  packet.push_back(id);
  packet.push_back(static_cast<std::uint8_t>(payload.size() & 0xff));
  packet.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  packet.insert(packet.end(), payload.begin(), payload.end());
}

// A frame's packet: one message of every kind (payloads that change from frame to
// frame like poses do, an empty one among them), and a run of repeated updates.
Bytes FramePacket(int frame, std::mt19937& rng) {
  Bytes packet;
  std::uniform_int_distribution<int> byte(0, 255);
  const std::vector<std::uint8_t> ids = KnownMessageIds();
  for (std::size_t k = 0; k < ids.size(); ++k) {
    Bytes payload(k == 1 ? 0 : 4 + k * 7);
    for (std::size_t i = 0; i < payload.size(); ++i)
      payload[i] = i < 4 ? static_cast<std::uint8_t>(frame + i) : static_cast<std::uint8_t>(byte(rng));
    AppendMessage(packet, ids[k], payload);
  }
  for (int i = 0; i < 40; ++i)
    AppendMessage(packet, ids.back(), Bytes{static_cast<std::uint8_t>(i), 1, 2, 3, static_cast<std::uint8_t>(frame)});
  return packet;
}

// The ids of a packet's messages in order, walking its framing; empty when a length
// runs past the end.
std::vector<std::uint8_t> MessageIds(const Bytes& packet) {
  std::vector<std::uint8_t> ids;
  for (std::size_t at = 0; at < packet.size();) {
    if (at + 3 > packet.size()) return {};
    const std::size_t length = packet[at + 1] | (packet[at + 2] << 8);
    if (at + 3 + length > packet.size()) return {};
    ids.push_back(packet[at]);
    at += 3 + length;
  }
  return ids;
}

TEST(PacketFraming, EveryMessageKindRoundTripsThroughTheCompressedStream) {
  ASSERT_GE(KnownMessageIds().size(), 7u);
  std::mt19937 rng(7);
  vq::PacketCompressor compressor;
  vq::PacketDecompressor decompressor;
  Bytes compressed, restored;
  std::size_t raw = 0, sent = 0;
  // Many frames, so later packets lean on the history of earlier ones; one large
  // packet of noise among them, which does not compress at all, and a few empty ones.
  for (int frame = 0; frame < 60; ++frame) {
    Bytes packet = FramePacket(frame, rng);
    // Empty packets now and then, twice in a row too: they must leave the stream in step.
    if (frame % 20 == 10 || frame % 20 == 11) packet.clear();
    if (frame == 30) {
      packet.clear();
      Bytes noise(60000);
      for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
      AppendMessage(packet, KnownMessageIds().front(), noise);
    }
    ASSERT_TRUE(compressor.Compress(packet, compressed));
    ASSERT_TRUE(decompressor.Decompress(compressed, restored, vq::kMaxPacketBytes)) << "frame " << frame;
    ASSERT_EQ(restored, packet) << "frame " << frame;
    raw += packet.size();
    sent += compressed.size();
  }
  EXPECT_LT(sent, raw) << "the repeated framing compresses";
  // A packet of exactly the largest size a connection takes still comes through.
  const Bytes largest(vq::kMaxPacketBytes, 7);
  ASSERT_TRUE(compressor.Compress(largest, compressed));
  ASSERT_TRUE(decompressor.Decompress(compressed, restored, vq::kMaxPacketBytes));
  EXPECT_EQ(restored, largest);
}

// Random bytes, which no history helps to compress.
Bytes Noise(std::size_t size, std::mt19937& rng) {
  Bytes noise(size);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  return noise;
}

// The history a packet leans on reaches back past the last few sends: a packet sent
// again after 12 KB of others costs a few bytes, and so decodes only if the receiving
// end keeps as long a history. A burst longer than the whole history leaves both ends
// in step.
TEST(PacketFraming, APacketFromTwelveKilobytesBackIsFoundAndABurstKeepsBothEndsInStep) {
  std::mt19937 rng(11);
  vq::PacketCompressor compressor;
  vq::PacketDecompressor decompressor;
  Bytes compressed, restored;
  auto roundTrip = [&](const Bytes& packet) {
    ASSERT_TRUE(compressor.Compress(packet, compressed));
    ASSERT_TRUE(decompressor.Decompress(compressed, restored, vq::kMaxPacketBytes));
    ASSERT_EQ(restored, packet);
  };
  const Bytes pose = Noise(3000, rng);
  roundTrip(pose);
  EXPECT_GT(compressed.size(), pose.size() * 9 / 10) << "noise does not compress by itself";
  for (int i = 0; i < 6; ++i) roundTrip(Noise(2000, rng));
  roundTrip(pose);
  EXPECT_LT(compressed.size(), pose.size() / 20) << "the same packet 12 KB later is found in the history";

  roundTrip(Noise(200000, rng));
  roundTrip(pose);
  for (int frame = 0; frame < 20; ++frame) roundTrip(FramePacket(frame, rng));
}

// The transports hand a packet's buffer back for the next one: a reused buffer holds
// exactly the new packet (none of a longer one before it), and one that held a packet
// this large before takes it without new memory.
TEST(PacketFraming, AReusedBufferHoldsExactlyEachPacketAndKeepsItsMemory) {
  std::mt19937 rng(5);
  vq::PacketCompressor compressor;
  vq::PacketDecompressor decompressor;
  Bytes compressed, restored;
  const std::size_t sizes[] = {6000, 40, 0, 6000, 1, 20000, 3000};
  std::size_t largest = 0;
  const std::uint8_t* memory = nullptr;
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const Bytes packet = Noise(size, rng);
    ASSERT_TRUE(compressor.Compress(packet, compressed));
    ASSERT_TRUE(decompressor.Decompress(compressed, restored, vq::kMaxPacketBytes));
    EXPECT_EQ(restored, packet);
    if (size > largest) {
      largest = size;
      memory = restored.data();
    } else if (size > 0) {
      EXPECT_EQ(restored.data(), memory) << "no larger than a packet before it, so no new memory";
    }
  }
}

TEST(PacketFraming, BytesThatAreNotOurStreamAndPacketsPastTheLimitAreRefusedForGood) {
  struct Case {
    const char* what;
    std::function<Bytes()> compressed;
    std::size_t limit;
  };
  const Case cases[] = {
      {"an uncompressed packet", [] { return Bytes{0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa}; }, vq::kMaxPacketBytes},
      {"a packet that inflates past the limit",
       [] {
         vq::PacketCompressor c;
         Bytes out;
         c.Compress(Bytes(vq::kMaxPacketBytes + 1, 0), out);
         return out;
       },
       vq::kMaxPacketBytes},
      // A stream's first packet by hand: the frame's magic number, a descriptor, the
      // window it asks for (2 to the 10 + n), then blocks (3-byte header: size, kind,
      // last).
      {"a stream that asks for a larger window than ours (1 MB)",
       [] { return Bytes{0x28, 0xb5, 0x2f, 0xfd, 0x00, 10 << 3, 4 << 3, 0, 0, 'p', 'o', 's', 'e'}; },
       vq::kMaxPacketBytes},
      {"a stream that ends, which a connection's never does",
       [] { return Bytes{0x28, 0xb5, 0x2f, 0xfd, 0x00, 4 << 3, (4 << 3) | 1, 0, 0, 'p', 'o', 's', 'e'}; },
       vq::kMaxPacketBytes},
  };
  // The hand-made stream is well formed: with our window and a block that fits, it is read.
  {
    vq::PacketDecompressor decompressor;
    Bytes out;
    ASSERT_TRUE(decompressor.Decompress(Bytes{0x28, 0xb5, 0x2f, 0xfd, 0x00, 4 << 3, 4 << 3, 0, 0, 'p', 'o', 's', 'e'},
                                        out, vq::kMaxPacketBytes));
    EXPECT_EQ(out, (Bytes{'p', 'o', 's', 'e'}));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq::PacketDecompressor decompressor;
    Bytes out{1, 2, 3};
    EXPECT_FALSE(decompressor.Decompress(c.compressed(), out, c.limit));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decompressor.failed());
    // The stream cannot be read past a failure: a good packet after it is refused too.
    vq::PacketCompressor fresh;
    Bytes good;
    fresh.Compress(Bytes{1, 0, 0}, good);
    EXPECT_FALSE(decompressor.Decompress(good, out, c.limit));
  }
}

// ----------------------------------------------------------------- over ENet

// Each case runs in a process of its own: the cases' ports are spaced so that the
// processes of neighbouring ids never share one.
std::uint16_t TestPort(int offset) { return static_cast<std::uint16_t>(15000 + (getpid() % 3500) * 4 + offset); }

// Polls both ends (1 ms apart, a bounded number of times) until `done`.
bool PollUntil(vq::ServerTransport& server, vq::ClientTransport& client, std::vector<vq::TransportEvent>& onServer,
               std::vector<vq::TransportEvent>& onClient, const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    std::vector<vq::TransportEvent> events;
    server.Poll(events);
    for (auto& e : events) onServer.push_back(std::move(e));
    events.clear();
    client.Poll(events);
    for (auto& e : events) onClient.push_back(std::move(e));
    server.Flush();
    client.Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Our ENet server and a client of ours connecting to it over loopback.
struct EnetEnds {
  vq::EnetTransport transport{"127.0.0.1"};
  std::unique_ptr<vq::ServerTransport> server;
  std::unique_ptr<vq::ClientTransport> client;
  std::string error;
  // Listens on `port` and connects to it; false (with `error`) when either fails.
  bool Open(std::uint16_t port) {
    server = transport.Listen(port, 4, error);
    if (server) client = transport.Connect("127.0.0.1", port, error);
    return server && client;
  }
};

// A bare ENet peer from 127.0.0.2 connecting to our host on `port` with `tag` as its
// connect data; the host is null when ENet could not make it.
ENetHost* ConnectBarePeer(std::uint16_t port, enet_uint32 tag, ENetPeer*& peer) {
  ENetAddress local{}, address{};
  enet_address_set_host_ip(&local, "127.0.0.2");
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  ENetHost* host = enet_host_create(&local, 1, 1, 0, 0);
  peer = host ? enet_host_connect(host, &address, 1, tag) : nullptr;
  if (host && !peer) {
    enet_host_destroy(host);
    return nullptr;
  }
  return host;
}

// What arrived as data, end to end: joined packets arrive as one, so the bytes (and
// the messages in them) are compared as one run.
Bytes Received(const std::vector<vq::TransportEvent>& events, vq::TransportConnection* from = nullptr) {
  Bytes all;
  for (const auto& e : events)
    if (e.kind == vq::TransportEvent::Kind::Data) {
      all.insert(all.end(), e.data.begin(), e.data.end());
      if (from) *from = e.connection;
    }
  return all;
}

TEST(PacketFraming, EveryMessageKindCrossesTheEnetTransportBothWaysInOrder) {
  EnetEnds ends;
  ASSERT_TRUE(ends.Open(TestPort(1))) << ends.error;
  auto& server = ends.server;
  auto& client = ends.client;

  std::mt19937 rng(11);
  Bytes toServer, toClient;
  std::vector<vq::TransportEvent> onServer, onClient;
  // Handed over before the connection is up: held, then sent in order.
  const Bytes early = FramePacket(0, rng);
  client->Send(early);
  toServer = early;
  vq::TransportConnection connection = 0;
  ASSERT_TRUE(PollUntil(*server, *client, onServer, onClient, [&] {
    for (const auto& e : onServer)
      if (e.kind == vq::TransportEvent::Kind::Connected) connection = e.connection;
    return connection != 0;
  }));
  for (int frame = 1; frame <= 30; ++frame) {
    const Bytes up = FramePacket(frame, rng), down = FramePacket(100 + frame, rng);
    client->Send(up);
    server->Send(connection, down);
    toServer.insert(toServer.end(), up.begin(), up.end());
    toClient.insert(toClient.end(), down.begin(), down.end());
    PollUntil(*server, *client, onServer, onClient, [] { return true; });
  }
  ASSERT_TRUE(PollUntil(*server, *client, onServer, onClient, [&] {
    return Received(onServer).size() >= toServer.size() && Received(onClient).size() >= toClient.size();
  }));
  vq::TransportConnection from = 0;
  EXPECT_EQ(Received(onServer, &from), toServer);
  EXPECT_EQ(from, connection);
  EXPECT_EQ(Received(onClient), toClient);
  EXPECT_EQ(MessageIds(Received(onClient)), MessageIds(toClient));
  EXPECT_FALSE(MessageIds(toClient).empty());
}

// The ends take back the buffers of the packets a frame handled and carry the next
// packets in them, so a steady exchange receives (and sends) without new memory.
TEST(PacketFraming, OverEnetASteadyExchangeTakesNoNewMemory) {
  EnetEnds ends;
  ASSERT_TRUE(ends.Open(TestPort(0))) << ends.error;
  auto& server = ends.server;
  auto& client = ends.client;
  std::vector<vq::TransportEvent> onServer, onClient;
  onServer.reserve(16);
  onClient.reserve(16);
  // Polls both ends, the last poll's events handed back first, until `events` holds
  // one of `kind`; that event, or nullptr.
  auto until = [&](std::vector<vq::TransportEvent>& events, vq::TransportEvent::Kind kind) -> vq::TransportEvent* {
    for (int i = 0; i < 5000; ++i) {
      server->Recycle(onServer);
      server->Poll(onServer);
      client->Recycle(onClient);
      client->Poll(onClient);
      server->Flush();
      client->Flush();
      for (auto& e : events)
        if (e.kind == kind) return &e;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
  };
  const vq::TransportEvent* connected = until(onServer, vq::TransportEvent::Kind::Connected);
  ASSERT_NE(connected, nullptr);
  const vq::TransportConnection connection = connected->connection;
  std::mt19937 rng(3);
  const Bytes up = FramePacket(1, rng), down = FramePacket(2, rng);
  auto exchange = [&] {
    client->Send(up);
    // Each event is read before the next poll takes its buffer back.
    const vq::TransportEvent* atServer = until(onServer, vq::TransportEvent::Kind::Data);
    if (!atServer || atServer->data != up) return false;
    server->Send(connection, down);
    const vq::TransportEvent* atClient = until(onClient, vq::TransportEvent::Kind::Data);
    return atClient && atClient->data == down;
  };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(exchange()) << "warm-up " << i;
  const long before = vqtest::AllocationCount();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(exchange()) << "exchange " << i;
  EXPECT_EQ(vqtest::AllocationCount() - before, 0);
}

// The server's sends run on a thread of their own after each Flush, beside the next
// frame: a call right after a Flush (the next packet, a poll, the counts, a close)
// must find that send over, or the stream, the outbox or ENet is touched by both
// threads at once. Every flush here sends (no pacing), and each is followed at once
// by the next call: the client must get every packet whole and in order.
TEST(PacketFraming, CallsRightAfterAFlushFindTheServersSendDone) {
  vq::EnetLimits limits;
  limits.sendIntervalMs = 0;
  vq::EnetTransport transport("127.0.0.1", limits);
  std::string error;
  auto server = transport.Listen(TestPort(0), 4, error);
  ASSERT_TRUE(server) << error;
  auto client = transport.Connect("127.0.0.1", TestPort(0), error);
  ASSERT_TRUE(client) << error;
  std::vector<vq::TransportEvent> onServer, onClient;
  vq::TransportConnection connection = 0;
  ASSERT_TRUE(PollUntil(*server, *client, onServer, onClient, [&] {
    for (const auto& e : onServer)
      if (e.kind == vq::TransportEvent::Kind::Connected) connection = e.connection;
    return connection != 0;
  }));
  std::mt19937 rng(9);
  Bytes sent;
  for (int i = 0; i < 300; ++i) {
    const Bytes packet = FramePacket(i, rng);
    server->Send(connection, packet);
    sent.insert(sent.end(), packet.begin(), packet.end());
    server->Flush();
    // The next call at a different moment of the send each time: before it starts,
    // while it compresses, while ENet writes to the socket.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(i % 10 * 15);
    while (std::chrono::steady_clock::now() < until) {
    }
    if (i % 3 == 0) server->Poll(onServer);
    client->Poll(onClient);
    client->Flush();
  }
  EXPECT_GT(server->stats().packetsSent, 0u);
  ASSERT_TRUE(
      PollUntil(*server, *client, onServer, onClient, [&] { return Received(onClient).size() >= sent.size(); }));
  EXPECT_EQ(Received(onClient), sent);
  server->Disconnect(connection);
}

// ENet reads at most 256 datagrams per service: a burst of more between two frames
// must still be read to its end in one poll, and a player's packet behind it
// delivered in that poll.
TEST(PacketFraming, OnePollReadsABurstPastEnetsPassAndThePacketBehindIt) {
  EnetEnds ends;
  ASSERT_TRUE(ends.Open(TestPort(0))) << ends.error;
  std::vector<vq::TransportEvent> onServer, onClient;
  auto connected = [&] {
    for (const auto& e : onServer)
      if (e.kind == vq::TransportEvent::Kind::Connected) return true;
    return false;
  };
  ASSERT_TRUE(PollUntil(*ends.server, *ends.client, onServer, onClient, connected));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  onServer.clear();
  ends.server->Poll(onServer);  // whatever the handshake left
  onServer.clear();
  const std::uint64_t before = ends.server->stats().packetsReceived;

  // Stray datagrams (not ENet's: read and dropped), then the player's packet.
  constexpr int kBurst = 600;
  const int junk = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(junk, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(TestPort(0));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::uint8_t stray[4] = {1, 2, 3, 4};
  int sent = 0;
  for (int i = 0; i < kBurst; ++i)
    sent += sendto(junk, stray, sizeof stray, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 4 ? 1 : 0;
  close(junk);
  ASSERT_EQ(sent, kBurst);
  std::mt19937 rng(5);
  const Bytes packet = FramePacket(1, rng);
  ends.client->Send(packet);
  ends.client->Flush();  // the client's first send of the connection goes at once

  ends.server->Poll(onServer);
  EXPECT_GE(ends.server->stats().packetsReceived - before, static_cast<std::uint64_t>(kBurst + 1))
      << "datagrams were left on the socket";
  EXPECT_EQ(Received(onServer), packet);
}

TEST(PacketFraming, APeerWhosePacketsDoNotDecompressIsDroppedWithALine) {
  ASSERT_EQ(enet_initialize(), 0);
  vq::EnetTransport transport("127.0.0.1");
  std::string error;
  const std::uint16_t port = TestPort(2);
  auto server = transport.Listen(port, 4, error);
  ASSERT_TRUE(server) << error;
  // A bare ENet peer with our protocol tag that sends its messages uncompressed.
  ENetPeer* peer = nullptr;
  ENetHost* host = ConnectBarePeer(port, vq::EnetTransport::kProtocolTag, peer);
  ASSERT_NE(host, nullptr);
  bool connected = false, closed = false, sent = false;
  std::vector<vq::TransportEvent> events;
  for (int i = 0; i < 5000 && !closed; ++i) {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
    if (connected && !sent) {
      const Bytes junk{0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9};
      enet_peer_send(peer, 0, enet_packet_create(junk.data(), junk.size(), ENET_PACKET_FLAG_RELIABLE));
      sent = true;
    }
    server->Poll(events);
    server->Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  enet_host_destroy(host);
  enet_deinitialize();
  EXPECT_TRUE(closed) << "the host closed the connection";
  bool line = false, left = false, data = false;
  for (const auto& e : events) {
    const std::string text(e.data.begin(), e.data.end());
    line =
        line || (e.kind == vq::TransportEvent::Kind::Refused && text.find("does not decompress") != std::string::npos);
    left = left || e.kind == vq::TransportEvent::Kind::Disconnected;
    data = data || e.kind == vq::TransportEvent::Kind::Data;
  }
  EXPECT_TRUE(line);
  EXPECT_TRUE(left);
  EXPECT_FALSE(data) << "nothing of the unreadable stream is delivered";
}

// Both ends must come from the same build: their streams are read only by a peer of
// the same protocol version. A connect with another version's tag is closed before
// it becomes a connection.
TEST(PacketFraming, AJoinerOfAnotherVersionIsTurnedAwayAtConnect) {
  ASSERT_EQ(enet_initialize(), 0);
  vq::EnetTransport transport("127.0.0.1");
  std::string error;
  const std::uint16_t port = TestPort(3);
  auto server = transport.Listen(port, 4, error);
  ASSERT_TRUE(server) << error;
  struct Case {
    const char* what;
    enet_uint32 tag;
  };
  const Case cases[] = {
      {"the previous version", vq::EnetTransport::kProtocolTag - 1},
      {"a later version", vq::EnetTransport::kProtocolTag + 1},
      {"no tag", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ENetPeer* peer = nullptr;
    ENetHost* host = ConnectBarePeer(port, c.tag, peer);
    ASSERT_NE(host, nullptr);
    bool closed = false;
    std::vector<vq::TransportEvent> events;
    for (int i = 0; i < 5000 && !closed; ++i) {
      ENetEvent e;
      while (enet_host_service(host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
      server->Poll(events);
      server->Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    enet_host_destroy(host);
    EXPECT_TRUE(closed) << "the host closed it";
    for (const auto& e : events) EXPECT_NE(e.kind, vq::TransportEvent::Kind::Connected);
  }
  enet_deinitialize();
}

}  // namespace
