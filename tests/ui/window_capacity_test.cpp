// A panel never takes more than it can open again (issue 19): a paste, a drop, typing, Replace,
// Replace All, a join and Convert that would take a panel beyond its capacity are refused with
// the message that opening such a file gives, and the panel keeps its text. The capacity is
// lowered for the test so that a few bytes fill a panel.
#include "engine/memotext.h"
#include "files_util.h"
#include "platform/finddialogs.h"
#include "platform/memo.h"
#include "window_util.h"

#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <functional>
#include <string>

using filestest::ModalScript;

namespace {

constexpr std::size_t kSmall = 100;

class CapacityTest : public windowtest::WindowTest {
protected:
  // Once the window is built: the About dialog's panel holds more than that.
  void SetUp() override {
    WindowTest::SetUp();
    engine::setmemocapacity(kSmall);
  }
  void TearDown() override {
    WindowTest::TearDown();
    engine::setmemocapacity(0);
  }
};

void droptext(platform::TMemo* panel, const QString& text) {
  QMimeData data;
  data.setText(text);
  filestest::dropon(panel, data);
}

} // namespace

TEST_F(CapacityTest, TextThatWouldOverfillAPanelIsRefusedAndThePanelKeepsItsText) {
  const std::string sixty(60, 'a');
  struct Case {
    const char* what;
    platform::TMemo* TmainF::*panel; // the panel that would grow
    std::function<void(CapacityTest&, TmainF&)> act;
  };
  const Case cases[] = {
      {"paste", &TmainF::Memo1,
       [&](CapacityTest&, TmainF& w) {
         QApplication::clipboard()->setText(QString::fromStdString(sixty));
         w.Memo1->setFocus();
         w.Memo1->setselstart(60);
         press(Qt::Key_V, Qt::ControlModifier);
       }},
      {"paste of line breaks, which count two bytes", &TmainF::Memo1,
       [&](CapacityTest&, TmainF& w) {
         QApplication::clipboard()->setText(QString(25, u'\n'));
         w.Memo1->setFocus();
         press(Qt::Key_V, Qt::ControlModifier);
       }},
      {"drop", &TmainF::Memo1,
       [&](CapacityTest&, TmainF& w) { droptext(w.Memo1, QString::fromStdString(sixty)); }},
      {"Replace All", &TmainF::Memo1,
       [&](CapacityTest&, TmainF& w) {
         w.Memo1->setFocus();
         w.ReplaceMI->trigger();
         ASSERT_TRUE(QTest::qWaitFor([&] { return w.RD1->isVisible(); }));
         w.RD1->findE->setText("a");
         w.RD1->replaceE->setText("aa");
         click(w.RD1->replaceallB);
         w.RD1->close();
       }},
      {"Replace, one selected character by fifty", &TmainF::Memo1,
       [&](CapacityTest&, TmainF& w) {
         w.Memo1->setFocus();
         w.Memo1->setselstart(0);
         w.Memo1->setsellength(1);
         w.ReplaceMI->trigger();
         ASSERT_TRUE(QTest::qWaitFor([&] { return w.RD1->isVisible(); }));
         w.RD1->findE->setText("a");
         w.RD1->replaceE->setText(QString(50, u'b'));
         click(w.RD1->replaceB);
         w.RD1->close();
       }},
      {"join", &TmainF::Memo1,
       [&](CapacityTest&, TmainF& w) {
         w.Memo2->setText(sixty);
         QTest::mouseClick(w.B2on1, Qt::LeftButton, Qt::ShiftModifier);
       }},
      {"Convert", &TmainF::Memo2,
       [&](CapacityTest&, TmainF& w) {
         settings.f12 = "97";
         settings.t12 = "97&97";
         w.updateftlabels(); // as Save in the Convert options does
         click(w.ConvertallB);
       }},
  };
  for (const Case& c : cases) {
    w->Memo1->setText(sixty);
    w->Memo2->setText("");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    platform::TMemo* panel = (*w).*(c.panel);
    const std::string before = panel->text();
    ModalScript answers({filestest::ok});
    c.act(*this, *w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.seen().empty(); })) << c.what;
    EXPECT_EQ(answers.seen()[0].text, "Text exceeds memo capacity.") << c.what;
    EXPECT_EQ(panel->text(), before) << c.what;
  }
  // A full panel takes no typed character (and a line break counts two), but keys that take
  // text away still work.
  // The box takes the keyboard: Memo1 has it back once the window is active again.
  const auto typeinto = [&] {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Memo1->hasFocus(); }));
  };
  w->Memo1->setText(std::string(kSmall - 1, 'a'));
  w->Memo1->setFocus();
  w->Memo1->setselstart(static_cast<std::int64_t>(kSmall - 1));
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_B}) {
    typeinto();
    if (key == Qt::Key_B) press(Qt::Key_A); // the panel is full now
    ModalScript answers({filestest::ok});
    press(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.seen().empty(); })) << key;
    EXPECT_EQ(answers.seen()[0].text, "Text exceeds memo capacity.");
  }
  EXPECT_EQ(w->Memo1->text(), std::string(kSmall, 'a'));
  typeinto();
  press(Qt::Key_Backspace);
  press(Qt::Key_B);
  EXPECT_EQ(w->Memo1->text(), std::string(kSmall - 1, 'a') + "b");

  // What fits goes in.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  w->Memo1->setText(std::string(60, 'a'));
  QApplication::clipboard()->setText(QString(40, u'b'));
  w->Memo1->setFocus();
  w->Memo1->setselstart(60);
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), std::string(60, 'a') + std::string(40, 'b'));
}
