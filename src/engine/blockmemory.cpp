#include "engine/detail/blockmemory.h"

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

std::uint64_t countlf(const char* p, std::size_t n) {
  std::uint64_t total = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  while (n - i >= 16) {
    // Each byte of acc counts matches in its lane: at most 255 rounds before they are summed.
    __m128i acc = _mm_setzero_si128();
    const std::size_t stop = i + std::min<std::size_t>((n - i) / 16, 255) * 16;
    for (; i < stop; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(bytes, lf));
    }
    const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
    total += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < n; ++i)
    total += p[i] == '\n';
  return total;
}

std::size_t afterlf(const char* p, std::size_t n, std::uint64_t k) {
  constexpr std::size_t kStride = 256;
  std::size_t i = 0;
  // Whole strides are counted, not searched: short lines would take a search per line.
  while (n - i > kStride) {
    const std::uint64_t c = countlf(p + i, kStride);
    if (c >= k) break;
    k -= c;
    i += kStride;
  }
  for (;;) {
    const char* lf = static_cast<const char*>(std::memchr(p + i, '\n', n - i));
    if (!lf) return n; // not reached while the index is right
    i = static_cast<std::size_t>(lf - p) + 1;
    if (--k == 0) return i;
  }
}

void unuse(Chunk* chunk) noexcept {
  if (chunk->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  ::munmap(chunk->base, chunk->length);
  delete chunk;
}

void ChunkCarver::next() {
  if (chunk_) unuse(chunk_);
  chunk_ = nullptr;
  used_ = 0;
  // Mapped with room to spare and trimmed, so that the chunk starts on a huge page.
  void* map =
      ::mmap(nullptr, kChunk + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return; // the heap then serves, in small pages
  const auto at = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = (at + kHuge - 1) & ~(kHuge - 1);
  if (aligned > at) ::munmap(map, aligned - at);
  const std::uintptr_t end = aligned + kChunk;
  if (at + kChunk + kHuge > end) ::munmap(reinterpret_cast<void*>(end), at + kChunk + kHuge - end);
  ::madvise(reinterpret_cast<void*>(aligned), kChunk, MADV_HUGEPAGE);
  chunk_ = new Chunk;
  chunk_->base = reinterpret_cast<void*>(aligned);
  chunk_->length = kChunk;
}

std::vector<Block> pack(std::initializer_list<std::string_view> parts, std::uint64_t total) {
  std::vector<Block> out;
  if (total == 0) return out;
  const std::uint64_t count = (total + kTarget - 1) / kTarget;
  out.resize(count);
  // A large text is cut from chunks, as a load is; a small one would pin a chunk's huge page.
  constexpr std::uint64_t kFromChunks = std::uint64_t{8} << 20;
  ChunkCarver carver;
  auto part = parts.begin();
  std::size_t used = 0; // of *part
  for (std::uint64_t m = 0; m < count; ++m) {
    const std::size_t size = total * (m + 1) / count - total * m / count;
    Block& b = out[m];
    b.data = total >= kFromChunks ? carver.take(size) : allocate(size);
    b.cap = b.size = static_cast<std::uint32_t>(size);
    for (std::size_t filled = 0; filled < size;) {
      while (used == part->size()) {
        ++part;
        used = 0;
      }
      const std::size_t n = std::min(size - filled, part->size() - used);
      std::memcpy(b.data.get() + filled, part->data() + used, n);
      filled += n;
      used += n;
    }
    b.lfs = static_cast<std::uint32_t>(countlf(b.data.get(), size));
  }
  return out;
}

} // namespace engine::detail
