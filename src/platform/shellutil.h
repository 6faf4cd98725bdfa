#pragma once
// Message boxes, the Yes/No question, key state and opening documents through the desktop.
#include <QMessageBox>
#include <QString>
#include <cstdint>

namespace platform {

// A modal box, centred on the screen. reason, when not empty, goes below the text (the
// system's reason for a failure). A line too long for a box is shortened in its middle, and a
// long run without a blank may break anywhere, so that a box stays narrower than the screen.
QMessageBox::StandardButton showbox(QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    const QString& reason = {});

// The text as a box shows it: see showbox.
QString boxtext(const QString& text);

} // namespace platform

void showmsg(const QString& text);  // plain box: no icon, caption "Lexitally", OK
void errormsg(const QString& text); // caption "Error", error icon, OK
// The same box with the system's reason for a failure below the text.
void failuremsg(const QString& text, const QString& reason);
void warningmsg(const QString& text); // caption "Warning", warning icon, OK
void infomsg(const QString& text);    // caption "Information", information icon, OK
bool askyesno(const QString& text);   // warning box with Yes and No; true only for Yes
// Caption "Lexitally", question icon, Yes and No; true only for Yes.
bool askquestion(const QString& text);
// Caption "Lexitally", question icon, Yes and Cancel; true only for Yes. Escape cancels.
bool askorcancel(const QString& text);

// True when bit 15 of the key state is set.
bool isdown(std::int16_t keystate);
// The key state of Shift for the input event being handled (bit 15 set when it is down).
std::int16_t shiftstate();

// Opens a file, document or web address with the desktop's handler; a bare file name is
// resolved against the current folder. A failure shows nothing; false then.
bool shellopen(const QString& target);

// Lets the user pick a folder. folder is emptied first; true with the chosen path on OK.
bool browsefolder(const QString& title, const QString& root, QString& folder);
