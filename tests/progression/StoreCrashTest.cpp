// A child process buys skins in the garage in a loop and is killed (SIGKILL) at random
// moments; after each kill the preferences file passes SQLite's integrity check and the
// wallet and the owned skins are those before or after a purchase, never a mix:
// money plus the prices of the owned skins is always what the child started with.
// Every other kill the file is then damaged as well (cut short, cut to nothing,
// overwritten, a folder in its place): the store comes back from its last good copy,
// with the wallet, and the same sum.
// VELQUOR_CRASH_KILLS sets the number of kills (`make crash-store` runs 1,000 and
// prints the figures).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/PlayerSelect.hpp"
#include "progression/Preferences.hpp"
#include "progression/SkinInfo.hpp"
#include "progression/WalletAccess.hpp"
#include "support/TempFolder.hpp"

namespace velquor {
namespace {

constexpr int kStartMoney = 100000;

std::string Bought(const SkinInfo& skin) { return std::string(skin.name) + "isBought"; }

int PaidTotal(vq::PreferencesStore& store, int& owned) {
  int total = 0;
  owned = 0;
  for (const SkinInfo& skin : SkinInfos())
    if (!skin.isFree && store.GetInt(Bought(skin), 0) == 1) {
      total += skin.price;
      ++owned;
    }
  return total;
}

// The garage with just what buying needs: the five carousel slots and its buttons.
PlayerSelect& MakeGarage(vq::Device& dev) {
  dev.BeginBuild();
  vq::GameObject& root = dev.CreateObject("Garage");
  auto slot = [&](const char* name, float x) {
    vq::GameObject& o = dev.CreateObject(name, &root);
    o.transform().SetLocalPosition({x, 0.0f, 0.0f});
    return vq::Ref<vq::GameObject>(o);
  };
  auto& select = root.AddComponent<PlayerSelect>();
  select.center = slot("Center", 0.0f);
  select.left = slot("Left", -4.0f);
  select.right = slot("Right", 4.0f);
  select.invisibleLeft = slot("InvisibleLeft", -8.0f);
  select.invisibleRight = slot("InvisibleRight", 8.0f);
  dev.EndBuild();
  dev.Step(1.0f / 60.0f);
  return select;
}

// The child: buys every paid skin through the garage, then gives them all back with
// the money in one change, and again, until it is killed. Writes one byte to `ready`
// once the loop runs and one after each purchase, so the parent can kill it after a
// chosen number of purchases however slow the disk is today.
[[noreturn]] void BuyForever(const std::filesystem::path& folder, int ready) {
  vq::Device dev{"phone"};
  dev.log().SetEcho(false);
  vq::Device::Scope scope(dev);
  vq::PreferencesStore& store = dev.Get<vq::PreferencesStore>();
  if (!store.Open(folder)) _exit(3);
  if (!store.HasKey(prefs::kMoney.name)) SetWalletMoney(kStartMoney);
  bool told = false;
  for (;;) {
    PlayerSelect& garage = MakeGarage(dev);
    if (!told) {
      const char byte = 1;
      if (write(ready, &byte, 1) != 1) _exit(4);
      told = true;
    }
    const auto skins = SkinInfos();
    for (std::size_t i = 0; i < skins.size(); ++i) {
      if (i > 0) garage.Move(1);
      dev.Step(1.0f / 60.0f);
      garage.Buy();
      const char bought = 2;
      if (write(ready, &bought, 1) != 1) _exit(4);
    }
    {
      const vq::PreferencesStore::Transaction giveBack(store);
      int owned = 0;
      const int paid = PaidTotal(store, owned);
      for (const SkinInfo& skin : skins)
        if (!skin.isFree) store.SetInt(Bought(skin), 0);
      SetWalletMoney(WalletMoney() + paid);
    }
    dev.Destroy(garage.gameObject());
    dev.Step(1.0f / 60.0f);
  }
}

struct Figures {
  int kills = 0;
  int damaged = 0;
  int torn = 0;
  int harmed = 0;                  // kills after which the test damaged the file too
  int lost = 0;                    // of those, the store came back without the wallet
  std::map<int, int> ownedAtKill;  // skins owned -> kills that found that many
};

std::string IntegrityOf(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

// The `kind`th way a file is found damaged between two runs.
void Damage(const std::filesystem::path& file, int kind) {
  namespace fs = std::filesystem;
  std::error_code ec;
  switch (kind % 4) {
    case 0:
      fs::resize_file(file, fs::file_size(file, ec) / 2, ec);
      break;
    case 1:
      fs::resize_file(file, 0, ec);
      break;
    case 2: {
      std::FILE* out = std::fopen(file.c_str(), "wb");
      if (!out) break;
      std::mt19937 random(static_cast<unsigned>(kind));
      for (int i = 0; i < 16384; ++i) std::fputc(static_cast<int>(random() & 0xFF), out);
      std::fclose(out);
      break;
    }
    default:
      fs::remove(file, ec);
      fs::create_directories(file / "inside", ec);
      break;
  }
}

Figures KillRepeatedly(int kills, const std::filesystem::path& folder) {
  Figures f;
  std::mt19937 random(12345);
  for (int k = 0; k < kills; ++k) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) break;
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      BuyForever(folder, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    // The loop's start, then a random number of purchases (of the skins' count), then
    // a random moment of the next one.
    char byte = 0;
    bool running = read(pipeEnds[0], &byte, 1) == 1;
    for (auto purchases = random() % SkinInfos().size(); running && purchases > 0; --purchases)
      running = read(pipeEnds[0], &byte, 1) == 1;
    if (running) std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    kill(child, SIGKILL);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ++f.kills;

    if (IntegrityOf(folder / vq::PreferencesStore::kFileName) != "ok") ++f.damaged;
    const bool harm = k % 2 == 1;
    if (harm) {
      Damage(folder / vq::PreferencesStore::kFileName, k / 2);
      ++f.harmed;
    }
    vq::Device dev{"check"};
    dev.log().SetEcho(false);
    vq::Device::Scope scope(dev);
    vq::PreferencesStore& store = dev.Get<vq::PreferencesStore>();
    store.Open(folder);
    int owned = 0;
    const int paid = PaidTotal(store, owned);
    if (harm && !store.HasKey(prefs::kMoney.name)) ++f.lost;
    if (store.HasKey(prefs::kMoney.name) && WalletMoney() + paid != kStartMoney) ++f.torn;
    ++f.ownedAtKill[owned];
  }
  return f;
}

TEST(StoreCrash, AKilledPurchaseLeavesTheStoreWholeAndTheWalletBeforeOrAfterIt) {
  const char* env = std::getenv("VELQUOR_CRASH_KILLS");
  const int kills = env ? std::atoi(env) : 30;
  vqtest::TempFolder folder;
  const Figures f = KillRepeatedly(kills, folder.path());
  std::printf("crash-store: %d kills, %d failed the integrity check, %d left a purchase half done\n", f.kills,
              f.damaged, f.torn);
  std::printf("crash-store: %d of them then had the file damaged; %d came back without the wallet\n", f.harmed, f.lost);
  for (const auto& [owned, count] : f.ownedAtKill)
    std::printf("crash-store: %d kills found %d paid skins owned\n", count, owned);
  EXPECT_EQ(f.kills, kills);
  EXPECT_EQ(f.damaged, 0);
  EXPECT_EQ(f.torn, 0);
  EXPECT_EQ(f.lost, 0);
  // The kills landed in the middle of the buying, not always before the first purchase.
  EXPECT_GT(f.ownedAtKill.size(), 1u);
}

}  // namespace
}  // namespace velquor
