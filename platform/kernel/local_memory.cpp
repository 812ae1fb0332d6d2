// Local memory blocks, kept in one table so that a handle that is no block is refused instead of
// being freed.
#include "platform/kernel/local_memory.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace kernel {
namespace {

struct Block {
    std::unique_ptr<unsigned char[]> memory;
    UINT size = 0;
};

struct BlockTable {
    std::mutex lock;
    std::map<const void*, Block> blocks;
};

// Never destroyed, so that a block given back during the host's static destruction finds it.
BlockTable& Blocks() {
    static auto* table = new BlockTable;
    return *table;
}

} // namespace

bool IsLocalBlock(HLOCAL block) {
    BlockTable& table = Blocks();
    std::lock_guard guard(table.lock);
    return table.blocks.contains(block);
}

} // namespace kernel

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
    if (flags & ~LPTR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Every block has at least one byte, so that each has an address of its own.
    std::unique_ptr<unsigned char[]> memory(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & LMEM_ZEROINIT)
        std::memset(memory.get(), 0, bytes);
    HLOCAL block = memory.get();
    auto& table = kernel::Blocks();
    std::lock_guard guard(table.lock);
    table.blocks[block] = kernel::Block{std::move(memory), bytes};
    return block;
}

HLOCAL LocalFree(HLOCAL block) {
    if (!block)
        return nullptr;
    auto& table = kernel::Blocks();
    std::lock_guard guard(table.lock);
    if (!table.blocks.erase(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    return nullptr;
}

UINT LocalSize(HLOCAL block) {
    auto& table = kernel::Blocks();
    std::lock_guard guard(table.lock);
    const auto found = table.blocks.find(block);
    if (found == table.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return found->second.size;
}
