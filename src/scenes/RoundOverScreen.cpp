/*
 * Builds the whole round-over screen ahead of time and leaves it hidden: the canvas is disabled
 * and its group is at alpha 0. BuildRoundOverScreen puts a DeathMenu on the canvas root and fills
 * its fields as it makes the panel, the board and the reward line. MakeRow lays out both the
 * header and the player rows, so their columns line up. The parts of the game's interface are
 * looked up by name, so they must be built before this runs.
 */
#include "RoundOverScreen.hpp"

#include "MenuLayout.hpp"
#include "MenuWidgets.hpp"
#include "lobby/MenuNavigation.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/UiImage.hpp"
#include "round/DeathMenu.hpp"

namespace velquor {

namespace L = round;
using widgets::MakeLabel;

namespace {

// One line of the board: the name, then the three counters, left to right.
struct Row {
  // Index 0 is the name, then kills, downs and revives. The pointers are borrowed: the labels
  // belong to the line's object.
  vq::Text* cells[4];
};
// A null `ids` means a player row: empty cells in the row font. Otherwise the four ids fill the
// cells in the header font.
Row MakeRow(vq::Device& device, vq::GameObject& line, const char* const ids[4]) {
  Row row{};
  float x = 0.0f;
  // x is the left edge of the current column: 0 for the name, kNameWidth for the first counter,
  // kNameWidth + kCountWidth for the second.
  for (int c = 0; c < 4; ++c) {
    const bool name = c == 0;
    const float width = name ? L::kNameWidth : L::kCountWidth;
    // The header's words are smaller than the rows' names and numbers.
    const int fontSize = ids ? L::kHeaderFontSize : L::kRowFontSize;
    // The inset moves the name's start to the right and is taken off its width as well, so the
    // column still ends at kNameWidth and the counters stay in place.
    const float inset = name ? L::kNameInset : 0.0f;
    row.cells[c] = &MakeLabel(
        device, name ? "Player" : "Count", line, menu::kBottomLeft, {x + inset, 0.0f}, {width - inset, L::kRowSize.y},
        fontSize, name ? vq::Text::Alignment::MiddleLeft : vq::Text::Alignment::MiddleCenter, ids ? ids[c] : "");
    if (name) row.cells[c]->overflow = vq::Text::Overflow::Ellipsis;
    x += width;
  }
  return row;
}

}  // namespace

void BuildRoundOverScreen(vq::Device& device) {
  vq::Canvas& canvas = widgets::MakeScreenCanvas(device, "DeathMenu", L::kSortingOrder);
  vq::GameObject& root = canvas.gameObject();
  root.AddComponent<vq::NetworkIdentity>();
  auto& screen = root.AddComponent<vq::CanvasGroup>();
  screen.alpha = 0.0f;
  canvas.SetEnabled(false);  // drawn once the round is over

  auto& menu = root.AddComponent<DeathMenu>();
  menu.deathCanvas = screen;
  // A part that is not in the scene is skipped, so the list holds only objects that were found.
  for (const char* part : {"HUD", "Sticks", "Pause"})
    if (vq::GameObject* o = device.FindObject(part)) menu.mainInterface.emplace_back(o);

  widgets::AddImage(widgets::MakeStretched(device, "Shade", root), menu::kShadeColour, true);
  vq::RectNode& panel = widgets::MakePinned(device, "Panel", root, menu::kCentre, {0.0f, 0.0f}, L::kPanelSize);
  widgets::AddImage(panel, menu::kPanelColour, true);
  vq::GameObject& box = panel.gameObject();
  menu.round = MakeLabel(device, "Round", box, menu::kTopCentre, L::kRoundPosition, L::kRoundSize, L::kRoundFontSize,
                         vq::Text::Alignment::MiddleCenter, "");
  menu.round->colour = L::kNumberColour;

  // The order must match the kills, downs and revives cells assigned to each element below.
  const char* const header[4] = {"", "menu_kills", "menu_downs", "menu_revives"};
  vq::RectNode& heading =
      widgets::MakePinned(device, "Header", box, menu::kTopLeft, {L::kRowLeft, L::kBoardTop}, L::kRowSize);
  MakeRow(device, heading.gameObject(), header);
  for (int i = 0; i < L::kRows; ++i) {
    // The header takes the line at kBoardTop, so player row 0 starts one kRowStep under it and row
    // i at i + 1 steps.
    const float y = L::kBoardTop - L::kRowStep * static_cast<float>(i + 1);
    vq::RectNode& line = widgets::MakePinned(device, "Row", box, menu::kTopLeft, {L::kRowLeft, y}, L::kRowSize);
    vq::RectNode& mark = widgets::MakeStretched(device, "Highlight", line.gameObject());
    widgets::AddImage(mark, L::kHighlightColour, false);
    mark.gameObject().SetActive(false);
    // One highlight and one element are added per pass, so the same index in both lists means the
    // same line of the board.
    menu.highlight.emplace_back(&mark.gameObject());
    const Row cells = MakeRow(device, line.gameObject(), nullptr);
    auto& element = line.gameObject().AddComponent<LeaderboardElement>();
    element.player = *cells.cells[0];
    element.kills = *cells.cells[1];
    element.downs = *cells.cells[2];
    element.revives = *cells.cells[3];
    for (vq::Text* cell : cells.cells) cell->SetEnabled(false);  // shown for the players there are
    menu.leaderboardElements.emplace_back(&element);
  }

  menu.reward = MakeLabel(device, "Reward", box, menu::kBottomCentre, L::kRewardPosition, L::kRewardSize,
                          L::kRewardFontSize, vq::Text::Alignment::MiddleCenter, "");
  menu.reward->colour = L::kNumberColour;
  const vq::Ref<DeathMenu> ref(&menu);
  widgets::MakeButton(device, "Home", box, menu::kBottomCentre, L::kHomePosition, menu::kBigButton, "menu_home", [ref] {
    if (DeathMenu* m = ref.get()) m->Home();
  });
  // The keys and a gamepad reach Home once the screen is up (a disabled canvas takes no input).
  auto& navigation = root.AddComponent<MenuNavigation>();
  navigation.root = root;
  navigation.highlight = widgets::MakeHighlight(device, root, menu::kHighlightColour, menu::kHighlightThickness);
}

}  // namespace velquor
