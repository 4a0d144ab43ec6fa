#pragma once
// A match that bots play on the multi-device testbed: the host and every client each
// hold a BotDriver at their sticks, with the game's own content and difficulty table,
// stepped at the fixed frame time as fast as the machine goes. Used by the bot tests
// and by the bot-waves figures. Link velquor_app (the bot lives there).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BotDriver.hpp"
#include "GameTestbed.hpp"
#include "core/GameState.hpp"
#include "enemies/EnemySpawner.hpp"
#include "core/PlayerList.hpp"
#include "vehicle/Health.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerStats.hpp"

namespace vqtest {

struct BotMatchResult {
  bool started = false;
  bool allDown = false;  // the round was lost within the frames
  int wave = 0;          // the host's wave when it ended (or at the frame bound)
  int revives = 0;       // revives of every player together
  int kills = 0;
  long frames = 0;
};

class BotMatch {
 public:
  // `table`, when given, stands in for the game's difficulty table (to try one out).
  BotMatch(int players, std::uint32_t seed, float frameTime = 1.0f / 60.0f, std::optional<std::string> table = {})
      : bed_(Options(players, seed, frameTime, std::move(table))) {
    SetCapacity(bed_, players);
    for (int i = 0; i < players; ++i) bots_.emplace_back(seed * 16u + static_cast<std::uint32_t>(i) + 1u);
    started_ = bed_.StartAll();
  }

  NetTestbed& bed() { return bed_; }
  // Holds each bot's sticks for what it sees now: a test that checks something every
  // frame steers, steps the bed and reads Now() itself.
  void Steer() {
    for (std::size_t i = 0; i < bots_.size(); ++i) {
      vq::Device& d = *bed_.devices()[i];
      vq::Device::Scope scope(d);
      velquor::app::HoldSticks(d, bots_[i].Steer(velquor::app::ViewOf(d), d.clock().time()));
    }
  }

  // Plays until every vehicle is down, `stop` says so (checked each second of game
  // time) or `maxFrames` frames.
  BotMatchResult Play(long maxFrames, const std::function<bool(const BotMatchResult&)>& stop = {}) {
    BotMatchResult r;
    r.started = started_;
    if (!started_) return r;
    const long second = std::lround(1.0f / bed_.options().frameTime);
    for (; r.frames < maxFrames; ++r.frames) {
      Steer();
      bed_.StepFrames(1);
      if (r.frames % second != 0) continue;
      Read(r);
      if (r.allDown || (stop && stop(r))) break;
    }
    Read(r);
    return r;
  }

  // Each vehicle's kills on the host, in roster order.
  std::vector<int> KillsPerPlayer() {
    std::vector<int> kills;
    vq::Device::Scope scope(bed_.host());
    if (const velquor::PlayerList* roster = velquor::PlayerList::Instance().get())
      for (const auto& ref : roster->players)
        if (const velquor::Player* p = ref.get())
          if (const auto* s = p->gameObject().GetComponent<velquor::PlayerStats>()) kills.push_back(s->kills.value());
    return kills;
  }

  // The match as the host sees it now.
  BotMatchResult Now() {
    BotMatchResult r;
    r.started = started_;
    Read(r);
    return r;
  }

 private:
  static NetTestbedOptions Options(int players, std::uint32_t seed, float frameTime, std::optional<std::string> table) {
    NetTestbedOptions o = GameTestbedOptions(players - 1);
    o.seed = seed;
    o.frameTime = frameTime;
    if (table) {
      auto base = o.setUp;
      o.setUp = [base, csv = *table](vq::Device& d) {
        base(d);
        d.scenes().Register(velquor::GameSceneLayout::kSceneName, [csv](vq::Device& dev) {
          velquor::BuildGameScene(dev);
          if (velquor::EnemySpawner* spawner = dev.FindComponent<velquor::EnemySpawner>()) spawner->difficultyCsv = csv;
        });
      };
    }
    return o;
  }

  void Read(BotMatchResult& r) {
    vq::Device& host = bed_.host();
    vq::Device::Scope scope(host);
    if (const velquor::GameState* state = velquor::GameState::Instance().get()) r.wave = state->waves.value();
    int down = 0, vehicles = 0;
    r.revives = r.kills = 0;
    if (const velquor::PlayerList* roster = velquor::PlayerList::Instance().get()) {
      for (const auto& ref : roster->players) {
        const velquor::Player* p = ref.get();
        if (!p) continue;
        ++vehicles;
        if (const velquor::Health* h = p->health.get(); h && h->isDead.value()) ++down;
        if (const auto* s = p->gameObject().GetComponent<velquor::PlayerStats>()) {
          r.revives += s->revives.value();
          r.kills += s->kills.value();
        }
      }
    }
    r.allDown = vehicles > 0 && down == vehicles;
  }

  NetTestbed bed_;
  std::vector<velquor::app::BotDriver> bots_;
  bool started_ = false;
};

}  // namespace vqtest
