#pragma once
// The objects that live across scene loads (the translations and the wallet), made by
// whichever scene comes first in a run; later scenes find them and make none.
namespace vq {
class Device;
}

namespace velquor {

void BuildRunObjects(vq::Device& device);
// The wallet alone (the game scene makes its translations itself).
void BuildWallet(vq::Device& device);

}  // namespace velquor
