// The program's settings file: named after the program file, kept with the program's own files,
// read and written whole as bytes.
#include "settingsfile.h"

#include "platform/application.h"
#include "platform/ownfiles.h"
#include "platform/panelfile.h"
#include "platform/paneltext.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>
#include <string>

namespace {

// The settings file is UTF-8; a value that is not valid UTF-8 is read as Windows-1252 (the
// rule of errortext). The word and the sequences are program texts, the folder a path.
std::string eightbitfromfile(std::string_view filetext) {
  return platform::fromqt(platform::errortext(filetext));
}
std::string filefromeightbit(std::string_view eightbit) {
  return platform::toqt(eightbit).toUtf8().toStdString();
}
std::string pathfromfile(std::string_view filetext) {
  return platform::errortext(filetext).toUtf8().toStdString();
}
constexpr TSettingsText kFileText{eightbitfromfile, filefromeightbit, pathfromfile};

QString settingsname() {
  const QString program = QFileInfo(platform::programfile()).fileName();
  return QString::fromStdString(settingsfilename(program.toStdString()));
}

// Reading never fails: a file that cannot be read (missing, a folder in its place, no
// permission) reads as an empty file. So does anything but a regular file: a device such as
// /dev/zero or /dev/full never ends, and a FIFO would hold up the program until someone
// writes into it.
std::string readwhole(const QString& path) {
  try {
    return platform::readbytes(path);
  } catch (const std::runtime_error&) {
    return {};
  }
}

// The whole file at once, through a temporary file renamed over it, so that a failure or a
// crash never leaves it half written. Where the folder refuses the temporary file but the
// file itself can be written, it is written in place (not atomic).
void writewhole(const QString& path, const std::string& bytes) {
  if (!platform::writebytes(path, {bytes}))
    throw std::runtime_error("Unable to write to " + QDir::toNativeSeparators(path).toStdString());
}

} // namespace

TSettingsStore programsettingsfile() {
  const QString name = settingsname();
  return {[name] { return readwhole(platform::ownfileread(name)); },
          [name](const std::string& bytes) { writewhole(platform::ownfilewrite(name), bytes); },
          kFileText};
}
