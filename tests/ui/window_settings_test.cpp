// The settings file through the real program: read when the main window is created, written
// when it is closed, never written by Esc, by a damaged stored pair or by a record that was
// never loaded; a file that cannot be written keeps the window open.
#include "app/MyStatusBar.h"
#include "app/convertU.h"
#include "app/countU.h"
#include "dialog_util.h"
#include "platform/memo.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <functional>
#include <string>

namespace {

class SettingsTest : public dialogtest::DialogTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::setprogramfile(dir.filePath("lexitally"));
    QApplication::setQuitOnLastWindowClosed(false);
  }

  // Starts the program again: a new main window reads the settings file. Nothing runs the
  // event loop here, as between creation and the loop of the real program.
  void create() {
    w.reset();
    w = std::make_unique<TmainF>();
    formcloses = 0;
    QObject::connect(w.get(), &TmainF::formclosing, [this] { ++formcloses; });
    w->show();
    w->activateWindow();
  }
  void start() {
    create();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
  // Closes the main window through its close path; true when it closed.
  bool closewindow() {
    testutil::ModalDriver none(nullptr, 200);
    const bool closed = w->close();
    EXPECT_EQ(none.seen(), 0) << none.text().toStdString();
    return closed;
  }

  QString ini() const { return dir.filePath("lexitally.ini"); }
  QByteArray readini() const {
    QFile file(ini());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }
  void writeini(const QByteArray& bytes) const {
    QFile file(ini());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The sections [General] and [Convert] as a first run writes them, at the file's end.
  QByteArray defaulttail() const {
    return "[General]\r\nwork folder=" + dir.path().toUtf8() +
           "\r\nwrap lines=1\r\n[Convert]\r\nf12=44&32\r\nt12=44\r\nf13=44&32\r\nt13=32\r\n";
  }
  // The file a first run writes in the temporary program folder.
  QByteArray firstrunfile() const {
    return "[General]\r\nwork folder=" + dir.path().toUtf8() +
           "\r\nwrap lines=1\r\n[Count]\r\nspecific words=0\r\nword=\r\nmatch case=0\r\n"
           "whole words=1\r\ntype count=0\r\n[Convert]\r\nf12=44&32\r\nt12=44\r\n"
           "f13=44&32\r\nt13=32\r\n";
  }
};

const QString kDefault12 = R"(From: "comma" and "space" to: "comma")";
const QString kDefault13 = R"(From: "comma" and "space" to: "space")";

TEST_F(SettingsTest, AFirstRunStartsWithTheDefaultsAndTheCloseWritesThem) {
  start();
  EXPECT_TRUE(w->wlMI->isChecked());
  for (platform::TMemo* memo : {w->Memo1, w->Memo2, w->Memo3}) {
    EXPECT_TRUE(memo->wordwrap());
    EXPECT_FALSE(memo->horizontalbar());
  }
  EXPECT_FALSE(settings.specificwords);
  EXPECT_TRUE(w->chars1L->isVisible());
  EXPECT_EQ(w->tocountE->text(), "");
  EXPECT_FALSE(w->mcCB->isChecked());
  EXPECT_TRUE(w->wwCB->isChecked());
  EXPECT_FALSE(settings.typecount);
  EXPECT_EQ(w->ft12L->text(), kDefault12);
  EXPECT_EQ(w->ft13L->text(), kDefault13);
  EXPECT_EQ(settings.workfolder, dir.path().toStdString());
  EXPECT_FALSE(QFile::exists(ini())); // reading never writes

  EXPECT_TRUE(closewindow());
  EXPECT_EQ(formcloses, 1);
  EXPECT_EQ(readini(), firstrunfile());
}

TEST_F(SettingsTest, StoredValuesAreShownAndWrittenBackUnchanged) {
  const QByteArray stored =
      "[General]\r\nwork folder=/srv/texts\r\nwrap lines=0\r\n[Count]\r\n"
      "specific words=1\r\nword=the\r\nmatch case=1\r\nwhole words=0\r\n"
      "type count=1\r\n[Convert]\r\nf12=13&10\r\nt12=32\r\nf13=45\r\nt13=\r\n";
  writeini(stored);
  start();
  EXPECT_EQ(settings.workfolder, "/srv/texts");
  EXPECT_FALSE(w->wlMI->isChecked());
  EXPECT_FALSE(w->Memo2->wordwrap());
  EXPECT_TRUE(w->Memo2->horizontalbar());
  EXPECT_TRUE(w->tocountE->isVisible());
  EXPECT_FALSE(w->chars1L->isVisible());
  EXPECT_EQ(w->tocountE->text(), "the");
  EXPECT_TRUE(w->mcCB->isChecked());
  EXPECT_FALSE(w->wwCB->isChecked());
  EXPECT_TRUE(settings.typecount);
  EXPECT_EQ(w->ft12L->text(), R"(From: "carriage return" and "line feed" to: "space")");
  EXPECT_EQ(w->ft13L->text(), R"(From: "hyphen" to: "no characters")");
  EXPECT_TRUE(closewindow());
  EXPECT_EQ(readini(), stored);
}

TEST_F(SettingsTest, OtherLinesStayAndTheWordSpelledWordIsOneEntry) {
  writeini("; written by hand\n"
           "[Window]\n"
           "left = 10\n"
           "\n"
           "[COUNT]\n"
           "Word = apple\n"
           "# the rest is missing\n"
           "\n"
           "[Tools]\n"
           "editor=vi\n");
  start();
  EXPECT_EQ(w->tocountE->text(), "apple");
  settings.deftocount = "pear";
  EXPECT_TRUE(closewindow());
  EXPECT_EQ(readini(), "; written by hand\r\n"
                       "[Window]\r\n"
                       "left = 10\r\n"
                       "\r\n"
                       "[COUNT]\r\n"
                       "Word=pear\r\n"
                       "# the rest is missing\r\n"
                       "specific words=0\r\n"
                       "match case=0\r\n"
                       "whole words=1\r\n"
                       "type count=0\r\n"
                       "\r\n"
                       "[Tools]\r\n"
                       "editor=vi\r\n" +
                           defaulttail());
}

// Another copy of the program writes the file while this one runs: the close writes this
// copy's keys into the file as it is then, so the other copy's own keys stay.
TEST_F(SettingsTest, TheCloseKeepsWhatAnotherCopyWroteMeanwhile) {
  writeini("[Count]\r\nword=at start\r\n");
  start();
  EXPECT_EQ(w->tocountE->text(), "at start");
  writeini("[Count]\r\nword=other copy\r\nlast used=today\r\n[Tools]\r\neditor=vi\r\n");
  settings.deftocount = "this copy";
  ASSERT_TRUE(closewindow());
  EXPECT_EQ(readini().toStdString(), "[Count]\r\n"
                                     "word=this copy\r\n"
                                     "last used=today\r\n"
                                     "specific words=0\r\n"
                                     "match case=0\r\n"
                                     "whole words=1\r\n"
                                     "type count=0\r\n"
                                     "[Tools]\r\n"
                                     "editor=vi\r\n" +
                                         defaulttail().toStdString());
}

// Each way of closing the window writes the record: the file holds the values of the run.
TEST_F(SettingsTest, EveryClosePathWritesTheSettingsFile) {
  const struct {
    const char* what;
    std::function<void()> close;
  } paths[] = {
      {"the close box", [this] { EXPECT_TRUE(w->close()); }},
      {"File > Exit",
       [this] {
         openmenu(w->File1);
         ASSERT_TRUE(w->File1->isVisible());
         click(w->File1, w->File1->actionGeometry(w->Exit2).center());
       }},
      {"the menu bar's Exit",
       [this] {
         QMenuBar* bar = w->menuBar();
         click(bar, bar->actionGeometry(w->exit1).center());
       }},
  };
  for (const auto& p : paths) {
    QFile::remove(ini());
    start();
    settings.deftocount = p.what;
    settings.workfolder = "/srv/texts";
    settings.wraplines = false;
    settings.t13 = "45";
    p.close();
    EXPECT_FALSE(w->isVisible()) << p.what;
    EXPECT_EQ(formcloses, 1) << p.what;
    EXPECT_EQ(readini().toStdString(),
              "[General]\r\nwork folder=/srv/texts\r\nwrap lines=0\r\n[Count]\r\n"
              "specific words=0\r\nword=" +
                  std::string(p.what) +
                  "\r\nmatch case=0\r\nwhole words=1\r\ntype count=0\r\n"
                  "[Convert]\r\nf12=44&32\r\nt12=44\r\nf13=44&32\r\nt13=45\r\n")
        << p.what;
  }
}

TEST_F(SettingsTest, BooleansThatDoNotConvertTakeTheirDefaults) {
  writeini("[General]\r\nwrap lines=true\r\n[Count]\r\nspecific words=$1\r\nmatch case=2\r\n"
           "whole words=0x0\r\ntype count=\r\n");
  start();
  EXPECT_TRUE(settings.wraplines); // "true" is no number: the default
  EXPECT_TRUE(w->wlMI->isChecked());
  EXPECT_TRUE(settings.specificwords);
  EXPECT_TRUE(w->mcCB->isChecked());
  EXPECT_FALSE(w->wwCB->isChecked());
  EXPECT_FALSE(settings.typecount); // empty: the default
}

TEST_F(SettingsTest, TextsAreUtf8InTheFileAndInTheProgram) {
  const struct {
    QByteArray stored;  // the word's value in the file
    QString shown;      // in the word box
    QByteArray written; // the value written back
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("café €"), "caf\xC3\xA9 \xE2\x82\xAC"},
      {"caf\xE9 \x80", QString::fromUtf8("café €"), "caf\xC3\xA9 \xE2\x82\xAC"}, // not UTF-8
      // Outside Windows-1252: kept since the program's texts are UTF-8 (issue 17; was "?").
      {"\xE2\x98\xBA", QString::fromUtf8("\u263A"), "\xE2\x98\xBA"},
      {QByteArray(3000, 'w'), QString(2047, 'w'), QByteArray(2047, 'w')},
  };
  for (const auto& c : cases) {
    writeini("[Count]\r\nword=" + c.stored + "\r\n");
    start();
    EXPECT_EQ(w->tocountE->text(), c.shown);
    EXPECT_TRUE(closewindow());
    EXPECT_TRUE(readini().contains("\r\nword=" + c.written + "\r\n")) << c.stored.toStdString();
  }
}

TEST_F(SettingsTest, ADamagedStoredPairEndsTheProgramAtOnceAndLeavesTheFile) {
  // One value that does not convert, one both too long and unconvertible: three boxes.
  const QByteArray stored = "[Convert]\r\nf12=44&x\r\nt13=123456789x\r\n";
  writeini(stored);
  std::vector<std::string> texts;
  testutil::ModalDriver driver([&](QWidget* box) {
    texts.push_back(qobject_cast<QMessageBox*>(box)->text().toStdString());
    testutil::pressbutton(box, QMessageBox::Ok);
  });
  create();
  EXPECT_EQ(driver.seen(), 3);
  EXPECT_EQ(texts, std::vector<std::string>(
                       3, "The ini-file been messed up! Please delete it from program folder."));
  EXPECT_EQ(driver.caption(), "Error");
  // The loop ends as soon as it starts, without the close path.
  EXPECT_EQ(runloop([] {}), 0);
  EXPECT_EQ(formcloses, 0);
  EXPECT_EQ(readini(), stored);
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenKeepsTheWindowOpenAndEscLeaves) {
  // Root writes into read-only files: a folder in the file's place stops everyone.
  ASSERT_TRUE(QDir(dir.path()).mkdir("lexitally.ini"));
  start(); // the folder reads as an empty file
  EXPECT_EQ(w->ft12L->text(), kDefault12);
  for (int attempt = 0; attempt < 2; ++attempt) {
    testutil::ModalDriver driver([](QWidget* box) { testutil::pressbutton(box, QMessageBox::Ok); });
    EXPECT_FALSE(w->close());
    EXPECT_EQ(driver.seen(), 1);
    EXPECT_EQ(driver.caption(), "Lexitally");
    EXPECT_EQ(driver.text(), "Unable to write to " + ini() + ".");
    EXPECT_TRUE(w->isVisible());
  }
  EXPECT_EQ(formcloses, 2);
  const int code = runloop([this] {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    press(Qt::Key_Escape);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(QFileInfo(ini()).isDir());
  // No temporary file left (the history files are the program's others).
  EXPECT_EQ(QDir(dir.path()).entryList({"lexitally*"}, QDir::Files), QStringList{});
}

TEST_F(SettingsTest, EscAfterChangingOptionsKeepsTheStoredOnes) {
  start();
  ASSERT_TRUE(closewindow());
  const QByteArray stored = readini();
  start();
  {
    testutil::ModalDriver driver([](QWidget* modal) {
      auto* dialog = qobject_cast<TCountF*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->countwordRB->click();
      dialog->mcCB->click();
      dialog->savecountoptB->click();
    });
    press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(driver.seen(), 1);
  }
  ASSERT_TRUE(settings.specificwords);
  EXPECT_EQ(runloop([this] {
              // The offscreen desktop leaves the closed dialog active; a desktop gives it back.
              w->activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
              press(Qt::Key_Escape);
            }),
            0);
  EXPECT_EQ(formcloses, 0);
  EXPECT_EQ(readini(), stored);
  start();
  EXPECT_FALSE(settings.specificwords);
  EXPECT_FALSE(w->mcCB->isChecked());
}

TEST_F(SettingsTest, EveryOptionSurvivesARestartThroughTheClosePath) {
  start();
  opendialog<TCountF>(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_C),
                      [](TCountF& d) {
                        d.countwordRB->click();
                        d.mcCB->click();
                        d.wwCB->click();
                        d.tcCB->click();
                        d.deftocountE->setText(QString::fromUtf8("naïve"));
                        d.savecountoptB->click();
                      });
  opendialog<TConvertF>(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V),
                        [](TConvertF& d) {
                          d.f12E->setFocus();
                          key(Qt::Key_Return);
                          d.t12E->setText("");
                          d.f13E->setText("&");
                          d.t13E->setText("+=");
                          d.saveconvoptB->click();
                        });
  // The work folder and wrap lines belong to commands of their own; their fields are stored.
  settings.workfolder = "/home/me/Texts and notes";
  settings.wraplines = false;
  ASSERT_TRUE(closewindow());

  start();
  EXPECT_EQ(settings.workfolder, "/home/me/Texts and notes");
  EXPECT_FALSE(w->wlMI->isChecked());
  EXPECT_TRUE(settings.specificwords);
  EXPECT_TRUE(w->tocountE->isVisible());
  EXPECT_EQ(w->tocountE->text(), QString::fromUtf8("naïve"));
  EXPECT_TRUE(w->mcCB->isChecked());
  EXPECT_FALSE(w->wwCB->isChecked());
  EXPECT_TRUE(settings.typecount);
  EXPECT_EQ(w->ft12L->text(), R"(From: "carriage return" and "line feed" to: "no characters")");
  EXPECT_EQ(w->ft13L->text(), R"(From: "&" to: "+" and "=")");
  opendialog<TConvertF>(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V),
                        [](TConvertF& d) {
                          EXPECT_EQ(d.f12E->text(), "\r\n");
                          EXPECT_EQ(d.t13E->text(), "+=");
                          d.reject();
                        });
}

TEST_F(SettingsTest, ARecordThatWasNeverLoadedLeavesTheFileAlone) {
  writeini("[Count]\r\nword=mine\r\n");
  start();
  // As after a start-up step that failed before loading: empty texts, false flags.
  settings = TSettings{};
  EXPECT_TRUE(w->close());
  EXPECT_EQ(readini(), "[Count]\r\nword=mine\r\n");
}

TEST_F(SettingsTest, AnInstalledCopyKeepsItsFileInTheUserConfigurationFolder) {
  // A program folder that no one can write: one under a plain file.
  QFile plain(dir.filePath("bin"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  platform::setprogramfile(dir.filePath("bin/sub/lexitally"));
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  start();
  EXPECT_TRUE(closewindow());
  QFile file(QDir(config).filePath("lexitally.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith(
      "[General]\r\nwork folder=" + dir.filePath("bin/sub").toUtf8() + "\r\n"));
  file.close();
  // The next start reads it from there.
  file.open(QIODevice::WriteOnly);
  file.write("[Count]\r\nword=installed\r\n");
  file.close();
  start();
  EXPECT_EQ(w->tocountE->text(), "installed");
  QDir(config).removeRecursively();
}

} // namespace
