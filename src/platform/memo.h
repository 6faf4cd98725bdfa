#pragma once
// A text panel: the 8-bit, CR LF edit control the program is written against. Its declared
// members are all the window and the dialogs may use: the editor that shows the text is its
// own business (Qt's plain-text editor today). The 8-bit text (engine::TextModel) is kept up
// to date from the editor's changes, so that reading it costs nothing.
#include "engine/textmodel.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QMimeData;

namespace platform {

struct MemoProbe;

class TMemo : public QWidget {
  Q_OBJECT
public:
  explicit TMemo(QWidget* parent = nullptr);
  ~TMemo() override;

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // The whole text, Windows-1252 with CR LF at each line break: the panel's own buffer, no
  // copy. Puts the text into one piece, which moves the characters behind the place last
  // edited. Valid until the next change.
  const std::string& text() const;
  // The same text as it lies, in two pieces: costs nothing. Valid until the next change or
  // call of text().
  engine::SplitText pieces() const;
  std::int64_t length() const;
  // The text's version: goes up by one with every change.
  std::uint64_t serial() const;
  // The change that led to the current version (pos, removed text, added length, serial).
  // A change that removed more than engine::TextModel::kMaxRecorded bytes is not on record:
  // its serial then lags serial().
  const engine::TextEdit& lastedit() const;

  // What setting a whole text or appending does to the panel's undo history.
  enum class Undo {
    record, // one undo step that gives the old text back
    forget, // no step, and the earlier steps go: for a text that is not lost by the change
            // (an exchange moves it to another panel); recording the old text's removal and
            // the new one's insertion is the larger part of Qt's cost of a large text
  };
  // Sets the whole text (a lone CR or LF becomes CR LF). Setting the text the panel already
  // holds changes nothing and raises no change.
  void setText(std::string_view text, Undo undo = Undo::record);
  // Appends text at the end as one edit; the caret and the selection stay where they are
  // unless they stand at the end. Costs what the added text costs.
  void appendtext(std::string_view text, Undo undo = Undo::record);

  // Selection in offsets of text(): a line break counts two.
  std::int64_t selstart() const;
  std::int64_t sellength() const;
  std::string seltext() const;
  void setselstart(std::int64_t start);   // collapses the selection there
  void setsellength(std::int64_t length); // selects from selstart()
  void replaceselection(std::string_view text);

  void copytoclipboard();
  void cuttoclipboard();
  void pastefromclipboard();
  void undoedit();
  void selectalltext();

  void setwordwrap(bool wrap); // wrapping on: vertical bar only; off: both bars
  bool wordwrap() const;
  bool verticalbar() const;
  bool horizontalbar() const;

  // A read-only panel shows its text and lets the user select and copy it; keys and drops
  // change nothing. The program still sets and appends text.
  void setreadonly(bool readonly);
  bool readonly() const;

  // Where the caret stands before the character at offset, in the panel's coordinates (the
  // middle of the line's height): the point a click puts the caret at that offset.
  QPoint pointat(std::int64_t offset) const;

signals:
  void changed();       // the text changed, by the user or the program
  void mousereleased(); // a mouse button was released over the panel
  void clicked();       // a click (press and release inside the panel); before mousereleased
  void keyreleased();   // a key was released in the panel
  // Local files were dropped onto the panel: the first of them. Only a panel whose signal is
  // connected takes file drops; any other drop (text, a web address) is the editor's.
  void filedropped(const QString& path);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  class Editor; // Qt's editor, seen only by the panel (memo.cpp)
  struct Model;
  friend struct MemoProbe; // what tests and benchmarks look at (memoprobe.h)

  // An editor position to an offset of text() and back (a break is one position, two bytes).
  std::int64_t offsetat(int position) const;
  int positionof(std::int64_t offset) const;
  // Brings the model up to date with a change the document reported; false when the report
  // does not fit the model, and then resync() reads the whole document.
  bool follow(int position, int added);
  void resync();
  // The first local file of a drop, when the panel takes file drops; empty otherwise.
  QString droppedfile(const QMimeData* data) const;

  int tag_ = 0;
  Editor* editor_;               // a child widget, owned by the panel as its parent
  std::unique_ptr<Model> model_; // see memo.cpp
};

} // namespace platform
