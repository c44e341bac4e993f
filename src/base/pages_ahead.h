// Memory about to be written front to back over a long while (the texts and runs of a long
// file's lines, kept one after another) can be handed its pages ahead, on a thread of its own.
//
// A page written for the first time is a page fault, some microseconds on a virtual machine
// (3.7 µs on the one this was measured on), which for the thousands of pages of a long file
// the writer would wait out one by one. Asked for ahead, they are there when it comes.
//
// How depends on the system, so the platform of one that has a way (os/linux) sets it, before
// the form is loaded; until then, and where none is set, asking does nothing.
#pragma once

#include <cstddef>

namespace platform {

// Gives [from, from + bytes) its pages soon, without writing to them: the memory's contents
// never change, so it does not matter if the writer comes first or the memory is let go
// meanwhile. Only whole pages inside the range are asked for.
using PagesGiver = void (*)(void* from, std::size_t bytes) noexcept;

void SetPagesGiver(PagesGiver giver) noexcept;
void GivePagesAhead(void* from, std::size_t bytes) noexcept;

}  // namespace platform
