/*
 * A top-level window owned by another widget and filled edge to edge by its help view.
 */
#include "helpwindow.h"

#include "platform/helpview.h"

#include <QUrl>
#include <QVBoxLayout>

const char* const THelpWindow::kPage = "qrc:/help/index.html";

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("helpwindow"));
  setWindowTitle(QStringLiteral("Lexitally help"));
  view = new platform::HelpView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  resize(720, 560);
}

void THelpWindow::showsection(const QString& section) {
  // The resource path ":/help/index.html" is loaded only while the view is empty, so later calls
  // keep the page already loaded.
  if (view->isempty()) view->load(QLatin1Char(':') + QUrl(QString::fromLatin1(kPage)).path());
  if (section.isEmpty() || !view->scrolltoanchor(section)) view->scrolltotop();
  show();
  raise();
  activateWindow();
}
