// How many allocations the program, and the calling thread, have made since the program started.
#pragma once

#include <cstdint>

namespace bench {

/// The number of allocations made through the global operator new since the program
/// started. A program links AllocationCounter.cpp to count; the count includes those that
/// the plug-in library makes, since its operator new resolves to the program's.
std::uint64_t allocationCount();
/// The allocations the calling thread made.
std::uint64_t threadAllocationCount();

}  // namespace bench
