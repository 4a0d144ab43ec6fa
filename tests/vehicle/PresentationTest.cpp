// How players are shown: names above the vehicles, skins, and the teammate indicators
// (when a vehicle counts as on screen, where the arrow goes, who gets one).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "core/GameState.hpp"
#include "core/PlayerList.hpp"
#include "platform/runtime/Renderable.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/RectNode.hpp"
#include "progression/SkinInfo.hpp"
#include "support/GameTestbed.hpp"
#include "vehicle/PlayerIndicator.hpp"
#include "vehicle/Player.hpp"
#include "vehicle/PlayerName.hpp"
#include "vehicle/PlayerSkin.hpp"

namespace velquor {
namespace {

using vqtest::NetTestbed;

// A host and one client whose player stored a name and a skin.
vqtest::NetTestbedOptions WithClientChoices(const std::string& clientName, int clientSkin) {
  vqtest::NetTestbedOptions options = vqtest::GameTestbedOptions(1);
  auto gameSetUp = options.setUp;
  options.setUp = [=](vq::Device& d) {
    gameSetUp(d);
    if (d.name() == "host") return;
    vq::Device::Scope scope(d);
    if (!clientName.empty()) vq::PreferencesStore::Of(d).SetString("PlayerName", clientName);
    // A run that comes straight to the game takes the stored skin.
    vq::PreferencesStore::Of(d).SetString("SelectedSkin", SkinInfos()[static_cast<std::size_t>(clientSkin)].name);
  };
  return options;
}

template <class T>
T& On(vq::Device& device, vq::NetworkIdentity* vehicle) {
  T* behaviour = NetTestbed::FindBehaviour<T>(device, vehicle->netId());
  EXPECT_NE(behaviour, nullptr);
  return *behaviour;
}

TEST(PlayerNameTest, EveryDeviceShowsEachPlayersStoredNameAndPlayerForOneNeverEntered) {
  NetTestbed bed{WithClientChoices("Zoë", 0)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(10);
  vq::NetworkIdentity* hostVehicle = bed.LocalVehicle(bed.host());
  vq::NetworkIdentity* clientVehicle = bed.LocalVehicle(bed.client(0));
  for (vq::Device* device : {&bed.host(), &bed.client(0)}) {
    SCOPED_TRACE(device->name());
    EXPECT_EQ(On<PlayerName>(*device, hostVehicle).nameText->text, "Player");
    EXPECT_EQ(On<PlayerName>(*device, clientVehicle).nameText->text, "Zoë");
  }
  // No name at all is not a name: the host keeps the one it has.
  {
    vq::Device::Scope scope(bed.client(0));
    On<PlayerName>(bed.client(0), clientVehicle).CmdSendNameToServer(std::nullopt);
  }
  bed.StepFrames(5);
  EXPECT_EQ(On<PlayerName>(bed.host(), clientVehicle).nameText->text, "Zoë");
}

TEST(PlayerNameTest, ThePanelIsTwelveUnitsWiderThanTheNameWhateverItsLength) {
  NetTestbed bed{vqtest::GameTestbedOptions(0)};
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(5);  // the stored name has reached the host
  vq::Device::Scope scope(bed.host());
  PlayerName& name = On<PlayerName>(bed.host(), bed.LocalVehicle(bed.host()));
  float previous = -1.0f;
  for (const std::string& text :
       {std::string(), std::string("A"), std::string("Player"), std::string("Zoë the Quick"), std::string(60, 'W')}) {
    SCOPED_TRACE(text);
    name.playerName.Set(text);
    bed.StepFrames(1);
    const float textWidth = name.nameText->rect()->sizeDelta.x;
    EXPECT_FLOAT_EQ(name.textBackground->rect()->sizeDelta.x, textWidth + PlayerName::kPanelMargin);
    EXPECT_GT(textWidth, previous) << "a longer name has a wider rectangle";
    previous = textWidth;
  }
  // Up to a bound: a name longer than that is cut there, with an ellipsis.
  ASSERT_GT(name.maxNameWidth, 0.0f);
  EXPECT_FLOAT_EQ(previous, name.maxNameWidth);
  EXPECT_EQ(name.nameText->overflow, vq::Text::Overflow::Ellipsis);
  EXPECT_EQ(name.nameText->text, std::string(60, 'W')) << "the label keeps the whole name; drawing cuts it";
}

// Names keep clear of each other and of the window's sides; alone in the open, a
// name stays where the vehicle carries it.
TEST(PlayerNameTest, NamesStandClearOfEachOtherAndInsideTheWindow) {
  NetTestbed bed{vqtest::GameTestbedOptions(1)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(10);
  vq::Device& host = bed.host();
  vq::NetworkIdentity* hostVehicle = bed.LocalVehicle(host);
  vq::NetworkIdentity* clientVehicle = bed.LocalVehicle(bed.client(0));
  // Each device puts its own vehicle (the other's copy follows) and holds it there.
  auto place = [&](glm::vec3 hostAt, glm::vec3 clientAt) {
    for (auto [device, vehicle, at] :
         {std::tuple{&host, hostVehicle, hostAt}, std::tuple{&bed.client(0), clientVehicle, clientAt}}) {
      vq::Device::Scope scope(*device);
      Player& player = On<Player>(*device, vehicle);
      player.rb->SetKinematic(true);
      player.transform().SetPosition(at);
    }
    bed.StepFrames(30);
  };
  vq::Device::Scope scope(host);
  PlayerName& hostName = On<PlayerName>(host, hostVehicle);
  PlayerName& clientName = On<PlayerName>(host, clientVehicle);
  const glm::vec2 window = vq::Camera::ViewportSize(host);
  auto overlap = [](const PlayerName::ScreenRect& a, const PlayerName::ScreenRect& b) {
    return a.low.x < b.high.x && b.low.x < a.high.x && a.low.y < b.high.y && b.low.y < a.high.y;
  };
  auto atHome = [](PlayerName& name) {
    const vq::Transform& label = name.canvas->transform();
    return glm::distance(label.position(), label.parent()->TransformPoint(label.localPosition())) < 1e-4f &&
           glm::distance(label.localPosition(), glm::vec3(0.0f, 5.1f, 0.0f)) < 1e-3f;
  };

  place({0, 0, 0}, {12, 0, 0});
  ASSERT_TRUE(hostName.shownRect().shown && clientName.shownRect().shown);
  EXPECT_FALSE(overlap(hostName.shownRect(), clientName.shownRect()));
  EXPECT_TRUE(atHome(hostName));
  EXPECT_TRUE(atHome(clientName)) << "far apart, neither name moves";

  for (const glm::vec3 beside : {glm::vec3(1.5f, 0, 0), glm::vec3(-1.5f, 0, 0.5f), glm::vec3(0, 0, 1.0f)}) {
    SCOPED_TRACE(testing::Message() << "the other at " << beside.x << ", " << beside.z);
    place({0, 0, 0}, beside);
    ASSERT_TRUE(hostName.shownRect().shown && clientName.shownRect().shown);
    EXPECT_FALSE(overlap(hostName.shownRect(), clientName.shownRect())) << "the names cover each other";
  }

  // The other vehicle at the right edge of the view (the camera holds still over the
  // host's vehicle): its name comes in.
  float x = 2.0f;
  while (x < 60.0f && vq::Camera::Main(host)->WorldToScreenPoint({x + 0.25f, 0.0f, 0.0f}).x < window.x - 30.0f)
    x += 0.25f;
  ASSERT_LT(x, 60.0f) << "no place at the edge of the view";
  place({0, 0, 0}, {x, 0, 0});
  ASSERT_TRUE(clientName.shownRect().shown);
  EXPECT_LE(clientName.shownRect().high.x, window.x) << "the name runs off the window";
  EXPECT_GE(clientName.shownRect().low.x, 0.0f);
}

// Four vehicles on one spot and close in a row (a round's start): every device shows
// four names, none over another.
TEST(PlayerNameTest, FourNamesOnOneSpotStandClearOfEachOtherOnEveryDevice) {
  NetTestbed bed{vqtest::GameTestbedOptions(3)};
  vqtest::SetCapacity(bed, 4);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(10);
  for (const float spacing : {0.0f, 0.7f}) {
    SCOPED_TRACE(testing::Message() << "vehicles " << spacing << " apart");
    for (int i = 0; i < 4; ++i) {
      vq::Device& device = *bed.devices()[static_cast<std::size_t>(i)];
      vq::Device::Scope scope(device);
      Player& player = On<Player>(device, bed.LocalVehicle(device));
      player.rb->SetKinematic(true);
      player.transform().SetPosition({spacing * static_cast<float>(i), 0.0f, 0.0f});
    }
    bed.StepFrames(30);
    for (const auto& device : bed.devices()) {
      SCOPED_TRACE(device->name());
      vq::Device::Scope scope(*device);
      std::vector<PlayerName::ScreenRect> shown;
      for (int i = 0; i < 4; ++i) {
        const PlayerName& name = On<PlayerName>(*device, bed.LocalVehicle(*bed.devices()[static_cast<std::size_t>(i)]));
        if (name.shownRect().shown) shown.push_back(name.shownRect());
      }
      ASSERT_EQ(shown.size(), 4u);
      for (std::size_t a = 0; a < shown.size(); ++a)
        for (std::size_t b = a + 1; b < shown.size(); ++b)
          EXPECT_FALSE(shown[a].low.x < shown[b].high.x && shown[b].low.x < shown[a].high.x &&
                       shown[a].low.y < shown[b].high.y && shown[b].low.y < shown[a].high.y)
              << "names " << a << " and " << b << " cover each other";
    }
  }
}

TEST(PlayerSkinTest, EveryDevicePaintsTheChosenSkinAndTheHostIgnoresASkinThatDoesNotExist) {
  NetTestbed bed{WithClientChoices("", 3)};
  vqtest::SetCapacity(bed, 2);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(10);
  vq::NetworkIdentity* clientVehicle = bed.LocalVehicle(bed.client(0));
  const SkinInfo& chosen = SkinInfos()[3];
  for (vq::Device* device : {&bed.host(), &bed.client(0)}) {
    SCOPED_TRACE(device->name());
    PlayerSkin& skin = On<PlayerSkin>(*device, clientVehicle);
    EXPECT_EQ(skin.skinIndex(), 3);
    EXPECT_EQ(skin.body->colour, chosen.body.colour);
    EXPECT_EQ(skin.leftWheel->colour, chosen.wheel.colour);
    EXPECT_EQ(skin.rightWheel->colour, chosen.wheel.colour);
    EXPECT_EQ(skin.guns->colour, chosen.guns.colour);
  }

  for (int bad : {-1, static_cast<int>(SkinInfos().size()), 1 << 30}) {
    SCOPED_TRACE(bad);
    {
      vq::Device::Scope scope(bed.client(0));
      On<PlayerSkin>(bed.client(0), clientVehicle).CmdSyncSkin(bad);
    }
    bed.StepFrames(10);
    EXPECT_EQ(On<PlayerSkin>(bed.host(), clientVehicle).skinIndex(), 3);
    EXPECT_TRUE(bed.host().log().Contains(
        vq::LogLevel::Warning, "Refused PlayerSkin.CmdSyncSkin from connection 1: skin " + std::to_string(bad) +
                                   " is not one of the " + std::to_string(SkinInfos().size()) + " skins"));
  }
}

TEST(PlayerIndicatorTest, AVehicleIsOnScreenOnlyInFrontOfTheCameraAndStrictlyInsideTheScreen) {
  vq::Device dev("phone");
  vq::Device::Scope scope(dev);
  vq::Camera::ViewportSize(dev) = {1280.0f, 720.0f};
  auto& indicator = dev.CreateObject("Indicator").AddComponent<PlayerIndicator>();
  const struct {
    glm::vec3 point;
    bool visible;
  } cases[] = {
      {{640, 360, 5}, true},  {{1, 1, 5}, true},       {{1279, 719, 5}, true},
      {{0, 360, 5}, false},   {{1280, 360, 5}, false}, {{640, 0, 5}, false},
      {{640, 720, 5}, false}, {{640, 360, -5}, false}, {{640, 360, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(indicator.IsTargetVisible(c.point), c.visible) << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

TEST(PlayerIndicatorTest, ATeammateBehindTheCameraGetsTheArrowOnTheOppositeSide) {
  vq::Device dev("phone");
  vq::Device::Scope scope(dev);
  vq::Camera::ViewportSize(dev) = {1280.0f, 720.0f};
  vq::GameObject& o = dev.CreateObject("Indicator");
  auto& rect = o.AddComponent<vq::RectNode>();
  rect.sizeDelta = {64.0f, 64.0f};
  auto& indicator = o.AddComponent<PlayerIndicator>();
  indicator.indicator = rect;

  // Right of the centre and level with it: in front the arrow sits on the right edge
  // pointing right; behind, on the left edge pointing left.
  const auto front = indicator.PlaceAtEdge({1500.0f, 360.0f, 5.0f});
  EXPECT_FLOAT_EQ(front.position.x, 1280.0f - 32.0f);
  EXPECT_FLOAT_EQ(front.position.y, 360.0f);
  EXPECT_NEAR(front.arrowDegrees, -90.0f, 1e-3f);
  const auto behind = indicator.PlaceAtEdge({1500.0f, 360.0f, -5.0f});
  EXPECT_FLOAT_EQ(behind.position.x, 32.0f);
  EXPECT_FLOAT_EQ(behind.position.y, 360.0f);
  EXPECT_NEAR(std::remainder(behind.arrowDegrees - 90.0f, 360.0f), 0.0f, 1e-3f);  // -270 turns the same way
  // Far above: clamped to the top edge, half the element's height inside.
  const auto above = indicator.PlaceAtEdge({700.0f, 5000.0f, 5.0f});
  EXPECT_FLOAT_EQ(above.position.y, 720.0f - 32.0f);
  EXPECT_GT(above.position.x, 640.0f);
}

TEST(PlayerIndicatorTest, EveryTeammateHasAnIndicatorAndTheLivingLocalVehicleNone) {
  NetTestbed bed{vqtest::GameTestbedOptions(2)};
  vqtest::SetCapacity(bed, 3);
  ASSERT_TRUE(bed.StartAll());
  bed.StepFrames(5);
  for (const auto& device : bed.devices()) {
    SCOPED_TRACE(device->name());
    vq::Device::Scope scope(*device);
    const GameState* state = GameState::Instance().get();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->indicators.size(), 4u);
    const vq::GameObject* local = &bed.LocalVehicle(*device)->gameObject();
    int shown = 0;
    for (const auto& slot : state->indicators) {
      const auto* indicator = dynamic_cast<const PlayerIndicator*>(slot.get());
      ASSERT_NE(indicator, nullptr);
      if (!indicator->gameObject().activeSelf()) continue;
      ++shown;
      EXPECT_NE(indicator->target.get(), local);
      EXPECT_TRUE(indicator->target);
    }
    EXPECT_EQ(shown, 2);
  }
}

// A fifth device reaches a full four-player match: its vehicle joins every roster on
// its first frame and stays until the join check refuses it. Meanwhile the roster has
// one entry more than there are indicators, and the match state offers only the four
// it has (indicator 4 does not exist; reading it runs off the end).
TEST(PlayerIndicatorTest, AFifthVehicleWaitingForItsRefusalGetsNoIndicator) {
  NetTestbed bed{vqtest::GameTestbedOptions(4)};
  vqtest::SetCapacity(bed, 4);
  ASSERT_TRUE(bed.StartHost());
  for (int c = 0; c < 3; ++c) ASSERT_TRUE(bed.StartClient(c));
  ASSERT_TRUE(bed.StepUntil([&] { return bed.Vehicles(bed.host()).size() == 4; }));
  bed.StepFrames(30);
  ASSERT_TRUE(bed.StartClient(3));
  std::size_t longest = 0;
  for (int f = 0; f < 300 && bed.Net(bed.client(3)).clientActive(); ++f) {
    bed.StepFrames(1);
    for (int d = 0; d < 4; ++d) {
      vq::Device::Scope scope(*bed.devices()[static_cast<std::size_t>(d)]);
      longest = std::max(longest, PlayerList::Instance()->players.size());
    }
  }
  EXPECT_FALSE(bed.Net(bed.client(3)).clientActive()) << "refused";
  EXPECT_EQ(longest, 5u) << "the fifth vehicle stood in a roster";
  bed.StepFrames(10);
  // The four players keep their indicators: three teammates each.
  for (int d = 0; d < 4; ++d) {
    vq::Device& device = *bed.devices()[static_cast<std::size_t>(d)];
    SCOPED_TRACE(device.name());
    vq::Device::Scope scope(device);
    int shown = 0;
    for (const auto& slot : GameState::Instance()->indicators) {
      const auto* indicator = dynamic_cast<const PlayerIndicator*>(slot.get());
      ASSERT_NE(indicator, nullptr);
      if (indicator->gameObject().activeSelf() && indicator->target) ++shown;
    }
    EXPECT_EQ(shown, 3);
  }
}

}  // namespace
}  // namespace velquor
