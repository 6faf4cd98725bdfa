#pragma once
// What the panel's tests and benchmarks look at beside the panel's own members: how it follows
// Qt's editor, and what its 8-bit text costs. Not for the window or the dialogs.
#include "platform/memo.h"

#include <cstddef>
#include <cstdint>

class QPlainTextEdit;

namespace platform {

struct MemoProbe {
  // How often the panel had to read its whole document because a change report did not fit
  // its model. Stays 0 while the model follows the edits.
  static std::uint64_t fullreads(const TMemo& memo);
  // The memory the panel's 8-bit text takes beside Qt's document, in bytes.
  static std::size_t modelbytes(const TMemo& memo);
  // Qt's editor inside the panel: for checks of how the panel follows edits made behind its
  // back, and for the yardsticks of the benchmarks.
  static QPlainTextEdit& editor(const TMemo& memo);
};

} // namespace platform
