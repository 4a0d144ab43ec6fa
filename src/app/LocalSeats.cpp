/*
 * Gives seats 2 and up a device each, fully set up by the constructor before any connection is
 * tried. Join then starts their clients in seat order, and connected() can be polled to see how
 * many are ready. The seats own the devices, while devices_ holds plain pointers to them in the
 * same order, so those pointers are good only while this object lives. Setting up, joining and
 * stopping a seat happen inside a Device::Scope for its device.
 */
#include "LocalSeats.hpp"

#include <cstdio>

#include "AppOptions.hpp"
#include "platform/cloud/SavedGames.hpp"
#include "platform/device/Assets.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "scenes/Discovery.hpp"
#include "scenes/GameScene.hpp"

namespace velquor::app {

namespace {
constexpr float kJoinTimeoutSeconds = 5.0f;
}  // namespace

std::filesystem::path LocalSeats::SeatFolder(const std::filesystem::path& firstSeatFolder, int seat) {
  return firstSeatFolder / fmt::format("seat{}", seat);
}

struct LocalSeats::Seat {
  // The seed is shifted by the seat number, so the seats of one run differ yet repeat from run to
  // run: with seed 7, seat 2 gets 109 and seat 3 gets 110.
  Seat(const AppOptions& options, int seat)
      : device(std::make_unique<vq::Device>(fmt::format("seat{}", seat),
                                            options.seed + 100u + static_cast<unsigned>(seat))) {
    vq::Device::Scope scope(*device);
    vq::Assets::Of(*device).SetRoot(options.assetsDir);
    if (options.language) vq::SystemLanguage::Of(*device).SetOverride(*options.language);
    const std::filesystem::path first =
        options.dataDir ? std::filesystem::path(*options.dataDir) : vq::PreferencesStore::DefaultFolder();
    // With a data folder "d", seat 3 keeps its preferences in "d/seat3" and its saves in
    // "d/seat3/cloud"; a cloud folder "c" moves the saves to "c/seat3".
    const std::filesystem::path folder = SeatFolder(first, seat);
    vq::PreferencesStore& store = device->Get<vq::PreferencesStore>();
    store.Open(folder);
    // A seat that never named its player tells the others apart by its number.
    if (!store.HasKey("PlayerName")) store.SetString("PlayerName", fmt::format("Player {}", seat));
    vq::SavedGames::Of(*device).SetFolder(options.cloudDir ? SeatFolder(*options.cloudDir, seat) : folder / "cloud");
    RegisterGameContent(*device);
    // The seat's menu (after it leaves a match) searches and probes where the first
    // seat's does.
    NetworkOverrides& overrides = NetworkOverrides::Of(*device);
    if (!options.discoveryTargets.empty()) overrides.discoveryTargets = options.discoveryTargets;
    if (options.discoveryPort) overrides.discoveryPort = static_cast<std::uint16_t>(*options.discoveryPort);
    if (options.probeAddress) overrides.probeAddress = *options.probeAddress;
    vq::NetworkManager& net = vq::NetworkManager::Of(*device);
    net.SetTransport(std::make_shared<vq::EnetTransport>());
    ConfigureGameSession(net);
    net.settings.port = static_cast<std::uint16_t>(options.port);
    net.settings.connectTimeout = kJoinTimeoutSeconds;
  }
  ~Seat() {
    {
      // The client stops while its device still exists, and the inner block closes the scope
      // before the device it refers to is destroyed.
      vq::Device::Scope scope(*device);
      vq::NetworkManager::Of(*device).StopClient();
    }
    device.reset();
  }

  std::unique_ptr<vq::Device> device;
};

LocalSeats::LocalSeats(const AppOptions& options, int seats) : port_(static_cast<unsigned>(options.port)) {
  // Seat 1 is the host's own device, so a count of 1 or less creates nothing here.
  for (int seat = 2; seat <= seats; ++seat) {
    seats_.push_back(std::make_unique<Seat>(options, seat));
    devices_.push_back(seats_.back()->device.get());
  }
}

LocalSeats::~LocalSeats() = default;

// Stops at the first client that cannot start; the ones started before it keep running until their
// Seat is destroyed. True means that the clients started, not that the host let them in:
// connected() tells that.
bool LocalSeats::Join() {
  for (vq::Device* device : devices_) {
    vq::Device::Scope scope(*device);
    if (!vq::NetworkManager::Of(*device).StartClient(vq::NetAddress{"127.0.0.1", static_cast<std::uint16_t>(port_)})) {
      std::fprintf(stderr, "velquor: seat %s could not join 127.0.0.1:%u\n", device->name().c_str(), port_);
      return false;
    }
  }
  std::printf("velquor: %d seats on this screen, the others joining 127.0.0.1:%u\n", seats(), port_);
  return true;
}

int LocalSeats::connected() const {
  int n = 0;
  for (vq::Device* device : devices_) n += vq::NetworkManager::Of(*device).clientReady() ? 1 : 0;
  return n;
}

}  // namespace velquor::app
