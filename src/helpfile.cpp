/*
 * Opens the help file, lexitally.chm, through shellopen by its bare name.
 */
#include "helpfile.h"

#include "shellutil.h"

void openhelpfile() {
  shellopen(QStringLiteral("lexitally.chm"));
}
