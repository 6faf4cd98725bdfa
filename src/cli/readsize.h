#pragma once
// How much the companion reads at a time.
#include <cstddef>

namespace cli {

// A quarter of the core's L2 cache, so that the kernel's copy of a read and the engine's scan
// of it stay in the cache together (a read of half the cache or more measured 2 to 2.7 times
// slower end to end), within 16 KiB and 1 MiB; 128 KiB when the machine does not say.
// LEXITALLY_CLI_CHUNK_SIZE (bytes, deliberately not in --help) overrides it: the tests shrink
// it so that a small file crosses many chunk boundaries, and measurements sweep it.
std::size_t readsize();

// The same from a given L2 size in bytes (0: unknown).
std::size_t readsizefor(std::size_t l2);

} // namespace cli
