#pragma once

#include <wx/dialog.h>
#include <wx/icon.h>

#include "dialog/dialog_templates.h"
#include "platform/text_codec.h"

namespace quorvan {

// The application icon (32 x 32, 16 colours).
wxIcon ApplicationIcon();

// Lays out `dialog` from `layout`: sets the dialog font, converts every rectangle from dialog
// units to pixels with that font, creates the controls in template order with their numbers
// and texts, makes the default button the dialog's default, sets the caption and the client
// size, and gives the dialog the template's keyboard (BindTemplateKeyboard). The dialog must
// have been created and have no children yet.
void BuildDialogControls(wxDialog& dialog, const DialogTemplate& layout, const TextCodec& codec);

}  // namespace quorvan
