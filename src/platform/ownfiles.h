#pragma once
// Where the program keeps its own files (the settings file and the history files). A copy in a
// folder it can write keeps them beside the program file. An installed copy (its folder cannot
// be written, as under /usr/bin) keeps them in the user's configuration folder under the same
// names, as a desktop redirects a program's writes beside itself to a per-user store; a file
// that the per-user folder lacks but that lies beside the program is still read from there.
//
// The choice is made once for the program file (platform::programfile) and holds for every
// file of the program.
#include <QString>

namespace platform {

// The folder the program's own files are written to.
QString ownfolder();
// True when that is the user's configuration folder rather than the program's folder.
bool ownfilesredirected();
// The path to read the own file `name` from: the one in ownfolder() when it exists, otherwise
// the one beside the program file.
QString ownfileread(const QString& name);
// The path to write the own file `name` to, in ownfolder(), which is created when missing.
QString ownfilewrite(const QString& name);

} // namespace platform
