#pragma once
// The help file, the program's own help page and the web address of the Help menu.
#include <QString>

class QWidget;

// The help page installed with the program: found relative to the program file, in the data
// folder of an installed copy or in the help folder beside a program in its build tree. Empty
// when there is none.
QString helppage();

// Opens "lexitally.chm" through the desktop when such a file lies in the current folder (a
// file there that nothing can show fails silently). Otherwise opens the help page on disk;
// where there is none, or nothing on the desktop opens it, the page built into the program
// shows in the program's own help window (a window of owner's), so help is never a dead key.
void openhelpfile(QWidget* owner);

// Opens the web address (see website) through the desktop; without one, or where the desktop
// cannot open it, the About section of the program's own help window.
void openwebsite(QWidget* owner);

// The program's own help window, one for owner, at the section of that id (empty: the top).
void showownhelp(QWidget* owner, const QString& section);

// The address that Help > Go to website opens: the one set when the program was built, or by
// default the About section of the program's own help page. Empty when there is neither.
QString website();
