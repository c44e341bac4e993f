/*
 * Keeps the giver in an atomic, stored with release and loaded with acquire, so threads may ask
 * while it is set.
 */
#include "base/pages_ahead.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<PagesGiver> giver{nullptr};

}  // namespace

void SetPagesGiver(PagesGiver to) noexcept { giver.store(to, std::memory_order_release); }

void GivePagesAhead(void* from, std::size_t bytes) noexcept {
  if (const PagesGiver give = giver.load(std::memory_order_acquire)) give(from, bytes);
}

}  // namespace platform
