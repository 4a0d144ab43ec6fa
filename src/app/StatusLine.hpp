#pragma once
// The game's part of the status line both runners print once a second: one
// `name=value` field per row of a table, in the table's order. A row may leave its
// field out while it means nothing (`money` without a wallet, `capacity` on a client,
// `at` before any vehicle). A new field is one row here and one in the README's table.
#include <span>
#include <string>

#include "platform/net/NetworkManager.hpp"

namespace vq {
class Device;
}

namespace velquor {
class PlayerList;
}

namespace velquor::app {

// What a field writer reads: the device, its session, the roster, and the bytes the
// session moved since the last line.
struct StatusView {
  vq::Device& device;
  vq::NetworkManager& net;
  const PlayerList* roster;
  std::uint64_t sentPerSecond;
  std::uint64_t receivedPerSecond;
};

struct StatusField {
  const char* name;
  // Writes the value into `value` (empty on entry); false leaves the field out.
  bool (*write)(const StatusView& view, std::string& value);
};

// Every field, in the order a line shows them.
std::span<const StatusField> StatusFields();

class StatusLine {
 public:
  StatusLine(vq::Device& device, vq::NetworkManager& net) : device_(device), net_(net) {}
  // The fields now; the traffic figures count from the previous line.
  std::string Next();

 private:
  vq::Device& device_;
  vq::NetworkManager& net_;
  vq::NetworkManager::Traffic last_;
};

}  // namespace velquor::app
