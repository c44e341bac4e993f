// Memory about to be written front to back over a long while (the texts and runs of a long
// file's lines, kept one after another) can be handed its pages ahead, on a thread of its own.
//
// A page written for the first time is a page fault, some microseconds on a virtual machine
// (3.7 µs on the one this was measured on), which for the thousands of pages of a long file
// the writer would wait out one by one. Asked for ahead, they are there when it comes.
#pragma once

#include <cstddef>

namespace platform {

// Gives [from, from + bytes) its pages soon, where the system can do that without writing to
// them (Linux's MADV_POPULATE_WRITE); elsewhere it does nothing. The memory's contents are
// never changed, so it does not matter if the writer comes first or the memory is let go
// meanwhile. Only whole pages inside the range are asked for.
void GivePagesAhead(void* from, std::size_t bytes) noexcept;

}  // namespace platform
