/*
 * Lets a host answer search requests on the network and lets a searching device collect those
 * answers. One endpoint serves both roles: it exists only after Awake has accepted this object as
 * the one to keep, and Update has to poll it. Requests are decoded, judged by ProcessRequest and
 * answered or ignored. Answers are decoded, cleaned and given the sender's address by
 * ProcessResponse before the server list and onServerFound receive them.
 */
#include "lobby/NetworkDiscovery.hpp"

#include "core/MatchCapacity.hpp"
#include "core/PlayerList.hpp"
#include "lobby/ServersList.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "platform/runtime/PeerText.hpp"
#include "platform/runtime/Device.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerName.hpp"

namespace velquor {

namespace {
// The host's name in its answers: the name above its own vehicle, as names are kept.
std::string HostPlayerName() {
  // Without an own vehicle or a name on it, an empty string goes through BoundName.
  const Player* own = Player::Instance().get();
  const PlayerName* name = own ? own->gameObject().GetComponent<PlayerName>() : nullptr;
  return PlayerName::BoundName(name ? name->DisplayName() : std::string());
}
}  // namespace

vq::Ref<NetworkDiscovery>& NetworkDiscovery::Instance() { return vq::ClassInstance<NetworkDiscovery>(); }

void NetworkDiscovery::Awake() {
  // A duplicate stops here and never gets an endpoint, which is why the other methods test
  // endpoint_ first.
  if (!vq::KeepFirstAcrossLoads(*this, Instance())) return;
  endpoint_.emplace(device().log());
  // The callbacks hold a reference that can be tested rather than a bare this, and do nothing once
  // it yields null.
  const vq::Ref<NetworkDiscovery> self(this);
  endpoint_->onRequest = [self](std::span<const std::uint8_t> message,
                                const vq::UdpEndpoint& from) -> std::optional<std::vector<std::uint8_t>> {
    NetworkDiscovery* discovery = self.get();
    const auto request = DiscoveryRequest::Read(message);
    if (!discovery || !request) return std::nullopt;
    const auto answer = discovery->ProcessRequest(*request, from);
    if (!answer) return std::nullopt;
    return answer->Write();
  };
  endpoint_->onResponse = [self](std::span<const std::uint8_t> message, const vq::UdpEndpoint& from) {
    NetworkDiscovery* discovery = self.get();
    if (!discovery) return;
    auto response = DiscoveryResponse::Read(message);
    if (!response) {
      if (!discovery->reportedBadResponse_)
        discovery->device().log().Warning("discovery: ignored a malformed answer from {}", from.ToString());
      // Set after the first bad answer, so a device that keeps sending them cannot fill the log.
      discovery->reportedBadResponse_ = true;
      return;
    }
    discovery->ProcessResponse(std::move(*response), from);
  };
}

void NetworkDiscovery::OnDestroy() {
  if (endpoint_) endpoint_->Stop();
}

void NetworkDiscovery::Update() {
  // Unscaled time keeps discovery running at its normal pace when game time is slowed or stopped.
  if (endpoint_) endpoint_->Poll(device().clock().unscaledTime());
}

// The settings are taken as each role starts.
void NetworkDiscovery::AdvertiseServer() {
  if (!endpoint_) return;
  endpoint_->settings = settings;
  endpoint_->Advertise();
}

void NetworkDiscovery::StartDiscovery() {
  if (!endpoint_) return;
  endpoint_->settings = settings;
  endpoint_->StartSearching(GetRequest().Write());
}

void NetworkDiscovery::StopDiscovery() {
  // Ends whichever role is running, advertising or searching, as both share the endpoint.
  if (endpoint_) endpoint_->Stop();
}

bool NetworkDiscovery::isAdvertising() const { return endpoint_ && endpoint_->advertising(); }
bool NetworkDiscovery::isSearching() const { return endpoint_ && endpoint_->searching(); }

// Returning nullopt means that no answer is sent, so the searching device does not learn of this
// host from the request.
std::optional<DiscoveryResponse> NetworkDiscovery::ProcessRequest(const DiscoveryRequest&, const vq::UdpEndpoint&) {
  vq::NetworkManager& net = vq::NetworkManager::Of(device());
  // A single-player match is never advertised, even by a device that advertised an
  // earlier game; and a host still loading has no vehicle to answer for.
  if (!net.serverActive() || MatchCapacity() <= 1 || !Player::Instance()) return std::nullopt;
  const PlayerList* roster = PlayerList::Instance().get();
  DiscoveryResponse response;
  // The host part is only a placeholder: the receiver replaces it in ProcessResponse and keeps the
  // port.
  response.uri = vq::MakeNetUri({"localhost", net.settings.port});
  response.serverName = HostPlayerName();
  response.currentPlayersAmount = roster ? static_cast<std::int32_t>(roster->players.size()) : 0;
  response.maxPlayersAmount = MatchCapacity();
  response.version = std::string(vq::ApplicationInfo::Version());
  return response;
}

void NetworkDiscovery::ProcessResponse(DiscoveryResponse response, const vq::UdpEndpoint& endpoint) {
  response.EndPoint = endpoint;
  // The name is the answering host's to choose: kept as names are, whole and bounded.
  response.serverName = PlayerName::BoundName(response.serverName);
  // The version is also text from the network, so it is made valid UTF-8 and limited in length
  // before it is shown or compared.
  response.version = vq::ValidUtf8(response.version, kMaxVersionCharacters);
  // Connect to the address the answer came from, whatever the host calls itself.
  auto address = vq::ParseNetAddress(response.uri);
  if (!address) return;
  // Only the host changes. An answer naming localhost and port 7000 becomes the sender's address
  // with port 7000.
  address->host = endpoint.AddressText();
  response.uri = vq::MakeNetUri(*address);
  if (ServersList* list = ServersList::Instance().get())
    list->OnServerFound(response.uri, response.serverName, response.currentPlayersAmount, response.maxPlayersAmount,
                        response.version);
  if (onServerFound) onServerFound(response);
}

}  // namespace velquor
