/*
 * Replaces every global operator new and delete form with versions that keep a running total of
 * live bytes and the highest total seen. Each block comes from posix_memalign with a header in
 * front holding its size and alignment, so every delete form, whatever size or alignment it is
 * passed, frees through the same path using the header.
 */
#include "support/peak_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_now { 0 };
std::atomic<uint64_t> g_peak { 0 };

// Each block carries its size in a header as wide as the block's alignment.
void* take(size_t size, size_t alignment)
{
    // At least 16, so the header has room for the two size_t words stored before the block; a
    // request of 100 bytes at 16 takes 116 and returns base + 16.
    alignment = alignment < 16 ? 16 : alignment;
    void* base = nullptr;
    if (posix_memalign(&base, alignment, size + alignment) != 0)
        return nullptr;
    auto* block = static_cast<char*>(base) + alignment;
    reinterpret_cast<size_t*>(block)[-1] = size;
    reinterpret_cast<size_t*>(block)[-2] = alignment;
    uint64_t now = g_now.fetch_add(size) + size;
    uint64_t peak = g_peak.load();
    // compare_exchange_weak reloads peak on failure, so the loop stops once this total is stored
    // or another thread has stored a higher one.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) { }
    return block;
}

void give(void* pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<char*>(pointer);
    size_t size = reinterpret_cast<size_t*>(block)[-1];
    size_t alignment = reinterpret_cast<size_t*>(block)[-2];
    g_now.fetch_sub(size);
    // The header's alignment is the distance back to the pointer posix_memalign returned.
    std::free(block - alignment);
}

void* take_or_throw(size_t size, size_t alignment)
{
    void* block = take(size, alignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

namespace tn::testing {

uint64_t allocated_now()
{
    return g_now.load();
}
void reset_peak()
{
    // Sets the peak to the current level, so a later peak_allocated minus that level counts only
    // growth from here.
    g_peak.store(g_now.load());
}
uint64_t peak_allocated()
{
    return g_peak.load();
}

} // namespace tn::testing

void* operator new(size_t size)
{
    return take_or_throw(size, 16);
}
void* operator new[](size_t size)
{
    return take_or_throw(size, 16);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return take_or_throw(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return take_or_throw(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms return null on failure instead of throwing.
    return take(size, 16);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return take(size, 16);
}
void operator delete(void* pointer) noexcept
{
    give(pointer);
}
void operator delete[](void* pointer) noexcept
{
    give(pointer);
}
void operator delete(void* pointer, size_t) noexcept
{
    give(pointer);
}
void operator delete[](void* pointer, size_t) noexcept
{
    give(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept
{
    give(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    give(pointer);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    give(pointer);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    give(pointer);
}
