/*
 * Connects the store's read and write to the INI layer: loading marks the record loaded, and
 * saving re-reads the file first so that its other lines are kept.
 */
#include "settings/settingsstore.h"

#include "settings/inifile.h"

void loadsettingsfile(TSettings& record, const TSettingsStore& store) {
  readsettings(record, settingsfile::TIniFile(store.read()), store.text);
  record.loaded = true;
}

void savesettingsfile(const TSettings& record, const TSettingsStore& store) {
  if (!record.loaded) return;
  settingsfile::TIniFile file(store.read());
  writesettings(record, file, store.text);
  store.write(file.bytes());
}
