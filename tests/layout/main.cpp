// layout_check: builds every screen of the menu and of a match (ScreenTour) in English
// and Spanish, lays each out at 1280x720, 854x480 and 2560x1440 (a match's screens
// also in the views of a split screen of two and four seats) and checks what it shows
// (LayoutCheck). One line per finding, then
// "layout: S screens, L languages, W sizes, F findings"; the status is 1 when anything
// was found, unless --report-only.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "SplitLayout.hpp"
#include "layout/LayoutCheck.hpp"
#include "layout/ScreenTour.hpp"
#include "platform/device/Assets.hpp"
#include "platform/render/FontLibrary.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Screen.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/SkinInfo.hpp"
#include "scenes/LayoutAllowances.hpp"

namespace {

struct Size {
  std::string name;
  glm::vec2 pixels;
  bool split = false;
};

std::vector<Size> Sizes() {
  std::vector<Size> sizes{{"1280x720", {1280, 720}}, {"854x480", {854, 480}}, {"2560x1440", {2560, 1440}}};
  for (int seats : {2, 4}) {
    const glm::ivec2 view = velquor::app::SplitLayout({1280, 720}, seats).front().size;
    sizes.push_back({fmt::format("{}-seat {}x{}", seats, view.x, view.y), glm::vec2(view), true});
  }
  return sizes;
}

std::string ReadTable() {
  vq::Device device("table");
  vq::Assets::Of(device).SetRoot(VELQUOR_SOURCE_DIR "/assets");
  return vq::Assets::Of(device).ReadText(velquor::LanguageManager::kTableAsset).value_or("");
}

}  // namespace

int main(int argc, char** argv) {
  bool reportOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report-only") == 0) {
      reportOnly = true;
    } else {
      std::fprintf(stderr, "usage: layout_check [--report-only]\n");
      return 2;
    }
  }
  vq::FontLibrary fonts;
  if (!fonts.Available()) {
    std::fprintf(stderr, "layout_check: no font to measure text with\n");
    return 2;
  }
  vqtest::LayoutCheck::Rules rules;
  rules.sitsOn = velquor::layout::kSitsOn;
  rules.sameInEveryLanguage = velquor::layout::kSameInEveryLanguage;
  rules.names = vqtest::TourNames();
  for (const velquor::SkinInfo& skin : velquor::SkinInfos()) rules.names.insert(std::string(skin.skinName));
  vqtest::LayoutCheck check(fonts, rules);
  check.SetTranslations(ReadTable());

  const std::vector<Size> sizes = Sizes();
  std::set<std::string> screens;
  std::map<std::string, vqtest::ShownTexts> english;  // by screen and size
  int findings = 0;
  const std::vector<std::pair<std::string, std::string>> languages{{"English", "en"}, {"Spanish", "es"}};
  for (const auto& [language, code] : languages) {
    const bool spanish = language == "Spanish";
    const vqtest::LookAt look = [&](const std::string& screen, vq::Device& device, const vqtest::StepFrames& step,
                                    bool inMatch) {
      screens.insert(screen);
      for (const Size& size : sizes) {
        if (size.split && !inMatch) continue;
        vq::Screen::Of(device).SetSplitView(size.split);
        vqtest::LayoutCheck::AimAt(device, size.pixels);
        step(2);  // what places itself by the screen each frame does so
        vqtest::LayoutCheck::AimAt(device, size.pixels);
        const std::string key = screen + " " + size.name;
        for (const std::string& line :
             check.Check(device, fmt::format("{} {} {}", screen, code, size.name), spanish ? &english[key] : nullptr,
                         spanish ? nullptr : &english[key])) {
          std::printf("%s\n", line.c_str());
          ++findings;
        }
      }
      vq::Screen::Of(device).SetSplitView(false);
      vqtest::LayoutCheck::AimAt(device, vq::Screen::kDefaultSize);
    };
    vqtest::TourMenu(language, look);
    vqtest::TourMatch(language, look);
  }
  std::printf("layout: %zu screens, %zu languages, %zu sizes, %d findings\n", screens.size(), languages.size(),
              sizes.size(), findings);
  return findings > 0 && !reportOnly ? 1 : 0;
}
