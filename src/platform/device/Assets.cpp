#include "platform/device/Assets.hpp"

#include <fstream>
#include <sstream>

#include "platform/runtime/Device.hpp"

namespace vq {

Assets& Assets::Current() { return Device::Current().Get<Assets>(); }
Assets& Assets::Of(Device& device) { return device.Get<Assets>(); }

std::optional<std::string> Assets::ReadText(std::string_view relativePath) const {
  const std::filesystem::path path = root_ / std::filesystem::path(relativePath);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (Device* device = Device::CurrentOrNull()) device->log().Error("Cannot read the asset \"{}\"", path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string content = text.str();
  // Editors on some systems save tables with a UTF-8 byte-order mark; it is not part
  // of the first column's name.
  if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
  return content;
}

}  // namespace vq
