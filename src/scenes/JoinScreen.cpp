/*
 * Builds the join part of the menu: a scrolling list of local games and saved servers, the windows
 * for adding, editing and deleting a server, the connection warnings, and the labels for the
 * host's address. The code here creates widgets, hands them to components such as ServersList and
 * DisconnectException, and binds the buttons to those components' methods. Windows and popups
 * start hidden. Rows are not built with the screen: ServersList gets the name of a template, which
 * RegisterServerEntryTemplate ties to the function that builds one row.
 */
#include "JoinScreen.hpp"

#include <functional>
#include <string>

#include "JoinScreenLayout.hpp"
#include "MenuWidgets.hpp"
#include "WidgetParts.hpp"
#include "lobby/DisconnectException.hpp"
#include "lobby/HostAddressLabel.hpp"
#include "lobby/ServerConnectButton.hpp"
#include "lobby/ServersList.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectMask.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/UiImage.hpp"

namespace velquor {

using namespace join;
using menu::kBodyFontSize;
using menu::kBottomCentre;
using menu::kCentre;
using menu::kTopCentre;
using widgets::Action;
using widgets::AddImage;
using widgets::MakeButton;
using widgets::MakeLabel;
using widgets::MakePinned;
using widgets::MakeStretched;

namespace {

// Makes a click handler that only switches the object off. It tells no component about it, so
// closing a window this way leaves the text typed in its fields as it was. The handle makes a late
// click harmless once the object is gone.
std::function<void()> Hide(vq::GameObject& object) {
  return [target = vq::Ref<vq::GameObject>(&object)] {
    if (vq::GameObject* o = target.get()) o->SetActive(false);
  };
}

// A window over a shade, hidden until opened; returns the shade (what is shown) and
// hands the box to fill through `box`.
vq::GameObject& MakeWindow(vq::Device& device, const std::string& name, vq::GameObject& root, glm::vec2 size,
                           const std::string& titleId, vq::GameObject*& box) {
  vq::RectNode& shade = MakeStretched(device, name, root);
  AddImage(shade, menu::kShadeColour, true);
  vq::RectNode& panel = MakePinned(device, "Box", shade.gameObject(), kCentre, {0.0f, 0.0f}, size);
  AddImage(panel, menu::kPanelColour, true);
  MakeLabel(device, "Title", panel.gameObject(), kTopCentre, menu::kPanelTitlePosition, menu::kPanelTitleSize,
            menu::kTitleFontSize, vq::Text::Alignment::MiddleCenter, titleId);
  // Callers fill the box after this, while the window is already hidden, so it is not seen half
  // built.
  shade.gameObject().SetActive(false);
  box = &panel.gameObject();
  return shade.gameObject();
}

// A popup with a message and a Close.
vq::GameObject& MakePopup(vq::Device& device, const std::string& name, vq::GameObject& root,
                          const std::string& titleId) {
  // A box pointer of its own, so making a popup does not disturb the box a caller is still
  // filling. The title is the whole message; no other text is added.
  vq::GameObject* box = nullptr;
  vq::GameObject& popup = MakeWindow(device, name, root, menu::kPopupSize, titleId, box);
  MakeButton(device, "Close", *box, kBottomCentre, menu::kPanelBackPosition, menu::kBackButton, "menu_close",
             Hide(popup), "Close");
  return popup;
}

// A text field with its label above it.
vq::InputField& MakeField(vq::Device& device, const char* name, vq::GameObject& box, float y, const char* labelId) {
  // Placed relative to the field's y, so moving a field takes its label along.
  vq::Text& label = MakeLabel(device, "Label", box, kCentre, {0.0f, y + kFieldLabelDrop}, kFieldLabelSize,
                              kFieldLabelFontSize, vq::Text::Alignment::MiddleLeft, labelId);
  label.colour = kHeaderColour;
  return widgets::MakeTextField(device, name, box, kCentre, {0.0f, y}, kFieldSize, kBodyFontSize, kFieldCharacterLimit);
}

// A window's name and address fields; the address field shows an example while empty.
void MakeServerFields(vq::Device& device, vq::GameObject& box, vq::Ref<vq::InputField>& name,
                      vq::Ref<vq::InputField>& address) {
  name = MakeField(device, "Name", box, kNameFieldY, "menu_servername");
  vq::InputField& field = MakeField(device, "Address", box, kAddressFieldY, "menu_address");
  // The example goes into the placeholder, not the field's own text, so an untouched field does
  // not hold it as an entered address.
  if (vq::Text* example = field.placeholder.get()) example->text = kAddressPlaceholder;
  address = field;
}

// A section title for the list; a null textId is accepted and becomes an empty one. Titles, search
// line, spacing and hint are created at the same position, {0, 0}, and nothing in this screen's
// code stacks them.
vq::GameObject& MakeHeader(vq::Device& device, const char* name, vq::GameObject& list, const char* textId) {
  vq::Text& label = MakeLabel(device, name, list, kTopCentre, {0.0f, 0.0f}, kHeaderSize, kHeaderFontSize,
                              vq::Text::Alignment::MiddleLeft, textId ? textId : "");
  label.colour = kHeaderColour;
  return label.gameObject();
}

// Builds one row on a bare root object, for a local game or a saved server alike. The whole row is
// a button that connects, with a smaller Edit button inside it. The texts start empty, and the
// ServerConnectButton on the root holds the handles through which they can be filled.
void BuildEntry(vq::GameObject& root) {
  vq::Device& device = root.device();
  vq::RectNode& node = root.AddComponent<vq::RectNode>();
  // Anchor and pivot are both the middle of the top edge, so a row's position is measured from the
  // top of the list to the top of the row, whatever the heights of the two.
  node.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  node.pivot = {0.5f, 1.0f};
  node.sizeDelta = kRowSize;
  AddImage(node, kEntryColour, true);
  auto& entry = root.AddComponent<ServerConnectButton>();
  const vq::Ref<ServerConnectButton> ref(&entry);
  root.AddComponent<vq::Button>().onClick.AddListener([ref] {
    if (ServerConnectButton* e = ref.get()) e->Connect();
  });
  entry.serverName = MakeLabel(device, "Name", root, {0.0f, 0.5f}, {12.0f, 0.0f}, kEntryNameSize, kEntryFontSize,
                               vq::Text::Alignment::MiddleLeft, "");
  // A game's name comes from the network and a saved one from the player: never
  // markup, and a long one is cut to its row.
  entry.serverName->richText = false;
  entry.serverName->overflow = vq::Text::Overflow::Ellipsis;
  entry.playersAmount = MakeLabel(device, "Players", root, {1.0f, 0.5f}, {-12.0f, 0.0f}, kEntryPlayersSize,
                                  kEntryFontSize, vq::Text::Alignment::MiddleRight, "");
  const widgets::ButtonStyle editStyle{kEditIconSize, 18, menu::kBackButton.colour, menu::kTextColour};
  // Shares the row's right edge with the player count, 6 units in against 12, so the two would
  // overlap if shown together.
  entry.editIcon = MakeButton(device, "Edit", root, {1.0f, 0.5f}, {-6.0f, 0.0f}, editStyle, "menu_edit", [ref] {
                     if (ServerConnectButton* e = ref.get()) e->Edit();
                   }).gameObject();
}

// Puts DisconnectException on the root and not on a window, since a component on a hidden window
// would be inactive with it.
void BuildWarnings(vq::Device& device, vq::GameObject& root) {
  auto& warnings = root.AddComponent<DisconnectException>();
  vq::GameObject* box = nullptr;
  vq::GameObject& version = MakeWindow(device, "GameVersionWarning", root, kWindowSize, "popup_versiontitle", box);
  // This window needs a text besides its title, so it is built by hand and not with MakePopup. The
  // text stays empty here and is reached through gameVersionText.
  warnings.gameVersionText = MakeLabel(device, "Message", *box, kCentre, {0.0f, 10.0f}, kVersionTextSize, kBodyFontSize,
                                       vq::Text::Alignment::MiddleCenter, "");
  warnings.gameVersionText->richText = false;  // the host's version text is the network's
  warnings.gameVersionText->overflow = vq::Text::Overflow::Wrap;
  MakeButton(device, "Close", *box, kBottomCentre, menu::kPanelBackPosition, menu::kBackButton, "menu_close",
             Hide(version), "Close");
  warnings.gameVersionWarning = version;
  warnings.gameFullWarning = MakePopup(device, "GameFullWarning", root, "popup_gamefull");
}

}  // namespace

// Must run before the first row is created, because the list knows its rows only by this template
// name.
void RegisterServerEntryTemplate(vq::Device& device) { device.templates().Register(kServerEntryTemplate, BuildEntry); }

// Only the list and its add button go under join. The ServersList holder, the windows and the
// warnings go under root, so they do not depend on join being shown.
void BuildJoinScreen(vq::Device& device, vq::GameObject& root, vq::GameObject& join) {
  vq::GameObject& holder = device.CreateObject("ServersList", &root);
  holder.AddComponent<vq::RectNode>();
  auto& list = holder.AddComponent<ServersList>();
  const vq::Ref<ServersList> ref(&list);
  list.serverButtonPrefab = kServerEntryTemplate;
  list.rowHeight = kRowHeight;

  // The list: local games under their header, then the saved servers under theirs, in
  // a window that scrolls when they are more than it shows.
  vq::RectNode& viewport = MakePinned(device, "Viewport", join, kTopCentre, kListPosition, kListSize);
  AddImage(viewport, glm::vec4(0.0f), true);  // unseen, but takes the wheel and drags between rows
  viewport.gameObject().AddComponent<vq::RectMask>();
  auto& scroll = viewport.gameObject().AddComponent<vq::ScrollRect>();
  scroll.wheelStep = kRowHeight;
  vq::RectNode& rows = MakeStretched(device, "Content", viewport.gameObject());
  // Both anchors lie on the top edge and span the full width. So in sizeDelta the x of 0 means as
  // wide as the viewport, and the y is the height itself. It starts as high as the viewport, which
  // leaves nothing to scroll, and with the pivot at the top extra height extends downwards.
  rows.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  rows.pivot = {0.5f, 1.0f};
  rows.anchoredPosition = {0.0f, 0.0f};
  rows.sizeDelta = {0.0f, kListSize.y};
  scroll.content = rows;
  vq::GameObject& content = rows.gameObject();
  list.content = content;
  list.localGamesSection = MakeHeader(device, "LocalGames", content, "menu_localgames");
  vq::GameObject& searching = MakePinned(device, "Searching", content, kTopCentre, {0, 0}, kHeaderSize).gameObject();
  list.searchingTextParent = searching;
  list.searchingText = MakeLabel(device, "Text", searching, kCentre, {0.0f, 0.0f}, kHeaderSize, kBodyFontSize,
                                 vq::Text::Alignment::MiddleCenter, "");
  list.spacing = MakePinned(device, "Spacing", content, kTopCentre, {0, 0}, kHeaderSize).gameObject();
  list.serverSection = MakeHeader(device, "SavedServers", content, "menu_savedservers");
  // Under the search that is still running, once nothing has answered for a while.
  vq::Text& hint = MakeLabel(device, "NoGamesHint", content, kTopCentre, {0.0f, 0.0f}, kHintSize, kHintFontSize,
                             vq::Text::Alignment::MiddleCenter, "menu_nogames");
  hint.colour = kHintColour;
  hint.overflow = vq::Text::Overflow::Wrap;
  hint.gameObject().SetActive(false);
  // The hint is made last, so it has to be moved up behind the search line. The children are
  // LocalGames 0, Searching 1, Spacing 2, SavedServers 3 and NoGamesHint 4; the hint goes to 1 + 1
  // = 2 and pushes the spacing and the saved servers' title to 3 and 4.
  hint.transform().SetSiblingIndex(searching.transform().GetSiblingIndex() + 1);
  list.noGamesHint = hint.gameObject();
  MakeButton(device, "AddServer", join, kBottomCentre, kAddButtonPosition, kAddButton, "",
             Action(ref, &ServersList::AddServerWindow), "+");

  // Adding.
  vq::GameObject* box = nullptr;
  // The add, edit and delete windows reuse the one box pointer, and each MakeWindow call
  // overwrites it. A window's contents must therefore be made before the next window is.
  vq::GameObject& add = MakeWindow(device, "AddServerWindow", root, kWindowSize, "menu_addserver", box);
  MakeServerFields(device, *box, list.serverName, list.ip);
  // Save only calls AddServer and does not hide the window as Close does; closing it is left to
  // ServersList, which holds both the window and the popup that follows.
  list.addServerButton = MakeButton(device, "Confirm", *box, kCentre, {0.0f, kWindowButtonY}, menu::kButton,
                                    "menu_save", Action(ref, &ServersList::AddServer));
  MakeButton(device, "Close", *box, kBottomCentre, menu::kPanelBackPosition, menu::kBackButton, "menu_close", Hide(add),
             "Close");
  // The member addServer is the window, while the method AddServer is what Save calls.
  list.addServer = add;
  list.addServerCompleted = MakePopup(device, "AddServerCompleted", root, "popup_serveradded");

  // Editing and deleting.
  vq::GameObject& edit = MakeWindow(device, "ServerEdit", root, kWindowSize, "menu_editserver", box);
  MakeServerFields(device, *box, list.serverEditName, list.serverEditIp);
  // At 200 wide and centred on -110 and 110, Apply covers -210 to -10 and Delete 10 to 210, which
  // leaves a gap of 20. A wider button needs new positions.
  const widgets::ButtonStyle small{{200.0f, 58.0f}, 24, menu::kButton.colour, menu::kTextColour};
  list.applyButton = MakeButton(device, "Apply", *box, kCentre, {-110.0f, kWindowButtonY}, small, "menu_apply",
                                Action(ref, &ServersList::EditApply));
  // Leads to the question and not to the deletion: DeleteServer is bound only to the Delete button
  // of the warning window.
  MakeButton(device, "Delete", *box, kCentre, {110.0f, kWindowButtonY}, small, "menu_delete",
             Action(ref, &ServersList::DeleteServerWarning));
  MakeButton(device, "Close", *box, kBottomCentre, menu::kPanelBackPosition, menu::kBackButton, "menu_close",
             Hide(edit), "Close");
  list.serverEdit = edit;
  list.serverEditApply = MakePopup(device, "ServerEditApply", root, "popup_serverapplied");
  vq::GameObject& warning =
      MakeWindow(device, "DeleteServerWarning", root, menu::kPopupSize, "popup_deleteserver", box);
  MakeButton(device, "Delete", *box, kCentre, {-100.0f, -10.0f},
             {{180.0f, 50.0f}, 22, {0.8f, 0.2f, 0.2f, 1.0f}, menu::kTextColour}, "menu_delete",
             Action(ref, &ServersList::DeleteServer));
  MakeButton(device, "Close", *box, kCentre, {100.0f, -10.0f}, menu::kBackButton, "menu_close", Hide(warning), "Close");
  list.deleteServerWarning = warning;
  // Despite its name this member is the popup shown as confirmation, not the warning window or a
  // button.
  list.deleteServer = MakePopup(device, "DeleteServerCompleted", root, "popup_serverdeleted");

  BuildWarnings(device, root);
}

// The HostAddressLabel goes on the create panel itself and is given the text to write to, so it is
// active only when that panel is.
void BuildHostAddress(vq::Device& device, vq::GameObject& create, glm::vec2 position) {
  vq::Text& text = MakeLabel(device, "HostAddress", create, kCentre, position, kHostAddressSize, kHostAddressFontSize,
                             vq::Text::Alignment::MiddleCenter, "");
  create.AddComponent<HostAddressLabel>().text = text;
}

}  // namespace velquor

namespace velquor {

// The waiting banner's version of the host address. As a child of the banner it fades with the
// banner's CanvasGroup. The banner must already have its look, as only the address is added here.
void BuildWaitingHostAddress(vq::Device& device, vq::GameObject& banner) {
  vq::Text& text = widgets::Label(device, "HostAddress", banner, kTopCentre, kWaitingAddressPosition, kHostAddressSize,
                                  kHostAddressFontSize, vq::Text::Alignment::MiddleCenter);
  text.colour = kWaitingAddressColour;
  auto& label = banner.AddComponent<HostAddressLabel>();
  label.text = text;
  // The one setting that differs from BuildHostAddress, which leaves it at its default.
  label.onlyWhileHostWaits = true;
}

}  // namespace velquor
