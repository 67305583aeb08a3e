// The global allocator of one test program, counted and able to fail on demand.  Include it in exactly
// one source file of the program: it replaces operator new and delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace lxtest {

// Allocations made since the program started.
inline std::atomic<long> g_allocations{0};
// While set, every allocation fails with std::bad_alloc.
inline std::atomic<bool> g_exhausted{false};

} // namespace lxtest

void* operator new(std::size_t size)
{
    ++lxtest::g_allocations;
    if (lxtest::g_exhausted.load()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
