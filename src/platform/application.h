#pragma once
// The application object: the one place where an error that a command did not catch ends that
// command, is shown in the standard error box, and the program goes on.
#include <QApplication>
#include <QString>

namespace platform {

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The standard error box: error icon, caption "Lexitally", the text with a full stop added.
void showerror(const QString& text);

// The program file's full path, from which the program folder and every file beside the
// program derive. Tests point it at a temporary folder.
QString programfile();
void setprogramfile(const QString& path);

// Ends the event loop without closing the main window (no close handling runs). Before the
// loop runs, the request is queued so that it takes effect as soon as the loop starts.
void requestexit();

} // namespace platform
