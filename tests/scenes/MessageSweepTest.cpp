// Real messages of a short match (spawns, deltas, commands, RPCs, captured on the
// in-memory network), each cut at every length and with every byte set to each of its
// 256 values (bytes sampled beyond a message's first ones, so the sweep stays quick):
// each variant is refused or decodes within bounds, and no object the variant does not
// name changes. VELQUOR_WRITE_SEEDS=DIR also writes the captured messages there as seed
// inputs of the game's fuzz targets (`make fuzz-seeds`).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/net/NetworkIdentity.hpp"
#include "support/GameInvariants.hpp"
#include "support/GameTestbed.hpp"
#include "support/GameTraffic.hpp"

namespace {

using vqtest::Bytes;
using vqtest::CapturedMessage;
using vqtest::NetTestbed;

// Bytes at the front of a message are swept whole; beyond them this many positions are.
constexpr std::size_t kWholeBytes = 12;
constexpr std::size_t kSampledBytes = 3;
constexpr std::size_t kSamples = 26;

std::uint32_t CallIdOf(const CapturedMessage& m) {
  if ((m.id != 6 && m.id != 7) || m.bytes.size() < 12) return 0;
  return m.bytes[8] | m.bytes[9] << 8 | m.bytes[10] << 16 | static_cast<std::uint32_t>(m.bytes[11]) << 24;
}

class MessageSweep : public ::testing::Test {
 public:
  void SetUp() override {
    log_ = vqtest::CaptureTraffic(bed_);
    vqtest::SetCapacity(bed_, 3);
    ASSERT_TRUE(bed_.StartAll());
    bed_.StepFrames(240);
    {
      // An enemy comes and goes, for a spawn and a destroy of a run-time object.
      vq::Device::Scope scope(bed_.host());
      vq::GameObject* enemy =
          NetTestbed::Net(bed_.host()).SpawnFromTemplate("Normal", glm::vec3(20, 0, 20), glm::quat(1, 0, 0, 0));
      ASSERT_NE(enemy, nullptr);
      bed_.StepFrames(5);
      bed_.host().Destroy(*enemy);
      bed_.StepFrames(5);
    }
    // Every command of client 1's vehicle, sent as its game would, so each is captured.
    vq::NetworkIdentity* vehicle = bed_.LocalVehicle(bed_.client(0));
    ASSERT_NE(vehicle, nullptr);
    for (const vq::RemoteCall* call : vqtest::AllCommands())
      if (vq::NetworkBehaviour* b = vqtest::BehaviourOfClass(vehicle->gameObject(), call->className)) {
        const Bytes args = vqtest::Arguments(call->signature, vqtest::ArgFlavour::Plain, vehicle->netId());
        log_->messages.push_back({false, bed_.client(0).name(), 6,
                                  vqtest::CallMessage(vq::MessageId::Command, vehicle->netId(),
                                                      static_cast<std::uint8_t>(b->behaviourIndex()), call->id, args)});
      }
    // An RPC of every kind the game has, to the first host object of its class.
    for (const vq::RemoteCall* call : vq::RemoteCallRegistry::Global().All()) {
      if (call->kind != vq::RemoteCallKind::ClientRpc) continue;
      for (vq::NetworkIdentity* identity : bed_.host().FindComponents<vq::NetworkIdentity>())
        if (vq::NetworkBehaviour* b = vqtest::BehaviourOfClass(identity->gameObject(), call->className)) {
          const Bytes args = vqtest::Arguments(call->signature, vqtest::ArgFlavour::Plain, vehicle->netId());
          log_->messages.push_back(
              {true, bed_.host().name(), 7,
               vqtest::CallMessage(vq::MessageId::Rpc, identity->netId(),
                                   static_cast<std::uint8_t>(b->behaviourIndex()), call->id, args)});
          break;
        }
    }
    log_->enabled = false;
    bed_.StepFrames(10);
    for (const auto& d : bed_.devices()) d->log().SetEcho(false);
  }

  // One of each kind first (direction, message, call), then others up to kSamples; only
  // messages client 1 sent or the host sent.
  std::vector<CapturedMessage> Samples() {
    std::vector<CapturedMessage> picked, rest;
    std::set<std::tuple<bool, int, std::uint32_t>> kinds;
    for (const CapturedMessage& m : log_->messages) {
      if (!m.fromHost && m.sender != bed_.client(0).name()) continue;
      if (kinds.insert({m.fromHost, m.id, CallIdOf(m)}).second)
        picked.push_back(m);
      else
        rest.push_back(m);
    }
    std::mt19937 random(3);
    std::shuffle(rest.begin(), rest.end(), random);
    for (const CapturedMessage& m : rest)
      if (picked.size() < kSamples) picked.push_back(m);
    return picked;
  }

  // Feeds one variant where its original went and checks the rules; false on a break.
  bool Feed(const CapturedMessage& original, const Bytes& variant, std::string& problem) {
    vq::Device& device = original.fromHost ? bed_.client(0) : bed_.host();
    vq::Device::Scope scope(device);
    const std::vector<std::uint32_t> named = vqtest::AddressedIds(variant);
    const vq::ConnectionId sender = original.fromHost ? vq::kNoConnection : client_;
    // On the host, a command may rightly reach objects other than the ones it names (a
    // bomb hurts every enemy), but never another player's vehicle; on a client, a
    // message from the host touches only the objects it names.
    auto counts = [&](vq::NetworkIdentity& identity) {
      if (std::find(named.begin(), named.end(), identity.netId()) != named.end()) return false;
      if (original.fromHost) return true;
      return identity.ownerConnection() != vq::kNoConnection && identity.ownerConnection() != sender;
    };
    const std::uint64_t before = vqtest::StateHash(device, counts);
    auto& net = NetTestbed::Net(device);
    if (original.fromHost)
      net.ReceiveOnClient(variant);
    else
      net.ReceiveOnServer(client_, variant);
    if (vqtest::StateHash(device, counts) != before)
      problem = "an object the message does not name changed";
    else
      problem = vqtest::BrokenInvariant(device);
    return problem.empty();
  }

  // game_message_fuzzer: a selector byte (0 to the host from a client, 2 to a client
  // from the host), then the message. game_block_fuzzer: the blocks of every spawn and
  // update, behind its two selector bytes (device and initial or delta, behaviour).
  static void WriteSeeds(const std::filesystem::path& dir, const std::vector<CapturedMessage>& samples,
                         const std::vector<CapturedMessage>& all) {
    int n = 0;
    auto write = [&](const char* target, std::initializer_list<std::uint8_t> prefix,
                     std::span<const std::uint8_t> body) {
      std::filesystem::create_directories(dir / target);
      std::ofstream out(dir / target / ("seed-" + std::to_string(n++)), std::ios::binary);
      for (std::uint8_t b : prefix) out.put(static_cast<char>(b));
      out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    };
    for (const CapturedMessage& m : samples)
      write("game_message_fuzzer", {static_cast<std::uint8_t>(m.fromHost ? 2 : 0)}, m.bytes);
    std::set<std::string> blocks;
    auto block = [&](std::uint8_t selector, std::uint8_t index, std::span<const std::uint8_t> body) {
      if (blocks.size() < 30 && blocks.insert(std::string(body.begin(), body.end())).second)
        write("game_block_fuzzer", {selector, index}, body);
    };
    for (const CapturedMessage& m : all) {
      std::size_t at = vq::kMessageHeaderBytes;
      std::uint8_t count = 0;
      if (m.id == static_cast<std::uint8_t>(vq::MessageId::Update) && m.bytes.size() > at + 5) {
        // u32 netId, u8 count, count x (u8 index, u16 length, delta block)
        count = m.bytes[at + 4];
        at += 5;
        for (std::uint8_t i = 0; i < count && at + 3 <= m.bytes.size(); ++i) {
          const std::size_t length = m.bytes[at + 1] | std::size_t{m.bytes[at + 2]} << 8;
          if (at + 3 + length > m.bytes.size()) break;
          block(1, m.bytes[at], std::span(m.bytes).subspan(at + 3, length));
          at += 3 + length;
        }
      } else if (m.id == static_cast<std::uint8_t>(vq::MessageId::Spawn) && m.bytes.size() > at + 10) {
        // u32 netId, u32 sceneId, string template, vec3, quat, u8 flags, u8 count,
        // count x (u16 length, initial block)
        at += 8;
        const std::size_t name = m.bytes[at] | std::size_t{m.bytes[at + 1]} << 8;
        at += 2 + (name > 0 ? name - 1 : 0) + 12 + 16 + 1;
        if (at >= m.bytes.size()) continue;
        count = m.bytes[at++];
        for (std::uint8_t i = 0; i < count && at + 2 <= m.bytes.size(); ++i) {
          const std::size_t length = m.bytes[at] | std::size_t{m.bytes[at + 1]} << 8;
          if (at + 2 + length > m.bytes.size()) break;
          block(3, i, std::span(m.bytes).subspan(at + 2, length));
          at += 2 + length;
        }
      }
    }
  }

  NetTestbed bed_{vqtest::GameTestbedOptions(2)};
  std::shared_ptr<vqtest::CaptureLog> log_;
  vq::ConnectionId client_ = vq::kNoConnection;
};

TEST_F(MessageSweep, EveryCutAndEveryByteValueIsRefusedOrDecodesWithinBounds) {
  client_ = vqtest::ConnectionOf(bed_, bed_.LocalVehicle(bed_.client(0))->netId());
  ASSERT_NE(client_, vq::kNoConnection);
  const std::vector<CapturedMessage> samples = Samples();
  // Every kind of message the match sends is among them.
  std::set<std::pair<bool, int>> kinds;
  for (const CapturedMessage& m : samples) kinds.insert({m.fromHost, m.id});
  for (auto kind : {std::pair{true, 1}, {true, 3}, {true, 5}, {false, 2}, {false, 6}})
    EXPECT_TRUE(kinds.count(kind)) << (kind.first ? "host" : "client") << " message " << kind.second;
  EXPECT_TRUE(kinds.count({true, 7})) << "no RPC";
  EXPECT_TRUE(kinds.count({true, 4})) << "no destroy";

  if (const char* dir = std::getenv("VELQUOR_WRITE_SEEDS")) WriteSeeds(dir, samples, log_->messages);

  std::mt19937 random(11);
  int variants = 0;
  for (const CapturedMessage& m : samples) {
    SCOPED_TRACE(std::string(m.fromHost ? "host " : "client ") + vq::MessageName(m.id) + " of " +
                 std::to_string(m.bytes.size()) + " bytes");
    std::string problem;
    for (std::size_t length = 0; length < m.bytes.size(); ++length) {
      const Bytes cut(m.bytes.begin(), m.bytes.begin() + static_cast<std::ptrdiff_t>(length));
      ++variants;
      ASSERT_TRUE(Feed(m, cut, problem)) << "cut at " << length << ": " << problem;
    }
    // A Scene message stands for every object at once (the client loads that scene, or
    // ends its session with a line when it has no such scene): only its cuts, which are
    // all refused, are swept here.
    if (m.id == static_cast<std::uint8_t>(vq::MessageId::Scene)) continue;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < m.bytes.size(); ++i)
      if (i < kWholeBytes) positions.push_back(i);
    for (std::size_t k = 0; k < kSampledBytes && m.bytes.size() > kWholeBytes; ++k)
      positions.push_back(kWholeBytes + random() % (m.bytes.size() - kWholeBytes));
    for (std::size_t at : positions)
      for (int value = 0; value < 256; ++value) {
        if (value == m.bytes[at]) continue;
        Bytes flipped = m.bytes;
        flipped[at] = static_cast<std::uint8_t>(value);
        ++variants;
        ASSERT_TRUE(Feed(m, flipped, problem)) << "byte " << at << " set to " << value << ": " << problem;
      }
    // The device stays usable: a frame on every device between messages.
    bed_.StepFrames(1);
  }
  EXPECT_GT(variants, 1000);
}

}  // namespace
