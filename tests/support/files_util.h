#pragma once
// Helpers for the tests of the file commands and the histories: files as bytes, the file
// dialogs driven as a user would, a script of answers for a row of modal boxes, and menus
// clicked through.
#include <QAbstractButton>

#include "testutil.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace filestest {

// The file's status, not following a link; a mode of 0 when there is none.
inline struct ::stat statof(const QString& path) {
  struct ::stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) st.st_mode = 0;
  return st;
}

// A drag from another program that ends over target (a panel's viewport); whether the drop was
// taken.
inline bool dropon(QWidget* panel, QMimeData& data) {
  const testutil::Spot spot = testutil::spot(panel, QPoint(5, 5));
  QWidget* target = spot.widget;
  const QPoint at = spot.at;
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &dropped);
  return dropped.isAccepted();
}

inline bool writefile(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string readfile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// One modal box or dialog as a test saw it.
struct Seen {
  QString kind; // class name: QMessageBox, QFileDialog, QInputDialog
  QString caption;
  QString text;   // a message box's text, an input dialog's prompt
  QString value;  // an input dialog's initial text; a file dialog's folder
  QString reason; // a message box's informative text
};

// Answers a row of modal widgets, one step each, in the order they show, and records what each
// was. A widget beyond the script, or one that a step leaves open, is rejected after the
// deadline, so no test hangs.
class ModalScript {
public:
  using Step = std::function<void(QWidget*)>;
  explicit ModalScript(std::vector<Step> steps, int deadlinems = 5000)
      : steps_(std::move(steps)), deadline_(deadlinems) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    clock_.start();
    timer_.start();
  }
  const std::vector<Seen>& seen() const { return seen_; }
  // The texts of the message boxes seen, in order.
  std::vector<QString> texts() const {
    std::vector<QString> out;
    for (const Seen& s : seen_)
      out.push_back(s.text);
    return out;
  }

private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      current_ = pending_ = nullptr;
      return;
    }
    if (modal == current_) {
      if (clock_.elapsed() > deadline_) reject(modal);
      return;
    }
    // Acted on before its activation arrives, a closed box would still take the activation
    // (Qt's offscreen platform delivers it late) and keep the keys from the window. A box that
    // is never activated (one shown as a menu closes) is answered all the same.
    if (modal != pending_) {
      pending_ = modal;
      clock_.restart();
    }
    if (QApplication::activeWindow() != modal && clock_.elapsed() < 1000) return;
    current_ = modal;
    // The same widget shown again (the one save dialog) is a new one: its hiding ends this.
    modal->installEventFilter(&hidden_);
    Seen seen{
        QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}, {}, {}};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.text = box->text();
      seen.reason = box->informativeText();
    }
    if (auto* input = qobject_cast<QInputDialog*>(modal)) {
      seen.text = input->labelText();
      seen.value = input->textValue();
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) seen.value = dialog->directory().path();
    seen_.push_back(seen);
    const std::size_t step = seen_.size() - 1;
    clock_.restart();
    if (step < steps_.size() && steps_[step]) steps_[step](modal);
  }
  static void reject(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  // Forgets the current widget once it hides.
  class HideWatch : public QObject {
  public:
    explicit HideWatch(ModalScript* script) : script_(script) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Hide && watched == script_->current_) {
        script_->current_ = script_->pending_ = nullptr;
        watched->removeEventFilter(this);
      }
      return false;
    }

  private:
    ModalScript* script_;
  };

  std::vector<Step> steps_;
  int deadline_;
  HideWatch hidden_{this};
  QTimer timer_;
  QElapsedTimer clock_;
  QWidget* current_ = nullptr;
  QWidget* pending_ = nullptr;
  std::vector<Seen> seen_;
};

// Steps for a ModalScript.
// Types a full path into a file dialog's name box and presses its accept button.
inline ModalScript::Step choose(const QString& path) {
  return [path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return;
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
  };
}
inline ModalScript::Step press(QMessageBox::StandardButton button) {
  return [button](QWidget* modal) { testutil::pressbutton(modal, button); };
}
inline ModalScript::Step cancel() {
  return [](QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  };
}
// Types text into an input dialog and presses OK.
inline ModalScript::Step enter(const QString& text) {
  return [text](QWidget* modal) {
    auto* input = qobject_cast<QInputDialog*>(modal);
    if (!input) return;
    input->setTextValue(text);
    input->accept();
  };
}
inline const ModalScript::Step ok = press(QMessageBox::Ok);

// Rejects every modal widget as soon as it shows, for as long as it lives: for tests that run
// commands for their side effects and answer no question.
class ModalDismisser {
public:
  ModalDismisser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      QWidget* modal = QApplication::activeModalWidget();
      // Closed only once it is active (see ModalScript).
      if (modal && QApplication::activeWindow() == modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
    });
    timer_.start();
  }

private:
  QTimer timer_;
};

// Clicks an item of an open menu, as the mouse does; an item with a submenu opens it.
inline void clickitem(QMenu* menu, QAction* item) {
  QTest::mouseMove(menu, menu->actionGeometry(item).center());
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
}

// The texts of a menu's items, separators as "-".
inline QStringList captions(const QMenu* menu) {
  QStringList out;
  for (const QAction* item : menu->actions())
    out << (item->isSeparator() ? QStringLiteral("-") : item->text());
  return out;
}

} // namespace filestest
