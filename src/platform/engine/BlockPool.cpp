// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/BlockPool.h"

#include <array>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_BLOCK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_BLOCK_POOL_OFF 1
#endif
#endif

namespace lumora::engine {

namespace {

constexpr std::size_t granule = 16;
constexpr std::size_t largest = 2048;
constexpr std::size_t classes = largest / granule;
constexpr std::size_t prefetch_distance = 8;
constexpr std::size_t cache_line = 64;
// A list keeps at most this many blocks; beyond it they go back to the heap.
constexpr std::size_t most_waiting = std::size_t { 1 } << 18;

std::size_t class_of(std::size_t size) { return (size + granule - 1) / granule - 1; }
std::size_t class_size(std::size_t index) { return (index + 1) * granule; }

// The free blocks of each class on a stack of addresses, not threaded through the blocks: taking
// one reads the stack, which is at hand, rather than the block itself, which may be far away.
struct Lists {
    std::array<std::vector<void*>, classes> free;
    ~Lists();
};

// Set once this thread's lists are gone (thread exit): what is freed after that goes to the heap.
thread_local bool lists_gone = false;
thread_local Lists lists;

Lists::~Lists()
{
    lists_gone = true;
    for (std::size_t c = 0; c < classes; ++c) {
        for (void* block : free[c])
            ::operator delete(block);
    }
}

bool pooled(std::size_t size)
{
#ifdef LUMORA_BLOCK_POOL_OFF
    (void)size;
    return false;
#else
    return size > 0 && size <= largest;
#endif
}

}

void* BlockPool::allocate(std::size_t size)
{
    if (!pooled(size) || lists_gone)
        return ::operator new(size);
    std::size_t const c = class_of(size);
    auto& stack = lists.free[c];
    if (!stack.empty()) {
        void* block = stack.back();
        stack.pop_back();
        // Blocks given out in a row are mostly filled in a row (a grid's components): the block
        // that comes a few requests later is fetched for writing now, so it is at hand by then.
        if (stack.size() > prefetch_distance) {
            auto* later = static_cast<char const*>(stack[stack.size() - 1 - prefetch_distance]);
            for (std::size_t line = 0; line < class_size(c); line += cache_line)
                __builtin_prefetch(later + line, 1);
        }
        return block;
    }
    return ::operator new(class_size(c));
}

void BlockPool::release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (!pooled(size)) {
        ::operator delete(block);
        return;
    }
    std::size_t const c = class_of(size);
    if (lists_gone || lists.free[c].size() >= most_waiting) {
        ::operator delete(block);
        return;
    }
    try {
        lists.free[c].push_back(block);
    } catch (std::bad_alloc const&) {
        ::operator delete(block);
    }
}

std::size_t BlockPool::waiting(std::size_t size)
{
    if (!pooled(size) || lists_gone)
        return 0;
    return lists.free[class_of(size)].size();
}

}
