#pragma once
// The memory under engine::BlockText: blocks of bytes with their LF counts, cut from large
// chunks when a whole text is built at once, and the LF scans its line index rests on.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

// A block holds about kTarget bytes. Typing grows it in place up to kMax, where it is cut in
// two; neighbours that would fit in kTarget together are joined, so blocks average at least
// half of kTarget and there are few of them to walk after an edit.
constexpr std::size_t kTarget = 64 * 1024;
constexpr std::size_t kMax = 2 * kTarget;

// How many LF bytes [p, p + n) holds, at memory speed.
std::uint64_t countlf(const char* p, std::size_t n);

// The offset in [p, p + n) just after its k-th LF (k >= 1; the block holds at least k).
std::size_t afterlf(const char* p, std::size_t n, std::uint64_t k);

// The memory of blocks. A page of fresh memory costs a fault when it is first written, and on
// virtual machines faults are dear: a gigabyte loaded in 4 KiB pages took 3 s, nearly all of it
// in faults. So the blocks a load builds are cut from large chunks that the kernel may back
// with huge pages (a fault per 2 MiB); the blocks that edits make come from the heap. A chunk
// goes back to the system when the last of its blocks is freed.
struct Chunk {
  std::atomic<std::size_t> users{1}; // its blocks, and its carver while it cuts from it
  void* base = nullptr;
  std::size_t length = 0;
};

void unuse(Chunk* chunk) noexcept;

struct BlockFree {
  Chunk* chunk = nullptr;
  void operator()(char* p) const noexcept {
    if (chunk)
      unuse(chunk);
    else
      delete[] p;
  }
};
using BlockMemory = std::unique_ptr<char[], BlockFree>;

inline BlockMemory allocate(std::size_t n) {
  return BlockMemory(new char[n], BlockFree{});
}

#if defined(__SANITIZE_ADDRESS__)
#define LEXITALLY_CHUNKS 0 // the sanitizer watches the heap's blocks, not mapped memory
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEXITALLY_CHUNKS 0
#endif
#endif
#ifndef LEXITALLY_CHUNKS
#define LEXITALLY_CHUNKS 1
#endif

// Cuts blocks from chunks one after the other, for a Builder.
class ChunkCarver {
public:
  ChunkCarver() = default;
  ChunkCarver(const ChunkCarver&) = delete;
  ChunkCarver& operator=(const ChunkCarver&) = delete;
  ~ChunkCarver() {
    if (chunk_) unuse(chunk_);
  }

  BlockMemory take(std::size_t n) {
#if LEXITALLY_CHUNKS
    if (n <= kChunk / 8) {
      if (!chunk_ || kChunk - used_ < n) next();
      if (chunk_) {
        char* p = static_cast<char*>(chunk_->base) + used_;
        used_ += n;
        chunk_->users.fetch_add(1, std::memory_order_relaxed);
        return BlockMemory(p, BlockFree{chunk_});
      }
    }
#endif
    return allocate(n);
  }

private:
  static constexpr std::size_t kHuge = std::size_t{2} << 20;
  static constexpr std::size_t kChunk = std::size_t{32} << 20;

  void next();

  Chunk* chunk_ = nullptr;
  std::size_t used_ = 0;
};

// Gives a string's memory back; assigning an empty string may keep it.
inline void release(std::string& s) {
  std::string().swap(s);
}

struct Block {
  BlockMemory data;
  std::uint32_t size = 0;
  std::uint32_t cap = 0;
  std::uint32_t lfs = 0;
  std::uint64_t start = 0;    // the offset of its first byte in the text
  std::uint64_t linebase = 0; // the LFs before it

  std::string_view view() const { return {data.get(), size}; }
  // A new buffer of cap bytes keeping the first `keep` bytes.
  void reallocate(std::size_t newcap, std::size_t keep) {
    BlockMemory grown = allocate(newcap);
    std::memcpy(grown.get(), data.get(), keep);
    data = std::move(grown);
    cap = static_cast<std::uint32_t>(newcap);
  }
};

// The room a block is given when it has to grow or shrink: a little over its size, so that
// typing regrows it rarely and the text never holds much more than itself.
inline std::size_t roomfor(std::size_t size) {
  return std::min(kMax, size + size / 8 + 256);
}

// Cuts the bytes of `parts` (total bytes in all) into blocks of nearly equal size, none over
// kTarget.
std::vector<Block> pack(std::initializer_list<std::string_view> parts, std::uint64_t total);

} // namespace engine::detail
