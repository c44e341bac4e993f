// Pages given ahead come from the system, never from writing: what the memory holds stays.
#include "os/linux/pages_ahead.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(PagesAhead, FreshPagesArriveAndWrittenOnesKeepTheirBytes) {
  const auto page = std::size_t(sysconf(_SC_PAGESIZE));
  const std::size_t pages = 64;
  auto* memory = static_cast<unsigned char*>(
      mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(memory, MAP_FAILED);
  // The first half written, as a writer ahead of the request would have; the second fresh.
  for (std::size_t i = 0; i < pages / 2 * page; ++i) memory[i] = static_cast<unsigned char>(i * 7 + 1);
  // Off the page boundaries at both ends: only the whole pages between are asked for.
  platform::PopulateAhead(memory + 1, pages * page - 2);

  std::vector<unsigned char> resident(pages);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto all_in = [&] {
    mincore(memory, pages * page, resident.data());
    for (std::size_t i = 1; i + 1 < pages; ++i) {
      if ((resident[i] & 1) == 0) return false;
    }
    return true;
  };
  while (!all_in() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(all_in()) << "the fresh pages never came (Linux older than 5.14 has no way to ask)";
  for (std::size_t i = 0; i < pages / 2 * page; ++i) {
    ASSERT_EQ(memory[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
  }
  for (std::size_t i = pages / 2 * page; i < pages * page; ++i) ASSERT_EQ(memory[i], 0) << "byte " << i;
  munmap(memory, pages * page);
}

}  // namespace
