#pragma once

// The global allocation functions of a benchmark program, passing every
// allocation and release to hooks the program may set; with no hook set,
// they are malloc and free. Include this in exactly one file of a program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_hooks
{
using Allocated = void (*) (void* memory, std::size_t size);
using Freed = void (*) (void* memory);

inline std::atomic<Allocated> allocated { nullptr };
inline std::atomic<Freed> freed { nullptr };

inline void release (void* memory) noexcept
{
    if (auto* hook = freed.load (std::memory_order_relaxed))
        hook (memory);

    std::free (memory);
}
} // namespace allocation_hooks

void* operator new (std::size_t size)
{
    auto* memory = std::malloc (size > 0 ? size : 1);

    if (memory == nullptr)
        throw std::bad_alloc();

    if (auto* hook = allocation_hooks::allocated.load (std::memory_order_relaxed))
        hook (memory, size);

    return memory;
}

void operator delete (void* memory) noexcept
{
    allocation_hooks::release (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    allocation_hooks::release (memory);
}
