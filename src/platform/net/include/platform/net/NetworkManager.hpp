#pragma once
// The session manager and network endpoint of one device (device.Get<NetworkManager>()).
// It is a DeviceSystem: at the start of each frame it delivers what arrived (spawns,
// state, destroys, commands, client RPCs); at the end it sends each behaviour's
// changed variables at its sync interval and flushes the frame's messages.
//
// Sessions: StartHost (a server plus this device's own client, which sends commands
// and receives RPCs through the same message path as a remote client), StartServer,
// StartClient (address or URI), StopClient, StopServer, StopHost. Starting loads the
// online scene; when a client has loaded it the host creates that connection's
// player object from the player template and spawns it owned by that connection. A
// device that leaves has its player object destroyed everywhere; a client whose connection drops,
// or is refused, stops and loads the offline scene. With `settings.rejoinSeconds` set,
// a lost connection's player object is parked instead and its device, which keeps
// trying the same host for that long, gets the same object back (see RejoinTokens).
//
// Networked objects in a scene (one GameState, ...) are matched across devices by
// their order in the scene: a pure client keeps them inactive until the host spawns
// them. Objects built at run time come from named templates; each client builds its
// own copy from the same template.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/net/RemoteCalls.hpp"
#include "platform/net/Transport.hpp"
#include "platform/runtime/DeviceSystem.hpp"
#include "platform/runtime/Ref.hpp"

namespace vq {

class Device;
class GameObject;
class Admission;
class BadInputLog;
class ClientLink;
class ClientReplication;
class NetworkBehaviour;
class NetworkIdentity;
class RemoteCallResolver;
class Replication;

class NetworkManager final : public DeviceSystem, public NetIdResolver {
 public:
  explicit NetworkManager(Device& device);
  ~NetworkManager() override;
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  static NetworkManager& Of(Device& device);
  static NetworkManager& Current();

  struct Settings {
    std::string onlineScene;     // the game scene; empty: stay in the scene that is loaded
    std::string offlineScene;    // the menu; empty: stay where the device is
    std::string playerTemplate;  // one per connection; empty: no player objects
    std::uint16_t port = kDefaultGamePort;
    int maxConnections = 16;  // remote players in the match at once
    // Transport slots beyond maxConnections, for joiners still being checked: connections
    // that never finish joining cannot keep a real player out while they time out.
    int spareConnections = 56;
    float readyTimeout = 6.0f;  // seconds a joined connection has to load the scene and say Ready
    // The door, against connections that join and never say Ready (a flood reopening
    // them as fast as they go): while fewer than `freeSlotReserve` slots (at most half)
    // are free, or one address has more than `maxJoiningPerAddress` connections not
    // yet ready, the one idle longest beyond `normalLoadSeconds` gives way, without a
    // word. A device still loading the scene is never picked, and bots and seats on
    // one machine (`--bots 3`, `--local 4`) load side by side. The reserve is more
    // than the slots the transport keeps free of handshakes (EnetLimits::
    // freeSlotReserve, 16), so a joiner's handshake has room beside a flood's.
    float normalLoadSeconds = 1.5f;
    int maxJoiningPerAddress = 3;
    int freeSlotReserve = 24;
    // Commands taken from one connection per frame; honest play sends a few. The excess
    // is dropped with one counted warning.
    int maxCommandsPerFrame = 1024;
    float connectTimeout = 5.0f;    // seconds a client waits for the host to answer
    std::size_t maxObjects = 4096;  // copies a client accepts from the host
    // A spawn farther than this from the origin on any axis is refused: no object
    // of a match goes there, and physics and navigation are undone by such poses.
    float spawnLimit = 10000.0f;
    std::size_t flushBytes = 16 * 1024;  // a frame's messages are packed up to this size
    // Seconds a lost connection's player object waits, parked, for its device to come back
    // (0: no rejoining, a lost connection's objects go at once). A client tries the
    // same host again for as long, one try every `reconnectInterval`.
    float rejoinSeconds = 0.0f;
    float reconnectInterval = 1.0f;
  };
  Settings settings;
  // Where the host places a connection's new player object; `index` counts player
  // objects made so far in this session. Unset: the origin.
  std::function<std::pair<glm::vec3, glm::quat>(ConnectionId connection, int index)> playerStartPose;

  // The transport both the server and the client use (in-memory or ENet).
  void SetTransport(std::shared_ptr<Transport> transport) { transport_ = std::move(transport); }
  Transport* transport() const { return transport_.get(); }

  // Sessions. Each returns false, with a log line, when it cannot start.
  bool StartHost();
  bool StartServer();
  bool StartClient(const NetAddress& address);
  bool StartClient(std::string_view addressOrUri);
  void StopClient();
  void StopServer();
  void StopHost();

  // Where this device stands in a session. Every accessor below reads from it.
  enum class Mode : std::uint8_t {
    Off,
    Server,       // a dedicated server: no client of its own
    HostLoading,  // a server with its own client, still loading the online scene
    Host,         // a server with its own client, in the match
    Connecting,   // a pure client waiting for the host to answer
    Loading,      // a pure client connected to the host, loading its scene
    Client,       // a pure client in the match (commands may be sent)
  };
  Mode mode() const { return mode_; }

  bool serverActive() const { return mode_ == Mode::Server || isHost(); }
  bool clientActive() const { return isHost() || isPureClient(); }
  bool clientConnected() const { return clientActive() && mode_ != Mode::Connecting; }
  // Connected and the online scene is loaded (commands may be sent).
  bool clientReady() const { return mode_ == Mode::Host || mode_ == Mode::Client; }
  // A server with its own local client: the host of a match.
  bool isHost() const { return mode_ == Mode::HostLoading || mode_ == Mode::Host; }
  bool isPureClient() const { return mode_ == Mode::Connecting || mode_ == Mode::Loading || mode_ == Mode::Client; }

  // Server: builds the template at the pose and spawns it on every client; `owner`
  // gets authority over it. nullptr (with a log line) on failure.
  GameObject* SpawnFromTemplate(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                                ConnectionId owner = kNoConnection);
  // Server: spawns an object built with Device::Instantiate (its template is the root's
  // name). Destroying the object on the host removes it everywhere.
  bool Spawn(GameObject& object, ConnectionId owner = kNoConnection);

  NetworkIdentity* FindIdentity(std::uint32_t netId) const;
  NetworkIdentity* ResolveNetId(std::uint32_t netId) const override { return FindIdentity(netId); }
  std::size_t spawnedCount() const;
  // Server: every connection (the host's own as kLocalConnection).
  std::vector<ConnectionId> connections() const;
  std::size_t connectionCount() const;
  NetworkIdentity* playerOf(ConnectionId connection) const;
  // Server: player objects parked now, waiting for their devices to come back.
  std::size_t parkedCount() const;

  // A pure client's way back after a drop. Reconnecting: the link is gone and the
  // device tries the same host again (no player object meanwhile); Rejoined: it is
  // back with the player object it had; Fresh: it is back, but the host no longer held
  // that object.
  enum class RejoinState : std::uint8_t { None, Reconnecting, Rejoined, Fresh };
  RejoinState rejoinState() const;
  static const char* RejoinStateName(RejoinState state);
  // Server: closes a remote connection at the end of this frame, after this frame's
  // messages to it are sent (a refusal's reason reaches the device before the close),
  // freeing its transport slot. The host's own connection is never closed.
  void CloseAfterFlush(ConnectionId connection, std::string_view reason);

  struct Traffic {
    std::uint64_t bytesSent = 0;  // packets handed to the transport (our framing included)
    std::uint64_t bytesReceived = 0;
    std::uint64_t messagesSent = 0;
    std::uint64_t messagesReceived = 0;
    std::uint64_t messagesDropped = 0;  // bad input, refused commands
    std::uint64_t stateBytesSent = 0;   // behaviour blocks alone (spawns and deltas), per receiver
  };
  const Traffic& traffic() const { return traffic_; }
  // The transport's own counts (with its headers), server and client side together.
  TransportStats transportStats() const;
  // Server: the transport's resends to one connection so far.
  std::uint64_t packetsResentTo(ConnectionId connection) const;

  // Called on the main thread inside the device's frame.
  std::function<void(ConnectionId)> onServerConnect;
  std::function<void(ConnectionId)> onServerDisconnect;
  std::function<void()> onClientConnect;
  std::function<void()> onClientDisconnect;
  // Server: a lost connection's player object is parked (the game stills it).
  std::function<void(NetworkIdentity&)> onPlayerParked;

  // Server, inside a command's handler: the command, well formed, asks for what no
  // honest device sends (damage no weapon deals, a revive nobody made). It is refused
  // as a malformed message is: a strike against its sender, which is cut off when it
  // keeps at it, and a line within the sender's rate-limited budget. Outside a
  // command it is a plain warning.
  void RefuseCommand(std::string_view reason);

  // Feeds bytes to the message decoder as if they had arrived from `connection` (on
  // the server) or from the host (on the client). For tests and fuzzing.
  void ReceiveOnServer(ConnectionId connection, std::span<const std::uint8_t> packet);
  void ReceiveOnClient(std::span<const std::uint8_t> packet);

  // Used by NetworkIdentity and NetworkBehaviour (which checks first that this device
  // may send the call).
  void RegisterIdentity(NetworkIdentity& identity);
  void UnregisterIdentity(NetworkIdentity& identity);
  void SendCall(NetworkBehaviour& behaviour, const RemoteCall& call, const NetWriter& args);

  // DeviceSystem.
  void BeginFrame() override;
  void EndFrame() override;
  FrameSection frameSection() const override { return FrameSection::Replication; }
  void SceneUnloading() override;
  void SceneLoaded() override;

 private:
  friend class Admission;
  friend class ClientLink;
  friend class Replication;
  // Which end of a connection a packet arrived at.
  enum class Side : std::uint8_t { Server, Client };

  bool OpenServer();
  void EnterOnlineScene();
  void ServerPoll();
  void ClientPoll();
  void HostReadyForScene();
  void LoadOfflineScene();
  // The one receive loop: splits the packet into messages and hands each to its side.
  void ReceivePacket(Side side, ConnectionId from, std::span<const std::uint8_t> packet);
  void HandleOnServer(ConnectionId from, std::uint8_t id, NetReader& reader);
  void HandleOnClient(std::uint8_t id, NetReader& reader);
  bool StillReceiving(Side side, ConnectionId from);

  Device& device_;
  std::shared_ptr<Transport> transport_;
  Mode mode_ = Mode::Off;
  std::unique_ptr<ServerTransport> server_;
  NetWriter localToServer_;  // the host's own client's messages to its server

  std::unique_ptr<BadInputLog> badInput_;
  std::unique_ptr<Replication> replication_;
  std::unique_ptr<ClientReplication> copies_;  // a pure client's side of it
  std::unique_ptr<RemoteCallResolver> calls_;
  std::unique_ptr<Admission> admission_;  // the server's connections
  std::unique_ptr<ClientLink> client_;    // a pure client's link to its host
  Traffic traffic_;
  std::vector<TransportEvent> events_;
};

}  // namespace vq
