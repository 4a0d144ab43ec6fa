/*
 * Makes the run-wide objects if they do not exist yet; the Instance() checks let each scene call
 * this.
 */
#include "RunObjects.hpp"

#include "MenuLayout.hpp"
#include "platform/device/Assets.hpp"
#include "platform/runtime/Device.hpp"
#include "progression/LanguageManager.hpp"
#include "progression/Money.hpp"
#include "scenes/Discovery.hpp"

namespace velquor {

void BuildRunObjects(vq::Device& device) {
  if (!LanguageManager::Instance()) {
    auto table = vq::Assets::Of(device).ReadText(LanguageManager::kTableAsset);
    auto& manager = device.CreateObject("LanguageManager").AddComponent<LanguageManager>();
    // Without a readable table the manager still gets a header row, so it has the column names but
    // no translations.
    manager.fileContent = table.value_or("ID;English;Spanish\n");
  }
  BuildWallet(device);
  BuildNetworkDiscovery(device);
}

void BuildWallet(vq::Device& device) {
  if (!Money::Instance()) device.CreateObject("Money").AddComponent<Money>().money = menu::kWalletStartMoney;
}

}  // namespace velquor
