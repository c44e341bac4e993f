// Pages given ahead on Linux (base/pages_ahead.h): MADV_POPULATE_WRITE, on a thread that
// starts with the first request. Where the system is older than that advice (Linux 5.14),
// the first request finds out and every later one is dropped.
#pragma once

#include <cstddef>

namespace platform {

void PopulateAhead(void* from, std::size_t bytes) noexcept;

}  // namespace platform
