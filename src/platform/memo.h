#pragma once
// A text panel: the 8-bit, CR LF edit control the program is written against. Its declared
// members are all the window and the dialogs may use. The text is an engine::BlockText shown
// and edited by the panel's own view (panelview.h), so that a panel holds what memory allows
// and no key costs more than the edit and the rows on screen.
#include "engine/blocktext.h"
#include "engine/fileformat.h"
#include "engine/textmodel.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MemoProbe;
class PanelView;

class TMemo : public QWidget {
  Q_OBJECT
public:
  explicit TMemo(QWidget* parent = nullptr);
  ~TMemo() override;

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // The whole text, Windows-1252 with CR LF at each line break, in one piece: a copy kept up to
  // date from the change record when it is read, for whoever needs the text in one piece (the
  // tests). Valid until the next change.
  const std::string& text() const;
  // The same text as the engine's functions take it, in the model's blocks as they lie: costs
  // no copy. Valid until the next change.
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
  // A loaded or built model (a file read straight into it, a converted text; line breaks
  // already CR LF) in place of the text: one change, the caret at the start, at no cost
  // whatever the size. Recorded, the old text's blocks become one undo step as they are, and a
  // model that holds the text the panel already holds changes nothing; forgotten, the old
  // history goes.
  void setmodel(engine::BlockText text, Undo undo = Undo::forget);
  // Exchanges the two panels' texts with their undo histories: costs nothing, whatever their
  // size; both panels raise changed().
  void swapmodel(TMemo& other);

  // The format the panel's text goes to a file in: the format of the file it was read from, or
  // UTF-8 with CR LF for a text that came from no file. An exchange moves it with the text;
  // setting or editing the text keeps it, except that an edit at the end forgets a UTF-16
  // file's odd last byte (the byte is no longer the file's).
  engine::FileFormat format() const { return format_; }
  void setformat(const engine::FileFormat& format);
  // The file the text was read from (empty for none): it moves with the text, like the format.
  QString sourcefile() const { return source_; }
  void setsourcefile(const QString& path) { source_ = path; }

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
  void formatchanged(); // format() changed
  void mousereleased(); // a mouse button was released over the panel
  void clicked();       // a click (press and release inside the panel); before mousereleased
  void keyreleased();   // a key was released in the panel
  // Local files were dropped onto the panel: the first of them. Only a panel whose signal is
  // connected takes file drops; any other drop (text, a web address) is the editor's.
  void filedropped(const QString& path);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  friend struct MemoProbe; // what tests and benchmarks look at (memoprobe.h)

  void keepoddtail();

  int tag_ = 0;
  engine::FileFormat format_;
  QString source_;
  PanelView* view_; // a child widget, owned by the panel as its parent
  // The text in one piece for text(), made only when it is asked for.
  struct Whole {
    std::string bytes;
    std::uint64_t serial = 0;
    bool valid = false;
  };
  mutable Whole whole_;
  // The model's blocks as pieces() hands them out, until the next change.
  struct Blocks {
    std::vector<std::string_view> views;
    std::uint64_t serial = 0;
    bool valid = false;
  };
  mutable Blocks blocks_;
};

} // namespace platform
