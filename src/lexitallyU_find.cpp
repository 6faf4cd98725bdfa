// The main window's Find and Replace commands on the current panel.
#include "lexitallyU.h"

// Not built yet.
void TmainF::SearchMIClick() {}
void TmainF::ReplaceMIClick() {}
