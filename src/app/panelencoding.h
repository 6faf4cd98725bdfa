#pragma once
// The encoding the window's commands read a panel's text in: the panels hold UTF-8 (issue 17).
#include "engine/encoding.h"

namespace app {

inline constexpr engine::Encoding kPanelEncoding = engine::Encoding::utf8;

} // namespace app
