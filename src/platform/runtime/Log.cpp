/*
 * Keeps a bounded history of a device's log entries and echoes them through spdlog. Write escapes
 * text that needs it before either use, so Contains searches the escaped form, not what the caller
 * passed. The echo defaults are copied when a Log is built, so changing them later leaves existing
 * logs alone.
 */
#include "platform/runtime/Log.hpp"

#include <spdlog/spdlog.h>

#include "platform/runtime/PeerText.hpp"

namespace vq {

namespace {
bool gEchoDefault = true;
bool gEchoInfoDefault = true;
}  // namespace

void Log::SetEchoDefault(bool echo, bool echoInfo) {
  gEchoDefault = echo;
  gEchoInfoDefault = echoInfo;
}

Log::Log(std::string deviceName)
    : deviceName_(std::move(deviceName)), echo_(gEchoDefault), echoInfo_(gEchoInfoDefault) {}

void Log::Write(LogLevel level, std::string text) {
  // Lines carry other devices' text (names, versions, scene names): one line stays one
  // line, and nothing in it reaches the terminal as a control sequence.
  if (NeedsEscaping(text)) text = EscapeForTerminal(text);
  // Muting affects only the spdlog output: an Info line held back here is still stored below and
  // seen by Contains and Count.
  if (echo_ && (level != LogLevel::Info || echoInfo_)) {
    switch (level) {
      case LogLevel::Info:
        spdlog::info("[{}] {}", deviceName_, text);
        break;
      case LogLevel::Warning:
        spdlog::warn("[{}] {}", deviceName_, text);
        break;
      case LogLevel::Error:
        spdlog::error("[{}] {}", deviceName_, text);
        break;
    }
  }
  // The oldest entry is dropped at the limit, so Count covers the retained entries, not everything
  // written.
  if (entries_.size() >= kMaxEntries) entries_.pop_front();
  entries_.push_back(LogEntry{level, std::move(text)});
}

bool Log::Contains(std::string_view text) const {
  for (const auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

bool Log::Contains(LogLevel level, std::string_view text) const {
  for (const auto& e : entries_)
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}

std::size_t Log::Count(LogLevel level) const {
  std::size_t n = 0;
  for (const auto& e : entries_) n += e.level == level ? 1 : 0;
  return n;
}

}  // namespace vq
