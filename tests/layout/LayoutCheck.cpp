/*
 * Finds layout and translation faults in a device's UI by measuring what its draw list would show,
 * and returns them as lines of text. AimAt sets the screen size and camera projection that the
 * measuring relies on, and SetTranslations fills the set of English texts that have a different
 * Spanish one. Check turns the draw items into boxes in draw order, marks what a panel covers,
 * then compares the boxes with the screen and each other. After that it looks at the controls and
 * at the language of the texts. The texts recorded by one Check can be handed to a later one as
 * the English to compare with.
 */
#include "layout/LayoutCheck.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include "platform/render/FontLibrary.hpp"
#include "platform/render/TextFit.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/GameObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/UiDrawList.hpp"

namespace vqtest {

namespace {

// Pixels two boxes may share, or one may pass another's edge, before it counts: the
// rounding of placed text and of scaled rectangles.
constexpr float kSlack = 1.5f;
// An image at least this opaque hides what it lies over.
constexpr float kOpaque = 0.25f;

// An upright rectangle in screen pixels, with y growing upwards. Intersecting two boxes that lie
// apart gives a max below its min, which Empty reports, so callers need no separate test.
struct Box {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  bool Empty() const { return max.x <= min.x || max.y <= min.y; }
};

Box Intersection(const Box& a, const Box& b) { return {glm::max(a.min, b.min), glm::min(a.max, b.max)}; }
// The shared part must be wider and taller than the slack: boxes sharing a strip 1 pixel wide do
// not overlap, however long it is.
bool Overlap(const Box& a, const Box& b) {
  const Box i = Intersection(a, b);
  return i.max.x - i.min.x > kSlack && i.max.y - i.min.y > kSlack;
}
// The inner box may pass each edge by up to the slack, so a box reaching 1 pixel beyond the outer
// one still counts as inside.
bool Inside(const Box& outer, const Box& inner) {
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

enum class Kind { Text, Control, Image };

// One thing the screen shows.
struct Seen {
  // Points into the draw list's items, so a Seen must not outlive the list that Check holds.
  const vq::UiDrawItem* item = nullptr;
  vq::GameObject* object = nullptr;
  std::string path;
  Kind kind = Kind::Image;
  Box rect;             // the widget's rectangle
  Box box;              // what is drawn: a text's measured lines, else the rectangle; inside its masks
  bool shield = false;  // an image that catches the pointer (a panel over what lies below)
  // Takes the item out of the geometry and control checks; the language pass at the end of Check
  // reads covered texts too.
  bool covered = false;
  bool typed = false;  // what the player typed into a field
  std::string text;
  glm::vec2 textSize{0.0f};  // the measured lines, pixels
};

// Names run from the root down. An index is added only where siblings share a name: two children
// "Row" of "List" become "List/Row[0]" and "List/Row[1]", while a lone one stays "List/Row".
std::string PathOf(vq::GameObject& object) {
  std::vector<std::string> names;
  for (vq::Transform* t = &object.transform(); t; t = t->parent()) {
    std::string name = t->gameObject().name();
    if (vq::Transform* parent = t->parent()) {
      int same = 0, index = 0;
      for (vq::Transform* sibling : parent->children()) {
        if (sibling->gameObject().name() != name) continue;
        if (sibling == t) index = same;
        ++same;
      }
      if (same > 1) name += fmt::format("[{}]", index);
    }
    names.push_back(std::move(name));
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

// The walk starts at the parent, so an object is not its own ancestor.
bool IsAncestor(const vq::GameObject& ancestor, const vq::GameObject& object) {
  for (const vq::Transform* t = object.transform().parent(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

// Three letters in a row make a word: "Wave 3" has one, "HP 10" does not. This keeps numbers and
// short marks from being taken for untranslated text.
bool HasWord(std::string_view text) {
  int run = 0;
  for (char c : text) {
    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 3) return true;
  }
  return false;
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// Line breaks become spaces so that a finding stays on one line. Text over 60 bytes is cut to 57
// plus three dots.
std::string Quoted(const Seen& s) {
  std::string shown = s.text;
  std::replace(shown.begin(), shown.end(), '\n', ' ');
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  return s.kind == Kind::Text ? fmt::format("{} \"{}\"", s.path, shown) : s.path;
}

bool IsControl(vq::GameObject& object) {
  const vq::Selectable* control = object.GetComponent<vq::Selectable>();
  return control && control->enabled();
}

}  // namespace

// Whole names must match, and the pattern may start at any depth: "Row/Label" matches
// "Menu/Row[2]/Label" but not "Menu/Arrow/Label". An empty pattern matches nothing.
bool PathMatches(std::string_view path, std::string_view pattern) {
  // Compare name by name from the end, leaving out the "[i]" of shared names.
  auto names = [](std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
      const auto slash = text.find('/');
      std::string_view part = text.substr(0, slash);
      if (const auto bracket = part.find('['); bracket != std::string_view::npos) part = part.substr(0, bracket);
      out.push_back(part);
      if (slash == std::string_view::npos) break;
      text.remove_prefix(slash + 1);
    }
    return out;
  };
  const auto have = names(path);
  const auto want = names(pattern);
  // The size test also protects std::equal, which would read past the start of a path shorter than
  // the pattern.
  if (want.empty() || want.size() > have.size()) return false;
  return std::equal(want.rbegin(), want.rend(), have.rbegin());
}

LayoutCheck::LayoutCheck(vq::FontLibrary& fonts, Rules rules) : fonts_(fonts), rules_(std::move(rules)) {}

// Cells are split at semicolons, with English in the second and Spanish in the third.
// "k;Play;Jugar" adds "Play"; "k;OK;OK" adds nothing, because seeing "OK" would not tell the
// languages apart. Repeated calls add to the set.
void LayoutCheck::SetTranslations(std::string_view table) {
  std::istringstream in{std::string(table)};
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    // A line "k;Play;" yields two cells and is skipped. With the carriage return left on, it would
    // yield a third that trims to nothing, and "Play" would be added without a translation.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, ';');) cells.push_back(cell);
    if (cells.size() < 3) continue;
    const std::string english = Trimmed(cells[1]), spanish = Trimmed(cells[2]);
    if (!english.empty() && english != spanish) englishOnly_.insert(english);
  }
}

void LayoutCheck::AimAt(vq::Device& device, glm::vec2 size) {
  vq::Device::Scope scope(device);
  vq::Screen::Of(device).SetSize(size);
  vq::Camera::ViewportSize(device) = size;
  vq::Camera* camera = vq::Camera::Main(device);
  if (!camera) return;
  vq::CameraProjection& drawn = vq::Camera::DrawnProjection(device);
  // Taken after the new sizes are set. Without a main camera the sizes still change, but the
  // projection and the world canvases are left alone.
  drawn = camera->Projection();
  for (vq::Canvas* canvas : device.FindComponents<vq::Canvas>()) {
    if (canvas->isScreenSpace() || canvas->worldToScreen) continue;
    // The canvas keeps the projection's address rather than a copy, so later writes to it reach
    // the canvas without setting the function again.
    const vq::CameraProjection* shared = &drawn;
    canvas->worldToScreen = [shared](const glm::vec3& p) { return shared->WorldToScreenPoint(p); };
  }
}

std::vector<std::string> LayoutCheck::Check(vq::Device& device, const std::string& where, const ShownTexts* english,
                                            ShownTexts* shown) {
  vq::Device::Scope scope(device);
  const glm::vec2 screen = vq::Screen::Of(device).size();
  vq::UiDrawList list;
  const std::span<const vq::UiDrawItem> items = list.Collect(device);

  std::vector<Seen> seen;
  std::vector<vq::TextRun> runs;
  std::vector<float> lineWidths;
  vq::TextFitter fitter;
  for (const vq::UiDrawItem& item : items) {
    Seen s;
    s.item = &item;
    const vq::Graphic* graphic = item.text ? static_cast<const vq::Graphic*>(item.text) : item.image;
    if (!graphic) continue;
    s.object = &const_cast<vq::GameObject&>(graphic->gameObject());
    s.path = PathOf(*s.object);
    s.rect = {item.centre - item.size * 0.5f, item.centre + item.size * 0.5f};
    s.box = s.rect;
    if (item.text) {
      s.kind = Kind::Text;
      s.text = item.text->ShownText();
      runs.clear();
      for (const vq::ColouredRun& run : item.runs) runs.push_back(vq::TextRun{run.text, run.colour});
      // The pixel size and the placement of the lines as the renderer draws them.
      const int pixels = std::max(1, static_cast<int>(item.text->fontSize * item.pixelsPerUnit + 0.5f));
      // A font size of 20 at 1.13 pixels per unit gives 22.6, rounded to 23. A text with no font
      // at that size, or no lines, is left out of every check.
      vq::Font* font = fonts_.Get(pixels);
      if (!font) continue;
      // Wrapped and cut lines as the renderer fits them to the rectangle.
      font->MeasureLines(fitter.Fit(*font, runs, item.size.x, item.text->overflow), lineWidths);
      if (lineWidths.empty()) continue;
      const float lineHeight = static_cast<float>(font->LineHeight());
      // One line step between neighbouring lines plus the height of one line: three lines with a
      // step of 24 and a height of 20 make 68.
      const float block = lineHeight * static_cast<float>(lineWidths.size() - 1) + static_cast<float>(font->Height());
      const float widest = *std::max_element(lineWidths.begin(), lineWidths.end());
      s.textSize = {widest, block};
      using A = vq::Text::Alignment;
      const A a = item.text->alignment;
      const glm::vec2 min = s.rect.min, size = item.size;
      // In a box 100 high starting at 0, a block of 40 has its top at 100 when upper, 70 when
      // middle and 40 when lower.
      float top = min.y + size.y;
      if (a == A::MiddleLeft || a == A::MiddleCenter || a == A::MiddleRight) top = min.y + (size.y + block) * 0.5f;
      if (a == A::LowerLeft || a == A::LowerCenter || a == A::LowerRight) top = min.y + block;
      float left = min.x;
      if (a == A::UpperCenter || a == A::MiddleCenter || a == A::LowerCenter) left = min.x + (size.x - widest) * 0.5f;
      if (a == A::UpperRight || a == A::MiddleRight || a == A::LowerRight) left = min.x + size.x - widest;
      s.box = {{left, top - block}, {left + widest, top}};
    } else {
      // A control is never a shield, even if it catches the pointer, so a button lying over
      // something does not excuse it from the checks.
      s.kind = IsControl(*s.object) ? Kind::Control : Kind::Image;
      s.shield = s.kind == Kind::Image && item.image->raycastTarget && vq::CanvasGroup::BlocksRaycasts(*s.object);
    }
    // Only the box is clipped. textSize keeps the full measure, so a text too long for its
    // rectangle is still reported under a mask.
    if (item.clipped) s.box = Intersection(s.box, {item.clip.min, item.clip.max});
    if (s.box.Empty()) continue;
    // A label in the world out of the camera's sight is not on the screen at all.
    if (!item.canvas->isScreenSpace() && Intersection(s.box, {{0.0f, 0.0f}, screen}).Empty()) continue;
    if (const vq::InputField* field = s.object->GetComponentInParent<vq::InputField>())
      s.typed = field->textComponent.get() == item.text && item.text;
    // Draw order is kept, since the checks below take a higher index to mean drawn on top.
    seen.push_back(std::move(s));
  }

  // What a modal window covers whole is not looked at: it is not what the player sees
  // or works now.
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size() && !seen[i].covered; ++j)
      if (seen[j].shield && !IsAncestor(*seen[j].object, *seen[i].object) && Inside(seen[j].box, seen[i].box))
        seen[i].covered = true;

  std::vector<std::string> findings;
  // A permitted pair counts whichever of the two is drawn on top.
  auto allowed = [&](const Seen& top, const Seen& base) {
    for (const velquor::layout::SitsOn& pair : rules_.sitsOn)
      if ((PathMatches(top.path, pair.widget) && PathMatches(base.path, pair.base)) ||
          (PathMatches(base.path, pair.widget) && PathMatches(top.path, pair.base)))
        return true;
    return false;
  };
  auto report = [&](std::string what) { findings.push_back(where + ": " + what); };

  for (std::size_t i = 0; i < seen.size(); ++i) {
    const Seen& a = seen[i];
    if (a.covered || a.kind == Kind::Image) continue;
    bool outside = false;
    if (a.kind == Kind::Text) {
      const float room = a.item->size.x, height = a.item->size.y;
      const float px = static_cast<float>(a.item->text->fontSize) * a.item->pixelsPerUnit;
      // Height gets more leeway than width: a quarter of the font size, at least 2 pixels. At 40
      // pixels that is 10; at 6 it is 2.
      if (a.textSize.x > room + kSlack || a.textSize.y > height + std::max(2.0f, 0.25f * px)) {
        report(fmt::format("runs out of its box ({:.0f}x{:.0f} in {:.0f}x{:.0f}): {}", a.textSize.x, a.textSize.y, room,
                           height, Quoted(a)));
        // Keeps the same overflow from being reported again as sticking out of a parent image.
        outside = true;
      }
    }
    if (!Inside({{0.0f, 0.0f}, screen}, a.box))
      report(fmt::format("off the screen ({:.0f},{:.0f} to {:.0f},{:.0f}): {}", a.box.min.x, a.box.min.y, a.box.max.x,
                         a.box.max.y, Quoted(a)));

    for (std::size_t j = 0; j < seen.size(); ++j) {
      const Seen& b = seen[j];
      if (j == i || b.covered || b.kind != Kind::Image || b.item->colour.a < kOpaque) continue;
      // Images below the item in the tree are its own parts, such as a button's icon, and may
      // cover it.
      if (IsAncestor(*a.object, *b.object) || !Overlap(a.box, b.box) || allowed(a, b)) continue;
      // An image above the item in the tree must hold it, whatever the draw order. Otherwise a
      // later image hides it, and an earlier one is its background, which is fine only if the item
      // lies wholly on it.
      if (IsAncestor(*b.object, *a.object)) {
        if (!outside && !Inside(b.box, a.box)) report(fmt::format("sticks out of {}: {}", b.path, Quoted(a)));
      } else if (j > i) {
        report(fmt::format("{} by {}: {}", Inside(b.box, a.box) ? "hidden" : "partly hidden", b.path, Quoted(a)));
      } else if (!Inside(b.box, a.box)) {
        report(fmt::format("straddles the edge of {}: {}", b.path, Quoted(a)));
      }
    }
    // Starting at i + 1 reports each pair of texts or controls once.
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const Seen& b = seen[j];
      if (b.covered || b.kind == Kind::Image) continue;
      if (IsAncestor(*a.object, *b.object) || IsAncestor(*b.object, *a.object)) continue;
      if (Overlap(a.box, b.box) && !allowed(a, b)) report(fmt::format("overlap: {} and {}", Quoted(a), Quoted(b)));
    }
  }

  // A control says what it does, and a switch shows where its mark goes when off.
  for (const Seen& c : seen) {
    if (c.covered || c.kind != Kind::Control) continue;
    bool anything = false, frame = false;
    const vq::Toggle* toggle = c.object->GetComponent<vq::Toggle>();
    for (const Seen& s : seen) {
      // Only what is drawn with a visible box is in the list, so a child that is masked away does
      // not count as something shown.
      if (&s == &c || !IsAncestor(*c.object, *s.object)) continue;
      anything = true;
      // The toggle's own mark and its texts do not count as a frame: a switch that is off with
      // only a label beside its mark is reported.
      if (s.kind != Kind::Text && (!toggle || toggle->graphic.get() != static_cast<const vq::Graphic*>(s.item->image)))
        frame = true;
    }
    if (!anything)
      report(fmt::format("shows nothing on it: {}", c.path));
    else if (toggle && !toggle->isOn() && !frame)
      report(fmt::format("shows nothing of its mark while off: {}", c.path));
  }

  for (const Seen& s : seen) {
    if (s.kind != Kind::Text) continue;
    const std::string text = Trimmed(s.text);
    // Recorded before the filters below, so the map also holds names, typed texts and empty ones.
    if (shown) (*shown)[s.path] = text;
    if (!english || text.empty() || s.typed || rules_.names.count(text)) continue;
    const bool same = std::any_of(rules_.sameInEveryLanguage.begin(), rules_.sameInEveryLanguage.end(),
                                  [&](const char* pattern) { return PathMatches(s.path, pattern); });
    if (same) continue;
    // A text in the table is reported wherever it stands, and the continue keeps the comparison by
    // path from reporting it twice.
    if (englishOnly_.count(text)) {
      report(fmt::format("English in Spanish: {}", Quoted(s)));
      continue;
    }
    const auto it = english->find(s.path);
    // Catches texts the table does not list: the same path showing the same words in both runs.
    if (it != english->end() && it->second == text && HasWord(text))
      report(fmt::format("reads as in English: {}", Quoted(s)));
  }
  return findings;
}

}  // namespace vqtest
