/*
 * Checks how the platform layer behaves inside a running Qt application. An exception thrown from
 * a slot wrapped by platform::guarded ends only that call: a ModalDriver answers the critical
 * message box it raises, and the button or event loop keeps working. An exit request made before
 * or inside the application loop ends it with 0, and safety timers that exit with another code
 * catch a hang. The program file can be pointed elsewhere and reset, and the status bar keeps one
 * text in its own label.
 */
#include <QAbstractButton> // before testutil.h, which clicks buttons

#include "app/MyStatusBar.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform_util.h"
#include "testutil.h"

#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using platformtest::qs;

namespace {

TEST(ErrorModel, AnErrorInACommandIsShownAndTheProgramGoesOn) {
  struct Case {
    const char* thrown;
    QString shown;
  };
  // The shown text gets a period unless it already ends with one. Bytes that are valid UTF-8 are
  // read as UTF-8; otherwise they are read as Windows-1252, so the lone byte E9 becomes U+00E9.
  const Case cases[] = {
      {"Invalid value", "Invalid value."},
      {"Cannot open file /tmp/x.txt.", "Cannot open file /tmp/x.txt."},
      {"Stra\xC3\x9F"
       "e",
       qs(u"Stra\u00DFe.")},          // UTF-8
      {"caf\xE9", qs(u"caf\u00E9.")}, // not UTF-8: Windows-1252
  };
  for (const Case& c : cases) {
    QPushButton button("Count");
    int runs = 0;
    // Only the first click throws, so a second click that raises runs to 2 shows the connection
    // outlived the exception.
    QObject::connect(&button, &QPushButton::clicked, platform::guarded([&] {
      ++runs;
      if (runs == 1) throw std::runtime_error(c.thrown);
    }));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // The driver is created before the click because the modal box opens during mouseClick and
    // must be answered there.
    testutil::ModalDriver driver([](QWidget* w) { testutil::pressbutton(w, QMessageBox::Ok); });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(driver.seen(), 1);
    EXPECT_EQ(driver.caption(), "Lexitally");
    EXPECT_EQ(driver.icon(), QMessageBox::Critical);
    EXPECT_EQ(driver.text(), c.shown);
    // The button works again: the error ended that one command only.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    // The exception must not leave the button stuck in its pressed state.
    EXPECT_FALSE(button.isDown());
  }
}

TEST(ErrorModel, TheEventLoopGoesOnAfterAnError) {
  QEventLoop loop;
  QTimer failing, finishing, safety;
  failing.setSingleShot(true);
  QObject::connect(&failing, &QTimer::timeout,
                   platform::guarded([] { throw std::logic_error("Broken"); }));
  bool after = false;
  finishing.setSingleShot(true);
  QObject::connect(&finishing, &QTimer::timeout, [&] {
    after = true;
    loop.exit(3);
  });
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [&] { loop.exit(9); });
  // Starting the finishing timer from inside the dialog means exit code 3 can only come from a
  // loop still dispatching after the error. The safety timer's 9 marks a hang.
  testutil::ModalDriver driver([&](QWidget* w) {
    finishing.start(0);
    testutil::pressbutton(w, QMessageBox::Ok);
  });
  failing.start(0);
  safety.start(10000);
  EXPECT_EQ(loop.exec(), 3);
  EXPECT_TRUE(after);
  EXPECT_EQ(driver.text(), "Broken.");
}

TEST(Exit, ARequestBeforeTheLoopRunsEndsItAtOnce) {
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  // The request comes before exec starts, yet exec must still return 0 rather than the safety
  // timer's 7.
  platform::requestexit();
  safety.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
}

TEST(Exit, ARequestInsideTheLoopEndsItAndLeavesNothingQueued) {
  QTimer request, safety;
  request.setSingleShot(true);
  QObject::connect(&request, &QTimer::timeout, [] { platform::requestexit(); });
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  request.start(0);
  safety.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);

  // A later loop is not ended by a request left over from this one.
  QEventLoop later;
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, [&] { later.exit(5); });
  end.start(50);
  EXPECT_EQ(later.exec(), 5);
}

TEST(ProgramFile, TestsCanPointItElsewhere) {
  EXPECT_EQ(platform::programfile(), QCoreApplication::applicationFilePath());
  platform::setprogramfile("/tmp/somewhere/lexitally");
  EXPECT_EQ(platform::programfile(), "/tmp/somewhere/lexitally");
  // An empty string brings back the real application path.
  platform::setprogramfile(QString());
  EXPECT_EQ(platform::programfile(), QCoreApplication::applicationFilePath());
  EXPECT_EQ(QCoreApplication::applicationName(), "Lexitally");
}

TEST(StatusBar, OneTextUntilTheNextWrite) {
  QMainWindow window;
  auto* bar = new TMyStatusBar(&window);
  window.setStatusBar(bar);
  window.resize(500, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The status text lives in a child QLabel, not in QStatusBar's own message.
  QLabel* label = bar->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);

  bar->setstatus("Counting...");
  EXPECT_EQ(bar->status(), "Counting...");
  EXPECT_EQ(label->text(), "Counting...");
  EXPECT_TRUE(label->isVisible());
  EXPECT_LT(label->geometry().left(), 10); // left-aligned across the bar

  // Qt's temporary messages (a status tip on hover) do not replace the status text.
  QStatusTipEvent tip("Opens a file");
  QApplication::sendEvent(&window, &tip);
  bar->showMessage("temporary");
  EXPECT_TRUE(bar->currentMessage().isEmpty());
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "Counting...");

  // A long text does not widen the window.
  const int minimum = window.minimumSizeHint().width();
  bar->setstatus(QString(2000, 'x'));
  EXPECT_EQ(window.minimumSizeHint().width(), minimum);

  bar->setstatus("");
  EXPECT_EQ(bar->status(), "");
  EXPECT_EQ(label->text(), "");
}

} // namespace
