/*
 * Moves the option record to and from an INI file. readsettings fills each stored field from its
 * key through the caller's text conversions, taking the defaults of setdefaults for missing keys,
 * and writesettings writes each field back under the same section and key. settingsfilename
 * derives the file's name, and readbool reads the flags that flag writes as "1" or "0".
 */
#include "settings/settings.h"

#include "engine/numparse.h"
#include "settings/inifile.h"

TSettings settings;

void setdefaults(TSettings& record) {
  // The work folder's default is the program folder, so progfolder has to be set before this runs.
  record.workfolder = record.progfolder;
  record.wraplines = true;
  record.specificwords = false;
  record.deftocount.clear();
  record.matchcase = false;
  record.wholewords = true;
  record.typecount = false;
  record.f12 = "44&32";
  record.t12 = "44";
  record.f13 = "44&32";
  record.t13 = "32";
}

std::string settingsfilename(std::string_view programfilename) {
  // Only the file's own name counts: a dot in a folder's name is no extension.
  const std::size_t slash = programfilename.rfind('/');
  if (slash != std::string_view::npos) programfilename.remove_prefix(slash + 1);
  const std::size_t dot = programfilename.rfind('.');
  // For "/opt/a.b/tool" the own name is "tool"; rfind gives npos, the whole name is kept and the
  // result is "tool.ini". "tool.exe" gives "tool.ini".
  return std::string(programfilename.substr(0, dot)) + ".ini";
}

bool readbool(const settingsfile::TIniFile& file, std::string_view section, std::string_view key,
              bool fallback) {
  // A missing key reads as the empty text, so missing and empty behave alike and give fallback;
  // "2" gives true.
  const std::optional<std::int32_t> number = engine::strtoint(file.readstring(section, key, ""));
  return number ? *number != 0 : fallback;
}

namespace {

constexpr std::string_view kGeneral = "General", kCount = "Count", kConvert = "Convert";

const char* flag(bool value) {
  return value ? "1" : "0";
}

} // namespace

void readsettings(TSettings& record, const settingsfile::TIniFile& file,
                  const TSettingsText& text) {
  // The defaults are built in a separate record with the same progfolder, and each field of record
  // is then replaced from the file one by one. loaded is left as it is.
  TSettings d;
  d.progfolder = record.progfolder;
  setdefaults(d);
  const auto eightbit = [&](std::string_view section, std::string_view key,
                            const std::string& fallback) {
    const std::optional<std::string> value = file.value(section, key);
    // Only text that came from the file is converted; the fallback is already eight-bit.
    return value ? text.eightbit(*value) : fallback;
  };
  const std::optional<std::string> folder = file.value(kGeneral, "work folder");
  record.workfolder = folder ? text.path(*folder) : d.workfolder;
  record.wraplines = readbool(file, kGeneral, "wrap lines", d.wraplines);
  record.specificwords = readbool(file, kCount, "specific words", d.specificwords);
  // Written as "word", read as "Word": names match without regard to case, so both are one.
  record.deftocount = eightbit(kCount, "Word", d.deftocount);
  record.matchcase = readbool(file, kCount, "match case", d.matchcase);
  record.wholewords = readbool(file, kCount, "whole words", d.wholewords);
  record.typecount = readbool(file, kCount, "type count", d.typecount);
  record.f12 = eightbit(kConvert, "f12", d.f12);
  record.t12 = eightbit(kConvert, "t12", d.t12);
  record.f13 = eightbit(kConvert, "f13", d.f13);
  record.t13 = eightbit(kConvert, "t13", d.t13);
}

void writesettings(const TSettings& record, settingsfile::TIniFile& file,
                   const TSettingsText& text) {
  // Return values are ignored, since every section and key name here is fixed text that
  // storablename accepts. The folder goes in without conversion, as the record already holds it in
  // UTF-8.
  file.write(kGeneral, "work folder", record.workfolder);
  file.write(kGeneral, "wrap lines", flag(record.wraplines));
  file.write(kCount, "specific words", flag(record.specificwords));
  file.write(kCount, "word", text.filetext(record.deftocount));
  file.write(kCount, "match case", flag(record.matchcase));
  file.write(kCount, "whole words", flag(record.wholewords));
  file.write(kCount, "type count", flag(record.typecount));
  file.write(kConvert, "f12", text.filetext(record.f12));
  file.write(kConvert, "t12", text.filetext(record.t12));
  file.write(kConvert, "f13", text.filetext(record.f13));
  file.write(kConvert, "t13", text.filetext(record.t13));
}
