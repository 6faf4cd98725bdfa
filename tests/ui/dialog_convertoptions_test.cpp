// The Convert options dialog driven through its boxes and buttons: its layout, the boxes of at
// most two characters with their describing labels, Enter for a line break, Save with the main
// window's labels, every way of leaving it without storing, and its help box.
#include "app/convertU.h"
#include "dialog_util.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using dialogtest::DialogTest;

namespace {

const QKeyCombination kConvertOptions(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V);

class ConvertOptions : public DialogTest {
protected:
  int open(const std::function<void(TConvertF&)>& act) {
    return opendialog<TConvertF>(kConvertOptions, act);
  }
  static void typeinto(QLineEdit* box, const char* text) {
    box->setFocus();
    box->selectAll();
    if (*text == 0)
      DialogTest::key(Qt::Key_Delete);
    else
      type(text);
  }
};

const QString kCommaSpace = R"("comma" and "space")";

TEST_F(ConvertOptions, EveryControlAsDesigned) {
  open([](TConvertF& d) {
    EXPECT_EQ(d.windowTitle(), "Convert options");
    dialogtest::expectplaces(d, {304, 279}, {250, 141},
                             {{d.p12gb, {16, 16, 273, 97}},
                              {d.Label1, {8, 40, 0, 0}},
                              {d.f12E, {40, 32, 25, 21}},
                              {d.f12L, {72, 40, 0, 0}},
                              {d.Label2, {8, 72, 0, 0}},
                              {d.t12E, {40, 64, 25, 21}},
                              {d.t12L, {72, 72, 0, 0}},
                              {d.GroupBox1, {16, 128, 273, 97}},
                              {d.Label3, {8, 40, 0, 0}},
                              {d.f13E, {40, 32, 25, 21}},
                              {d.f13L, {72, 40, 0, 0}},
                              {d.Label5, {8, 72, 0, 0}},
                              {d.t13E, {40, 64, 25, 21}},
                              {d.t13L, {72, 72, 0, 0}},
                              {d.saveconvoptB, {37, 240, 75, 25}},
                              {d.cancelconvopt, {133, 240, 75, 25}},
                              {d.converthelpB, {229, 240, 33, 25}}});
    EXPECT_EQ(d.p12gb->title(), "From Panel 1 to panel 2");
    EXPECT_EQ(d.GroupBox1->title(), "From Panel 1 to panel 3");
    for (QLabel* l : {d.Label1, d.Label3})
      EXPECT_EQ(l->text(), "From:");
    for (QLabel* l : {d.Label2, d.Label5})
      EXPECT_EQ(l->text(), "To:");
    // A "From:" or "To:" caption ends before its box.
    for (QLabel* l : {d.Label1, d.Label2, d.Label3, d.Label5})
      EXPECT_LE(l->x() + l->sizeHint().width(), 40);
    for (QLineEdit* box : {d.f12E, d.t12E, d.f13E, d.t13E}) {
      EXPECT_EQ(box->maxLength(), 2);
      EXPECT_EQ(box->parentWidget()->parentWidget(), &d);
    }
    EXPECT_EQ(d.f13E->parentWidget(), d.GroupBox1);
    EXPECT_EQ(d.saveconvoptB->text(), "Save");
    EXPECT_EQ(d.cancelconvopt->text(), "Cancel");
    EXPECT_TRUE(d.converthelpB->text().isEmpty());
    EXPECT_FALSE(d.converthelpB->icon().isNull());
    for (QPushButton* b : {d.saveconvoptB, d.cancelconvopt, d.converthelpB}) {
      EXPECT_FALSE(b->isDefault());
      EXPECT_FALSE(b->autoDefault());
    }
    // The longest description fits the group box.
    d.f12E->setFocus();
    d.f12E->selectAll();
    DialogTest::key(Qt::Key_Return);
    EXPECT_LE(d.f12L->x() + d.f12L->width(), d.p12gb->width());
    d.reject();
  });
}

TEST_F(ConvertOptions, OpeningShowsTheStoredSequencesDescribedWithTheFocusOnSave) {
  open([](TConvertF& d) {
    EXPECT_EQ(testutil::focuscontrol(), d.saveconvoptB);
    EXPECT_EQ(d.f12E->text(), ", ");
    EXPECT_EQ(d.t12E->text(), ",");
    EXPECT_EQ(d.f13E->text(), ", ");
    EXPECT_EQ(d.t13E->text(), " ");
    EXPECT_EQ(d.f12L->text(), kCommaSpace);
    EXPECT_EQ(d.t12L->text(), R"("comma")");
    EXPECT_EQ(d.f13L->text(), kCommaSpace);
    EXPECT_EQ(d.t13L->text(), R"("space")");
    // Tab runs through the four boxes and the three buttons.
    d.f12E->setFocus();
    const std::vector<QWidget*> order = {d.t12E,          d.f13E,         d.t13E, d.saveconvoptB,
                                         d.cancelconvopt, d.converthelpB, d.f12E};
    EXPECT_EQ(dialogtest::tabcycle(7), order);
    d.reject();
  });
}

TEST_F(ConvertOptions, BoxesTakeTwoCharactersAndTheirLabelsFollowEveryKey) {
  open([](TConvertF& d) {
    typeinto(d.t12E, "abc");
    EXPECT_EQ(d.t12E->text(), "ab");
    EXPECT_EQ(d.t12L->text(), R"("a" and "b")");
    // Enter makes the whole box a line break.
    DialogTest::key(Qt::Key_Return);
    EXPECT_EQ(d.t12E->text(), "\r\n");
    EXPECT_EQ(d.t12L->text(), R"("carriage return" and "line feed")");
    EXPECT_TRUE(d.isVisible());
    typeinto(d.f13E, "");
    EXPECT_EQ(d.f13L->text(), R"("no characters")");
    typeinto(d.t13E, "x");
    DialogTest::key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(d.t13E->text(), "\r\n");
    // A paste by the mouse alone shows in the label at the next key released in the box.
    QApplication::clipboard()->setText("./");
    d.f12E->clear();
    d.f12E->paste();
    EXPECT_EQ(d.f12E->text(), "./");
    EXPECT_EQ(d.f12L->text(), kCommaSpace);
    d.f12E->setFocus();
    DialogTest::key(Qt::Key_Home);
    EXPECT_EQ(d.f12L->text(), R"("dot" and "slash")");
    d.reject();
  });
}

TEST_F(ConvertOptions, SaveStoresTheBoxesAndTheMainWindowsLabelsFollow) {
  const int result = open([](TConvertF& d) {
    typeinto(d.f12E, ";");
    typeinto(d.t12E, "");
    d.f13E->setFocus();
    DialogTest::key(Qt::Key_Return);
    d.t13E->setText(QString::fromUtf8("é-")); // a character beyond ASCII, as pasted
    d.saveconvoptB->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(settings.f12, "59");
  EXPECT_EQ(settings.t12, "");
  EXPECT_EQ(settings.f13, "13&10");
  EXPECT_EQ(settings.t13, "233&45");
  EXPECT_EQ(w->ft12L->text(), R"(From: ";" to: "no characters")");
  EXPECT_EQ(w->ft13L->text(),
            QString::fromUtf8(R"(From: "carriage return" and "line feed" to: "é" and "hyphen")"));
  // The Convert command takes the saved pairs at once.
  w->Memo1->setText("a;b\r\nc");
  QTest::mouseClick(w->ConvertallB, Qt::LeftButton);
  EXPECT_EQ(w->Memo2->text(), "ab\r\nc");
  EXPECT_EQ(w->Memo3->text(), "a;b\xC3\xA9-c"); // the panel's UTF-8
  // Saving the default pair of characters stores its usual form.
  open([](TConvertF& d) {
    typeinto(d.f12E, ", ");
    d.saveconvoptB->setFocus();
    DialogTest::key(Qt::Key_Return); // the focused button
  });
  EXPECT_EQ(settings.f12, "44&32");
  EXPECT_EQ(w->ft12L->text(), "From: " + kCommaSpace + R"( to: "no characters")");
}

TEST_F(ConvertOptions, CancelEscAndTheCloseBoxStoreNothing) {
  const std::vector<std::pair<const char*, std::function<void(TConvertF&)>>> ways = {
      {"Cancel", [](TConvertF& d) { d.cancelconvopt->click(); }},
      {"Esc in a box", [](TConvertF&) { DialogTest::key(Qt::Key_Escape); }},
      {"the close box", [](TConvertF& d) { d.close(); }},
  };
  settings.t13 = "95";
  for (const auto& [name, leave] : ways) {
    const int result = open([&](TConvertF& d) {
      EXPECT_EQ(d.t13E->text(), "_") << name; // the record, not the last opening's edits
      typeinto(d.f12E, "ab");
      typeinto(d.t13E, "");
      leave(d);
      EXPECT_FALSE(d.isVisible()) << name;
    });
    EXPECT_EQ(result, QDialog::Rejected) << name;
    EXPECT_EQ(settings.f12, "44&32") << name;
    EXPECT_EQ(settings.t13, "95") << name;
    EXPECT_EQ(w->ft12L->text(), "From: " + kCommaSpace + R"( to: "comma")") << name;
  }
}

TEST_F(ConvertOptions, TheHelpButtonShowsFourLinesAndTheDialogStays) {
  QString text, caption;
  open([&](TConvertF& d) {
    {
      testutil::ModalDriver box([](QWidget* m) { testutil::pressbutton(m, QMessageBox::Ok); });
      QTest::mouseClick(d.converthelpB, Qt::LeftButton);
      text = box.text();
      caption = box.caption();
    }
    EXPECT_TRUE(d.isVisible());
    d.reject();
  });
  EXPECT_EQ(caption, "Information");
  // Each of the four lines is followed by a line break.
  EXPECT_EQ(text, "- You can enter up to 2 characters in one field\n"
                  "- Next to the edit boxes a small explanation will appear as you type\n"
                  "- You can convert from panel 1 to 2 and from panel 1 to 3 at same time\n"
                  "- Tip: hit \"enter\" while you are in a box, to enter an enter\n");
}

} // namespace

// Pairs keep their stored form of Windows-1252 codes (issue 17): a box refuses a character
// that form cannot hold, typed or pasted, and the dialog says why; the characters it can hold
// go in as before, and the next accepted change clears the reason.
TEST_F(ConvertOptions, ABoxRefusesWhatAPairCannotStoreAndSaysWhy) {
  open([](TConvertF& d) {
    EXPECT_TRUE(d.refusedL->text().isEmpty());
    typeinto(d.f12E, "a");
    QInputMethodEvent compose;
    compose.setCommitString(QString::fromUtf8("日"));
    QApplication::sendEvent(d.f12E, &compose);
    EXPECT_EQ(d.f12E->text(), "a");
    EXPECT_EQ(d.refusedL->text(),
              QString::fromUtf8("“日” refused: pairs hold Windows-1252 characters only."));
    EXPECT_TRUE(d.refusedL->isVisible());
    // It stands inside the dialog, clear of the buttons.
    EXPECT_LE(d.refusedL->geometry().right(), d.width());
    EXPECT_LE(d.refusedL->geometry().bottom(), d.saveconvoptB->y());

    QApplication::clipboard()->setText(QString::fromUtf8("\U0001F600"));
    d.t12E->setFocus();
    d.t12E->selectAll();
    DialogTest::key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.t12E->text(), ",");
    EXPECT_EQ(d.refusedL->text(),
              QString::fromUtf8("“\U0001F600” refused: pairs hold Windows-1252 characters only."));

    QInputMethodEvent accent;
    accent.setCommitString(QString::fromUtf8("é"));
    QApplication::sendEvent(d.f12E, &accent);
    EXPECT_EQ(d.f12E->text(), QString::fromUtf8("aé"));
    EXPECT_TRUE(d.refusedL->text().isEmpty());
    d.saveconvoptB->click();
  });
  EXPECT_EQ(settings.f12, "97&233");
}
