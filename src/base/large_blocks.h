// Whole blocks of memory straight from the operating system, for the block store of large parse
// trees. Where the platform offers it the blocks are backed by huge pages: filling a tree of tens
// of megabytes then costs a few page faults instead of thousands.
#pragma once

#include <cstddef>

namespace corvanto {

// `size` bytes of zeroed, writable memory in one block, aligned for any object; nullptr when the
// system refuses. Release it with FreeLargeBlock and the same size.
void* AllocateLargeBlock(std::size_t size);
void FreeLargeBlock(void* block, std::size_t size);

} // namespace corvanto
