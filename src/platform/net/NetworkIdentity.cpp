/*
 * Numbers the networked behaviours under a game object and registers the object with its device's
 * NetworkManager. Awake collects before it registers, so the manager is handed an identity whose
 * behaviours already have their index and back reference.
 */
#include "platform/net/NetworkIdentity.hpp"

#include "platform/net/NetworkBehaviour.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/GameObject.hpp"

namespace vq {

NetworkBehaviour* NetworkIdentity::behaviour(std::size_t index) const {
  return index < behaviours_.size() ? behaviours_[index].get() : nullptr;
}

void NetworkIdentity::Awake() {
  CollectBehaviours();
  NetworkManager::Of(device()).RegisterIdentity(*this);
}

void NetworkIdentity::OnDestroy() {
  // Find may come back empty, and then there is no manager left to unregister from.
  if (NetworkManager* net = device().Find<NetworkManager>()) net->UnregisterIdentity(*this);
}

void NetworkIdentity::CollectBehaviours() {
  if (collected_) return;
  collected_ = true;
  std::vector<NetworkBehaviour*> found = gameObject().GetComponentsInChildren<NetworkBehaviour>(true);
  if (found.size() > kMaxBehaviours) {
    device().log().Error("\"{}\" has {} networked behaviours; only the first {} take part", gameObject().name(),
                         found.size(), kMaxBehaviours);
    found.resize(kMaxBehaviours);
  }
  behaviours_.clear();
  for (std::size_t i = 0; i < found.size(); ++i) {
    NetworkBehaviour* b = found[i];
    // Calls name a behaviour by this position in the search result, so both ends have to find the
    // behaviours in the same order.
    b->index_ = static_cast<int>(i);
    b->identity_ = Ref<NetworkIdentity>(this);
    RemoteCallRegistry::Global().EnsureClassSetUp(*b);
    behaviours_.emplace_back(b);
  }
}

void NetworkIdentity::ResetNetworkState() {
  netId_ = 0;
  owner_ = kNoConnection;
  isServer_ = isClient_ = isLocalPlayer_ = hasAuthority_ = parked_ = false;
}

}  // namespace vq
