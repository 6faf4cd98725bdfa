#pragma once
// The settings file as a whole: read into the record at start-up, the record written into it
// at close. Where its bytes come from and go, and how its texts convert, the program supplies
// (see app/settingsfile.h); the steps in between are the same for every caller.
#include "settings/settings.h"

#include <functional>
#include <string>

struct TSettingsStore {
  // The file's bytes as they are now; an empty text when the file cannot be read.
  std::function<std::string()> read;
  // Replaces the file by bytes, whole; raises the error when it cannot.
  std::function<void(const std::string& bytes)> write;
  TSettingsText text;
};

// Start-up: every field from the file (progfolder must be set first), a missing key giving its
// default; the record then counts as loaded.
void loadsettingsfile(TSettings& record, const TSettingsStore& store);
// Close: the record written over the file as it is at that moment (another copy of the program
// may have written it since start-up), every other line kept. A record that was never loaded
// holds no settings of the user's and leaves the file alone.
void savesettingsfile(const TSettings& record, const TSettingsStore& store);
