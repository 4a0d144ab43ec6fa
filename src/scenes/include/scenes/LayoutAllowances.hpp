#pragma once
// What the layout check lets be on the game's screens, in one place beside the layout
// tables: widgets drawn over another one on purpose, and texts that read the same in
// every language. Widgets are named by the end of their path in the object tree
// ("NameCanvas/NameText" is any NameText under a NameCanvas); a widget's own children
// (a button's label) always sit on it and need no entry.
#include <array>

namespace velquor::layout {

struct SitsOn {
  const char* widget;  // drawn over...
  const char* base;    // ...this one
};

inline constexpr std::array<SitsOn, 0> kSitsOn{};

// Names of things rather than words: the same text in English and Spanish.
inline constexpr std::array<const char*, 2> kSameInEveryLanguage{
    "Logo/Title/Name",  // the game's name on the menu's logo
    "FpsCounter",       // "FPS: 60"
};

}  // namespace velquor::layout
