// Local memory blocks: what a program hands the clipboard and what the clipboard hands back.
#pragma once

#include "platform/types.h"

using HLOCAL = HANDLE;

// The device allocates fixed blocks only: the handle is the block's address.
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002; // refused: the device has no moveable blocks
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// A block of the given size (a zero size gives a block of none), or null with
// ERROR_INVALID_PARAMETER for flags the device does not have and ERROR_NOT_ENOUGH_MEMORY when
// there is no room.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
// Null on success; the block itself, with ERROR_INVALID_HANDLE, when it is not a live block.
HLOCAL LocalFree(HLOCAL block);
// The size the block was made with, or 0 with ERROR_INVALID_HANDLE.
UINT LocalSize(HLOCAL block);

namespace kernel {

// Whether the handle is a live block of LocalAlloc, for the services that take one over.
bool IsLocalBlock(HLOCAL block);

} // namespace kernel
