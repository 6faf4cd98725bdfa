// The main window's file commands: opening panel 1, saving panels 1 and 2, the recent-file
// histories and the work folder.
#include "lexitallyU.h"

#include "MYcustomhistory.h"
#include "MyStatusBar.h"
#include "engine/memotext.h"
#include "platform/busy.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/memo.h"
#include "platform/panelfile.h"
#include "platform/shellutil.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <string>

// The histories under the File menu's three submenus. They exist from the start, also when a
// creation step fails before they are initialised.
void TmainF::buildfiles() {
  using Clicked = void (TmainF::*)(QObject*, const QString&);
  auto history = [this](QMenu* menu, const char* prefix, Clicked clicked) {
    auto* h = new TMYcustomhistory(this);
    const QString name = QString::fromLatin1(prefix);
    h->Menuitem = menu;
    h->histname = name + QStringLiteral("files.his");
    h->maxhistname = name + QStringLiteral("max.his");
    h->maxitemlenname = name + QStringLiteral("maxlen.his");
    // The component's menu action already runs guarded.
    h->Onitemclicked = [this, clicked](QObject* sender, const QString& text) {
      (this->*clicked)(sender, text);
    };
    // Only a full path names the same file wherever the program runs from; a line left over
    // from a damaged item file would save into the current folder (issue 19).
    h->Acceptitem = [](const QString& text) { return QDir::isAbsolutePath(text); };
    return h;
  };
  openH = history(Open1, "open", &TmainF::openHitemclicked);
  save1H = history(Panel1Saveas1, "save1", &TmainF::save1Hitemclicked);
  save2H = history(Panel2Saveas1, "save2", &TmainF::save2Hitemclicked);

  // A file dropped onto panel 1 from a file manager opens as File > Open would.
  connect(Memo1, &platform::TMemo::filedropped, this,
          platform::guarded(this, &TmainF::Memo1DragDrop));
  buildencoding();
}

// Creation step 1: the recent-file histories of "&Open...", "Panel &1 Save as..." and
// "Panel &2 Save as...". A history whose file cannot be written says so and works in memory;
// the other histories and the settings still load (issue 19).
void TmainF::inithistory() {
  for (TMYcustomhistory* history : {openH, save1H, save2H})
    platform::runguarded([history] { history->inithistory(); });
}

// Creation step: the work folder becomes the initial folder of the file dialogs. They are made
// at their first use and start there then: Qt writes its own state file whenever a file dialog
// goes, and so a run that opens none leaves that file alone.
void TmainF::applyworkfolder() {
  for (QFileDialog* dialog : {fileOD, fileSD})
    startinworkfolder(dialog);
}

QFileDialog* TmainF::opendialog() {
  if (!fileOD) {
    fileOD = platform::newfiledialog(
        this, QFileDialog::AcceptOpen,
        {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")});
    fileOD->setWindowTitle(QStringLiteral("Open"));
    startinworkfolder(fileOD);
  }
  return fileOD;
}

QFileDialog* TmainF::savedialog() {
  if (!fileSD) {
    fileSD = platform::newfiledialog(
        this, QFileDialog::AcceptSave,
        {QStringLiteral("Text files (*.txt)"), QStringLiteral("Doc files (*.doc)")});
    startinworkfolder(fileSD);
  }
  return fileSD;
}

// Without a work folder a file dialog starts in the current folder.
void TmainF::startinworkfolder(QFileDialog* dialog) {
  if (dialog && !settings.workfolder.empty())
    dialog->setDirectory(QString::fromStdString(settings.workfolder));
}

// The file decoded into a model, with the busy notice and its progress on the status line.
engine::BlockText TmainF::readwithprogress(const QString& name,
                                           std::optional<engine::FileEncoding> encoding,
                                           engine::FileFormat& format) {
  const QString before = stb1->status();
  platform::BusyWork busy(QStringLiteral("Opening file"),
                          [this](const QString& progress) { stb1->setstatus(progress); });
  platform::PanelFile file = platform::readpanelmodel(
      name, [&busy](std::uint64_t read, std::uint64_t size) { busy.progress(read, size); },
      encoding);
  if (busy.shown()) stb1->setstatus(before);
  format = file.format;
  return std::move(file.text);
}

// Panel 1 gets the whole file's text in the encoding the engine's rule decides, and remembers
// the file's format for saving; when the file cannot be read or is too big for the panel, the
// error ends the command with panel 1 as it was.
void TmainF::loadmemo1(const QString& name) {
  engine::FileFormat format;
  engine::BlockText text = readwithprogress(name, std::nullopt, format);
  // Opening can be undone, which keeps the old text and a copy of the new one in the panel's
  // history. For the texts panels always took that is cheap; a file that fills a good part of
  // the memory is not doubled for it.
  const bool record = text.size() <= engine::kMemoCapacity;
  Memo1->setmodel(std::move(text),
                  record ? platform::TMemo::Undo::record : platform::TMemo::Undo::forget);
  Memo1->setformat(format);
  Memo1->setsourcefile(name);
}

// Loads panel 1 and puts the name on top of all three histories. The name is a copy: it may
// come from a history that the first additem changes.
void TmainF::openfile(QString name) {
  loadmemo1(name);
  openH->additem(name);
  save1H->additem(name);
  save2H->additem(name);
}

// Writes the panel to the file in the panel's format and puts the name on top of the open
// history and of the panel's save history, also when the write failed. A character the
// format's encoding cannot hold is never written as something else: the user chooses UTF-8
// instead, or nothing is written.
bool TmainF::savememo(platform::TMemo* memo, const QString& name, TMYcustomhistory* history) {
  engine::FileFormat format = memo->format();
  QString reason;
  platform::SaveResult result = platform::writepanel(name, memo->pieces(), format, &reason);
  if (result == platform::SaveResult::unheld) {
    // Cancel, not No: "No" would read as saving anyway, which is never done with a "?".
    if (askorcancel(QStringLiteral("The text holds characters that ") +
                    QString::fromUtf8(engine::encodinglabel(format.encoding)) +
                    QStringLiteral(" cannot hold. Save it as UTF-8 instead?"))) {
      format.encoding = engine::FileEncoding::utf8;
      result = platform::writepanel(name, memo->pieces(), format, &reason);
    } else {
      stb1->setstatus(QStringLiteral("Cancelled saving"));
      return false;
    }
  }
  const bool saved = result == platform::SaveResult::saved;
  if (saved) {
    memo->setformat(format);
    memo->setsourcefile(name);
  } else {
    failuremsg(QStringLiteral("Unable to save file: ") + name + QStringLiteral("!"), reason);
  }
  openH->additem(name);
  history->additem(name);
  return saved;
}

void TmainF::OpenBrowseClick() {
  QFileDialog* dialog = opendialog();
  if (dialog->exec() != QDialog::Accepted) return;
  openfile(dialog->selectedFiles().value(0));
}

void TmainF::Openlast1Click() {
  if (openH->entries().isEmpty()) {
    showmsg(QStringLiteral("History empty"));
    return;
  }
  openfile(openH->entries().front());
}

void TmainF::openHitemclicked(QObject*, const QString& name) {
  if (!platform::fileexists(name)) {
    errormsg(QStringLiteral("File ") + name + QStringLiteral(" does not exist (anymore)!"));
    return;
  }
  openfile(name);
}

void TmainF::Memo1DragDrop(const QString& name) {
  openfile(name);
}

// Saves panel 1 or 2 under a name chosen in the save dialog; an existing file is replaced only
// after the question.
void TmainF::savebrowse(int panel, platform::TMemo* memo, TMYcustomhistory* history) {
  const QString cancelled = QStringLiteral("Cancelled saving");
  QFileDialog* dialog = savedialog();
  dialog->setWindowTitle(QStringLiteral("Saving panel %1...").arg(panel));
  if (dialog->exec() != QDialog::Accepted) {
    stb1->setstatus(cancelled);
    return;
  }
  const QString name = dialog->selectedFiles().value(0);
  if (platform::fileexists(name)) {
    if (!askyesno(QStringLiteral("File ") + name +
                  QStringLiteral(" exists already, really overwrite?"))) {
      stb1->setstatus(cancelled);
      return;
    }
  } else {
    stb1->setstatus(QStringLiteral("Saving panel %1 to ").arg(panel) + name +
                    QStringLiteral("..."));
  }
  savememo(memo, name, history);
}

void TmainF::SaveBrowseClick() {
  savebrowse(1, Memo1, save1H);
}

void TmainF::SaveBrowse2Click() {
  savebrowse(2, Memo2, save2H);
}

// An entry of a save history: the panel replaces that file at once, without a question.
void TmainF::save1Hitemclicked(QObject*, const QString& name) {
  savememo(Memo1, name, save1H);
}

void TmainF::save2Hitemclicked(QObject*, const QString& name) {
  savememo(Memo2, name, save2H);
}

void TmainF::Workdirectory1Click() {
  const QString current = QString::fromStdString(settings.workfolder);
  stb1->setstatus(QStringLiteral("Actual work directory is: ") +
                  (current.isEmpty() ? QStringLiteral("<none specified>") : current));
  QString folder;
  if (!browsefolder(QStringLiteral("Search work directory"), QString(), folder)) return;
  settings.workfolder = folder.toStdString();
  applyworkfolder();
  stb1->setstatus(QStringLiteral("New work directory (") + folder + QStringLiteral(") set."));
}
