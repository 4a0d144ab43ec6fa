// Power-ups on the game's own content. Prints:
// - a drop's cost through the flat ticket list beside a scan of cumulative weights
//   (the way a table is often drawn from), measured in the same run;
// - the host's frame while a kill bomb goes through 100 enemies (one every 0.075 s,
//   each death a drop) beside the same match's frames with no bomb.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/net/NetworkManager.hpp"
#include "powerups/PowerUpSpawner.hpp"
#include "powerups/PowerUpsHandler.hpp"
#include "support/GameTestbed.hpp"
#include "BenchHelp.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 3;
constexpr int kEnemies = 100;
constexpr int kDraws = 2'000'000;
constexpr float kFrame = 1.0f / 60.0f;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double NanosPer(Clock::duration d, int count) { return std::chrono::duration<double, std::nano>(d).count() / count; }

void Draws(vq::Device& host) {
  vq::Device::Scope scope(host);
  velquor::PowerUpSpawner& spawner = *velquor::PowerUpSpawner::instance();
  std::size_t sink = 0;
  const auto t0 = Clock::now();
  for (int i = 0; i < kDraws; ++i) sink += spawner.DrawTemplate() != nullptr;
  const auto t1 = Clock::now();
  // The baseline: the same weights drawn by walking their running sums.
  std::mt19937 engine(1);
  std::vector<int> sums;
  int total = 0;
  for (int w : spawner.probabilities) sums.push_back(total += w);
  const auto t2 = Clock::now();
  for (int i = 0; i < kDraws; ++i) {
    const int ticket = std::uniform_int_distribution<int>(0, total - 1)(engine);
    sink += static_cast<std::size_t>(std::upper_bound(sums.begin(), sums.end(), ticket) - sums.begin());
  }
  const auto t3 = Clock::now();
  std::printf("a drop (%zu tickets, %zu weights), %d draws:\n", spawner.randomProbabilities.size(),
              spawner.probabilities.size(), kDraws);
  std::printf("  ticket list     %6.1f ns\n", NanosPer(t1 - t0, kDraws));
  std::printf("  running sums    %6.1f ns  (ratio %.2f)\n", NanosPer(t3 - t2, kDraws),
              NanosPer(t1 - t0, kDraws) / NanosPer(t3 - t2, kDraws));
  if (sink == 0) std::printf("(nothing drawn)\n");
}

std::vector<double> HostFrames(vqtest::NetTestbed& bed, int frames) {
  std::vector<double> out;
  for (int f = 0; f < frames; ++f) {
    bed.network().Advance(kFrame);
    const auto t0 = Clock::now();
    bed.host().Step(kFrame);
    out.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    for (int c = 0; c < bed.clientCount(); ++c) bed.client(c).Step(kFrame);
  }
  return out;
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bench_powerups\n"
    "A drop's cost through the flat ticket list beside a scan of cumulative weights, and the\n"
    "host's frame while a kill bomb goes through 100 enemies beside the same match with no\n"
    "bomb.\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  vq::Log::SetEchoDefault(false, false);
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(kClients)};
  vqtest::SetCapacity(bed, kClients + 1);
  if (!bed.StartAll()) {
    std::printf("the match did not start\n");
    return 1;
  }
  Draws(bed.host());

  vq::Device& host = bed.host();
  {
    vq::Device::Scope scope(host);
    velquor::EnemySpawner* spawner = velquor::EnemySpawner::Instance().get();
    if (spawner) spawner->enemies.clear();  // the bench places the cap's worth itself
    for (int i = 0; i < kEnemies; ++i) {
      const float a = static_cast<float>(i) * 0.7f;
      const float r = 14.0f + static_cast<float>(i % 5) * 2.5f;
      vq::GameObject* o = host.Instantiate("Normal", {std::sin(a) * r, 0.0f, std::cos(a) * r});
      if (!o) continue;
      auto* ai = o->GetComponent<velquor::EnemyAI>();
      ai->health.Set(1000.0f);
      ai->defaultSpeed = 0.0f;
      if (spawner) spawner->enemiesAlives.emplace_back(ai);
      vq::NetworkManager::Of(host).Spawn(*o);
    }
  }
  bed.StepFrames(120);  // risen
  // Every other enemy drops something, so the deaths cost what a big wave's do.
  {
    vq::Device::Scope scope(host);
    auto& drops = *velquor::PowerUpSpawner::instance();
    drops.randomProbabilities = {0, static_cast<int>(drops.probabilities.size()) - 1};
  }
  const std::vector<double> calm = HostFrames(bed, 300);
  {
    vq::Device::Scope scope(host);
    vq::NetworkIdentity* own = bed.LocalVehicle(host);
    own->gameObject().GetComponent<velquor::PowerUpsHandler>()->CmdBomb(nullptr);
  }
  // 0.5 s + 75 kills x 0.075 s, and the deaths that follow.
  const std::vector<double> bombing = HostFrames(bed, 420);
  std::printf("the host's frame, %d enemies, %d vehicles, %d clients, in memory:\n", kEnemies, kClients + 1, kClients);
  std::printf("  no bomb      median %8.1f us  worst %8.1f us\n", Median(calm),
              *std::max_element(calm.begin(), calm.end()));
  std::printf("  kill bomb    median %8.1f us  worst %8.1f us  (median ratio %.2f)\n", Median(bombing),
              *std::max_element(bombing.begin(), bombing.end()), Median(bombing) / Median(calm));
  return 0;
}
