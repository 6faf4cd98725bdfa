#pragma once
// The Find and Replace dialogs: modeless boxes in the manner of the familiar desktop ones,
// which only collect what to find (and what to put in its place) and tell their owner which
// button was pressed. They keep their texts and options between uses.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace platform {

// Options of the dialogs, as flags. The search always runs forward; there is no direction.
enum TFindOption : unsigned {
  frFindNext = 1u << 0,   // the last button pressed was Find Next
  frMatchCase = 1u << 1,  // the Match case box is checked
  frWholeWord = 1u << 2,  // the Match whole word only box is checked
  frReplace = 1u << 3,    // the last button pressed was Replace
  frReplaceAll = 1u << 4, // the last button pressed was Replace All
};
using TFindOptions = unsigned;

class TFindDialog : public QDialog {
  Q_OBJECT
public:
  // The most characters each text of the dialogs holds.
  static constexpr int kMaxText = 255;

  // owner: the window the dialog stays in front of and belongs to.
  explicit TFindDialog(QWidget* owner);

  QString FindText() const;
  void setFindText(const QString& text); // cut to kMaxText characters
  TFindOptions Options() const;
  void setOptions(TFindOptions options);
  // Shows the dialog, or brings it to the front when it is open already.
  void Execute();

  QLineEdit* findE;
  QCheckBox* wwCB; // shown and kept, read by nobody
  QCheckBox* mcCB;
  QPushButton* findnextB;
  QPushButton* cancelB;
  // The Replace dialog's own controls; null in the Find dialog.
  QLineEdit* replaceE = nullptr;
  QPushButton* replaceB = nullptr;
  QPushButton* replaceallB = nullptr;

signals:
  void OnFind();  // Find Next was pressed
  void OnClose(); // the dialog was closed (Cancel, Esc, the close box)

protected:
  TFindDialog(QWidget* owner, bool replace);
  void done(int result) override;
  // Remembers the button pressed: one of frFindNext, frReplace, frReplaceAll.
  void setpressed(TFindOptions button) { pressed_ = button; }

private:
  void updatebuttons();
  TFindOptions pressed_ = 0;
};

class TReplaceDialog : public TFindDialog {
  Q_OBJECT
public:
  explicit TReplaceDialog(QWidget* owner);

  QString ReplaceText() const;
  void setReplaceText(const QString& text); // cut to kMaxText characters

signals:
  void OnReplace(); // Replace or Replace All was pressed; Options() tells which
};

} // namespace platform
