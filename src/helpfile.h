#pragma once
// The help file, opened by Help (F1) and by the Count options dialog's help button.

// Opens "lexitally.chm" through the desktop, looked for in the current folder.
void openhelpfile();
