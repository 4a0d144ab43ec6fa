#include "progression/GetTranslate.hpp"

#include "progression/LanguageManager.hpp"

namespace velquor {

void GetTranslate::Start() {
  // With no label or no manager in this run there is nothing to do.
  vq::Text* label = text.get();
  LanguageManager* manager = LanguageManager::Instance().get();
  if (label && manager) label->text = manager->GetTranslation(iD);
}

}  // namespace velquor
