#pragma once
// The program's options for the whole run. Folders are file-system paths (UTF-8 here);
// the default word and the conversion sequences are 8-bit Windows-1252 text.
#include <string>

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
