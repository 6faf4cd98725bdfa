#pragma once
// The help file, the program's own help page and the web address of the Help menu.
#include <QString>

// The help page installed with the program: found relative to the program file, in the data
// folder of an installed copy or in the help folder beside a program in its build tree. Empty
// when there is none.
QString helppage();

// Opens "lexitally.chm" through the desktop when such a file lies in the current folder (a
// file there that nothing can show fails silently). Otherwise opens the program's own help
// page, so that help is never a dead key; without that page, the bare name as well.
void openhelpfile();

// The address that Help > Go to website opens: the one set when the program was built, or by
// default the About section of the program's own help page. Empty when there is neither.
QString website();
