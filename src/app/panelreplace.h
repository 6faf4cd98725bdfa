#pragma once
// Replacing in a panel's UTF-8 text as it lies, in pieces: what the Convert command and
// Replace All write back into a panel.
#include "engine/findnext.h"
#include "engine/memotext.h"
#include "engine/replace.h"

#include <optional>
#include <string>
#include <string_view>

namespace app {

inline constexpr engine::Encoding kPanelEncoding = engine::Encoding::utf8;

// Every occurrence of from by to, into out (cleared first, its memory reused).
inline void replaceinpanel(engine::SplitText text, std::string_view from, std::string_view to,
                           bool matchcase, std::string& out) {
  std::string_view whole;
  if (text.single(whole)) {
    engine::replaceseq(whole, from, to, matchcase, kPanelEncoding, out);
    return;
  }
  out.clear();
  engine::reservetext(out, text.size());
  engine::SequenceReplacer replacer(from, to, matchcase, kPanelEncoding);
  for (const std::string_view piece : text.pieces())
    replacer.feed(piece, out);
  replacer.finish(out);
}

// Replace All: the new text, or nothing when the text holds no occurrence (an empty from has
// none), so that the panel stays as it is.
inline std::optional<std::string> replaceallinpanel(engine::SplitText text, std::string_view from,
                                                    std::string_view to, bool matchcase) {
  if (engine::findnext(text, 0, from, matchcase, kPanelEncoding) == engine::kNotFound)
    return std::nullopt;
  std::string result;
  replaceinpanel(text, from, to, matchcase, result);
  return result;
}

} // namespace app
