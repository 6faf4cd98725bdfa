#pragma once
// Message boxes, the Yes/No question, key state and opening documents through the desktop.
#include <QString>
#include <cstdint>

void showmsg(const QString& text);    // plain box: no icon, caption "Lexitally", OK
void errormsg(const QString& text);   // caption "Error", error icon, OK
void warningmsg(const QString& text); // caption "Warning", warning icon, OK
void infomsg(const QString& text);    // caption "Information", information icon, OK
bool askyesno(const QString& text);   // warning box with Yes and No; true only for Yes

// True when bit 15 of the key state is set.
bool isdown(std::int16_t keystate);
// The key state of Shift for the input event being handled (bit 15 set when it is down).
std::int16_t shiftstate();

// Opens a file, document or web address with the desktop's handler; a bare file name is
// resolved against the current folder. A failure shows nothing.
void shellopen(const QString& target);

// Lets the user pick a folder. folder is emptied first; true with the chosen path on OK.
bool browsefolder(const QString& title, const QString& root, QString& folder);
