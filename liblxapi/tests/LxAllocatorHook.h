// The global allocator of one test program, counted and able to fail on demand.  Include it in exactly
// one source file of the program: it replaces operator new and delete, the std::nothrow and array forms
// included, so that every allocation of the library goes through it and is freed by its own kind (a
// sanitizer's allocator would otherwise serve the forms left out, and see them freed here).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace lxtest {

// Allocations made since the program started.
inline std::atomic<long> g_allocations{0};
// While set, every allocation fails: std::bad_alloc, or a null pointer from the std::nothrow forms.
inline std::atomic<bool> g_exhausted{false};
// std::nothrow allocations answered with a null pointer since the program started.
inline std::atomic<long> g_nothrowRefusals{0};

// The block, or null while memory is exhausted.
inline void* Allocate(std::size_t size) noexcept
{
    ++g_allocations;
    if (g_exhausted.load()) return nullptr;
    return std::malloc(size ? size : 1);
}

inline void* AllocateNoThrow(std::size_t size) noexcept
{
    void* p = Allocate(size);
    if (!p) ++g_nothrowRefusals;
    return p;
}

} // namespace lxtest

void* operator new(std::size_t size)
{
    if (void* p = lxtest::Allocate(size)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = lxtest::Allocate(size)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return lxtest::AllocateNoThrow(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return lxtest::AllocateNoThrow(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
