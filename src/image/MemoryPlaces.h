#pragma once
// The bytes of the memory that more than one report reads, named once, with what each of
// their bits holds; a report's own places stay beside its decoding.
#include "image/ConfigImage.h"

namespace telvaran::memoryplace {

// Row 56, byte 5. Bits 0 and 1: the patch's dialing type; bit 2: the toll restrict mode
// (0 mode A, 1 mode B); bit 3: the clock's 12-hour format; bit 4: unlock code #2 active;
// bit 5: the patch's dedicated or shared mode.
inline constexpr MemoryAddress Selections{0x0374};

}  // namespace telvaran::memoryplace
