// A file watched for saves, as an editor makes them: written in place, or written elsewhere
// and renamed over it (so its folder is what is watched). A thread of its own sleeps until the
// system says the file changed, and calls `saved` each time; nothing wakes while nothing
// changes. inotify on Linux, ReadDirectoryChangesW on Windows.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace os {

class FileWatch {
 public:
  // None where the system cannot watch the file's folder.
  static std::unique_ptr<FileWatch> Make(const std::filesystem::path& file, std::function<void()> saved);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  struct Watching;  // the system's part

 private:
  explicit FileWatch(std::unique_ptr<Watching> watching);
  std::unique_ptr<Watching> watching_;
};

}  // namespace os
