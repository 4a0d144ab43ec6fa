#pragma once
// The seven bullet templates, one per weapon (see GunLayout.hpp).
#include <string>
#include <vector>

namespace vq {
class Device;
}

namespace velquor {

void RegisterBulletTemplates(vq::Device& device);
// The templates' names by weapon index, as the gun fires them.
std::vector<std::string> BulletTemplateNames();

}  // namespace velquor
