#pragma once
// The program's options for the whole run. Folders are file-system paths (UTF-8 here);
// the default word and the conversion sequences are 8-bit Windows-1252 text.
#include <string>
#include <string_view>

namespace settingsfile {
class TIniFile;
}

// The record has two sets of values, both by design. Before loading, every text is empty and
// every flag false: a start-up step that fails before loading leaves them so, and the window
// shows them. The defaults of setdefaults apply only to a key that is missing on load.
struct TSettings {
  std::string progfolder; // not stored
  std::string workfolder;
  bool wraplines = false;
  bool specificwords = false;
  std::string deftocount;
  bool matchcase = false;
  bool wholewords = false;
  bool typecount = false;
  std::string f12, t12, f13, t13;
  bool loaded = false; // a record that was never loaded is never saved over the user's file
};

extern TSettings settings;

// Every field to the value that loading gives for a missing key.
void setdefaults(TSettings& record);

// --- The settings file ---

// The settings file's name for the program file's name: its extension (from the last ".")
// replaced by ".ini", or ".ini" appended to a name without one.
std::string settingsfilename(std::string_view programfilename);

// The file's texts are UTF-8; the record's default word and sequences are Windows-1252 and its
// folder a UTF-8 path. The program passes its own conversions (see app/settingsfile.cpp).
struct TSettingsText {
  std::string (*eightbit)(std::string_view filetext); // file text to Windows-1252
  std::string (*filetext)(std::string_view eightbit); // Windows-1252 to file text
  std::string (*path)(std::string_view filetext);     // file text to a path
};

// Loading: every stored field from its key, in the order of the file, a missing key giving its
// default (the work folder's is progfolder, which must be set first).
void readsettings(TSettings& record, const settingsfile::TIniFile& file, const TSettingsText& text);
// Saving: the eleven keys, in the order of the file, each from its field.
void writesettings(const TSettings& record, settingsfile::TIniFile& file,
                   const TSettingsText& text);

// A boolean key: a value that converts to an integer (engine::strtoint, whose prefixes include
// "0x") is true unless 0; anything else, the empty value included, gives the fallback.
bool readbool(const settingsfile::TIniFile& file, std::string_view section, std::string_view key,
              bool fallback);
