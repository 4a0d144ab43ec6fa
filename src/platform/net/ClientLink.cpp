/*
 * Runs a client's session with one host as a state machine driven by Poll. Open starts a transport
 * in Connecting, the Connected event moves on to Loading, OnScene loads the scene the host names,
 * and SceneLoaded leads to Ready and Client mode. The mode, the event buffer and the traffic
 * counts live in the NetworkManager and are changed here directly. A drop ends the session or,
 * with a token in hand, enters Reconnecting, where a null transport_ means the client is between
 * tries. Outgoing messages gather in out_ until it fills up or Flush is called.
 */
#include "ClientLink.hpp"

#include <fmt/format.h>

#include "BadInputLog.hpp"
#include "Replication.hpp"
#include "platform/runtime/Device.hpp"

namespace vq {

using Mode = NetworkManager::Mode;
using RejoinState = NetworkManager::RejoinState;

ClientLink::ClientLink(NetworkManager& net, Device& device, Replication& replication, BadInputLog& badInput)
    : net_(net), device_(device), replication_(replication), badInput_(badInput) {}

bool ClientLink::Start(const NetAddress& address) {
  host_ = address;
  // A token is good with the host that gave it only.
  if (token_ && (tokenHost_.host != address.host || tokenHost_.port != address.port)) token_.reset();
  rejoinState_ = RejoinState::None;
  return Open();
}

bool ClientLink::Open() {
  std::string error;
  transport_ = net_.transport_->Connect(host_.host, host_.port, error);
  if (!transport_) {
    device_.log().Error("Couldn't connect to {}: {}", host_.ToString(), error);
    return false;
  }
  net_.mode_ = Mode::Connecting;
  // A new link has shown nothing yet; Ready sets this again if it sends the token.
  tokenShown_ = false;
  connectStartedAt_ = device_.clock().unscaledTime();
  device_.log().Info("Connecting to {}", host_.ToString());
  return true;
}

bool ClientLink::CanRejoin() const { return token_.has_value() && net_.settings.rejoinSeconds > 0.0f; }

void ClientLink::Leave() {
  // Leaving on purpose (the transport says goodbye): the host removes its player
  // object at once, and the token is of no more use.
  token_.reset();
  End(nullptr);
}

// Leaves token_ alone, so after a plain loss a later Start to the same host can still show it. The
// callback and the offline scene come last, when the link, the queue and the object copies are
// already gone.
void ClientLink::End(const char* reason) {
  transport_.reset();  // says goodbye when the link is still up
  net_.mode_ = Mode::Off;
  rejoinState_ = RejoinState::None;
  badInput_.ForgetAll();
  out_.Clear();
  expectedScene_.clear();
  replication_.ClearObjects();
  if (reason)
    device_.log().Warning("{}", reason);
  else
    device_.log().Info("Client stopped");
  if (net_.onClientDisconnect) net_.onClientDisconnect();
  net_.LoadOfflineScene();
}

void ClientLink::BeginReconnect() {
  const double now = device_.clock().unscaledTime();
  transport_.reset();
  out_.Clear();
  expectedScene_.clear();
  badInput_.ForgetAll();
  // The copies go; the scene stays, its networked objects waiting for the host again.
  replication_.ClearObjects();
  replication_.DeactivateSceneObjects();
  net_.mode_ = Mode::Connecting;
  // The grace is counted from the first drop, however many tries fail after it.
  if (rejoinState_ != RejoinState::Reconnecting) {
    // With rejoinSeconds at 30, a first drop at 100 s gives a deadline of 130 s, and a second drop
    // at 110 s, before a token has arrived, leaves it at 130 s.
    reconnectUntil_ = now + static_cast<double>(net_.settings.rejoinSeconds);
    device_.log().Warning("Lost the connection to the host; trying to get back in for {} s",
                          net_.settings.rejoinSeconds);
  }
  rejoinState_ = RejoinState::Reconnecting;
  // Due at once: the next Poll finds no transport and opens one.
  nextTryAt_ = now;
}

void ClientLink::RetryLater(std::string_view why) {
  transport_.reset();
  net_.mode_ = Mode::Connecting;
  nextTryAt_ = device_.clock().unscaledTime() + static_cast<double>(net_.settings.reconnectInterval);
  device_.log().Info("No way back to {} yet ({}); trying again", host_.ToString(), why);
}

void ClientLink::Poll() {
  const double now = device_.clock().unscaledTime();
  if (rejoinState_ == RejoinState::Reconnecting && !transport_) {
    // The deadline is looked at only between tries, so a try already under way when it passes can
    // still succeed or run into its own timeout.
    if (now >= reconnectUntil_) {
      End(fmt::format("Couldn't get back to {} within {} s", host_.ToString(), net_.settings.rejoinSeconds).c_str());
      return;
    }
    if (now < nextTryAt_) return;
    // A transport that cannot even start a try waits its turn like a failed one.
    nextTryAt_ = now + static_cast<double>(net_.settings.reconnectInterval);
    if (!Open()) return;
  }
  std::vector<TransportEvent>& events = net_.events_;
  // Recycle gets the last poll's events while they still hold their contents, so it has to come
  // before the clear.
  if (transport_) transport_->Recycle(events);
  events.clear();
  if (transport_) transport_->Poll(events);
  for (TransportEvent& e : events) {
    // Handling an earlier event may have ended the session, as OnScene does for an unknown scene;
    // the remaining events then no longer matter.
    if (!net_.isPureClient()) return;
    switch (e.kind) {
      case TransportEvent::Kind::Connected:
        net_.mode_ = Mode::Loading;
        device_.log().Info("Connected to {}", host_.ToString());
        if (net_.onClientConnect) net_.onClientConnect();
        break;
      case TransportEvent::Kind::Disconnected:
        if (e.goodbye) token_.reset();  // the host closed on purpose: no way back
        // The order of the cases decides the outcome: a live link with a token starts a reconnect,
        // and a try that fails before connecting is put off to the next interval. After a goodbye
        // the token is gone and neither case applies, so the session ends.
        if (net_.clientConnected() && CanRejoin())
          BeginReconnect();
        else if (rejoinState_ == RejoinState::Reconnecting && !e.goodbye)
          RetryLater(net_.clientConnected() ? "the link dropped again" : "no answer");
        else if (net_.clientConnected())
          End("Lost the connection to the host");
        else
          End(("Couldn't connect to " + host_.ToString()).c_str());
        // Each branch above has dropped the transport, so later events in this batch belong to a
        // dead link.
        return;
      case TransportEvent::Kind::Data:
        net_.traffic_.bytesReceived += e.data.size();
        net_.ReceivePacket(NetworkManager::Side::Client, kNoConnection, e.data);
        break;
      case TransportEvent::Kind::Refused:
        break;
    }
  }
  // The Connected event has moved the mode to Loading by then, so this limit covers the connecting
  // alone and not the scene load after it.
  if (net_.mode_ == Mode::Connecting && transport_ && now - connectStartedAt_ > net_.settings.connectTimeout) {
    if (rejoinState_ == RejoinState::Reconnecting)
      RetryLater("no answer");
    else
      End(("Couldn't connect to " + host_.ToString() + ": no answer").c_str());
  }
}

void ClientLink::Send(MessageId id, std::span<const std::uint8_t> payload) {
  // With flushBytes at 1200 and 1100 bytes queued, a message of 150 bytes with its header would
  // make 1250, so the 1100 go first. A message larger than flushBytes is still queued whole, in an
  // otherwise empty buffer.
  if (out_.size() + kMessageHeaderBytes + payload.size() > net_.settings.flushBytes) HandOver();
  AppendMessage(out_, id, payload);
  ++net_.traffic_.messagesSent;
}

void ClientLink::HandOver() {
  if (out_.size() == 0 || !transport_) return;
  transport_->Send(out_.bytes());
  net_.traffic_.bytesSent += out_.size();
  out_.Clear();
}

void ClientLink::Flush() {
  HandOver();
  if (transport_) transport_->Flush();
}

void ClientLink::SceneLoaded() {
  // expectedScene_ is cleared when a link ends or drops, so a scene loaded for another reason,
  // such as the offline one, doesn't count as Ready.
  if (net_.clientConnected() && device_.scenes().activeSceneName() == expectedScene_) Ready();
}

void ClientLink::Ready() {
  net_.mode_ = Mode::Client;
  // A device the host knows from before shows its token first.
  if (token_) {
    RejoinMessage rejoin;
    rejoin.token = *token_;
    NetWriter w;
    rejoin.Write(w);
    Send(MessageId::Rejoin, w.bytes());
    // Lets OnToken tell the answer to a shown token from the first token of a new player.
    tokenShown_ = true;
  }
  Send(MessageId::Ready, {});
}

void ClientLink::OnScene(NetReader& reader) {
  SceneMessage message;
  if (!message.Read(reader)) {
    badInput_.Drop(kNoConnection, "a Scene message: {}", reader.error());
    return;
  }
  if (!device_.scenes().Contains(*message.scene)) {
    End(("The host's scene \"" + *message.scene + "\" is not known on this device").c_str());
    return;
  }
  // Set before Load, because SceneLoaded compares against it, even should the load finish within
  // the call.
  expectedScene_ = *message.scene;
  net_.mode_ = Mode::Loading;
  device_.scenes().Load(expectedScene_);  // SceneLoaded tells the host we are ready
}

void ClientLink::OnToken(NetReader& reader) {
  TokenMessage message;
  if (!message.Read(reader)) {
    badInput_.Drop(kNoConnection, "a Token message: {}", reader.error());
    return;
  }
  token_ = message.token;
  // Start compares this with the next address to decide whether the token may be kept.
  tokenHost_ = host_;
  const bool handedBack = (message.flags & TokenMessage::kHandedBack) != 0;
  // A first join showed no token and isn't reconnecting, so it only stores the new one. Otherwise
  // the state leaves Reconnecting here, and a later drop gets a full new grace period.
  if (tokenShown_ || rejoinState_ == RejoinState::Reconnecting) {
    rejoinState_ = handedBack ? RejoinState::Rejoined : RejoinState::Fresh;
    device_.log().Info("{}", handedBack ? "Back in the match with the player object from before"
                                        : "Back in the match with a new player object: the host no longer held the old "
                                          "one");
  }
}

}  // namespace vq
