#pragma once
// Bots that fill a host's empty slots from inside the same process: each is its own
// device with the game's content, its preferences (and saved games) in a temporary
// folder of its own, a BotDriver at its sticks, joining the host over ENet on
// 127.0.0.1 exactly as another player's program would. Between rounds they follow
// their host like any headless client (RoundCycle).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velquor::app {

struct AppOptions;

class BotClients {
 public:
  // `count` bots for the host on `port`, seeded after `seed` (bot i uses seed + i + 1).
  BotClients(const AppOptions& options, int count);
  ~BotClients();
  BotClients(const BotClients&) = delete;
  BotClients& operator=(const BotClients&) = delete;

  // Every bot joins the host; false (with a line on stderr) when one cannot start.
  bool Join();
  // One frame of every bot device, each with its sticks held first.
  void Step(float unscaledDelta);
  int count() const { return static_cast<int>(bots_.size()); }
  // Bots whose device is in a match with the host.
  int connected() const;

 private:
  struct Bot;
  std::uint16_t port_;
  std::vector<std::unique_ptr<Bot>> bots_;
};

}  // namespace velquor::app
