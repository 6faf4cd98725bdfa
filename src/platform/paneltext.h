#pragma once
// The one crossing between Qt's strings and the program's texts (the panels' character set:
// UTF-8, with CR LF at each line break). Window and dialog code converts only through these,
// so the panels' character set is decided here.
//
// Every character Qt can hold has a UTF-8 form, so nothing a person types, pastes or drops is
// lost on the way in. On the way out a byte that is not part of a well-formed sequence (an odd
// byte, from a damaged file) shows as its Windows-1252 character, the engine's rule for it.
#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A text from Qt (a box the user typed into, a dialog's text, a value read from a file) as a
// program text, character for character. An unpaired surrogate keeps its three bytes.
std::string fromqt(QStringView text);
// The same with every line break (CR LF, a lone CR or LF, U+2028, U+2029) made CR LF: a text
// that goes into a panel.
std::string fromqtlines(QStringView text);
// A text to find, as it stands in a panel (fromqtlines).
std::string searchtext(QStringView text);
// A program text for Qt to show (a label, a box, a message), character for character.
QString toqt(std::string_view text);
// A panel's text for the clipboard and for drags: toqt with each CR LF one line feed.
QString toqtlines(std::string_view text);

// Conversion pairs keep their stored form, whose codes 0-255 are Windows-1252 characters: the
// pair's characters as Qt shows them, as a box's text when every character has a
// Windows-1252 byte (nothing otherwise: the first character that has none in `refused`), and
// as the UTF-8 text that stands for them in a panel.
QString pairtoqt(std::string_view chars);
std::optional<std::string> pairfromqt(QStringView text, QString* refused = nullptr);
std::string pairtext(std::string_view chars);

} // namespace platform
