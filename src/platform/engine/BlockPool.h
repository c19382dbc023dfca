// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace lumora::engine {

// Keeps the memory of small objects that are made and dropped in great numbers (the components of
// grid cells, the life tokens behind handles) for the next object of the same size: a grid of
// 100,000 tiles rebuilt drops 100,000 components and makes as many, and handing each back to the
// general heap costs more per block the more there are (merging free chunks, searching them again).
// A block waits on a list of its size class and the next request of that class takes the last one
// freed, so a rebuild reuses the blocks of the build before it in the same order. Each thread has
// its own lists; a block may be freed on another thread than the one that made it. Under
// AddressSanitizer every block goes straight to the heap, so a use after free is still caught.
class BlockPool {
public:
    static void* allocate(std::size_t size);
    static void release(void* block, std::size_t size) noexcept;

    // Blocks of `size` waiting on this thread's list (for tests).
    static std::size_t waiting(std::size_t size);
};

// A standard allocator over the pool, for std::allocate_shared.
template<typename T>
struct BlockPoolAllocator {
    using value_type = T;
    BlockPoolAllocator() = default;
    template<typename U>
    BlockPoolAllocator(BlockPoolAllocator<U> const&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::release(p, n * sizeof(T)); }
    template<typename U>
    bool operator==(BlockPoolAllocator<U> const&) const noexcept
    {
        return true;
    }
};

}
