#pragma once
// A UDP relay between players and a host on loopback, for the network measurements:
// it loses, delays, reorders and duplicates datagrams each way as its faults say. Each
// player gets an upstream socket on an address of its own (127.0.0.<first>, <first>+1,
// ...), so the host sees them as separate machines. Everything stays on 127.0.0.x.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace benchnet {

inline sockaddr_in Loopback(const char* ip, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

struct LinkFaults {
  double loss = 0.0;       // share of datagrams dropped
  double delay = 0.0;      // seconds every datagram is held
  double reorder = 0.0;    // share held a little longer, so later ones overtake them
  double duplicate = 0.0;  // share sent twice
};

struct RelaySetup {
  std::uint16_t listenPort = 0;  // where the players send
  std::uint16_t hostPort = 0;    // the host on 127.0.0.1
  LinkFaults faults;
  int firstUpstreamHost = 30;  // players appear as 127.0.0.<this + index>
  std::size_t maxPlayers = 16;
  unsigned seed = 1;
};

class LossyRelay {
 public:
  explicit LossyRelay(const RelaySetup& setup) : setup_(setup) {
    listen_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback("127.0.0.1", setup.listenPort);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    host_ = Loopback("127.0.0.1", setup.hostPort);
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    thread_.join();
    close(listen_);
    for (auto& [key, up] : upstream_) close(up.fd);
  }
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  // Drops everything to and from the n-th player to connect, from now on.
  void Silence(int index) { silenced_ = index; }
  // While false, datagrams only take the delay: no loss, reordering or duplicates.
  std::atomic<bool> faulty{true};

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr double kReorderExtra = 0.030;    // how much longer a reordered one waits
  static constexpr double kDuplicateAfter = 0.005;  // when the copy follows

  struct Upstream {
    int fd = -1;
    sockaddr_in player{};
    int index = 0;
  };
  struct Pending {
    int fd;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
  };

  double Now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  // Draws only for the faults in use, so a relay with fewer faults sees the same
  // random sequence as before they were added.
  bool Chance(double share) { return faulty && share > 0.0 && coin_(random_) < share; }

  void Forward(int fd, const sockaddr_in& to, std::size_t n, int index) {
    const LinkFaults& f = setup_.faults;
    if (index == silenced_ || Chance(f.loss)) return;
    double due = Now() + f.delay;
    if (Chance(f.reorder)) due += kReorderExtra;
    Pending p{fd, to, std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + static_cast<long>(n))};
    if (Chance(f.duplicate)) queue_.emplace(due + kDuplicateAfter, p);
    queue_.emplace(due, std::move(p));
  }

  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      std::vector<Upstream*> order;
      for (auto& [key, up] : upstream_) {
        fds.push_back({up.fd, POLLIN, 0});
        order.push_back(&up);
      }
      int wait = 5;
      if (!queue_.empty()) wait = std::clamp(static_cast<int>((queue_.begin()->first - Now()) * 1000.0), 0, 5);
      poll(fds.data(), fds.size(), wait);
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            recvfrom(listen_, buffer_.data(), buffer_.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n > 0) {
          const std::uint64_t key = (std::uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
          auto it = upstream_.find(key);
          if (it == upstream_.end() && upstream_.size() < setup_.maxPlayers) {
            Upstream up;
            up.index = static_cast<int>(upstream_.size());
            up.player = from;
            up.fd = socket(AF_INET, SOCK_DGRAM, 0);
            const std::string ip = "127.0.0." + std::to_string(setup_.firstUpstreamHost + up.index);
            sockaddr_in local = Loopback(ip.c_str(), 0);
            bind(up.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            it = upstream_.emplace(key, up).first;
          }
          if (it != upstream_.end()) Forward(it->second.fd, host_, static_cast<std::size_t>(n), it->second.index);
        }
      }
      for (std::size_t i = 0; i < order.size(); ++i)
        if (fds[i + 1].revents & POLLIN) {
          const ssize_t n = recv(order[i]->fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
          if (n > 0) Forward(listen_, order[i]->player, static_cast<std::size_t>(n), order[i]->index);
        }
      const double now = Now();
      while (!queue_.empty() && queue_.begin()->first <= now) {
        const Pending& p = queue_.begin()->second;
        sendto(p.fd, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        queue_.erase(queue_.begin());
      }
    }
  }

  RelaySetup setup_;
  std::mt19937 random_{setup_.seed};
  std::uniform_real_distribution<double> coin_{0.0, 1.0};
  const Clock::time_point start_ = Clock::now();
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
  int listen_ = -1;
  sockaddr_in host_{};
  std::map<std::uint64_t, Upstream> upstream_;
  std::multimap<double, Pending> queue_;  // by due time
  std::atomic<int> silenced_{-1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace benchnet
