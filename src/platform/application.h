#pragma once
// The application object, the standard error box, the program file and the end of the loop.
#include <QApplication>
#include <QString>
#include <string_view>

namespace platform {

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  // A last guard only: every handler runs through runguarded (guard.h), so nothing should
  // ever reach this catch.
  bool notify(QObject* receiver, QEvent* event) override;
};

// The standard error box: error icon, caption "Lexitally", the text with a full stop added;
// reason, when not empty, below it (the system's reason for a failure).
void showerror(const QString& text, const QString& reason = {});

// An error's text is bytes: file names in it are UTF-8 here, the panels' own text is
// Windows-1252. Whatever is not valid UTF-8 is taken as Windows-1252.
QString errortext(std::string_view what);

// The program file's full path, from which the program folder and every file beside the
// program derive. Tests point it at a temporary folder.
QString programfile();
void setprogramfile(const QString& path);

// Ends the event loop without closing the main window (no close handling runs). Before the
// loop runs, the request is queued so that it takes effect as soon as the loop starts.
void requestexit();

} // namespace platform
