#pragma once
// The main window as a user meets it: created with the program file in a temporary folder,
// shown and active, driven by keys on the focused widget and by mouse clicks.
#include "app/lexitallyU.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "settings/settings.h"
#include "testutil.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace windowtest {

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::setprogramfile(dir.filePath(QStringLiteral("lexitally")));
    // A test closes the window while no loop runs; that must not end a later test's loop.
    QApplication::setQuitOnLastWindowClosed(false);
    w = std::make_unique<TmainF>();
    QObject::connect(w.get(), &TmainF::formclosing, [this] { ++formcloses; });
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
  void TearDown() override {
    w.reset();
    platform::setprogramfile(QString());
  }

  // A key as the user presses it: to whatever has the focus.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }
  static void type(const char* text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, QString::fromLatin1(text));
  }
  // Puts the caret at an offset of the panel's text and types there: the text, or else the key.
  // The panel then holds its text in two pieces around the place typed.
  static void typeat(platform::TMemo* memo, std::int64_t caret, const char* text,
                     Qt::Key key = Qt::Key_unknown) {
    memo->setFocus();
    memo->setselstart(caret);
    if (text)
      type(text);
    else
      press(key);
  }
  static void click(QWidget* widget, QPoint at = QPoint()) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  }
  // A click into a panel, where the user's mouse meets it (its middle by default).
  static void click(platform::TMemo* panel, QPoint at = QPoint()) {
    const testutil::Spot target = testutil::spot(panel, at);
    QTest::mouseClick(target.widget, Qt::LeftButton, Qt::NoModifier, target.at);
  }
  // What a panel shows, read in full from behind it: the panel's own text must equal it, and
  // the panel must have followed the edits without reading it all again.
  static std::string shown(platform::TMemo* panel) { return platform::MemoProbe::shown(*panel); }
  static bool followed(const platform::TMemo* panel) {
    return platform::MemoProbe::fullreads(*panel) == 0;
  }
  // Opens a menu of the bar by clicking its title.
  void openmenu(QMenu* menu) {
    QMenuBar* bar = w->menuBar();
    click(bar, bar->actionGeometry(menu->menuAction()).center());
  }
  // Runs the event loop with act as its first event; the loop's exit code, or -1 when the
  // loop still ran at the deadline.
  static int runloop(const std::function<void()>& act, int deadlinems = 30000) {
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    deadline.start(deadlinems);
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, act);
    start.start(0);
    return QApplication::exec();
  }
  // Whether the program has been told to end: a loop started now ends at once. Run inside
  // the loop, after the event in question was handled, this proves that it did not end it.
  static bool endrequested() {
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    return probe.exec() != 1;
  }
  // Runs act inside the event loop, then, in a later event, whether the program was told to
  // end by then; true when it went on.
  static bool goeson(const std::function<void()>& act) {
    bool ended = true;
    QObject marker; // a loop that ended first leaves the later event to die with it
    const int code = runloop([&] {
      act();
      QTimer::singleShot(0, &marker, [&] {
        ended = endrequested();
        QCoreApplication::exit(7);
      });
    });
    return code == 7 && !ended;
  }
  // Gives the window an outer size (frame included) and waits until it has it.
  bool setouter(int width, int height) {
    const QSize frame = w->frameGeometry().size() - w->size();
    w->resize(QSize(width, height) - frame);
    return QTest::qWaitFor([&] { return w->frameGeometry().size() == QSize(width, height); });
  }
  // Sets the counting mode as the Count options dialog leaves it.
  void setmode(bool specificwords, bool typecount) {
    settings.specificwords = specificwords;
    settings.typecount = typecount;
    w->updateviewkind();
  }

  QTemporaryDir dir;
  std::unique_ptr<TmainF> w;
  int formcloses = 0;
};

} // namespace windowtest
