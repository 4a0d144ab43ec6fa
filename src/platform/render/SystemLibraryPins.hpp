#pragma once

namespace vq {

// SDL and Mesa load GL, EGL, the software rasteriser and udev at run time and unload
// them at shutdown; anything those libraries still hold then looks leaked to a leak
// checker because its roots are gone. Opening them once more with RTLD_NODELETE keeps
// them mapped until exit. Missing libraries are ignored. Window::Create calls it.
void PinSystemGraphicsLibraries();

}  // namespace vq
