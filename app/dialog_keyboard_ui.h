#pragma once

#include <wx/dialog.h>

namespace quorvan {

// Gives a dialog built from a template the keyboard that its template describes. The dialog's
// children must be its controls in template order, which is also the tab order.
//
// - Alt with a mnemonic (the character after "&" in a control's text, in either case, also with
//   Shift): of a label, moves the focus to the next control with a tab stop; of a group box
//   around a radio group, to the checked button of that group; of a push button, presses it.
//   Other Alt keys are left to the toolkit.
// - On a radio button, Up and Left move the focus to the previous button of its group, Down and
//   Right to the next, wrapping round, and check the button that gets the focus.
// - Tab and Shift+Tab from a radio button go to the next or previous control with a tab stop.
//
// Handled keys go no further, so no mnemonic ever reaches the default button.
void BindTemplateKeyboard(wxDialog& dialog);

}  // namespace quorvan
