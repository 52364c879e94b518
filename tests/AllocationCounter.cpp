/*
 * Replaces global new and delete with malloc and free, and tallies allocations per thread while a
 * scope is open; the tally never resets, so nested scopes each subtract their own start.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local std::size_t allocations = 0;
    thread_local int openCounters = 0;
}

AllocationCounter::AllocationCounter() : startCount (allocations) { ++openCounters; }
AllocationCounter::~AllocationCounter() { --openCounters; }
std::size_t AllocationCounter::count() const { return allocations - startCount; }

void AllocationCounter::noteAllocation()
{
    if (openCounters > 0)
        ++allocations;
}

void* operator new (std::size_t size)
{
    AllocationCounter::noteAllocation();
    // A zero-byte malloc may return null, which would wrongly throw, so one byte is requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
