#pragma once
// What the panel's tests and benchmarks look at beside the panel's own members. Not for the
// window or the dialogs.
#include "platform/memo.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class PanelView;

struct MemoProbe {
  // How often the panel had to read its whole text again because it lost track of a change:
  // the panel's view edits its model itself, so this stays 0.
  static std::uint64_t fullreads(const TMemo& memo);
  // The memory the panel's text takes (blocks, line index and undo history), in bytes.
  static std::size_t modelbytes(const TMemo& memo);
  // What the view shows, read from its model block by block (not through text()).
  static std::string shown(const TMemo& memo);
  // The view inside the panel.
  static PanelView& view(const TMemo& memo);
  // Drops the panel's undo history: benchmarks keep rounds from piling it up.
  static void clearundo(TMemo& memo);
};

} // namespace platform
