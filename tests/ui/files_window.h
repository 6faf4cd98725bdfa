#pragma once
// The main window for the tests of the file commands: a program folder of its own, restarts in
// it, shortcuts and menu clicks as after the boxes they open.
#include "files_util.h"
#include "window_util.h"

#include <QAction>
#include <QMenu>
#include <initializer_list>
#include <memory>

namespace filestest {

class FilesTest : public windowtest::WindowTest {
protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  QString path(const char* name) const { return path(QString::fromUtf8(name)); }

  // Closes the window and starts a new one in the same program folder.
  void restart() {
    w.reset();
    w = std::make_unique<TmainF>();
    w->show();
    reactivate();
  }
  // Without a window manager nothing gives the window its activation back after a box.
  void reactivate() {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
  // A shortcut pressed in the window, as after the boxes it opened.
  void shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    reactivate();
    press(key, modifiers);
    reactivate();
  }
  // Clicks through the menu bar: the File menu, then each item of the path in turn.
  void clickmenu(std::initializer_list<QAction*> items) {
    reactivate();
    openmenu(w->File1);
    QMenu* menu = w->File1;
    for (QAction* item : items) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000));
      QMenu* next = item->menu(); // a chosen entry is gone once its click is over
      filestest::clickitem(menu, item);
      menu = next;
    }
    reactivate();
  }
};

} // namespace filestest
