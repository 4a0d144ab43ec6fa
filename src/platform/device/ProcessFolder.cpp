#include "platform/device/ProcessFolder.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace vq {

namespace {

struct Folders {
  std::mutex mutex;
  pid_t owner = 0;  // the process the folders below belong to (a forked child has its own)
  std::map<std::string, std::filesystem::path, std::less<>> byGroup;
  int made = 0;
  bool removeAtExit = false;
};

Folders& State() {
  // Never destroyed: the exit handler below still reads it after static destructors.
  static Folders* folders = new Folders;
  return *folders;
}

std::filesystem::path GroupRoot(std::string_view group) {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  return temp / std::string(group);
}

// The folder names a process that no longer exists. A process of another user
// answers "not permitted", which is alive too.
bool ProcessGone(const std::filesystem::path& folder) {
  const std::string name = folder.filename().string();
  long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveOwnLocked(Folders& f) {
  if (f.owner != ::getpid()) return;
  for (const auto& [group, path] : f.byGroup) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  f.byGroup.clear();
}

void RemoveAtExit() {
  Folders& f = State();
  std::lock_guard lock(f.mutex);
  RemoveOwnLocked(f);
}

}  // namespace

void ProcessFolder::Sweep(std::string_view group) {
  const std::filesystem::path root = GroupRoot(group);
  if (root.empty()) return;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!ProcessGone(it->path())) continue;
    std::error_code removeError;
    std::filesystem::remove_all(it->path(), removeError);
  }
}

std::filesystem::path ProcessFolder::Of(std::string_view group) {
  Folders& f = State();
  std::lock_guard lock(f.mutex);
  if (f.owner != ::getpid()) {
    // A forked child: the parent's folders stay the parent's.
    f.owner = ::getpid();
    f.byGroup.clear();
  }
  if (auto it = f.byGroup.find(group); it != f.byGroup.end()) return it->second;
  Sweep(group);
  const std::filesystem::path root = GroupRoot(group);
  if (root.empty()) {
    std::fprintf(stderr, "velquor: no temporary folder for %.*s: the system has none\n", static_cast<int>(group.size()),
                 group.data());
    return {};
  }
  const std::filesystem::path own = root / std::to_string(::getpid());
  std::error_code ec;
  // A folder of this number is a dead process's that had the same id.
  std::filesystem::remove_all(own, ec);
  std::filesystem::create_directories(own, ec);
  if (ec) {
    std::fprintf(stderr, "velquor: no temporary folder %s: %s\n", own.string().c_str(), ec.message().c_str());
    return {};
  }
  f.byGroup.emplace(std::string(group), own);
  if (!f.removeAtExit) {
    f.removeAtExit = true;
    std::atexit(RemoveAtExit);
  }
  return own;
}

std::filesystem::path ProcessFolder::Fresh(std::string_view group, std::string_view stem) {
  const std::filesystem::path own = Of(group);
  if (own.empty()) return {};
  Folders& f = State();
  std::lock_guard lock(f.mutex);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::filesystem::path folder = own / (std::string(stem) + "-" + std::to_string(++f.made));
    std::error_code ec;
    if (std::filesystem::create_directory(folder, ec)) return folder;
    if (ec) break;
  }
  return {};
}

void ProcessFolder::RemoveOwn() {
  Folders& f = State();
  std::lock_guard lock(f.mutex);
  RemoveOwnLocked(f);
}

}  // namespace vq
