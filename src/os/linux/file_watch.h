// A file watched for saves, as an editor makes them: written in place and closed, or written
// elsewhere and renamed over it (so its folder is what is watched). A thread of its own blocks
// until the system says so, and calls `saved` each time; nothing wakes while nothing changes.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace os {

class FileWatch {
 public:
  // None where the system cannot watch the file's folder (no inotify, or no such folder).
  static std::unique_ptr<FileWatch> Make(const std::filesystem::path& file, std::function<void()> saved);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

 private:
  FileWatch(int inotify, int stop, std::string name, std::function<void()> saved);
  void Run();

  int inotify_;
  int stop_;  // an eventfd that ends the thread
  std::string name_;
  std::function<void()> saved_;
  std::thread thread_;
};

}  // namespace os
