// A full wave on the game's own content: a host and three clients over the in-memory
// transport, 100 enemies chasing the four vehicles (the spawner's cap). Prints the
// median and worst frame of the host and of one client, and the host's bytes sent per
// second, once the enemies have risen and spread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "enemies/EnemyAI.hpp"
#include "enemies/EnemySpawner.hpp"
#include "platform/net/NetworkManager.hpp"
#include "support/GameTestbed.hpp"
#include "BenchHelp.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 3;
constexpr int kEnemies = 100;
constexpr int kWarmupFrames = 180;
constexpr int kSampleFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bench_waves\n"
    "A full wave of 100 enemies chasing four vehicles (a host and three clients in memory):\n"
    "the median and worst frame of the host and of a client, and the host's bytes sent per\n"
    "second.\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  vq::Log::SetEchoDefault(false, false);
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(kClients)};
  vqtest::SetCapacity(bed, kClients + 1);
  if (!bed.StartAll()) {
    std::printf("the match did not start\n");
    return 1;
  }
  {
    vq::Device& host = bed.host();
    vq::Device::Scope scope(host);
    // The waves bring none of their own: the bench places the cap's worth at once.
    velquor::EnemySpawner* spawner = velquor::EnemySpawner::Instance().get();
    if (spawner) spawner->enemies.clear();
    const char* sizes[] = {"Baby", "Normal", "Giant"};
    for (int i = 0; i < kEnemies; ++i) {
      const float a = static_cast<float>(i) * 0.7f;
      const float r = 14.0f + static_cast<float>(i % 5) * 2.5f;
      vq::GameObject* o = host.Instantiate(sizes[i % 3], {std::sin(a) * r, 0.0f, std::cos(a) * r});
      if (!o) continue;
      auto* ai = o->GetComponent<velquor::EnemyAI>();
      ai->health.Set(1000.0f);
      ai->defaultSpeed = 2.5f;
      if (spawner) spawner->enemiesAlives.emplace_back(ai);
      vq::NetworkManager::Of(host).Spawn(*o);
    }
  }
  bed.StepFrames(kWarmupFrames);

  std::vector<double> hostFrames, clientFrames;
  const auto sentBefore = vq::NetworkManager::Of(bed.host()).traffic().bytesSent;
  for (int f = 0; f < kSampleFrames; ++f) {
    bed.network().Advance(kFrame);
    const auto t0 = Clock::now();
    bed.host().Step(kFrame);
    const auto t1 = Clock::now();
    for (int c = 0; c < kClients; ++c) {
      const auto c0 = Clock::now();
      bed.client(c).Step(kFrame);
      if (c == 0) clientFrames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c0).count());
    }
    hostFrames.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  const auto sent = vq::NetworkManager::Of(bed.host()).traffic().bytesSent - sentBefore;
  std::printf("a wave at the cap (%d enemies, %d vehicles, %d clients, in memory):\n", kEnemies, kClients + 1,
              kClients);
  std::printf("  host frame    median %8.1f us  worst %8.1f us\n", Median(hostFrames),
              *std::max_element(hostFrames.begin(), hostFrames.end()));
  std::printf("  client frame  median %8.1f us  worst %8.1f us\n", Median(clientFrames),
              *std::max_element(clientFrames.begin(), clientFrames.end()));
  std::printf("  host sent     %8.0f bytes/s to %d clients\n",
              static_cast<double>(sent) / (kSampleFrames * static_cast<double>(kFrame)), kClients);
  return 0;
}
