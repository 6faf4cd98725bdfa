#pragma once
// The file dialogs of the panels: Qt's own dialog (the same on every desktop, and one that
// tests can drive), with filters written as the program shows them.
#include <QFileDialog>
#include <QStringList>

namespace platform {

// A file dialog that accepts any name, exists or not, asks no overwrite question of its own
// (the commands ask) and adds no extension. filters are captions such as "Text files (*.txt)";
// "*.*" is shown as written but shows every file, also those without a dot in their name.
// The first filter is preselected. The dialog starts in the current folder, not where Qt's own
// state file says a dialog was last; then it keeps its last folder, name and filter.
QFileDialog* newfiledialog(QWidget* parent, QFileDialog::AcceptMode mode,
                           const QStringList& filters);

} // namespace platform
