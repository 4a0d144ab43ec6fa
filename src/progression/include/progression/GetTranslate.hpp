#pragma once
// Fills a label with the translation of a fixed text ID when the label first becomes
// active; it is not refreshed afterwards.
#include <string>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"
#include "platform/ui/Text.hpp"

namespace velquor {

class GetTranslate : public vq::Component {
 public:
  std::string iD;
  vq::Ref<vq::Text> text;

  void Start() override;
};

}  // namespace velquor
