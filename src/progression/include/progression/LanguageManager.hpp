#pragma once
// The translation table and its lookups: one row per text ID, one column per
// language ("English", "Spanish"), cells separated by ';'. Lives across scene loads;
// the first manager of a run stays and later ones destroy themselves.
// A lookup answers in Spanish on a device set to Spanish and in English otherwise,
// reading the device's language afresh each time.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/runtime/Component.hpp"
#include "platform/runtime/Ref.hpp"

namespace velquor {

class LanguageManager : public vq::Component {
 public:
  // The table's file under the assets folder.
  static constexpr std::string_view kTableAsset = "translations.csv";

  // The table's text, set by the scene before the manager wakes.
  std::string fileContent;

  static vq::Ref<LanguageManager>& Instance();
  // The current device's manager's GetTranslation, or "" when there is no manager.
  static std::string Translate(std::string_view ID);

  void Awake() override;

  // The text of `ID` in the device's language; "" (with a warning, once per ID, so a
  // label looked up every frame does not flood the log) when the table has no such ID
  // or its row has no cell for the language.
  std::string GetTranslation(std::string_view ID);
  // Position of `Language` among the header's cells (the ID column is 0); 1 when the
  // header has no such cell.
  int GetLanguageIndex(std::string_view Language) const;

 private:
  std::vector<std::string> wordList;  // the table's rows, header first
  // Looked up by view, so an ID reported before costs nothing to look up again.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_set<std::string, TextHash, std::equal_to<>> warned_;  // IDs already reported
  bool FirstWarning(std::string_view ID);
};

}  // namespace velquor
