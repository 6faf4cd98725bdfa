#pragma once
// The option dialogs as the user meets them: opened from the main window by their shortcuts,
// driven through their controls while they run modally.
#include "platform/memo.h"
#include "window_util.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <functional>
#include <string>
#include <vector>

namespace dialogtest {

class DialogTest : public windowtest::WindowTest {
protected:
  // Opens the dialog with the main window's shortcut and runs act on it once it shows; act
  // closes it (a dialog left open is rejected at the driver's deadline). The dialog's result.
  template <class Dialog>
  int opendialog(QKeyCombination shortcut, const std::function<void(Dialog&)>& act) {
    Dialog* seen = nullptr;
    {
      testutil::ModalDriver driver([&](QWidget* modal) {
        if (seen) return; // shown again after a box of its own closed
        seen = qobject_cast<Dialog*>(modal);
        ASSERT_NE(seen, nullptr) << modal->metaObject()->className();
        act(*seen);
      });
      w->Memo1->setFocus();
      press(shortcut.key(), shortcut.keyboardModifiers());
    }
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(seen && seen->isVisible());
    // The offscreen desktop leaves the closed dialog active; a desktop gives the window back.
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return seen ? seen->result() : -1;
  }

  // A key as the user presses it in the dialog: to whatever has the focus there.
  static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    press(k, modifiers);
  }
  // An access letter: Qt clicks its button a moment later, as a pressed button shows.
  static void alt(Qt::Key k, const std::function<bool()>& done) {
    press(k, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor(done, 10000)) << "Alt+" << QKeySequence(k).toString().toStdString();
  }
};

struct Placed {
  QWidget* widget;
  QRect rect;
};

// Every control at its design place and size, and every caption whole within it.
inline void expectplaces(QDialog& dialog, QSize client, QPoint at,
                         const std::vector<Placed>& places) {
  EXPECT_EQ(dialog.size(), client);
  EXPECT_EQ(dialog.minimumSize(), client);
  EXPECT_EQ(dialog.maximumSize(), client);
  EXPECT_EQ(dialog.frameGeometry().topLeft(), at);
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  for (const Placed& p : places) {
    const std::string name = p.widget->metaObject()->className();
    if (auto* label = qobject_cast<QLabel*>(p.widget)) {
      EXPECT_EQ(p.widget->pos(), p.rect.topLeft()) << name;
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
      continue;
    }
    EXPECT_EQ(p.widget->geometry(), p.rect) << name;
    if (auto* button = qobject_cast<QPushButton*>(p.widget)) {
      // A push button's size hint never goes below a minimum width: measure the caption.
      QString caption = button->text();
      caption.remove(u'&');
      const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
      EXPECT_LE(button->fontMetrics().horizontalAdvance(caption) + margins, button->width())
          << button->text().toStdString();
    } else if (auto* box = qobject_cast<QAbstractButton*>(p.widget)) {
      EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString();
    }
    if (auto* group = qobject_cast<QGroupBox*>(p.widget)) {
      EXPECT_LE(group->minimumSizeHint().width(), group->width()) << group->title().toStdString();
    }
  }
}

// The controls the focus visits from the focused one, pressing Tab count times.
inline std::vector<QWidget*> tabcycle(int count) {
  std::vector<QWidget*> visited;
  for (int i = 0; i < count; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(testutil::focuscontrol());
  }
  return visited;
}

} // namespace dialogtest
