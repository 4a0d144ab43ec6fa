/*
 * Builds the whole menu scene in code and wires it to one Menu component. BuildMenuScene makes the
 * Menu, copies the tuning into its fields, then builds the 3D set and the interface. The builders
 * store what they make in Menu's fields, and later builders read some of those fields back, so the
 * order of the calls matters. Buttons reach Menu through a vq::Ref, mostly wrapped by Action, and
 * screens that are not shown at first are built complete and then switched off.
 */
#include "scenes/MenuScene.hpp"

#include <string>

#include "JoinScreen.hpp"
#include "MenuLayout.hpp"
#include "MenuWidgets.hpp"
#include "ProgressionScreens.hpp"
#include "RunObjects.hpp"
#include "scenes/BotFill.hpp"
#include "scenes/SameScreen.hpp"
#include "core/ConnectionChecker.hpp"
#include "lobby/Menu.hpp"
#include "WidgetParts.hpp"
#include "platform/physics/Collider.hpp"
#include "progression/CloudSave.hpp"
#include "progression/MoneyLabel.hpp"
#include "progression/ProgressionStartUp.hpp"
#include "lobby/MenuNavigation.hpp"
#include "platform/device/ApplicationInfo.hpp"
#include "platform/math/MathHelpers.hpp"
#include "platform/runtime/Animator.hpp"
#include "platform/runtime/Camera.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectNode.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/UiImage.hpp"
#include "scenes/Discovery.hpp"
#include "scenes/ProgressionScreensLayout.hpp"

namespace velquor {

using namespace menu;
using widgets::Action;
using widgets::AddImage;
using widgets::MakeButton;
using widgets::MakeLabel;
using widgets::MakePinned;
using widgets::MakeStretched;

namespace {

// The pitch turns about the x axis: a positive angle tips +z towards -y, so the cameras, which
// stand at negative z and face the set, look down on it.
vq::Camera& MakeCamera(vq::Device& device, const std::string& name, glm::vec3 position, float pitchDegrees) {
  vq::GameObject& o = device.CreateObject(name);
  o.transform().SetPosition(position);
  o.transform().SetRotation(glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1, 0, 0)));
  vq::Camera& camera = o.AddComponent<vq::Camera>();
  camera.fieldOfView = kCameraFieldOfView;
  return camera;
}

// The position is relative to the parent, and the size goes into the renderable rather than the
// transform's scale, so it does not stretch anything else.
void Box(vq::Device& device, const std::string& name, vq::GameObject* parent, glm::vec3 position, glm::vec3 size,
         const char* material, glm::vec4 colour, bool castsShadow) {
  vq::GameObject& o = device.CreateObject(name, parent);
  o.transform().SetLocalPosition(position);
  o.AddComponent<vq::Renderable>(vq::Shape::Box, size, material, colour).castShadows = castsShadow;
}

// The vehicle standing in the menu, on the ground at `at`: the match's look, larger,
// its parts painted by the garage in the selected skin.
vq::GameObject& BuildShowVehicle(vq::Device& device, const std::string& name, glm::vec3 at) {
  vq::GameObject& root = device.CreateObject(name);
  root.transform().SetPosition(at);
  root.transform().SetRotation(vq::YawRotation(kShowVehicleYawDegrees));
  root.transform().SetLocalScale(glm::vec3(kShowVehicleScale));
  BuildSkinnedLook(root);
  return root;
}

// The parts are placed relative to the logo object, so moving that one object carries plate,
// stripe and name together.
vq::GameObject& BuildLogo(vq::Device& device) {
  vq::GameObject& logo = device.CreateObject("Logo");
  logo.transform().SetPosition(kLogoPosition);
  // It hangs in the sky: no shadow on the ground far below.
  Box(device, "Plate", &logo, {0.0f, 0.0f, 0.0f}, kLogoPlateSize, "logo", kLogoColour, false);
  // The plate is 0.2 deep, so its front face is at z = -0.1. The stripe spans -0.145 to -0.095 and
  // so stands out from it while its back is sunk in, leaving no gap.
  Box(device, "Stripe", &logo, {0.0f, -0.25f, -0.12f}, {2.6f, 0.12f, 0.05f}, "logo", kLogoBarColour, false);
  // The game's name on the plate, facing the camera with it.
  vq::GameObject& title = device.CreateObject("Title", &logo);
  // This lies 0.01 in front of the plate's face, so the two surfaces do not coincide. Scaled by
  // 0.009, the 300 x 60 canvas measures 2.7 x 0.54, which fits the 3.2 x 1.0 plate; raised by 0.12
  // its lower edge is at -0.15, above the stripe's top at -0.19.
  title.transform().SetLocalPosition({0.0f, 0.12f, -0.11f});
  title.transform().SetLocalScale(glm::vec3(kLogoTitleScale));
  vq::Canvas& canvas = title.AddComponent<vq::Canvas>();
  canvas.renderMode = vq::Canvas::RenderMode::WorldSpace;
  canvas.worldSize = kLogoTitleCanvasSize;
  MakeLabel(device, "Name", title, kCentre, {0.0f, 0.0f}, kLogoTitleCanvasSize, kLogoTitleFontSize,
            vq::Text::Alignment::MiddleCenter, "", "VELQUOR");
  return logo;
}

// Fills camera1, camera2, menuVehicle and the logo fields of Menu. It has to run before the
// interface is built, because the garage screen takes its camera and vehicle from there.
void BuildSet(vq::Device& device, Menu& m) {
  vq::GameObject& ground = device.CreateObject("Ground");
  // The box is 1 high, so a centre at -0.5 puts its top at y = 0, the height the vehicle stands
  // on. It reaches 60 each way from the origin, which also covers the garage at x = 30.
  ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
  ground.AddComponent<vq::Renderable>(vq::Shape::Box, glm::vec3(120.0f, 1.0f, 120.0f), "ground", kGroundColour);
  // The garage spaces its carousel by the ground the camera sees.
  ground.AddComponent<vq::BoxCollider>(glm::vec3(120.0f, 1.0f, 120.0f));
  m.menuVehicle = BuildShowVehicle(device, "MenuVehicle", {2.5f, 0.0f, 0.0f});
  vq::GameObject& pedestal = device.CreateObject("Pedestal");
  // kGaragePedestal gives the top of the disc, but the transform places its middle, hence half the
  // height less: 0.02 - 0.05 = -0.03. The disc then spans -0.08 to 0.02, mostly sunk in the
  // ground.
  pedestal.transform().SetPosition(kGaragePedestal - glm::vec3(0.0f, kPedestalHeight / 2.0f, 0.0f));
  pedestal.AddComponent<vq::Renderable>(vq::Shape::Cylinder, glm::vec3(kPedestalSize, kPedestalHeight, kPedestalSize),
                                        "pedestal", kPedestalColour);
  m.camera1 = MakeCamera(device, "Camera1", kCameraStart, kCameraPitchDegrees);
  vq::Camera& garage = MakeCamera(device, "Camera2", kGarageCamera, kGarageCameraPitchDegrees);
  // Camera1 stays enabled, so the scene starts with a single active view of the set.
  garage.SetEnabled(false);
  m.camera2 = garage;
  m.logo = BuildLogo(device);
  // Half of the plate's width, 3.2 / 2 = 1.6; deriving it here keeps it right when the plate is
  // resized.
  m.logoHalfWidth = kLogoPlateSize.x / 2.0f;
}

// A panel over a shade that shields everything below it, hidden until opened.
vq::GameObject& MakePanel(vq::Device& device, const std::string& name, vq::GameObject& parent, glm::vec2 size,
                          const std::string& titleId, const std::string& title = "") {
  vq::RectNode& shade = MakeStretched(device, name, parent);
  AddImage(shade, kShadeColour, true);
  vq::RectNode& box = MakePinned(device, "Box", shade.gameObject(), kCentre, {0.0f, 0.0f}, size);
  AddImage(box, kPanelColour, true);
  MakeLabel(device, "Title", box.gameObject(), kTopCentre, kPanelTitlePosition, kPanelTitleSize, kTitleFontSize,
            vq::Text::Alignment::MiddleCenter, titleId, title);
  // Callers get the inner box to fill. The shade around it is the object to show and hide, and
  // ParentOf leads from the box to it; the panel is still active here, and BuildPanels switches it
  // off.
  return box.gameObject();
}

// Row 0 is at y = 70 and row 1 at 70 - 74 = -4, measured from the panel's middle.
glm::vec2 PanelRow(int row) { return {0.0f, kPanelButtonTop - kPanelButtonStep * static_cast<float>(row)}; }

// A labelled on/off switch of the create screen, bound to a choice kept for the run.
void MakeSwitch(vq::Device& device, vq::GameObject& parent, const char* name, glm::vec2 position, const char* labelKey,
                bool& choice) {
  vq::Toggle& toggle = widgets::MakeSwitch(device, name, parent, kCentre, position, kCreateSwitch, labelKey);
  // The switch shows the kept choice without raising onValueChanged, so building the screen never
  // counts as a change by the player.
  toggle.SetIsOnWithoutNotify(choice);
  // The listener holds a reference to the choice, not a copy, so the bool must outlive the toggle;
  // a local variable must not be passed here.
  toggle.onValueChanged.AddListener([&choice](bool on) { choice = on; });
}

// The button sits in the box but switches off the panel, which is the surrounding shade, so the
// shade does not stay behind and go on blocking the pointer.
void AddClose(vq::Device& device, vq::GameObject& box, vq::GameObject& panel) {
  vq::Ref<vq::GameObject> target(&panel);
  MakeButton(
      device, "Close", box, kBottomCentre, kPanelBackPosition, kBackButton, "menu_close",
      [target] {
        if (vq::GameObject* o = target.get()) o->SetActive(false);
      },
      "Close");
}

// Only for a box with a parent, such as one from MakePanel: the parent is used without a check.
vq::GameObject& ParentOf(vq::GameObject& box) { return box.transform().parent()->gameObject(); }

void BuildMainScreen(vq::Device& device, vq::GameObject& root, Menu& m, const vq::Ref<Menu>& ref) {
  vq::RectNode& main = MakeStretched(device, "Main", root);
  m.main = main.gameObject();
  MakeLabel(device, "NameLabel", main.gameObject(), kTopLeft, kNameLabelPosition, kNameLabelSize, kNameFontSize,
            vq::Text::Alignment::MiddleLeft, "menu_name");
  vq::InputField& name = widgets::MakeTextField(device, "PlayerName", main.gameObject(), kTopLeft, kNameFieldPosition,
                                                kNameFieldSize, kNameFontSize, kNameCharacterLimit);
  // The listener goes through the Ref and tests it, so an edit that ends after the Menu is gone
  // does nothing.
  name.onEndEdit.AddListener([ref](const std::string&) {
    if (Menu* menu = ref.get()) menu->OnNameChange();
  });
  // BuildPanels hands this same field to the cloud panel, so the main screen must be built before
  // the panels.
  m.playerName = name;
  // The wallet in the top-right corner, as in the garage.
  const glm::vec2 corner{1.0f, 1.0f};
  widgets::Coin(device, main.gameObject(), corner, screens::kWalletCoinPosition, screens::kCoinSize,
                screens::kCoinColour, screens::kCoinMarkColour, screens::kCoinFontSize);
  vq::Text& money = MakeLabel(device, "Money", main.gameObject(), corner, screens::kMoneyPosition, screens::kMoneySize,
                              screens::kFontSize, vq::Text::Alignment::MiddleRight, "");
  main.gameObject().AddComponent<MoneyLabel>().text = money;

  // The style is held by reference, which works because the entries name constants that outlive
  // the table; a temporary style would not do.
  struct Entry {
    const char* name;
    const char* textId;
    void (Menu::*action)();
    const widgets::ButtonStyle& style;
  };
  const Entry column[] = {
      {"Play", "menu_start", &Menu::Play, kBigButton},
      {"UpgradeAndCustomize", "menu_garage", &Menu::ShowUpdradeAndCustomizeMenu, kButton},
      {"Settings", "menu_settings", &Menu::Settings, kButton},
      {"CloudSave", "menu_cloud", &Menu::CloudSaveButton, kButton},
  };
  float y = kColumnTop;
  for (const Entry& e : column) {
    MakeButton(device, e.name, main.gameObject(), kRightMiddle, {kColumnX, y}, e.style, e.textId,
               Action(ref, e.action));
    // The four buttons land at 150, 70, -10 and -90, which leaves y at -170 for Quit. An entry
    // added to the table moves Quit down by itself.
    y -= kColumnStep;
  }
  // A desktop program is quit from its menu (a phone's system closes it).
  if (vq::ApplicationInfo::IsDesktop())
    MakeButton(device, "Quit", main.gameObject(), kRightMiddle, {kColumnX, y}, kQuitButton, "menu_quit",
               Action(ref, &Menu::Quit));
}

void BuildPlayInterface(vq::Device& device, vq::GameObject& root, Menu& m, const vq::Ref<Menu>& ref) {
  vq::RectNode& shade = MakeStretched(device, "MultiplayerInterface", root);
  AddImage(shade, kShadeColour, true);
  vq::GameObject& interface = shade.gameObject();
  auto& group = interface.AddComponent<vq::CanvasGroup>();
  // The group starts in the state the Hidden clip ends in, so the first opening fades in from
  // nothing.
  group.alpha = 0.0f;
  group.interactable = false;
  group.blocksRaycasts = false;
  // Shown and hidden through the bool: a short fade, and no input while hidden.
  auto& animator = interface.AddComponent<vq::Animator>();
  vq::Ref<vq::CanvasGroup> g(&group);
  // Taking the smaller value lets a hide that interrupts a show continue from the present alpha.
  // At alpha 0.4 it holds until t passes 0.6 and then falls to 0, with no jump up to 1. Input is
  // cut from the first step on, not at the end of the fade.
  animator.AddState("Hidden", vq::Animator::Clip{kPlayInterfaceSeconds, false, [g](vq::GameObject&, float t) {
                                                   if (vq::CanvasGroup* cg = g.get()) {
                                                     cg->alpha = std::min(cg->alpha, 1.0f - t);
                                                     cg->interactable = cg->blocksRaycasts = false;
                                                   }
                                                 }});
  // The mirror of Hidden: from alpha 0.4 it holds until t passes 0.4 and then rises to 1. Input is
  // accepted from the first step, before the panel is fully visible.
  animator.AddState("Shown", vq::Animator::Clip{kPlayInterfaceSeconds, false, [g](vq::GameObject&, float t) {
                                                  if (vq::CanvasGroup* cg = g.get()) {
                                                    cg->alpha = std::max(cg->alpha, t);
                                                    cg->interactable = cg->blocksRaycasts = true;
                                                  }
                                                }});
  // One bool drives both directions, so flipping it in the middle of a fade simply turns the fade
  // round.
  animator.AddBoolTransition("Hidden", Menu::kShowMultiplayerInterface, true, "Shown");
  animator.AddBoolTransition("Shown", Menu::kShowMultiplayerInterface, false, "Hidden");
  m.multiplayerInterface = interface;
  m.mainAnimator = animator;
  // Besides being transparent, the object itself is off at first, so it must be activated as well
  // as having the bool set before it can appear.
  interface.SetActive(false);

  vq::RectNode& box = MakePinned(device, "Box", interface, kCentre, {0.0f, 0.0f}, kPlayPanelSize);
  AddImage(box, kPanelColour, true);
  // Makes one screen of the panel with the title and Back they share. The screens are stretched
  // over the same box, so just one should be active at a time; mode select is the one that starts
  // shown.
  auto screen = [&](const char* name, const char* titleId, bool shown) -> vq::GameObject& {
    vq::RectNode& s = MakeStretched(device, name, box.gameObject());
    MakeLabel(device, "Title", s.gameObject(), kTopCentre, kPanelTitlePosition, kPanelTitleSize, kTitleFontSize,
              vq::Text::Alignment::MiddleCenter, titleId);
    MakeButton(device, "Back", s.gameObject(), kBottomCentre, kPanelBackPosition, kBackButton, "menu_back",
               Action(ref, &Menu::Back));
    s.gameObject().SetActive(shown);
    return s.gameObject();
  };

  vq::GameObject& modeSelect = screen("ModeSelect", "menu_start", true);
  MakeButton(device, "Singleplayer", modeSelect, kCentre, PanelRow(0), kButton, "menu_play",
             Action(ref, &Menu::StartSingleplayer));
  MakeButton(device, "Multiplayer", modeSelect, kCentre, PanelRow(1), kButton, "menu_multiplayer",
             Action(ref, &Menu::Multiplayer));
  m.modeSelect = modeSelect;

  vq::GameObject& options = screen("MultiplayerOptions", "menu_multiplayer", false);
  MakeButton(device, "Create", options, kCentre, PanelRow(0), kButton, "menu_create", Action(ref, &Menu::Create));
  MakeButton(device, "Join", options, kCentre, PanelRow(1), kButton, "menu_join", Action(ref, &Menu::Join));
  m.multiplayerOptions = options;

  vq::GameObject& create = screen("Create", "menu_create", false);
  // The label has no text id and starts empty, so its text has to be set through playerAmountText.
  m.playerAmountText = MakeLabel(device, "PlayerAmount", create, kCentre, {0.0f, kCountRowY}, kCountLabelSize,
                                 kBodyFontSize, vq::Text::Alignment::MiddleCenter, "");
  // Each returned handler keeps its own copy of the Ref and the step, so it stays valid after this
  // function has returned.
  auto step = [ref](int by) {
    return [ref, by] {
      if (Menu* menu = ref.get()) menu->PlayerAmount(by);
    };
  };
  MakeButton(device, "Fewer", create, kCentre, {-kCountStepX, kCountRowY}, kStepButton, "", step(-1), "-");
  MakeButton(device, "More", create, kCentre, {kCountStepX, kCountRowY}, kStepButton, "", step(1), "+");
  MakeButton(device, "CreateGame", create, kCentre, {0.0f, kCreateButtonY}, kBigButton, "menu_create",
             Action(ref, &Menu::CreateGame));
  // Bots take the slots nobody joins, or every player of the match plays on this
  // screen; the program starts either once the host is up.
  MakeSwitch(device, create, "FillWithBots", {-kSwitchStepX, kSwitchRowY}, "menu_fill_bots", FillWithBots());
  MakeSwitch(device, create, "SameScreen", {kSwitchStepX, kSwitchRowY}, "menu_same_screen", PlayOnSameScreen());
  BuildHostAddress(device, create, {0.0f, kHostAddressY});
  m.create = create;

  vq::GameObject& join = screen("Join", "menu_join", false);
  // Only the title and Back exist so far. BuildInterface passes this object to BuildJoinScreen
  // later, once the other panels are on the canvas.
  m.join = join;
}

void BuildPanels(vq::Device& device, vq::GameObject& root, Menu& m) {
  vq::GameObject& settings = MakePanel(device, "Settings", root, screens::kSettingsPanelSize, "menu_settings");
  AddClose(device, settings, ParentOf(settings));
  BuildSettingsPanel(device, settings);
  // Menu keeps the shade, not the box, so that showing or hiding it takes the shade along.
  m.settings = ParentOf(settings);
  // Its Close first, so the restore dialogs lie over it too.
  vq::GameObject& cloud = MakePanel(device, "CloudSave", root, screens::kCloudPanelSize, "menu_cloud");
  AddClose(device, cloud, ParentOf(cloud));
  // The cloud panel works with the main screen's name field rather than one of its own.
  BuildCloudPanel(device, cloud).nameField = m.playerName;
  m.cloudSave = ParentOf(cloud);
  vq::GameObject& warning = MakePanel(device, "NoInternetWarning", root, kPopupSize, "popup_nointernet");
  AddClose(device, warning, ParentOf(warning));
  m.noInternetWarning = ParentOf(warning);
  // The panels are switched off together after their contents are built. The pointers are used
  // unchecked, since all three fields were set just above.
  for (vq::GameObject* panel : {m.settings.get(), m.cloudSave.get(), m.noInternetWarning.get()})
    panel->SetActive(false);
}

void BuildUpgradeAndCustomize(vq::Device& device, vq::GameObject& root, Menu& m, const vq::Ref<Menu>& ref) {
  vq::RectNode& screen = MakeStretched(device, "UpgradeAndCustomize", root);
  MakeLabel(device, "Title", screen.gameObject(), kTopCentre, kPanelTitlePosition, kPanelTitleSize, kTitleFontSize,
            vq::Text::Alignment::MiddleCenter, "menu_garage");
  MakeButton(device, "Back", screen.gameObject(), kBottomLeft, kGarageBackPosition, kBackButton, "menu_back",
             Action(ref, &Menu::ShowMainMenu));
  // BuildGarage takes the camera by reference, so without one its contents are left out and the
  // screen has just a title and Back. The vehicle goes in as a pointer.
  if (vq::Camera* garageCamera = m.camera2.get())
    BuildGarage(device, screen.gameObject(), *garageCamera, m.menuVehicle.get(), kGaragePedestal);
  screen.gameObject().SetActive(false);
  m.upgradeAndCustomize = screen.gameObject();
}

void BuildInterface(vq::Device& device, Menu& m, const vq::Ref<Menu>& ref) {
  vq::Canvas& canvas = widgets::MakeScreenCanvas(device, "MenuCanvas", kMenuSortingOrder);
  vq::GameObject& root = canvas.gameObject();
  m.canvas = root.AddComponent<vq::RectNode>();
  m.mainCanvas = root.AddComponent<vq::CanvasGroup>();
  BuildMainScreen(device, root, m, ref);
  BuildUpgradeAndCustomize(device, root, m, ref);
  BuildPlayInterface(device, root, m, ref);
  BuildPanels(device, root, m);
  // The join windows go on the root canvas instead of inside the join screen, so they cover the
  // whole menu and not just the play panel.
  BuildJoinScreen(device, root, *m.join);
  // Made after the screens and windows so that it covers them all, and it takes pointers, so
  // nothing beneath can be pressed while it is active.
  vq::RectNode& black = MakeStretched(device, "Black", root);
  AddImage(black, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), true);
  black.gameObject().SetActive(false);
  m.black = black;

  auto& navigation = root.AddComponent<MenuNavigation>();
  navigation.root = root;
  // The highlight is the last child made here, which keeps the frame visible over whichever
  // control it marks.
  navigation.highlight = widgets::MakeHighlight(device, root, kHighlightColour, kHighlightThickness);
  // Back from the navigation goes to GoBack, while the Back buttons on the play screens call
  // Menu::Back.
  navigation.onBack.AddListener(Action(ref, &Menu::GoBack));
}

}  // namespace

// The Menu comes first because everything built afterwards either fills its fields or holds a Ref
// to it. The set precedes the interface, and the stored progress is applied last, when the objects
// it may affect exist.
void BuildMenuScene(vq::Device& device) {
  BuildRunObjects(device);
  vq::GameObject& holder = device.CreateObject("Menu");
  Menu& m = holder.AddComponent<Menu>();
  holder.AddComponent<ConnectionChecker>().address = ProbeAddress(device);
  const vq::Ref<Menu> ref(&m);
  // This is the template's name, not an object: the same one the logo scene instantiates its cover
  // from.
  m.loadManager = MenuSceneLayout::kLoadManagerTemplate;
  m.smoothTime = kWipeSeconds;
  m.startPos = kCameraStart;
  m.endPos = kCameraEnd;
  m.cameraSmoothTime = kCameraSmoothSeconds;
  m.canvasSmoothTime = kCanvasSmoothSeconds;
  BuildSet(device, m);
  BuildInterface(device, m, ref);
  // The stored settings, the skin and the cloud sign-in apply at once, whether or not
  // their panels are ever opened in this run.
  ProgressionStartUp(device);
}

}  // namespace velquor
