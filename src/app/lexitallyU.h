#pragma once
// The main window: three text panels, the counter strip, the main menu and the status line.
#include "engine/blocktext.h"
#include "engine/fileformat.h"
#include "engine/livecount.h"
#include "platform/anchors.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QFileDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TAboutF;
class TMyStatusBar;
class TMYcustomhistory;

namespace platform {
class TMemo;
class TFindDialog;
class TReplaceDialog;
} // namespace platform

class TmainF : public QMainWindow {
  Q_OBJECT
public:
  // Builds the controls and runs FormCreate.
  explicit TmainF(QWidget* parent = nullptr);
  ~TmainF() override;

  // The opening outer size and the smallest outer size the window can be given.
  static constexpr QSize kOpeningSize{781, 525};
  static constexpr QSize kMinimumSize{640, 480};

  // Panels
  platform::TMemo* Memo1;
  platform::TMemo* Memo2;
  platform::TMemo* Memo3;
  // The current panel: the panel that last received the focus, or panel 1 once panel 2 or 3
  // has lost the focus to another control of this window.
  platform::TMemo* actmemo;

  // Panel 1's strip
  QLabel* Label5;
  QPushButton* CountallB;
  QLabel* chars1fxL;
  QFrame* chars1BV;
  QLabel* chars1L;
  QLabel* words1fxL;
  QFrame* words1BV;
  QLabel* words1L;
  QLabel* sw1fxL;
  QLineEdit* tocountE;
  QFrame* sw1BV;
  QLabel* sw1L;
  QCheckBox* mcCB;
  QCheckBox* wwCB;
  QPushButton* save1B;
  QPushButton* B2on1;
  QPushButton* B3on1;
  // Panel 2's strip
  QLabel* panel2L;
  QPushButton* ConvertallB;
  QLabel* ft12L;
  QPushButton* save2B;
  QPushButton* B1on2;
  QPushButton* B3on2;
  // Panel 3's strip
  QLabel* panel3L;
  QLabel* ft13L;
  QPushButton* B1on3;
  QPushButton* B2on3;

  TMyStatusBar* stb1;

  // Main menu
  QMenu* File1;
  QMenu* Open1;
  QAction* OpenBrowse;
  QAction* Openlast1;
  QMenu* Panel1Saveas1;
  QAction* SaveBrowse;
  QMenu* Panel2Saveas1;
  QAction* SaveBrowse2;
  QAction* Exit2;
  // File > Encoding, also opened by a click on the status bar's format field: the current
  // panel's file format (issue 17).
  QMenu* Encoding1 = nullptr;
  QMenu* Reopenwith1 = nullptr;
  QMenu* Savewith1 = nullptr;
  QMenu* Lineends1 = nullptr;
  QMenu* Main1;
  QAction* CountMI;
  QAction* ConvertMI;
  QMenu* Edit1;
  QAction* Copy1;
  QAction* Paste1;
  QAction* Cut1;
  QAction* Undoedit1;
  QAction* Crop1;
  QAction* UndoMI;
  QAction* Selectall1;
  QMenu* Options1;
  QAction* Workdirectory1;
  QAction* wlMI;
  QAction* cntoptionsMI;
  QAction* ConvertoptionsMI;
  QMenu* ExtraMI;
  QAction* SearchMI;
  QAction* ReplaceMI;
  QMenu* Help1;
  QAction* qhelpMI;
  QAction* HelpMI;
  QAction* Gotowebsite1;
  QAction* About1;
  QAction* exit1;

  // Key preview: true when the key was the window's.
  bool FormKeyPress(QKeyEvent* key);
  // The menu action whose shortcut a key pressed in focus, a control of this window, fires
  // (enabled, in its shortcut context), or null.
  QAction* shortcutfor(const QWidget* focus, QKeyCombination key) const;

  // Methods of the window used by the commands and the option dialogs.
  void updateviewkind();
  void updateselcount();
  void updateftlabels();

  // --- Files: the recent-file histories, opening and saving, the work folder ---
  TMYcustomhistory* openH;
  TMYcustomhistory* save1H;
  TMYcustomhistory* save2H;
  QFileDialog* fileOD = nullptr; // opens into panel 1; made at its first use
  QFileDialog* fileSD = nullptr; // saves panel 1 or 2; made at its first use

  // --- Editing: exchange and join, crop ---
  // Exchanges the whole texts of two panels; each receives the other's with every lone CR and
  // lone LF made a CR LF.
  void switchmemos(platform::TMemo* first, platform::TMemo* second);
  // Appends source's whole text to destination as new lines; source keeps its text.
  void addmemos(platform::TMemo* source, platform::TMemo* destination);

  // --- Find and replace ---
  platform::TFindDialog* fd1 = nullptr;
  platform::TReplaceDialog* RD1 = nullptr;

  // --- Help and About ---
  TAboutF* AboutF = nullptr; // created at start-up, after the option dialogs

signals:
  // FormClose has run (the window is being closed through its close path).
  void formclosing();

public slots:
  // Window (lexitallyU.cpp)
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormClick();
  bool FormClose();
  void Memo1Click();
  void Memo2Click();
  void Memo3Click();
  void Memo1Enter();
  void Memo2Enter();
  void Memo3Enter();
  void Memo2Exit();
  void Memo3Exit();
  void File1Click();
  void Main1Click();
  void Edit1Click();
  void Options1Click();
  void ExtraMIClick();
  void Help1Click();
  void exit1Click();
  void Exit2Click();

  // Counting (lexitallyU_count.cpp)
  void countallBClick();
  void CountMIClick();
  void tocountEKeyDown(int key);
  void Memo1Change();
  void mcCBClick();
  void wwCBClick();
  void tocountEExit();
  void Memo1MouseUp();
  void Memo2MouseUp();
  void Memo3MouseUp();
  void Memo1KeyUp();
  void Memo2KeyUp();
  void Memo3KeyUp();

  // Convert (lexitallyU_convert.cpp)
  void ConvertMIClick();
  void convertallBClick();

  // Options (lexitallyU_options.cpp)
  void cntoptionsMIClick();
  void ConvertoptionsMIClick();

  // Files (lexitallyU_files.cpp)
  void OpenBrowseClick();
  void Openlast1Click();
  void SaveBrowseClick();
  void SaveBrowse2Click();
  void Workdirectory1Click();
  void openHitemclicked(QObject* sender, const QString& name);
  void save1Hitemclicked(QObject* sender, const QString& name);
  void save2Hitemclicked(QObject* sender, const QString& name);
  void Memo1DragDrop(const QString& name);

  // Editing (lexitallyU_edit.cpp)
  void Copy1Click();
  void Paste1Click();
  void Cut1Click();
  void Undoedit1Click();
  void Selectall1Click();
  void Crop1Click();
  void UndoMIClick();
  void wlMIClick();
  void B2on1Click();
  void B3on1Click();
  void B1on2Click();
  void B3on2Click();
  void B1on3Click();
  void B2on3Click();

  // Find and replace (lexitallyU_find.cpp)
  void SearchMIClick();
  void ReplaceMIClick();
  void fd1Find();
  void fd1Close();
  void RD1Find();
  void RD1Replace();

  // Help (lexitallyU_help.cpp)
  void qhelpMIClick();
  void HelpMIClick();
  void Gotowebsite1Click();
  void About1Click();

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void buildcontrols();
  void buildmenu();
  void settaborder();
  void placepanels();
  void buildpanels();
  // An item of a menu or of the bar whose shortcut the window's key preview knows.
  QAction* additem(QWidget* menu, const QString& caption, const QKeySequence& key,
                   void (TmainF::*handler)());

  // Creation steps, in the order FormCreate runs them.
  void inithistory();     // files
  void setprogfolder();   // options
  void loadsettings();    // options
  void applyworkfolder(); // files
  void applywraplines();
  void emptycounters(); // counting
  // Start-up step 3, after FormCreate.
  void createdialogs();
  void createoptiondialogs(); // options
  void createaboutdialog();   // help

  void applycheckboxwidth();
  void fitouterframe();
  void onfocuschanged(QWidget* old, QWidget* now);
  bool iscontrol(const QWidget* w) const;
  bool previewkey(QObject* watched, QEvent* event);
  struct ShortcutTable;
  std::unique_ptr<ShortcutTable> shortcuts_; // built by additem, read by previewkey

  QWidget* client_;
  std::unique_ptr<anchors::TAnchors> anchors_;
  bool shown_ = false;
  bool framefitted_ = false;

  // Counting
  void countcommand();
  void recountword();
  engine::LiveCounter live_{engine::Encoding::utf8}; // the panels' text is UTF-8

  // Options
  bool savesettings();

  // Convert
  // The four sequences of the settings' conversion pairs, decoded by updateftlabels.
  struct ConvertPairs {
    std::string f12, t12, f13, t13;
  };
  ConvertPairs pairs_;

  // Files
  void buildfiles();
  QFileDialog* opendialog();
  QFileDialog* savedialog();
  void startinworkfolder(QFileDialog* dialog);
  void openfile(QString name);
  engine::BlockText readwithprogress(const QString& name,
                                     std::optional<engine::FileEncoding> encoding,
                                     engine::FileFormat& format);
  void loadmemo1(const QString& name);
  void savebrowse(int panel, platform::TMemo* memo, TMYcustomhistory* history);
  // True when the file was written.
  bool savememo(platform::TMemo* memo, const QString& name, TMYcustomhistory* history);

  // Encodings (issue 17)
  void buildencoding();
  void updateformatfield();
  void updateencodingmenu();
  void reopenwith(engine::FileEncoding encoding);
  void savewith(engine::FileEncoding encoding);
  void setlineends(engine::LineEnd lineend);

  // Editing
  platform::TMemo* focusedmemo() const;
  platform::TMemo* memobytag(int tag) const;
  // A panel button: exchange with the other panel, or with Shift join it onto the home panel.
  void panelbutton(platform::TMemo* home, platform::TMemo* other);
  // The whole text of the panel cropped last, and that panel's number (0: nothing to undo).
  std::string cropbackup;
  int croptag = 0;

  // Find and replace
  void createfinddialogs();
  void findfrom(std::int64_t from); // find next from an offset of the current panel's text
  void replaceall();
  void takefindtext(); // the Replace dialog's text to find and match case into the Find dialog
};

// Creates the main window (which creates the dialogs of start-up), shows it and runs the event
// loop. Returns the loop's exit code.
int runlexitally();
