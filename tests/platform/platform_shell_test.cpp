/*
 * Tests the shell helpers: the four message boxes, the yes/no question, the key-state bit test and
 * the Shift state of the current event, opening names and addresses through shellopen, and the
 * folder chooser. Each modal box is handed to the callback of a testutil::ModalDriver, which
 * records it and answers it so the call under test can return. A testutil::UrlCatcher collects
 * what shellopen hands on for the listed schemes, so nothing is really opened.
 */
#include <QAbstractButton> // before testutil.h, which clicks buttons

#include "platform/shellutil.h"
#include "testutil.h"
#include "urlcatcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Esc as the user presses it in the open box.
void presskeyescape() {
  // The focused widget comes first and the active modal widget is the fallback; with neither, no
  // key is sent.
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeModalWidget();
  if (target) QTest::keyClick(target, Qt::Key_Escape);
}

// One row per message function: the call that shows it, and the caption and icon its box must
// carry.
struct BoxCase {
  const char* name;
  std::function<void(const QString&)> show;
  QString caption;
  QMessageBox::Icon icon;
};

TEST(ShellBoxes, KindCaptionIconAndOneOkButton) {
  const BoxCase cases[] = {
      {"showmsg", showmsg, "Lexitally", QMessageBox::NoIcon},
      {"errormsg", errormsg, "Error", QMessageBox::Critical},
      {"warningmsg", warningmsg, "Warning", QMessageBox::Warning},
      {"infomsg", infomsg, "Information", QMessageBox::Information},
  };
  for (const BoxCase& c : cases) {
    // The empty text checks that a box still appears and that its text stays empty.
    for (const QString& text : {QString("File x does not exist (anymore)!"), QString()}) {
      QMessageBox::StandardButtons buttons;
      bool modal = false;
      // Widgets that are not message boxes are ignored. buttons then stays empty and modal stays
      // false, so the checks below fail.
      testutil::ModalDriver driver([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        buttons = box->standardButtons();
        modal = box->windowModality() == Qt::ApplicationModal;
        testutil::pressbutton(w, QMessageBox::Ok);
      });
      c.show(text);
      EXPECT_EQ(driver.seen(), 1) << c.name; // an empty text still shows its box
      EXPECT_EQ(driver.caption(), c.caption) << c.name;
      EXPECT_EQ(driver.icon(), c.icon) << c.name;
      EXPECT_EQ(driver.text(), text) << c.name;
      EXPECT_EQ(buttons, QMessageBox::Ok) << c.name;
      EXPECT_TRUE(modal) << c.name;
    }
  }
}

// Only Yes makes askyesno return true. No, Escape and closing the window all count as a refusal.
TEST(ShellBoxes, YesNoQuestionGoesOnOnlyForYes) {
  struct Case {
    std::function<void(QWidget*)> answer;
    bool result;
  };
  const Case cases[] = {
      {[](QWidget* w) { testutil::pressbutton(w, QMessageBox::Yes); }, true},
      {[](QWidget* w) { testutil::pressbutton(w, QMessageBox::No); }, false},
      {[](QWidget*) { presskeyescape(); }, false},
      {[](QWidget* w) { w->close(); }, false},
  };
  for (const Case& c : cases) {
    QMessageBox::StandardButtons buttons;
    testutil::ModalDriver driver([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) buttons = box->standardButtons();
      c.answer(w);
    });
    EXPECT_EQ(askyesno("Overwrite?"), c.result);
    EXPECT_EQ(driver.caption(), "Warning");
    EXPECT_EQ(driver.icon(), QMessageBox::Warning);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
  }
}

// Values with bit 15 set become negative after the cast to int16_t and count as down. For example,
// 0xFF80 is down and 0x7FFF is up.
TEST(ShellKeys, IsDownTestsBit15) {
  const std::pair<std::uint16_t, bool> cases[] = {{0x8000, true}, {0xFF80, true}, {0x8001, true},
                                                  {0, false},     {1, false},     {0x7FFF, false}};
  for (auto [state, down] : cases)
    EXPECT_EQ(isdown(static_cast<std::int16_t>(state)), down) << std::hex << state;
}

// shiftstate is read inside the clicked handler, so it gives the modifiers of the click being
// handled: true for the Shift click, then false for the plain one.
TEST(ShellKeys, ShiftStateOfTheEventBeingHandled) {
  QPushButton button("Join");
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  std::vector<bool> seen;
  QObject::connect(&button, &QPushButton::clicked, [&] { seen.push_back(isdown(shiftstate())); });
  QTest::mouseClick(&button, Qt::LeftButton, Qt::ShiftModifier);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// Six calls but five URLs: the empty name opens nothing. Relative names resolve against the
// current folder, while absolute paths and URLs pass through unchanged.
TEST(ShellOpen, AddressesAsTheyAreBareNamesInTheCurrentFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  testutil::UrlCatcher catcher({"file", "https", "http", "mailto"});

  shellopen("notes.txt");
  shellopen("sub/notes.txt");
  shellopen(dir.path() + "/abs.txt");
  shellopen("https://example.org/a?b=c");
  shellopen("mailto:someone@example.org");
  shellopen("");
  // The folder is restored before the ASSERTs, so a failed ASSERT cannot leave the process in the
  // temporary folder.
  QDir::setCurrent(previous);

  // Canonical paths are compared, so two spellings of the same folder count as equal.
  const QString here = QDir(dir.path()).canonicalPath();
  ASSERT_EQ(catcher.urls.size(), 5);
  EXPECT_EQ(QDir(QFileInfo(catcher.urls[0].toLocalFile()).path()).canonicalPath(), here);
  EXPECT_EQ(QFileInfo(catcher.urls[0].toLocalFile()).fileName(), "notes.txt");
  EXPECT_TRUE(catcher.urls[1].toLocalFile().endsWith("/sub/notes.txt"));
  EXPECT_EQ(catcher.urls[2].toLocalFile(), dir.path() + "/abs.txt");
  EXPECT_EQ(catcher.urls[3], QUrl("https://example.org/a?b=c"));
  EXPECT_EQ(catcher.urls[4], QUrl("mailto:someone@example.org"));
}

// The folder starts as "left over" so the test can show that a cancel clears it.
TEST(ShellBrowse, CancelGivesFalseAndAnEmptyFolder) {
  QString folder = "left over";
  QString title;
  testutil::ModalDriver driver([&](QWidget* w) {
    title = w->windowTitle();
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  });
  EXPECT_FALSE(browsefolder("Choose the work folder", "", folder));
  EXPECT_EQ(driver.seen(), 1);
  EXPECT_EQ(title, "Choose the work folder");
  EXPECT_TRUE(folder.isEmpty());
}

// The driver points the dialog at the temporary folder and accepts it, so that folder is the
// expected result.
TEST(ShellBrowse, ConfirmedFolderIsReturned) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString folder;
  testutil::ModalDriver driver([&](QWidget* w) {
    if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
      dialog->setDirectory(dir.path());
      static_cast<QDialog*>(dialog)->accept();
    }
  });
  EXPECT_TRUE(browsefolder("Choose", "", folder));
  EXPECT_EQ(QDir(folder).canonicalPath(), QDir(dir.path()).canonicalPath());
}

} // namespace
