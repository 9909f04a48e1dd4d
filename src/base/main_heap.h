// The C library's heap set up for a scan, once, at the start of a program. A scan reads files of
// up to tens of megabytes and builds lists of tens of thousands of records; on a virtual machine
// every fresh 4 KiB page costs a fault of some 20 µs, thousands of them a run. Kept and reused
// buffers, and a heap on huge pages where the system offers them, cost a few faults instead.
#pragma once

#include <cstddef>

namespace corvanto {

// Large buffers come from the heap and freed memory is kept for the next file; the heap is grown
// once and advised to use huge pages. Only advice: where the C library or the system has no such
// settings, nothing changes. Call before anything else allocates much.
void PrepareMainHeap();

// The same advice for the heap of the calling thread, which the C library keeps apart from the
// main one: grown once by `bytes` and advised to use huge pages. Call as a thread that builds
// large lists starts, after PrepareMainHeap (whose settings keep such a block in the heap).
void PrepareThreadHeap(std::size_t bytes);

} // namespace corvanto
