/*
 * Decides, in a cached static that is remade when programfile() changes, where the program's own
 * files live; the three lookups below share that decision.
 */
#include "platform/ownfiles.h"

#include "platform/application.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

struct Choice {
  QString programfile; // the program file the choice was made for
  QString programfolder;
  QString folder;
  bool redirected = false;
};

const Choice& choice() {
  static Choice made;
  const QString file = programfile();
  // An empty folder, as when no configuration location is found, is worked out again on the next
  // call.
  if (made.programfile != file || made.folder.isEmpty()) {
    made.programfile = file;
    made.programfolder = QFileInfo(file).absolutePath();
    const QFileInfo folder(made.programfolder);
    // A missing or unwritable program folder counts as redirected.
    made.redirected = !(folder.isDir() && folder.isWritable());
    made.folder = made.redirected
                      ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                      : made.programfolder;
  }
  return made;
}

} // namespace

QString ownfolder() {
  return choice().folder;
}

bool ownfilesredirected() {
  return choice().redirected;
}

QString ownfileread(const QString& name) {
  const Choice& c = choice();
  const QString own = QDir(c.folder).filePath(name);
  // When not redirected, the program folder's path is returned whether or not the file exists.
  if (!c.redirected || QFileInfo::exists(own)) return own;
  return QDir(c.programfolder).filePath(name);
}

QString ownfilewrite(const QString& name) {
  const Choice& c = choice();
  if (c.redirected) QDir().mkpath(c.folder);
  return QDir(c.folder).filePath(name);
}

} // namespace platform
