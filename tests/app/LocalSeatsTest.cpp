// The other seats of a split screen keep their own player data beside the first's.
#include <gtest/gtest.h>

#include "AppOptions.hpp"
#include "LocalSeats.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "support/TempFolder.hpp"

namespace velquor::app {
namespace {

TEST(LocalSeats, EachSeatKeepsItsNameAndMoneyInAFolderOfItsOwnBesideTheFirstSeats) {
  vqtest::TempFolder data;
  // Seat 3 has played before, under a name of its own.
  {
    vq::Device earlier("earlier", 1);
    vq::Device::Scope scope(earlier);
    vq::PreferencesStore& store = earlier.Get<vq::PreferencesStore>();
    ASSERT_TRUE(store.Open(LocalSeats::SeatFolder(data.path(), 3)));
    store.SetString("PlayerName", "Ana");
  }
  AppOptions options;
  options.assetsDir = VELQUOR_SOURCE_DIR "/assets";
  options.dataDir = data.path().string();
  LocalSeats seats(options, 3);
  ASSERT_EQ(seats.seats(), 3);
  ASSERT_EQ(seats.devices().size(), 2u);
  const struct {
    int seat;
    const char* name;
  } expected[] = {{2, "Player 2"}, {3, "Ana"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].seat);
    vq::Device& device = *seats.devices()[i];
    vq::Device::Scope scope(device);
    const vq::PreferencesStore& store = vq::PreferencesStore::Of(device);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.path().parent_path(), data.path() / ("seat" + std::to_string(expected[i].seat)));
    EXPECT_EQ(store.GetString("PlayerName"), expected[i].name) << "a new seat is told apart by its number";
  }
  // Money paid to one seat stays in its own store.
  {
    vq::Device& second = *seats.devices()[0];
    vq::Device::Scope scope(second);
    vq::PreferencesStore::Of(second).SetInt("Money", 120);
  }
  vq::Device& third = *seats.devices()[1];
  vq::Device::Scope scope(third);
  EXPECT_NE(vq::PreferencesStore::Of(third).GetInt("Money", 0), 120);
}

}  // namespace
}  // namespace velquor::app
