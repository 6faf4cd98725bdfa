#pragma once
// The program's own help window: the help page built into the program, for when no help file
// or page lies on disk or the desktop has nothing to show it with (issue 19).
#include <QWidget>

namespace platform {
class HelpView;
}

class THelpWindow : public QWidget {
  Q_OBJECT
public:
  explicit THelpWindow(QWidget* owner);

  // Shows the page, at the section of that id when one is given (else at its top), and brings
  // the window up.
  void showsection(const QString& section);

  // The built-in page.
  static const char* const kPage;

  platform::HelpView* view;
};
