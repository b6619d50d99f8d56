#include "app/dialog_builder_ui.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/dialog_keyboard_ui.h"
#include "app/wx_text.h"
#include "i18n/message_catalog.h"
#include "res/quorvan.xpm"

namespace quorvan {

namespace {

// A radio button that takes no tab stop: Tab passes over both groups, and the mnemonic of a
// label never lands on one. The mnemonic of its group box does (BindTemplateKeyboard).
class CNoTabRadioButton : public wxRadioButton {
  public:
    CNoTabRadioButton(wxWindow* parent, int id, const wxString& text, const wxPoint& at,
                      const wxSize& size, long style)
        : wxRadioButton(parent, id, text, at, size, style) {
        // The theme's indicator is taller than a radio row of the layout leaves it; a smaller
        // one keeps the row's height as laid out.
        GTKApplyCssStyle("radio { min-width: 12px; min-height: 12px; }");
    }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

// A group box whose mnemonic the dialog's keyboard handles (BindTemplateKeyboard). Left to the
// toolkit, it would be given to the first control after the group that takes a tab stop, and
// the mnemonic of the box around the message modes would press the default button.
class CGroupBox : public wxStaticBox {
  public:
    using wxStaticBox::wxStaticBox;

  protected:
    bool GTKWidgetNeedsMnemonic() const override { return false; }
};

}  // namespace

wxIcon ApplicationIcon() {
    return wxIcon(quorvan_xpm);
}

void BuildDialogControls(wxDialog& dialog, const DialogTemplate& layout, const TextCodec& codec) {
    // The font comes first: dialog units are measured with it, and the controls inherit it.
    dialog.SetFont(wxFontInfo(kDialogFontPoints).FaceName(kDialogFontFace));
    dialog.SetTitle(ToWx(Tr(codec.ToNative(layout.caption))));
    for (const ControlTemplate& control : layout.controls) {
        const int id = control.id == kNoControlId ? wxID_ANY : control.id;
        const wxPoint at = dialog.ConvertDialogToPixels(wxPoint(control.x, control.y));
        const wxSize size = dialog.ConvertDialogToPixels(wxSize(control.width, control.height));
        // The template's texts in the user's language; an edit field starts empty.
        const wxString text = ToWx(Tr(codec.ToNative(control.text)));
        switch (control.kind) {
            case ControlKind::kLabel:
                new wxStaticText(&dialog, id, text, at, size, wxST_NO_AUTORESIZE);
                break;
            case ControlKind::kEdit:
                new wxTextCtrl(&dialog, id, text, at, size);
                break;
            case ControlKind::kPushButton:
                new wxButton(&dialog, id, text, at, size);
                break;
            case ControlKind::kDefaultButton:
                (new wxButton(&dialog, id, text, at, size))->SetDefault();
                break;
            case ControlKind::kGroupBox:
                new CGroupBox(&dialog, id, text, at, size);
                break;
            case ControlKind::kRadioButton:
                new CNoTabRadioButton(&dialog, id, text, at, size,
                                      control.startsGroup ? wxRB_GROUP : 0);
                break;
            case ControlKind::kIcon: {
                // An icon control takes the icon's own size, whatever the template's rectangle.
                const wxIcon icon = ApplicationIcon();
                new wxStaticBitmap(&dialog, id, icon, at, icon.GetSize());
                break;
            }
        }
    }
    dialog.SetClientSize(dialog.ConvertDialogToPixels(wxSize(layout.width, layout.height)));
    BindTemplateKeyboard(dialog);
}

}  // namespace quorvan
