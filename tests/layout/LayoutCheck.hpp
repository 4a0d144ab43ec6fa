#pragma once
// The layout check's eye: what a device's screen shows right now, read from the
// widgets' own rectangles and the font's measured text, and what is wrong with it.
// It knows no screen in particular: it walks the draw list (every visible text, image
// and control, back to front) and applies the same rules to whatever it finds:
//  - a text runs outside its rectangle;
//  - two visible texts or controls overlap (a widget's own children sit on it);
//  - a text or control sticks out of the panel it is on, straddles the edge of one
//    below it, or is hidden by one drawn over it (a panel that catches the pointer and
//    covers it whole is a modal window: what lies under it is not looked at);
//  - a text or control lies off the screen;
//  - in Spanish, a text is the English one: the table's English cell where the Spanish
//    cell differs, or the very text the same widget showed in English.
// Pairs drawn over one another on purpose, and texts that read the same in every
// language, come from the layout tables (scenes/LayoutAllowances.hpp).
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "scenes/LayoutAllowances.hpp"

namespace vq {
class Device;
class FontLibrary;
}  // namespace vq

namespace vqtest {

// Texts shown on one screen, by widget path, as the English run saw them.
using ShownTexts = std::map<std::string, std::string>;

class LayoutCheck {
 public:
  struct Rules {
    std::span<const velquor::layout::SitsOn> sitsOn;
    std::span<const char* const> sameInEveryLanguage;
    // Texts exempt from the language rule by their content (skin and player names).
    std::set<std::string> names;
  };

  LayoutCheck(vq::FontLibrary& fonts, Rules rules);

  // The translation table (ID;English;Spanish): English cells whose Spanish differs.
  void SetTranslations(std::string_view table);

  // Points the device's cameras and world-space canvases at a screen of `size`
  // pixels, as the window does before it draws. Call before stepping the frames that
  // lay the screen out, and again before Check.
  static void AimAt(vq::Device& device, glm::vec2 size);

  // Checks what `device` shows now. `where` starts each finding's line. With
  // `english` (the same screen in the English run) the texts are held to Spanish;
  // `shown`, when given, receives this screen's texts for the Spanish run.
  std::vector<std::string> Check(vq::Device& device, const std::string& where, const ShownTexts* english,
                                 ShownTexts* shown);

 private:
  vq::FontLibrary& fonts_;
  Rules rules_;
  std::set<std::string> englishOnly_;  // English cells whose Spanish cell differs
};

// A widget path ("MenuCanvas/Main/Play/Label", "[i]" after a name its siblings share)
// matches a pattern when its last names are the pattern's names.
bool PathMatches(std::string_view path, std::string_view pattern);

}  // namespace vqtest
