#include "progression/ProgressionStartUp.hpp"

#include "platform/runtime/Device.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "progression/CloudSave.hpp"
#include "progression/PlayerSelect.hpp"
#include "progression/Settings.hpp"

namespace velquor {

namespace {
struct StartedThisRun {
  bool done = false;
};
}  // namespace

void ProgressionStartUp(vq::Device& device) {
  vq::Device::Scope scope(device);
  if (bool& done = device.Get<StartedThisRun>().done; !done) {
    done = true;
    Settings::Apply(device, Settings::Stored(device));
    PlayerSelect::TargetIndex() = PlayerSelect::StoredSelection(device, SkinInfos());
  }
  CloudSession& cloud = CloudSession::Of(device);
  if (cloud.signedIn()) {
    // Back from a round: the owed save goes out with a fresh read of the slot.
    if (cloud.SavePending) cloud.SaveManager(CloudSession::Action::Load);
  } else if (vq::PreferencesStore::Of(device).GetFlag("CloudSaveEnabled", false)) {
    cloud.Authenticate();  // reads the slot afterwards, which writes an owed save
  }
}

}  // namespace velquor
