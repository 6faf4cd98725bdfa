#pragma once
// A text panel: Qt's plain-text editor seen as the 8-bit, CR LF edit control the program is
// written against. The 8-bit text (engine::TextModel) is kept up to date from the document's
// changes, so that reading it costs nothing.
#include "engine/textmodel.h"

#include <QPlainTextEdit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class TMemo : public QPlainTextEdit {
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
  // How often the panel had to read its whole document because a change report did not fit
  // its model. Stays 0 while the model follows the edits (a check for tests and benchmarks).
  std::uint64_t fullreads() const;
  // The memory the panel's 8-bit text takes beside Qt's document, in bytes.
  std::size_t modelbytes() const;
  // What setting a whole text does to the panel's undo history.
  enum class Undo {
    record, // one undo step that gives the old text back
    forget, // no step, and the earlier steps go: for a text that is not lost by the change
            // (an exchange moves it to another panel); recording the old text's removal and
            // the new one's insertion is the larger part of Qt's cost of a large text
  };
  // Sets the whole text (a lone CR or LF becomes CR LF). Setting the text the panel already
  // holds changes nothing and raises no change.
  void setText(std::string_view text, Undo undo = Undo::record);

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

signals:
  void changed();       // the text changed, by the user or the program
  void mousereleased(); // a mouse button was released over the panel
  void clicked();       // a click (press and release inside the panel); before mousereleased
  void keyreleased();   // a key was released in the panel

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  // The clipboard and drags get the characters as the panel holds them (Qt's own copy would
  // turn a no-break space into a space).
  QMimeData* createMimeDataFromSelection() const override;

private:
  struct Model;
  // An editor position to an offset of text() and back (a break is one position, two bytes).
  std::int64_t offsetat(int position) const;
  int positionof(std::int64_t offset) const;
  // Brings the model up to date with a change the document reported; false when the report
  // does not fit the model, and then resync() reads the whole document.
  bool follow(int position, int added);
  void resync();

  int tag_ = 0;
  std::unique_ptr<Model> model_; // see memo.cpp

public:
  // Appends text at the end as one edit (one undo step); the caret and the selection stay
  // where they are unless they stand at the end. Costs what the added text costs.
  void appendtext(std::string_view text);

  // --- Files dropped onto the panel ---
signals:
  // Local files were dropped onto the panel: the first of them. Only a panel whose signal is
  // connected takes file drops; any other drop (text, a web address) stays Qt's editor's.
  void filedropped(const QString& path);

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  QString droppedfile(const QMimeData* data) const;
};

} // namespace platform
