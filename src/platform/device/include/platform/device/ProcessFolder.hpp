#pragma once
// Temporary folders of this process that do not outlive it, even when it is killed:
// each lives in <temp>/<group>/<pid>/, where <temp> is the system's temporary folder
// (TMPDIR when it is set). The first use of a group in a process sweeps the folders
// of that group whose processes are gone (killed, or left through _exit, before they
// could tidy up), then makes this process's own; a normal exit removes it.
//
//   const std::filesystem::path folder = vq::ProcessFolder::Fresh("velquor-tests", "device");
#include <filesystem>
#include <string_view>

namespace vq {

class ProcessFolder {
 public:
  // This process's folder of the group, made on first use; empty (with a line on
  // stderr) when it cannot be made.
  static std::filesystem::path Of(std::string_view group);
  // A new, empty folder inside it whose name starts with `stem`; empty when none can
  // be made.
  static std::filesystem::path Fresh(std::string_view group, std::string_view stem);
  // Removes this process's folders now. A forked child that ends with _exit calls it
  // first; a normal exit does it by itself.
  static void RemoveOwn();
  // Removes the group's folders whose processes are gone; Of does it on first use.
  static void Sweep(std::string_view group);
};

}  // namespace vq
