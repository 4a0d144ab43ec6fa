/*
 * Opens a fixed list of shared libraries on the first call only, dropping each handle because the
 * flag, not the handle, is what keeps a library mapped.
 */
#include "SystemLibraryPins.hpp"

#include <dlfcn.h>

namespace vq {

void PinSystemGraphicsLibraries() {
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  const char* libraries[] = {
      "libGL.so.1",       "libEGL.so.1",
      "libGLX_mesa.so.0", "libEGL_mesa.so.0",
      "libudev.so.1",     "libdbus-1.so.3",
      "libgbm.so.1",      "libwayland-client.so.0",
      "libglapi.so.0",    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
  };
  for (const char* library : libraries) dlopen(library, RTLD_LAZY | RTLD_NODELETE);
}

}  // namespace vq
