#include "MyStatusBar.h"

#include <QLabel>

TMyStatusBar::TMyStatusBar(QWidget* parent) : QStatusBar(parent), label_(new QLabel(this)) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A long status text is cut at the bar's edge; it must not widen the window.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label_->setMinimumWidth(0);
  addWidget(label_, 1);
  // Qt's temporary messages (status tips, showMessage) hide the bar's widgets while they
  // show. The bar has one text only: drop any such message at once, which brings the label
  // back.
  connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
    if (!message.isEmpty()) clearMessage();
  });
}

void TMyStatusBar::setstatus(const QString& text) {
  status_ = text;
  label_->setText(text);
}
