#include "helpwindow.h"

#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

const char* const THelpWindow::kPage = "qrc:/help/index.html";

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("helpwindow"));
  setWindowTitle(QStringLiteral("Lexitally help"));
  browser = new QTextBrowser(this);
  // Links to other places go to the desktop; the page's own sections stay here.
  browser->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser);
  resize(720, 560);
}

void THelpWindow::showsection(const QString& section) {
  if (browser->source().isEmpty()) browser->setSource(QUrl(QString::fromLatin1(kPage)));
  if (section.isEmpty())
    browser->verticalScrollBar()->setValue(0);
  else
    browser->scrollToAnchor(section);
  show();
  raise();
  activateWindow();
}
