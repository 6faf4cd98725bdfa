// The current panel's file format (issue 17): the status bar's field, and the menu that the
// field and File > Encoding open to reopen a file in another encoding, save in one, or choose
// the line ends.
#include "lexitallyU.h"

#include "MYcustomhistory.h"
#include "MyStatusBar.h"
#include "engine/memotext.h"
#include "platform/guard.h"
#include "platform/memo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace {

using engine::FileEncoding;
using engine::LineEnd;

struct EncodingItem {
  const char* caption;
  FileEncoding encoding;
};
constexpr EncodingItem kReopen[] = {{"&UTF-8", FileEncoding::utf8},
                                    {"&Windows-1252", FileEncoding::windows1252},
                                    {"UTF-16 &LE", FileEncoding::utf16le},
                                    {"UTF-16 &BE", FileEncoding::utf16be}};
constexpr EncodingItem kSave[] = {{"&UTF-8", FileEncoding::utf8},
                                  {"UTF-8 with &BOM", FileEncoding::utf8bom},
                                  {"&Windows-1252", FileEncoding::windows1252},
                                  {"UTF-16 &LE with BOM", FileEncoding::utf16le}};
constexpr std::pair<const char*, LineEnd> kLineEnds[] = {{"&CR LF (Windows)", LineEnd::crlf},
                                                         {"&LF (Linux, macOS)", LineEnd::lf}};

} // namespace

void TmainF::buildencoding() {
  Encoding1 = new QMenu(QStringLiteral("&Encoding"), this);
  Reopenwith1 = Encoding1->addMenu(QStringLiteral("&Reopen with encoding"));
  Savewith1 = Encoding1->addMenu(QStringLiteral("&Save with encoding"));
  Lineends1 = Encoding1->addMenu(QStringLiteral("&Line ends"));
  for (const EncodingItem& item : kReopen) {
    const FileEncoding encoding = item.encoding;
    connect(Reopenwith1->addAction(QString::fromUtf8(item.caption)), &QAction::triggered, this,
            platform::guarded([this, encoding] { reopenwith(encoding); }));
  }
  for (const EncodingItem& item : kSave) {
    const FileEncoding encoding = item.encoding;
    QAction* action = Savewith1->addAction(QString::fromUtf8(item.caption));
    action->setCheckable(true);
    action->setData(static_cast<int>(encoding));
    connect(action, &QAction::triggered, this,
            platform::guarded([this, encoding] { savewith(encoding); }));
  }
  for (const auto& [caption, lineend] : kLineEnds) {
    QAction* action = Lineends1->addAction(QString::fromUtf8(caption));
    action->setCheckable(true);
    action->setData(static_cast<int>(lineend));
    connect(action, &QAction::triggered, this,
            platform::guarded([this, lineend] { setlineends(lineend); }));
  }
  connect(Encoding1, &QMenu::aboutToShow, this,
          platform::guarded(this, &TmainF::updateencodingmenu));

  // In the File menu after the save commands, before the separator above Exit.
  const QList<QAction*> items = File1->actions();
  const qsizetype exit = items.indexOf(Exit2);
  File1->insertMenu(exit > 0 ? items[exit - 1] : Exit2, Encoding1);
  stb1->setformatmenu(Encoding1);

  for (platform::TMemo* memo : {Memo1, Memo2, Memo3})
    connect(memo, &platform::TMemo::formatchanged, this,
            platform::guarded(this, &TmainF::updateformatfield));
  updateformatfield();
}

void TmainF::updateformatfield() {
  const platform::TMemo* memo = actmemo ? actmemo : Memo1;
  stb1->setformattext(QString::fromStdString(engine::formatname(memo->format())));
}

// What the menu offers for the current panel: reopening needs the file the text came from,
// saving a panel with a save command (1 or 2); the current choices carry a check mark.
void TmainF::updateencodingmenu() {
  const platform::TMemo* memo = actmemo ? actmemo : Memo1;
  const engine::FileFormat format = memo->format();
  Reopenwith1->setEnabled(!memo->sourcefile().isEmpty());
  Savewith1->setEnabled(memo == Memo1 || memo == Memo2);
  for (QAction* action : Savewith1->actions())
    action->setChecked(action->data().toInt() == static_cast<int>(format.encoding));
  for (QAction* action : Lineends1->actions())
    action->setChecked(action->data().toInt() == static_cast<int>(format.lineend));
}

// The current panel's file read again in the chosen encoding, its line ends as the file has
// them. Like opening, it replaces the text as one step that can be undone.
void TmainF::reopenwith(engine::FileEncoding encoding) {
  platform::TMemo* memo = actmemo ? actmemo : Memo1;
  const QString name = memo->sourcefile();
  if (name.isEmpty()) return;
  engine::FileFormat format;
  engine::BlockText text = readwithprogress(name, encoding, format);
  const bool record = text.size() <= engine::kMemoCapacity;
  memo->setmodel(std::move(text),
                 record ? platform::TMemo::Undo::record : platform::TMemo::Undo::forget);
  memo->setformat(format);
}

// The panel takes the encoding (its line ends stay), then saves as its save command does.
void TmainF::savewith(engine::FileEncoding encoding) {
  platform::TMemo* memo = actmemo ? actmemo : Memo1;
  if (memo != Memo1 && memo != Memo2) return;
  engine::FileFormat format = memo->format();
  format.encoding = encoding;
  format.oddtail = false;
  memo->setformat(format);
  if (memo == Memo1)
    SaveBrowseClick();
  else
    SaveBrowse2Click();
}

void TmainF::setlineends(engine::LineEnd lineend) {
  platform::TMemo* memo = actmemo ? actmemo : Memo1;
  engine::FileFormat format = memo->format();
  format.lineend = lineend;
  memo->setformat(format);
  stb1->setstatus(QStringLiteral("Line ends of the next save: ") +
                  QString::fromUtf8(engine::lineendlabel(lineend)));
}
