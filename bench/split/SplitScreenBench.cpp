// One window, one seat against four (drawn under Xvfb, in the same run): the median
// frame split into simulating every seat's device and drawing all the views, for the
// four seats joined over the in-memory network and over ENet on 127.0.0.1 (as
// --local 4 does), and the ratio of four seats' frame to one seat's. Each seat's
// device simulates its own copy of the world; the views share meshes, materials and
// one shadow pass a frame. Every row draws the same scene: each seat's device in the
// game scene with every seat's vehicle in its roster, before and after the samples;
// a row whose seats are not all in the match fails the run with a line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "AppOptions.hpp"
#include "LocalSeats.hpp"
#include "WindowedRunner.hpp"
#include "core/PlayerList.hpp"
#include "lobby/Menu.hpp"
#include "platform/device/ProcessFolder.hpp"
#include "platform/net/EnetTransport.hpp"
#include "platform/net/NetworkManager.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Window.hpp"
#include "scenes/GameScene.hpp"
#include "support/GameTestbed.hpp"
#include "BenchHelp.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmupFrames = 120;
constexpr int kSampleFrames = 300;
constexpr float kFrame = 1.0f / 60.0f;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double frame = 0.0, sim = 0.0, draw = 0.0;
  int shadowCalls = 0, meshCalls = 0;
};

// Steps every seat's device and draws the window, frame by frame; `between` runs
// before each frame (the in-memory network's clock). Without `shadows` the renderer
// skips its shadow pass (after the first frame, where the game's quality is applied).
Figures Measure(velquor::app::WindowedRunner& runner, const std::vector<vq::Device*>& seats,
                const std::function<void()>& between, bool shadows = true) {
  std::vector<double> frames, sims, draws;
  for (int f = 0; f < kWarmupFrames + kSampleFrames; ++f) {
    if (f == 1 && !shadows) runner.renderer().SetShadowQuality(vq::ShadowQuality::Disabled);
    between();
    runner.PumpEvents();
    const auto start = Clock::now();
    for (vq::Device* seat : seats) seat->Step(kFrame);
    const auto drawStart = Clock::now();
    runner.Draw();
    runner.Present();
    const auto end = Clock::now();
    if (f < kWarmupFrames) continue;
    frames.push_back(Ms(end - start));
    sims.push_back(Ms(drawStart - start));
    draws.push_back(Ms(end - drawStart));
  }
  const vq::RenderStats& stats = runner.renderer().LastFrameStats();
  return Figures{Median(frames), Median(sims), Median(draws), stats.shadowDrawCalls, stats.meshDrawCalls};
}

// Every seat's device shows the game scene with `seats` vehicles in its roster.
bool AllSeatsInTheMatch(const std::vector<vq::Device*>& devices, int seats) {
  for (vq::Device* d : devices) {
    vq::Device::Scope scope(*d);
    const velquor::PlayerList* roster = velquor::PlayerList::Instance().get();
    if (d->scenes().activeSceneName() != velquor::GameSceneLayout::kSceneName || !roster ||
        static_cast<int>(roster->players.size()) != seats)
      return false;
  }
  return true;
}

// Measures a row whose seats must all be in the match throughout (else none, with a line).
std::optional<Figures> MeasureRow(const char* row, velquor::app::WindowedRunner& runner,
                                  const std::vector<vq::Device*>& seats, const std::function<void()>& between,
                                  bool shadows = true) {
  const int count = static_cast<int>(seats.size());
  if (!AllSeatsInTheMatch(seats, count)) {
    std::printf("%s: not every seat is in the match before the samples\n", row);
    return std::nullopt;
  }
  const Figures f = Measure(runner, seats, between, shadows);
  if (!AllSeatsInTheMatch(seats, count)) {
    std::printf("%s: a seat left the match during the samples\n", row);
    return std::nullopt;
  }
  return f;
}

void Print(const char* name, const Figures& f) {
  std::printf("%-34s frame %6.2f ms  sim %6.2f ms  draw %6.2f ms  shadow draw calls %3d  lit draw calls %3d\n", name,
              f.frame, f.sim, f.draw, f.shadowCalls, f.meshCalls);
}

// Seats over the in-memory network: a testbed host and `seats - 1` clients.
std::optional<Figures> InMemory(int seats, bool shadows = true) {
  vqtest::NetTestbed bed{vqtest::GameTestbedOptions(seats - 1)};
  vqtest::SetCapacity(bed, seats);
  if (!bed.StartAll()) return std::nullopt;
  velquor::app::WindowedRunner runner(bed.host());
  std::string error;
  if (!runner.Open(error)) {
    std::printf("no display: %s\n", error.c_str());
    return std::nullopt;
  }
  std::vector<vq::Device*> devices;
  for (const auto& d : bed.devices()) devices.push_back(d.get());
  for (std::size_t i = 1; i < devices.size(); ++i) runner.AddSeat(*devices[i]);
  const std::optional<Figures> f = MeasureRow(
      seats == 1 ? "1 seat" : "4 seats, in-memory", runner, devices, [&] { bed.network().Advance(kFrame); }, shadows);
  for (std::size_t i = 1; i < devices.size(); ++i) runner.RemoveSeat(*devices[i]);
  return f;
}

// Seats as --local K makes them: the host on ENet, the others joining it on 127.0.0.1.
std::optional<Figures> OverLoopback(int seats, const std::filesystem::path& data) {
  velquor::app::AppOptions options;
  options.assetsDir = VELQUOR_SOURCE_DIR "/assets";
  options.dataDir = data.string();
  options.port = 20000 + static_cast<int>(::getpid() % 20000);
  options.local = seats;
  vq::Device host("host", 1);
  vq::Device::Scope scope(host);
  host.log().SetEchoInfo(false);
  vq::Assets::Of(host).SetRoot(options.assetsDir);
  host.Get<vq::PreferencesStore>().Open(data);
  velquor::RegisterGameContent(host);
  vq::NetworkManager& net = vq::NetworkManager::Of(host);
  net.SetTransport(std::make_shared<vq::EnetTransport>());
  velquor::ConfigureGameSession(net);
  net.settings.port = static_cast<std::uint16_t>(options.port);
  velquor::Menu::PlayersAmount() = seats;
  if (!net.StartHost()) return std::nullopt;
  velquor::app::WindowedRunner runner(host);
  std::string error;
  if (!runner.Open(error)) return std::nullopt;
  velquor::app::LocalSeats others(options, seats);
  if (!others.Join()) return std::nullopt;
  std::vector<vq::Device*> devices{&host};
  for (vq::Device* seat : others.devices()) {
    seat->log().SetEchoInfo(false);
    runner.AddSeat(*seat);
    devices.push_back(seat);
  }
  // Until every seat is in the match with every vehicle, at the game's pace: the
  // sockets need real time, and the host drops a joiner that is not ready within its
  // timeout of game time.
  const auto begin = Clock::now();
  for (int f = 1; f <= 600 && !AllSeatsInTheMatch(devices, seats); ++f) {
    for (vq::Device* d : devices) d->Step(kFrame);
    std::this_thread::sleep_until(begin + std::chrono::duration<double>(f * static_cast<double>(kFrame)));
  }
  const std::optional<Figures> f = MeasureRow("4 seats, ENet (--local)", runner, devices, [] {});
  for (vq::Device* seat : others.devices()) runner.RemoveSeat(*seat);
  net.StopHost();
  return f;
}

}  // namespace

// What --help prints.
constexpr const char* kHelp =
    "usage: bench_split_screen\n"
    "One window, one seat against four (needs a display; make bench runs it under Xvfb): the\n"
    "median frame split into simulating every seat and drawing all the views, with the seats\n"
    "joined in memory and over ENet on 127.0.0.1, and the ratio of four seats' frame to one.\n";

int main(int argc, char** argv) {
  if (vqbench::AnswersHelp(argc, argv, kHelp)) return 0;
  vq::Log::SetEchoDefault(false, false);
  const std::optional<Figures> one = InMemory(1);
  if (!one) {
    std::printf("the one-seat match did not start (is there a display?)\n");
    return 1;
  }
  Print("1 seat", *one);
  const std::optional<Figures> fourInMemory = InMemory(4);
  if (fourInMemory) Print("4 seats, in-memory network", *fourInMemory);
  // What the one shared shadow pass costs: a pass per view would cost it four times.
  const std::optional<Figures> fourDark = InMemory(4, /*shadows=*/false);
  if (fourDark) Print("4 seats, in-memory, no shadow pass", *fourDark);
  if (fourInMemory && fourDark)
    std::printf("the shared shadow pass: %.2f ms of the 4-seat frame's drawing\n", fourInMemory->draw - fourDark->draw);
  const std::filesystem::path data = vq::ProcessFolder::Fresh("velquor-bench", "split");
  const std::optional<Figures> fourLoopback = OverLoopback(4, data);
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  if (fourLoopback) Print("4 seats, ENet on 127.0.0.1 (--local)", *fourLoopback);
  if (fourInMemory)
    std::printf("ratio 4 seats / 1 seat (in-memory): frame %.2fx  sim %.2fx  draw %.2fx\n",
                fourInMemory->frame / one->frame, fourInMemory->sim / one->sim, fourInMemory->draw / one->draw);
  if (fourLoopback)
    std::printf("ratio 4 seats / 1 seat (--local, loopback): frame %.2fx  sim %.2fx  draw %.2fx\n",
                fourLoopback->frame / one->frame, fourLoopback->sim / one->sim, fourLoopback->draw / one->draw);
  return fourInMemory && fourLoopback ? 0 : 1;
}
