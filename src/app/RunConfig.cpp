/*
 * Checks the options in a fixed order, sticks before the join address, and stops at the first bad
 * one, whose message and exit status go into the returned config. Later fields then keep their
 * defaults, so callers must look at refused() before using the rest.
 */
#include "RunConfig.hpp"

#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>

#include "AppOptions.hpp"

namespace velquor::app {

std::optional<glm::vec2> ParseStick(const std::string& text) {
  std::istringstream in(text);
  float x = 0, y = 0;
  char comma = 0;
  if (!(in >> x >> comma >> y) || comma != ',' || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  glm::vec2 v(x, y);
  // Longer sticks are scaled down and shorter ones kept: 3,4 becomes 0.6,0.8 while 0.3,0.4 stays.
  // A zero stick never reaches normalize, which would divide by zero.
  if (glm::length(v) > 1.0f) v = glm::normalize(v);
  return v;
}

RunConfig RunConfig::From(const AppOptions& options) {
  RunConfig config;
  // The status must not be 0, since refused() tests that and not the text.
  auto refuse = [&](std::string line, int status) {
    config.refusal = std::move(line);
    config.refusalStatus = status;
    return config;
  };
  if (options.drive) {
    config.drive = ParseStick(*options.drive);
    if (!config.drive) return refuse("--drive takes X,Y (for example 0,1)", 2);
  }
  // With "nearest" the fixed aim stays unset.
  config.aimNearest = options.aim && *options.aim == "nearest";
  if (options.aim && !config.aimNearest) {
    config.aim = ParseStick(*options.aim);
    if (!config.aim) return refuse("--aim takes X,Y (for example 1,0) or nearest", 2);
  }
  if (options.joinAddress) {
    config.hostAddress = vq::ParseNetAddress(*options.joinAddress, static_cast<std::uint16_t>(options.port));
    if (!config.hostAddress) return refuse("\"" + *options.joinAddress + "\" is not a host address", 1);
  }
  config.throughMenu =
      !options.headless && !config.joining() && !options.hostPlayers && options.bots == 0 && options.local == 1;
  // --bots K and --local K alone make room for the bots and the seats on this screen.
  config.hostPlayers = options.hostPlayers.value_or(options.local + options.bots);
  return config;
}

}  // namespace velquor::app
