#pragma once
// The other seats of a split screen: for seats 2 to K of this window, a device each
// with the game's content, joining the host on 127.0.0.1 over ENet exactly as another
// player's program would (so the host's rules, its capacity and LAN players joining
// the free slots are all unchanged). Seat N keeps its preferences (name, skin, money)
// and saved games in the folder "seatN" inside the first seat's data folder. The
// window steps and draws the seats' devices as its views.
#include <filesystem>
#include <memory>
#include <vector>

namespace vq {
class Device;
}

namespace velquor::app {

struct AppOptions;

class LocalSeats {
 public:
  // Seats 2 to `seats` for the host on the options' port; the first seat is the
  // host's own device.
  LocalSeats(const AppOptions& options, int seats);
  ~LocalSeats();
  LocalSeats(const LocalSeats&) = delete;
  LocalSeats& operator=(const LocalSeats&) = delete;

  // Every seat joins the host; false (with a line on stderr) when one cannot start.
  bool Join();
  // The seats' devices, seat 2 first.
  const std::vector<vq::Device*>& devices() const { return devices_; }
  int seats() const { return static_cast<int>(devices_.size()) + 1; }
  // Seats whose device is in a match with the host.
  int connected() const;

  // Where seat `seat` (2 and up) keeps its data, beside the first seat's.
  static std::filesystem::path SeatFolder(const std::filesystem::path& firstSeatFolder, int seat);

 private:
  struct Seat;
  std::vector<std::unique_ptr<Seat>> seats_;
  std::vector<vq::Device*> devices_;
  unsigned port_ = 0;
};

}  // namespace velquor::app
