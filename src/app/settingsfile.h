#pragma once
// The program's settings file, beside the program file (or in the user's configuration folder
// for an installed copy, see platform/ownfiles.h): UTF-8 text whose word and sequences become
// the panels' characters.
#include "settings/settingsstore.h"

TSettingsStore programsettingsfile();
