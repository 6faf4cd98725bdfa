#pragma once
// The panels' 8-bit text is Windows-1252 with CR LF line breaks; Qt's editor holds Unicode.
// These are the only crossings between the two, used by the platform layer itself; window and
// dialog code goes through platform/paneltext.h.
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace platform {

// One character to its Windows-1252 byte; a character the code page lacks becomes '?'.
// The five unassigned bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D stand for U+0081 etc.
char tocp1252(char16_t c);
QChar fromcp1252(unsigned char c);

// A character the code page lacks, replaced by '?': what enters a panel.
QString sanitize(QStringView text);

// Document text (paragraph separators U+2029, line separators U+2028, or '\n') to 8-bit text
// with CR LF at each line break. Appends to out.
void appendpaneltext(QStringView document, std::string& out);
std::string paneltext(QStringView document);

// 8-bit text to the text an editor is set with: CR LF, a lone CR and a lone LF are all one
// line break, written as '\n'.
QString editortext(std::string_view text);
// The same into out, reusing its memory.
void editortext(std::string_view text, QString& out);

// 8-bit text with every line break (CR LF, a lone CR, a lone LF) written as CR LF. Appends to
// out and returns the number of bytes appended.
std::size_t appendcrlf(std::string_view text, std::string& out);
std::string crlftext(std::string_view text);

// 8-bit text to a QString for labels and messages (no line-break translation).
QString fromcp1252(std::string_view text);
std::string tocp1252(QStringView text);

} // namespace platform
