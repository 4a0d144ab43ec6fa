#pragma once
// One phone for the progression tests: a store of its own in memory, the game's
// translation table (English), and helpers to read and write its preferences.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/Assets.hpp"
#include "platform/device/SystemLanguage.hpp"
#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/LanguageManager.hpp"

namespace vqtest {

class ProgressionFixture : public ::testing::Test {
 protected:
  vq::Device dev{"phone"};
  vq::Device::Scope scope{dev};

  ProgressionFixture() {
    dev.log().SetEchoInfo(false);
    store().OpenInMemory();
    vq::SystemLanguage::Of(dev).SetOverride("en");
    vq::GameObject& o = dev.CreateObject("LanguageManager");
    dev.BeginBuild();
    auto& manager = o.AddComponent<velquor::LanguageManager>();
    vq::Assets::Of(dev).SetRoot(VELQUOR_SOURCE_DIR "/assets");
    manager.fileContent = vq::Assets::Of(dev).ReadText(velquor::LanguageManager::kTableAsset).value_or("");
    dev.EndBuild();
  }

  vq::PreferencesStore& store() { return dev.Get<vq::PreferencesStore>(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) dev.Step(1.0f / 60.0f);
  }
};

}  // namespace vqtest
