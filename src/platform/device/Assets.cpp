#include "platform/device/Assets.hpp"

#include <fstream>

#include <fmt/format.h>

#include "platform/runtime/Device.hpp"

namespace vq {

Assets& Assets::Current() { return Device::Current().Get<Assets>(); }
Assets& Assets::Of(Device& device) { return device.Get<Assets>(); }

std::optional<std::string> Assets::ReadText(std::string_view relativePath, std::size_t maxBytes) const {
  const std::filesystem::path path = root_ / std::filesystem::path(relativePath);
  Device* device = Device::CurrentOrNull();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (device) device->log().Error("Cannot read the asset \"{}\"", path.string());
    return std::nullopt;
  }
  // A file known to be too big is refused before anything is read; any other is read
  // up to one byte past the limit, enough to know it is over (a file that grows while
  // it is read, a device that never ends).
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  auto refuse = [&](std::string_view what) {
    if (device)
      device->log().Error("The asset \"{}\" is refused: {} more than the {} KB a table may hold", path.string(), what,
                          maxBytes / 1024);
    return std::nullopt;
  };
  if (!ec && size > maxBytes) return refuse(fmt::format("its {} KB are", size / 1024));
  std::string content(size > 0 && !ec ? static_cast<std::size_t>(size) + 1 : maxBytes + 1, '\0');
  file.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<std::size_t>(file.gcount()));
  if (content.size() > maxBytes) return refuse("it holds");
  // Editors on some systems save tables with a UTF-8 byte-order mark; it is not part
  // of the first column's name.
  if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
  return content;
}

}  // namespace vq
