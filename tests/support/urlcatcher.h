#pragma once
// Catches what the program hands to the desktop to open (shellopen), for the schemes given,
// instead of starting a viewer or a browser.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testutil {

class UrlCatcher : public QObject {
  Q_OBJECT
public:
  explicit UrlCatcher(QStringList schemes) : schemes_(std::move(schemes)) {
    for (const QString& scheme : schemes_)
      QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~UrlCatcher() override {
    for (const QString& scheme : schemes_)
      QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> urls;
public slots:
  void open(const QUrl& url) { urls.append(url); }

private:
  QStringList schemes_;
};

} // namespace testutil
