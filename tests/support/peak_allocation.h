#pragma once

// The most memory that operator new held at once while a scope lived, to
// show that a reader stays within a bound (not how fast it is). Link
// peak_allocation.cpp into the test executable: it replaces the global
// operator new and delete with counting ones. Allocations made with malloc
// inside C libraries (zlib's window, minizip's buffers) are small and not
// counted.

#include <cstdint>

namespace tn::testing {

uint64_t allocated_now();
// Starts a new peak at the current level.
void reset_peak();
uint64_t peak_allocated();

class PeakAllocation {
public:
    PeakAllocation()
        : m_base(allocated_now())
    {
        reset_peak();
    }
    // Bytes above the level at construction.
    uint64_t bytes() const { return peak_allocated() - m_base; }

private:
    uint64_t m_base;
};

} // namespace tn::testing
