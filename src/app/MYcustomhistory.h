#pragma once
// A recent-items menu: turns one menu of a window into a list of texts, newest first, with a
// maintenance submenu ">>>" to set the number of entries and their shown length and to remove
// entries. The list survives restarts in three small files among the program's own files: the
// entries, the maximum count and the maximum length.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;

// An event with a sender and a text.
using Tnotifyevent_and_s = std::function<void(QObject* sender, const QString& text)>;

class TMYcustomhistory : public QObject {
  Q_OBJECT
public:
  explicit TMYcustomhistory(QObject* owner);

  // Builds the maintenance submenu under Menuitem, reads the three files and shows the
  // entries (which writes the item file). Once, after the properties are set.
  void inithistory();
  // Puts text at the top: an entry that matches it (ASCII letters in either case) moves there
  // and takes its spelling; otherwise the oldest entry beyond maxhist goes. Writes the item
  // file and raises "Cannot create file " with its path when that fails; the list goes on in
  // memory all the same, and later failures of the same file are not raised again. A text
  // that Acceptitem refuses, or that holds a line break, is not added.
  void additem(const QString& text);
  // The entries, newest first.
  const QStringList& entries() const { return entries_; }

  // The caption of a text shown in width characters: the text, or "..." and its end.
  static QString shortenitem(const QString& text, std::uint16_t width);

  // The maintenance submenu and its fixed items; the remove items follow lastsep.
  QMenu* histmenu = nullptr;
  QAction* setmaxhistMI = nullptr;
  QAction* setmaxitemlenMI = nullptr;
  QAction* removeallMI = nullptr;
  QAction* lastsep = nullptr;

  // Properties, set by the owner before inithistory.
  QMenu* Menuitem = nullptr; // not owned
  std::int32_t maxhist = 10;
  std::int32_t maxitemlen = 2000;
  QString histname = QStringLiteral("files.his");
  QString maxhistname = QStringLiteral("max.his");
  QString maxitemlenname = QStringLiteral("maxlen.his");

  // The paths the three files are written to; set by inithistory.
  QString histpath;
  QString maxhistpath;
  QString maxitemlenpath;

  // Raised with this component and the entry's full text after the user chose an entry.
  Tnotifyevent_and_s Onitemclicked;
  // The owner's rule for the texts that may be entries, also for the lines of the item file;
  // unset, every text may. The item file holds an entry a line, so a text with a CR or an LF
  // is never one whatever the rule.
  std::function<bool(const QString&)> Acceptitem;
  bool accepts(const QString& text) const;

  // Rebuilds the entry and remove items from the list and writes the item file.
  void updatemenu();
  // The menu's actions.
  void itemclick(QAction* sender);
  void removeitemclick(QAction* sender);
  void removeallclick();
  void setmaxhistclick();
  void setmaxitemlenclick();

private:
  QAction* addaction(QMenu* menu, const QString& caption, void (TMYcustomhistory::*click)());
  QStringList entries_;
  bool writefailed_ = false; // the item file could not be written; said once
};
