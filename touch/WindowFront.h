#pragma once
// Every dialog, box and pop-up of a program that links the touch kit comes
// above the program's other windows and takes the input as it is shown, with
// or without a window manager. Kiosk machines often run an X server alone:
// nothing there raises a window or gives it the focus but the program itself,
// and X maps a window shown again where it stood when it was hidden (the
// splash, made before the board and shown again as the about box, would open
// beneath it, modal and out of sight, the board frozen behind it).
//
// A filter on the application object does it for every window as it is
// shown, installed when the application object is made, so that no dialog
// (of the kit, of the program, or Qt's own) can miss it.
//
// The same filter keeps a dialog from taking the screen down with it: a
// kitchen screen has no keyboard to bring a minimised window back, and a
// window manager may offer a dialog's minimise button anyway (or minimise
// the windows beneath it, its owners, together with it). A dialog that is
// minimised while it is shown is restored at once, and so is every window
// it stands over; a window minimised while no dialog is over it (the main
// window's own minimise action) stays so.
class QWidget;

namespace touch {

// Whether a window being shown is brought to the front (dialogs, tool
// windows, pop-ups, splashes: not the program's main windows nor tooltips),
// and whether it also takes the input (not pop-ups, which grab it, nor a
// window shown without activating or that takes no focus).
bool ComesToTheFront(const QWidget *window);
bool TakesTheInput(const QWidget *window);

// Whether `window` stays above the program's other windows, changed without
// hiding it. Qt's own setWindowFlag hides a shown window and leaves it to be
// shown again: a modal dialog hidden so ends its modal loop, and shown again
// while that loop is ending it stays modal for good once it closes, every
// other window of the program taking no input from then on.
void SetStaysOnTop(QWidget *window, bool on);

}  // namespace touch
