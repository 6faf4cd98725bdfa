#pragma once
// Screen readers and automation over a panel (issue 16): the text, editable-text and caret
// interfaces of a panel view (a PanelAccessSource, panelaccesssource.h) and the events that
// tell clients of its changes. Every answer reads only the asked neighbourhood of the text (a
// line, a window of a few KiB), and offsets go between bytes and characters through checkpoints
// (engine/charindex.h), so a gigabyte panel answers as fast as a short one.
//
// The view calls, each after the fact, with its change closed (BlockText::endchange()):
//   notifyaccesstext       after every change of the text (typing, a command, undo, loading);
//   notifyaccesscaret      after every move of the caret, the edits' own included;
//   notifyaccessselection  after every change of the selection, to none included.
// Each costs one test while no client listens.
#include <cstdint>
#include <string_view>

class QAccessibleEvent;
class QWidget;

namespace platform {

// Makes every widget that is a PanelAccessSource (platform::PanelView) accessible as an
// editable text. Once, at start; more calls change nothing.
void installpanelaccess();

// The text of the view changed: [pos, pos + removed.size()) held `removed` and now holds
// `added` bytes (the view passes BlockText::lastedit()'s record, or what it replaced).
void notifyaccesstext(QWidget* view, std::uint64_t pos, std::string_view removed,
                      std::uint64_t added);
// The same when the removed bytes are not known (a change off the record: a removal larger than
// the record keeps, a text exchanged with another panel): removedlength bytes went.
void notifyaccesstextlength(QWidget* view, std::uint64_t pos, std::uint64_t removedlength,
                            std::uint64_t added);
void notifyaccesscaret(QWidget* view);
void notifyaccessselection(QWidget* view);

// For the tests: their platform (offscreen) has no accessibility bridge, so no client ever
// listens and Qt delivers no event. With a receiver the notifications are made and go to it;
// nullptr gives them back to Qt.
void setpanelaccessreceiver(void (*receiver)(QAccessibleEvent*));

} // namespace platform
