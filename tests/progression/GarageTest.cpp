// The garage: owned and priced skins on a fresh install, buying against the wallet,
// the carousel's ends, a stored skin that no longer exists, and the select button.
#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "ProgressionFixture.hpp"
#include "platform/audio/SoundSource.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "progression/PlayerSelect.hpp"
#include "progression/SkinInfo.hpp"
#include "progression/WalletAccess.hpp"

namespace velquor {
namespace {

// Builds a complete garage around PlayerSelect and hands the tests the parts they look at. The
// base fixture supplies the device and the store, and a test fills the store before calling
// MakeGarage because PlayerSelect reads ownership and the selected skin from it as it starts.
class GarageTest : public vqtest::ProgressionFixture {
 protected:
  // Plain pointers to objects that live in the device. A test that calls MakeGarage more than once
  // leaves the earlier garages in place, so it has to look at the latest result only.
  struct Garage {
    PlayerSelect* select = nullptr;
    vq::GameObject* selectButton = nullptr;
    vq::GameObject* buyButton = nullptr;
    vq::Animator* denied = nullptr;
    vq::SoundSource* deniedSound = nullptr;
    vq::SoundSource* buySound = nullptr;
  };

  // The text sits on a child of the button, not on the button itself, which is why Label searches
  // the children.
  vq::GameObject& ButtonWithLabel(const char* name, vq::GameObject& parent) {
    vq::GameObject& button = dev.CreateObject(name, &parent);
    button.AddComponent<vq::Button>();
    dev.CreateObject("Label", &button).AddComponent<vq::Text>();
    return button;
  }

  // The garage as the menu builds it, with the slots in a row under one parent.
  Garage MakeGarage() {
    Garage g;
    // PlayerSelect must not wake until its slots, buttons and sounds are assigned below, so the
    // build is held open until the last of them is set.
    dev.BeginBuild();
    vq::GameObject& root = dev.CreateObject("Garage");
    // The five slots stand 4 units apart, from -8 to 8, so each has its own position and a
    // comparison with one can't match another by accident.
    auto slot = [&](const char* name, float x) {
      vq::GameObject& o = dev.CreateObject(name, &root);
      o.transform().SetLocalPosition({x, 0.0f, 0.0f});
      return vq::Ref<vq::GameObject>(o);
    };
    g.selectButton = &ButtonWithLabel("Select", root);
    g.buyButton = &ButtonWithLabel("Buy", root);
    g.denied = &dev.CreateObject("Money", &root).AddComponent<vq::Animator>();
    // Refusal and purchase have separate sources, so a test can tell from isPlaying which of the
    // two happened.
    g.deniedSound = &dev.CreateObject("Denied", &root).AddComponent<vq::SoundSource>();
    g.deniedSound->clip = "Hit";
    g.buySound = &dev.CreateObject("Bought", &root).AddComponent<vq::SoundSource>();
    g.buySound->clip = "PickupChime";
    auto& select = root.AddComponent<PlayerSelect>();
    select.center = slot("Center", 0.0f);
    select.left = slot("Left", -4.0f);
    select.right = slot("Right", 4.0f);
    select.invisibleLeft = slot("InvisibleLeft", -8.0f);
    select.invisibleRight = slot("InvisibleRight", 8.0f);
    select.selectButton = *g.selectButton;
    select.buyButton = *g.buyButton;
    select.moneyDenied = *g.denied;
    select.deniedSound = *g.deniedSound;
    select.buySound = *g.buySound;
    dev.EndBuild();
    g.select = &select;
    // One frame runs before the garage is handed over, so tests see the buttons and labels as a
    // player first would.
    Step();
    return g;
  }

  // The search is told to include inactive objects, because the buy and select buttons take turns
  // at being hidden.
  static std::string Label(vq::GameObject* button) { return button->GetComponentInChildren<vq::Text>(true)->text; }
  // Gives -1 when no skin is paid.
  static int FirstPaidIndex() {
    const auto skins = SkinInfos();
    for (std::size_t i = 0; i < skins.size(); ++i)
      if (!skins[i].isFree) return static_cast<int>(i);
    return -1;
  }
};

TEST(SkinListTest, HasEightSkinsTwoFreeWithUniqueNamesAndPricesTheRoundsPayFor) {
  // What a round pays (measured on the difficulty table: bench bot rounds): a newcomer
  // who stands and fires at the nearest enemy about 12, a lone bot about 88.
  constexpr int kNewcomerRound = 12;
  constexpr int kPractisedRound = 88;
  // The prices are checked against play time: an evening is taken as 12 rounds, which at 88 coins
  // a round is 1056 coins.
  constexpr int kEvening = 12;  // rounds
  const auto skins = SkinInfos();
  ASSERT_GE(skins.size(), 8u);
  std::set<std::string_view> names;
  int free = 0;
  // Starting from the largest int lets the first paid skin set the minimum. With no paid skin it
  // would stay there and fail the upper bound below.
  int cheapest = std::numeric_limits<int>::max();
  int dearest = 0;
  int previous = 0;
  for (const SkinInfo& skin : skins) {
    // insert reports false in second when the name is already in the set, which is how a duplicate
    // shows. Names must be unique because ownership and selection are stored under them.
    EXPECT_TRUE(names.insert(skin.name).second) << "two skins are named " << skin.name;
    EXPECT_FALSE(skin.name.empty());
    // Free skins leave the loop here, so they don't take part in the price order or the cheapest
    // and dearest prices.
    if (skin.isFree) {
      ++free;
      EXPECT_EQ(skin.price, 0) << skin.name;
      continue;
    }
    // Strictly greater, starting from 0: two equal prices fail, and so does a skin that is not
    // marked free but costs nothing.
    EXPECT_GT(skin.price, previous) << skin.name << ": the carousel goes from cheap to dear";
    previous = skin.price;
    cheapest = std::min(cheapest, skin.price);
    dearest = std::max(dearest, skin.price);
  }
  EXPECT_EQ(free, 2);
  // A newcomer's first three or four rounds buy the cheapest; the dearest takes a
  // practised player between one and four evenings.
  EXPECT_GE(cheapest, 3 * kNewcomerRound - kNewcomerRound / 2);
  // With 12 coins a round the cheapest skin has to cost between 36 - 6 = 30 and 48 coins.
  EXPECT_LE(cheapest, 4 * kNewcomerRound);
  // At 1056 coins an evening the dearest skin has to cost between 1056 and 4224 coins.
  EXPECT_GE(dearest, kEvening * kPractisedRound);
  EXPECT_LE(dearest, 4 * kEvening * kPractisedRound);
  EXPECT_TRUE(skins[0].isFree) << "the first skin is what a fresh install shows selected";
}

TEST_F(GarageTest, AFreshInstallOwnsTheFreeSkinsShowsPricesForTheOthersAndSelectsTheFirst) {
  Garage g = MakeGarage();
  EXPECT_EQ(PlayerSelect::TargetIndex(), 0);
  EXPECT_EQ(g.select->index(), 0);
  const auto skins = SkinInfos();
  ASSERT_EQ(g.select->skinHolders.size(), skins.size());
  for (std::size_t i = 0; i < skins.size(); ++i) {
    EXPECT_EQ(g.select->skinHolders[i]->isBought, skins[i].isFree) << skins[i].name;
    // Addresses are compared, not values: a holder points at the entry in the list itself, so
    // SkinInfos has to hand out the same lasting entries on every call.
    EXPECT_EQ(g.select->skinHolders[i]->skinInfo, &skins[i]);
  }
  for (std::size_t i = 0; i < skins.size(); ++i) {
    SCOPED_TRACE(std::string(skins[i].name));
    // The first pass stays at index 0 and each later one moves right by one, so skin i is centred
    // on pass i.
    g.select->Move(i == 0 ? 0 : 1);
    Step();
    EXPECT_EQ(g.selectButton->activeSelf(), skins[i].isFree);
    EXPECT_EQ(g.buyButton->activeSelf(), !skins[i].isFree);
    if (!skins[i].isFree) {
      EXPECT_EQ(Label(g.buyButton), std::to_string(skins[i].price));
    }
  }
}

TEST_F(GarageTest, BuyingTakesThePriceWhenTheWalletHoldsItAndShakesTheWalletOtherwise) {
  const int paid = FirstPaidIndex();
  // Without a paid skin the index is -1, which as a size_t would point far outside the list, so
  // the test stops here.
  ASSERT_GE(paid, 0);
  const SkinInfo& skin = SkinInfos()[static_cast<std::size_t>(paid)];
  // The exact price, one coin short and five over. For a price of 40 that means 40 leaves 0, 39 is
  // refused and stays 39, and 45 leaves 5.
  const struct {
    int money;
    bool bought;
  } cases[] = {{skin.price, true}, {skin.price - 1, false}, {skin.price + 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("money " + std::to_string(c.money));
    // Without a new store the purchase of the first case would still be recorded, and the second
    // would start with the skin already owned.
    store().OpenInMemory();  // a fresh install for each case
    store().SetInt("Money", c.money);
    Garage g = MakeGarage();
    g.select->Move(paid);
    g.select->Buy();
    Step();
    // The emptiness check comes first because back() on an empty list is undefined; a purchase
    // that goes through may leave no trigger at all.
    const bool shaken = !g.denied->firedTriggers().empty() && g.denied->firedTriggers().back() == "Shake";
    EXPECT_EQ(g.select->centred()->isBought, c.bought);
    EXPECT_EQ(store().GetInt(std::string(skin.name) + "isBought", 0), c.bought ? 1 : 0);
    EXPECT_EQ(WalletMoney(), c.bought ? c.money - skin.price : c.money);
    EXPECT_EQ(shaken, !c.bought);
    EXPECT_EQ(g.deniedSound->isPlaying(), !c.bought);
    EXPECT_EQ(g.buySound->isPlaying(), c.bought);
    // Buying does not select: the first skin stays the one in use.
    EXPECT_EQ(PlayerSelect::TargetIndex(), 0);
    EXPECT_EQ(g.buyButton->activeSelf(), !c.bought);
  }
}

TEST_F(GarageTest, TheCarouselStopsAtBothEnds) {
  Garage g = MakeGarage();
  const int last = static_cast<int>(SkinInfos().size()) - 1;
  g.select->Move(-1);
  EXPECT_EQ(g.select->index(), 0);
  // A move past the end is cut to the last skin, not refused or wrapped round: with eight skins, 0
  // + 10 ends at 7.
  g.select->Move(last + 3);
  EXPECT_EQ(g.select->index(), last);
  g.select->Move(1);
  EXPECT_EQ(g.select->index(), last);
  // The centred model is the only selected one; its left neighbour sits in the left slot.
  int selected = 0;
  // Counting over all holders catches one that was passed on the way and never had its flag
  // cleared.
  for (const auto& holder : g.select->skinHolders) selected += holder->isSelected ? 1 : 0;
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(g.select->skinHolders[static_cast<std::size_t>(last)]->isSelected);
  EXPECT_EQ(g.select->skinHolders[static_cast<std::size_t>(last - 1)]->pos, g.select->left->transform().position());
}

TEST_F(GarageTest, OnlyTheCentredModelTurnsWhenDragged) {
  Garage g = MakeGarage();
  Step(120);  // the side models have turned to face the side
  SkinHolder& side = *g.select->skinHolders[1];
  SkinHolder& centred = *g.select->skinHolders[0];
  const glm::quat sideBefore = side.transform().rotation();
  // No frame runs between a drag and its check, so any change in rotation comes from OnDrag itself
  // and not from the model's own turning.
  side.OnDrag(40.0f);
  EXPECT_EQ(side.transform().rotation(), sideBefore);
  const glm::quat centredBefore = centred.transform().rotation();
  centred.OnDrag(40.0f);
  EXPECT_NE(centred.transform().rotation(), centredBefore);
}

TEST_F(GarageTest, AStoredSkinIsCentredAndOneThatNoLongerExistsSelectsTheFirst) {
  const auto skins = SkinInfos();
  // A name in the list, a name the list lacks, and nothing stored at all, where the key is left
  // unset as on a fresh install.
  const struct {
    std::string stored;
    int expected;
  } cases[] = {{std::string(skins[3].name), 3}, {"RetiredSkin", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stored \"" + c.stored + "\"");
    store().OpenInMemory();
    if (!c.stored.empty()) store().SetString("SelectedSkin", c.stored);
    Garage g = MakeGarage();
    EXPECT_EQ(PlayerSelect::TargetIndex(), c.expected);
    EXPECT_EQ(g.select->index(), c.expected);
    // Models passed over on the way wait in the off-screen slot.
    if (c.expected >= 3) {
      EXPECT_TRUE(g.select->skinHolders[1]->isInvisible);
      EXPECT_EQ(g.select->skinHolders[1]->pos, g.select->invisibleLeft->transform().position());
    }
  }
}

TEST_F(GarageTest, TheSelectButtonReadsSelectedForTheSkinInUseAndSelectForAnotherOwnedOne) {
  const int paid = FirstPaidIndex();
  // Far more than the first paid skin costs, so the purchase below can't fail for lack of money.
  store().SetInt("Money", 1000);
  Garage g = MakeGarage();
  vq::Button* button = g.selectButton->GetComponent<vq::Button>();
  EXPECT_EQ(Label(g.selectButton), "Selected");
  EXPECT_FALSE(button->interactable);

  g.select->Move(paid);
  g.select->Buy();
  Step();
  // The purchase leaves the first skin in use, so the new one is owned but not selected and the
  // button has to offer it.
  EXPECT_EQ(Label(g.selectButton), "Select");
  EXPECT_TRUE(button->interactable);

  g.select->Select();
  Step();
  EXPECT_EQ(Label(g.selectButton), "Selected");
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(PlayerSelect::TargetIndex(), paid);
  // The choice is stored by name, not by index, so it still means the same skin if the list is
  // reordered.
  EXPECT_EQ(store().GetString("SelectedSkin"), SkinInfos()[static_cast<std::size_t>(paid)].name);
}

}  // namespace
}  // namespace velquor
