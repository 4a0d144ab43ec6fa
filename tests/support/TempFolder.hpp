#pragma once
// A fresh folder in this test program's temporary folder, removed with everything in
// it when the test ends (and with the program's folder, by the next run, when the
// program is killed first).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/device/ProcessFolder.hpp"

namespace vqtest {

// This test program's temporary folder: $TMPDIR/velquor-tests/<pid>.
inline std::filesystem::path TestRunFolder() { return vq::ProcessFolder::Of("velquor-tests"); }

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (TestRunFolder() / "folder-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vqtest
