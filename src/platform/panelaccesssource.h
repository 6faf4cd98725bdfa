#pragma once
// What the accessibility layer of a panel (panelaccess.h) asks of the panel's view. Offsets are
// byte offsets into the panel's text (CR LF at each line break); the layer converts them to the
// character offsets screen readers use, and never asks for more of the text than a client asked
// for: a gigabyte panel must answer as fast as a short one.
#include "engine/blocktext.h"
#include "engine/encoding.h"

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

class PanelAccessSource {
public:
  virtual ~PanelAccessSource() = default;

  // The widget the accessible object stands for.
  virtual QWidget* accesswidget() = 0;
  // The text with its line index (read only: changes go through accessreplace).
  virtual const engine::BlockText& accesstext() const = 0;
  virtual bool accessreadonly() const = 0;
  // The panel's character set (a panel view's is UTF-8).
  virtual engine::Encoding accessencoding() const { return engine::Encoding::windows1252; }
  // Appends the bytes [pos, pos + len) to out: every byte of the text the layer hands to a
  // client is read through here (the tests count them).
  virtual void accessread(std::uint64_t pos, std::uint64_t len, std::string& out) const {
    accesstext().copy(pos, len, out);
  }

  // The caret and the selection's other end (equal when nothing is selected).
  virtual std::uint64_t accesscaret() const = 0;
  virtual std::uint64_t accessanchor() const = 0;
  virtual void accessselect(std::uint64_t anchor, std::uint64_t caret) = 0;
  // Replaces [pos, pos + len) as the user's edit would (one undo step, change raised).
  virtual void accessreplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes) = 0;

  // Where the character at pos is drawn, in the widget's coordinates (an empty rect when it is
  // not on screen), and the offset nearest a point of the widget.
  virtual QRect accessrect(std::uint64_t pos) const = 0;
  virtual std::uint64_t accessoffsetat(QPoint point) const = 0;
  // Brings [pos, pos + len) into view.
  virtual void accessshow(std::uint64_t pos, std::uint64_t len) = 0;
};

} // namespace platform
