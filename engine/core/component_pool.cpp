/*
 * Hands out component memory by size class. A freed block of the same class is reused first;
 * otherwise the next piece is cut from the current chunk, and a new chunk is added when too little
 * is left.
 */
#include "engine/core/component_pool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace engine {
namespace {

// Size classes of 16 bytes up to 1 KiB; larger components use the heap.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

// The link lives inside the freed block itself; even the smallest class, 16 bytes, has room for
// it.
struct FreeNode {
  FreeNode* next;
};

struct Pool {
  std::array<FreeNode*, kMaxPooled / kGrain + 1> freeLists{};
  std::vector<std::unique_ptr<std::byte[]>> chunks;
  std::byte* cursor = nullptr;
  std::size_t left = 0;
};

Pool& pool() {
  static Pool p;
  return p;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;  // let the sanitizer see every allocation
#else
constexpr bool kPooling = true;
#endif

}  // namespace

void* allocateComponent(std::size_t bytes) {
  if (!kPooling || bytes > kMaxPooled) return ::operator new(bytes);
  // Rounds up: 40 bytes give (40 + 15) / 16 = 3, a block of 48.
  const std::size_t cls = (bytes + kGrain - 1) / kGrain;
  Pool& p = pool();
  if (FreeNode* n = p.freeLists[cls]) {
    p.freeLists[cls] = n->next;
    return n;
  }
  const std::size_t size = cls * kGrain;
  if (p.left < size) {
    p.chunks.push_back(std::make_unique<std::byte[]>(kChunkBytes));
    p.cursor = p.chunks.back().get();
    p.left = kChunkBytes;
  }
  void* out = p.cursor;
  p.cursor += size;
  p.left -= size;
  return out;
}

void freeComponent(void* ptr, std::size_t bytes) {
  if (!ptr) return;
  if (!kPooling || bytes > kMaxPooled) {
    ::operator delete(ptr);
    return;
  }
  // Must give the class used at allocation, so `bytes` has to be the size requested then.
  const std::size_t cls = (bytes + kGrain - 1) / kGrain;
  auto* n = static_cast<FreeNode*>(ptr);
  n->next = pool().freeLists[cls];
  pool().freeLists[cls] = n;
}

}  // namespace engine
