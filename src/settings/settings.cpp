#include "settings/settings.h"

TSettings settings;

void setdefaults(TSettings& record) {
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
