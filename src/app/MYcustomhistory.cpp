#include "MYcustomhistory.h"

#include "engine/numparse.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/ownfiles.h"
#include "platform/panelfile.h"
#include "platform/shellutil.h"
#include "settings/historyfile.h"

#include <QAction>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMenu>
#include <QScreen>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr int kMaxhistDefault = 10;
constexpr int kMaxitemlenDefault = 2000;
constexpr int kMaxhistLimit = 100;
constexpr int kMaxitemlenLimit = 10000;

// The history files hold file names in UTF-8; a line that is not UTF-8 was written in the
// 8-bit code page. Error texts are taken the same way.
QString fileline(std::string_view line) {
  return platform::errortext(line);
}

// A number file: see historynumber. A file that holds no such number gives the warning and
// the default; no file gives the default.
int readnumber(const QString& name, int fallback, int limit) {
  const QString path = platform::ownfileread(name);
  if (!platform::fileexists(path)) return fallback;
  if (const std::optional<int> number =
          settingsfile::historynumber(platform::readbytes(path), limit))
    return *number;
  warningmsg(QStringLiteral("Invalid number in ") + name);
  return fallback;
}

// The number-file format: the number in decimal and CR LF.
bool writenumber(const QString& path, int number) {
  const std::string line = std::to_string(number) + "\r\n";
  return platform::writebytes(path, {line});
}

// The input query: a small modal dialog with a caption, a prompt and one edit line. False on
// Cancel.
bool inputquery(const QString& caption, const QString& prompt, QString& value) {
  QInputDialog dialog;
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(value);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.textValue();
  return true;
}

// Asks for a number between 0 and limit; nullopt after Cancel or a wrong entry (which has
// been reported).
std::optional<int> asknumber(const QString& caption, const QString& prompt, int limit,
                             int current) {
  QString text = QString::number(current);
  if (!inputquery(caption, prompt + QString::number(limit) + QStringLiteral(")"), text))
    return std::nullopt;
  const std::optional<std::int32_t> number = engine::strtoint(text.toStdString());
  if (!number) {
    errormsg(QStringLiteral("Invalid number!!"));
    return std::nullopt;
  }
  if (*number < 0 || *number > limit) {
    errormsg(QStringLiteral("Number must be between 0 and ") + QString::number(limit));
    return std::nullopt;
  }
  return *number;
}

// Equal after lower-casing the ASCII letters A to Z; every other character must be identical.
bool sameitem(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
  for (qsizetype i = 0; i < a.size(); ++i)
    if (fold(a[i].unicode()) != fold(b[i].unicode())) return false;
  return true;
}

// Takes every item after `after` out of the menu. The items go once the event being handled
// is done: a rebuild runs while the click on one of them is still being delivered.
void removeitemsafter(QMenu* menu, QAction* after) {
  const QList<QAction*> items = menu->actions();
  const qsizetype at = items.indexOf(after);
  if (at < 0) return;
  const qsizetype from = at + 1;
  for (qsizetype i = items.size() - 1; i >= from; --i) {
    menu->removeAction(items[i]);
    items[i]->deleteLater();
  }
}

// A caption no wider than half the screen, shortened in its middle: the length per item still
// lets an entry be far wider than the screen, which puts the item's end, and a click on it, off
// the screen (issue 19).
QString fitcaption(const QMenu* menu, const QString& caption) {
  const QScreen* screen = menu->screen();
  const int limit = screen ? screen->availableGeometry().width() / 2 : 600;
  const QFontMetrics metrics(menu->font());
  if (metrics.horizontalAdvance(caption) <= limit) return caption;
  return metrics.elidedText(caption, Qt::ElideMiddle, limit);
}

} // namespace

TMYcustomhistory::TMYcustomhistory(QObject* owner) : QObject(owner) {}

QString TMYcustomhistory::shortenitem(const QString& text, std::uint16_t width) {
  if (width >= text.size()) return text;
  if (width < 4) return QStringLiteral("...");
  qsizetype from = text.size() - (width - 3);
  // The end is cut between characters, not through the middle of one.
  if (text[from].isLowSurrogate()) ++from;
  return QStringLiteral("...") + text.mid(from);
}

QAction* TMYcustomhistory::addaction(QMenu* menu, const QString& caption,
                                     void (TMYcustomhistory::*click)()) {
  auto* action = new QAction(caption, this);
  if (click) connect(action, &QAction::triggered, this, platform::guarded(this, click));
  menu->addAction(action);
  return action;
}

void TMYcustomhistory::inithistory() {
  histmenu = new QMenu(QStringLiteral(">>>"), Menuitem);
  histmenu->menuAction()->setData(1000);
  Menuitem->addMenu(histmenu);
  addaction(histmenu, QStringLiteral("HISTORY MENU:"), nullptr);
  histmenu->addSeparator();
  setmaxhistMI = addaction(histmenu, QStringLiteral("Set &max. history items"),
                           &TMYcustomhistory::setmaxhistclick);
  histmenu->addSeparator();
  setmaxitemlenMI = addaction(histmenu, QStringLiteral("Set ma&x. length per item"),
                              &TMYcustomhistory::setmaxitemlenclick);
  histmenu->addSeparator();
  removeallMI =
      addaction(histmenu, QStringLiteral("Remove ALL history"), &TMYcustomhistory::removeallclick);
  lastsep = histmenu->addSeparator();

  // The files are read where they are (beside the program, or the user's own copies) and
  // written where the program's own files go.
  maxhistpath = platform::ownfilewrite(maxhistname);
  maxhist = readnumber(maxhistname, kMaxhistDefault, kMaxhistLimit);
  maxitemlenpath = platform::ownfilewrite(maxitemlenname);
  maxitemlen = readnumber(maxitemlenname, kMaxitemlenDefault, kMaxitemlenLimit);

  entries_.clear();
  histpath = platform::ownfilewrite(histname);
  if (const QString from = platform::ownfileread(histname); platform::fileexists(from)) {
    const std::string bytes = platform::readbytes(from);
    for (std::string_view line : settingsfile::historylines(bytes))
      if (const QString entry = fileline(line); accepts(entry)) entries_.append(entry);
  }
  updatemenu();
}

void TMYcustomhistory::updatemenu() {
  // A history whose initialisation did not get this far has no menu and no file yet.
  if (!histmenu) return;
  removeitemsafter(Menuitem, histmenu->menuAction());
  removeitemsafter(histmenu, lastsep);

  // The width is a 16-bit number; below 7 the remove item's width wraps and shows all.
  const auto width = static_cast<std::uint16_t>(maxitemlen);
  const auto removewidth = static_cast<std::uint16_t>(width - 7);
  for (qsizetype k = 0; k < entries_.size(); ++k) {
    if (k >= maxhist) {
      showmsg(QStringLiteral("count > maxhist??"));
      break;
    }
    // Captions are the texts themselves: an ampersand marks the access letter.
    auto* item = new QAction(fitcaption(Menuitem, shortenitem(entries_[k], width)), this);
    item->setData(static_cast<int>(k));
    connect(item, &QAction::triggered, this, platform::guarded([this, item] { itemclick(item); }));
    auto* remove = new QAction(
        fitcaption(histmenu, QStringLiteral("remove ") + shortenitem(entries_[k], removewidth)),
        this);
    remove->setData(static_cast<int>(k));
    connect(remove, &QAction::triggered, this,
            platform::guarded([this, remove] { removeitemclick(remove); }));
    Menuitem->addAction(item);
    histmenu->addAction(remove);
  }

  std::string lines;
  for (const QString& entry : entries_) {
    lines += entry.toStdString();
    lines += "\r\n";
  }
  if (platform::writebytes(histpath, {lines})) {
    writefailed_ = false;
    return;
  }
  // The list stays usable in memory for the session; one message is enough.
  if (writefailed_) return;
  writefailed_ = true;
  throw std::runtime_error("Cannot create file " + histpath.toStdString());
}

bool TMYcustomhistory::accepts(const QString& text) const {
  if (text.contains(u'\r') || text.contains(u'\n')) return false;
  return !Acceptitem || Acceptitem(text);
}

void TMYcustomhistory::additem(const QString& text) {
  if (!accepts(text)) return;
  qsizetype match = -1;
  for (qsizetype i = 0; i < entries_.size(); ++i)
    if (sameitem(entries_[i], text)) match = i;
  if (match >= 0) {
    entries_.removeAt(match);
    entries_.prepend(text);
  } else {
    entries_.prepend(text);
    if (entries_.size() > maxhist) entries_.removeAt(maxhist);
  }
  updatemenu();
}

void TMYcustomhistory::itemclick(QAction* sender) {
  const QString text = entries_.value(sender->data().toInt());
  additem(text);
  if (Onitemclicked)
    Onitemclicked(this, text);
  else
    showmsg(QStringLiteral("onitemclicked not assigned yet"));
}

void TMYcustomhistory::removeitemclick(QAction* sender) {
  const qsizetype k = sender->data().toInt();
  if (k < entries_.size()) entries_.removeAt(k);
  updatemenu();
}

void TMYcustomhistory::removeallclick() {
  if (entries_.isEmpty()) {
    showmsg(QStringLiteral("History is already empty!"));
    return;
  }
  if (!askyesno(QStringLiteral("Really want to remove all history items??"))) return;
  entries_.clear();
  updatemenu();
}

void TMYcustomhistory::setmaxhistclick() {
  const std::optional<int> number =
      asknumber(QStringLiteral("Set maximum history items"),
                QStringLiteral("Give maximum history items (max. "), kMaxhistLimit, maxhist);
  if (!number) return;
  maxhist = *number;
  if (entries_.size() > maxhist) {
    entries_.resize(maxhist);
    updatemenu();
  }
  if (!writenumber(maxhistpath, maxhist))
    errormsg(QStringLiteral("Unable to save max history file ") + maxhistpath +
             QStringLiteral("!!"));
}

void TMYcustomhistory::setmaxitemlenclick() {
  const std::optional<int> number =
      asknumber(QStringLiteral("Set maximum length of one history item"),
                QStringLiteral("Give maximum length of one history item (max. "), kMaxitemlenLimit,
                maxitemlen);
  if (!number) return;
  maxitemlen = *number;
  updatemenu();
  if (!writenumber(maxitemlenpath, maxitemlen))
    errormsg(QStringLiteral("Unable to save max history file ") + maxitemlenpath +
             QStringLiteral("!!"));
}
