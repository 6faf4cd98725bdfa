// The main window's file commands: opening panel 1, saving panels 1 and 2, the recent-file
// histories and the work folder.
#include "lexitallyU.h"

// Creation step 1: the recent-file histories of "&Open...", "Panel &1 Save as..." and
// "Panel &2 Save as...".
void TmainF::inithistory() {}

// Creation step: the work folder becomes the initial folder of the file dialogs.
void TmainF::applyworkfolder() {}

// Not built yet.
void TmainF::OpenBrowseClick() {}
void TmainF::Openlast1Click() {}
void TmainF::SaveBrowseClick() {}
void TmainF::SaveBrowse2Click() {}
void TmainF::Workdirectory1Click() {}
