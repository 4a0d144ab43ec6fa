#pragma once
// Where a device finds the game's data files (tables under assets/). The app sets the
// folder from its install location or a flag; tests point it at the source tree.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vq {

class Device;

class Assets {
 public:
  static Assets& Current();
  static Assets& Of(Device& device);

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

  // The largest text file read: the game's tables are a few kilobytes.
  static constexpr std::size_t kMaxTextBytes = 1024 * 1024;

  // The whole file as text; absent (with an error line in the device's log) when it
  // cannot be read, or when it holds more than `maxBytes` (never read in whole, so a
  // huge or endless file costs no more memory than the limit).
  std::optional<std::string> ReadText(std::string_view relativePath, std::size_t maxBytes = kMaxTextBytes) const;

 private:
  std::filesystem::path root_ = "assets";
};

}  // namespace vq
