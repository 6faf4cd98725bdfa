#include "MyStatusBar.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

TMyStatusBar::TMyStatusBar(QWidget* parent)
    : QStatusBar(parent), label_(new QLabel(this)), format_(new QToolButton(this)) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A long status text is cut at the bar's edge; it must not widen the window.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label_->setMinimumWidth(0);
  addWidget(label_, 1);
  // The field never takes the focus: the current panel is the one that had it before the
  // click, and the menu acts on that panel.
  format_->setFocusPolicy(Qt::NoFocus);
  format_->setAutoRaise(true);
  format_->setPopupMode(QToolButton::InstantPopup);
  format_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // No arrow: the field reads as text, like the status beside it.
  format_->setStyleSheet(QStringLiteral("QToolButton { padding: 0 4px; }"
                                        "QToolButton::menu-indicator { image: none; width: 0; }"));
  addPermanentWidget(format_);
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

void TMyStatusBar::setformattext(const QString& text) {
  format_->setText(text);
}

QString TMyStatusBar::formattext() const {
  return format_->text();
}

void TMyStatusBar::setformatmenu(QMenu* menu) {
  format_->setMenu(menu);
}
