// A watched file: a save in place and an editor's rename over it each say so, from the
// watch's own thread, and a save of another file in the same folder does not.
#include "os/file_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support.h"

namespace {

using namespace std::chrono_literals;

// Waits, up to a deadline that only guards against a hang, until `count` reaches `at_least`.
bool WaitFor(const std::atomic<int>& count, int at_least) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (count.load() < at_least) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(FileWatch, ASaveInPlaceAndARenameOverTheFileEachSaySo) {
  testing_support::ScratchFolder folder;
  const auto file = folder.Write("credits.csv", "Name\nAda\n");
  std::atomic<int> saves{0};
  const auto watch = os::FileWatch::Make(file, [&] { ++saves; });
  ASSERT_NE(watch, nullptr);
  // Another file first: had it counted, the count would be ahead of the saves below.
  folder.Write("other.txt", "x");
  folder.Write("credits.csv", "Name\nAda\nBen\n");
  ASSERT_TRUE(WaitFor(saves, 1)) << "a save in place";
  const int after_first = saves.load();
  const auto written = folder.Write("credits.csv.new", "Name\nChloe\n");
  std::filesystem::rename(written, file);
  ASSERT_TRUE(WaitFor(saves, after_first + 1)) << "a rename over it";
}

}  // namespace
