#pragma once

namespace vq::test {

// SDL and Mesa load GL, EGL, the software rasteriser and udev at run time and unload
// them at shutdown; anything those libraries still hold then looks leaked to the
// leak checker because its roots are gone. Opening them once more with
// RTLD_NODELETE keeps them mapped until exit. Missing libraries are ignored.
void PinSystemGraphicsLibraries();

}  // namespace vq::test
