#pragma once
// Whether the internet is reachable, for the cloud features: a ping to a well-known
// public address (a scene setting, from the preferences) about once a second.
// `HasInternet` is false until the first ping finishes.
#include <memory>
#include <string>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Routine.hpp"

namespace vq {
class Ping;
}

namespace velquor {

class ConnectionChecker : public vq::Component {
 public:
  static constexpr float kProbeIntervalSeconds = 1.0f;

  std::string address;  // scene setting: the address pinged
  bool HasInternet = false;

  static vq::Ref<ConnectionChecker>& Instance();

  ConnectionChecker();
  ~ConnectionChecker() override;
  void Awake() override;
  void Start() override;

 private:
  vq::Routine Probe();
  std::unique_ptr<vq::Ping> ping_;
};

}  // namespace velquor
