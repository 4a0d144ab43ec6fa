#pragma once
// Object templates: named factories that fill a fresh root object with children and
// components. Instantiating one builds the whole tree before any of it wakes up, so
// factories may set fields freely and Awake sees the finished object.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vq {

class GameObject;

using TemplateFactory = std::function<void(GameObject& root)>;

class Templates {
 public:
  void Register(std::string name, TemplateFactory factory) { factories_[std::move(name)] = std::move(factory); }
  const TemplateFactory* Find(std::string_view name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : &it->second;
  }
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

 private:
  std::map<std::string, TemplateFactory, std::less<>> factories_;
};

}  // namespace vq
