#pragma once
// A device's log: error, warning and information lines. Lines are echoed to the
// console (prefixed by the device's name) and kept in a bounded list that tests read.
// Each line is written with its control characters escaped (EscapeForTerminal), so
// text from other devices inside a line can neither forge lines nor drive the terminal.
#include <fmt/format.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vq {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  explicit Log(std::string deviceName);

  void Write(LogLevel level, std::string text);
  template <class... A>
  void Info(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
  }
  template <class... A>
  void Warning(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
  }
  template <class... A>
  void Error(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
  }

  const std::deque<LogEntry>& entries() const { return entries_; }
  // True when a kept line of the level contains `text` (any level when unset).
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  std::size_t Count(LogLevel level) const;
  void Clear() { entries_.clear(); }

  // Console echo: on by default; quiet() keeps only warnings and errors.
  void SetEcho(bool echo) { echo_ = echo; }
  void SetEchoInfo(bool echoInfo) { echoInfo_ = echoInfo; }
  static void SetEchoDefault(bool echo, bool echoInfo);

  // The list keeps the most recent lines only, so a flood of bad input cannot grow
  // memory without bound.
  static constexpr std::size_t kMaxEntries = 4096;

 private:
  std::string deviceName_;
  std::deque<LogEntry> entries_;
  bool echo_;
  bool echoInfo_;
};

}  // namespace vq
