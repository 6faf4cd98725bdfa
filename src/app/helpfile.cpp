#include "helpfile.h"

#include "helpwindow.h"
#include "platform/application.h"
#include "platform/shellutil.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Both come from the build: the help folder relative to the installed program's folder, and
// the web address (empty: the help page's About section).
#ifndef LEXITALLY_HELP_FROM_BIN
#define LEXITALLY_HELP_FROM_BIN "../share/lexitally/help"
#endif
#ifndef LEXITALLY_WEBSITE
#define LEXITALLY_WEBSITE ""
#endif

namespace {

const QString kHelpFile = QStringLiteral("lexitally.chm");
const QString kHelpPage = QStringLiteral("index.html");

} // namespace

QString helppage() {
  const QDir programfolder = QFileInfo(platform::programfile()).absoluteDir();
  for (const QString& folder : {QStringLiteral(LEXITALLY_HELP_FROM_BIN), QStringLiteral("help")}) {
    const QFileInfo page(QDir(programfolder.filePath(folder)), kHelpPage);
    if (page.isFile()) return QDir::cleanPath(page.absoluteFilePath());
  }
  return {};
}

void openhelpfile(QWidget* owner) {
  // A bare name: the desktop resolves it against the current folder, as the check does.
  if (QFileInfo(kHelpFile).isFile()) {
    shellopen(kHelpFile);
    return;
  }
  const QString page = helppage();
  if (page.isEmpty() || !shellopen(page)) showownhelp(owner, QString());
}

void openwebsite(QWidget* owner) {
  const QString address = website();
  if (address.isEmpty() || !shellopen(address)) showownhelp(owner, QStringLiteral("about"));
}

void showownhelp(QWidget* owner, const QString& section) {
  auto* window = owner->findChild<THelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (!window) window = new THelpWindow(owner);
  window->showsection(section);
}

QString website() {
  const QString built = QStringLiteral(LEXITALLY_WEBSITE);
  if (!built.isEmpty()) return built;
  const QString page = helppage();
  if (page.isEmpty()) return {};
  QUrl about = QUrl::fromLocalFile(page);
  about.setFragment(QStringLiteral("about"));
  return about.toString(QUrl::FullyEncoded);
}
