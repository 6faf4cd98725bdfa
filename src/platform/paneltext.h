#pragma once
// The one crossing between Qt's strings and the program's texts (the panels' character set:
// Windows-1252 today, with CR LF at each line break). Window and dialog code converts only
// through these, so the panels' character set is decided here.
#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A text from Qt (a box the user typed into, a dialog's text, a value read from a file) as a
// program text, character for character; a character the panels' set lacks becomes '?'.
std::string fromqt(QStringView text);
// The same with every line break (CR LF, a lone CR or LF, U+2028, U+2029) made CR LF: a text
// that goes into a panel.
std::string fromqtlines(QStringView text);
// A text to find as fromqtlines gives it, or nothing when it holds a character the panels' set
// lacks: such a text stands in no panel (a '?' typed as itself is found as itself).
std::optional<std::string> searchtext(QStringView text);
// A program text for Qt to show (a label, a box, a message), character for character.
QString toqt(std::string_view text);

} // namespace platform
