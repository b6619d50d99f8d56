#include "app/about_dialog_ui.h"

#include "app/dialog_builder_ui.h"
#include "convert/convert_params.h"
#include "dialog/dialog_templates.h"

namespace quorvan {

CAboutDlg::CAboutDlg(wxWindow* parent, const TextCodec& codec)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    BuildDialogControls(*this, AboutDialogTemplate(), codec);
    // Button 1 is this box's OK: pressing it, Esc and the close box all end the box.
    SetAffirmativeId(kIdOk);
    SetEscapeId(kIdOk);
    CentreOnParent();
}

}  // namespace quorvan
