#include "app/dialog_keyboard_ui.h"

#include <wx/button.h>
#include <wx/control.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include <algorithm>
#include <vector>

namespace quorvan {

namespace {

bool CanTakeFocus(const wxWindow& control) {
    return control.IsEnabled() && control.IsShown();
}

// The mnemonic of a control's text, upper-cased; 0 when the text has none.
wxChar MnemonicOf(const wxWindow& control) {
    wxString text;
    const int at = wxControl::FindAccelIndex(control.GetLabel(), &text);
    return at < 0 ? wxChar(0) : static_cast<wxChar>(wxToupper(text[static_cast<size_t>(at)]));
}

// The control with a tab stop after (or before) `from` in tab order, wrapping round; null when
// there is none.
wxWindow* NextTabStop(const std::vector<wxWindow*>& controls, std::size_t from, bool forward) {
    const std::size_t count = controls.size();
    for (std::size_t step = 1; step < count; ++step) {
        wxWindow* control = controls[(forward ? from + step : from + count - step) % count];
        if (CanTakeFocus(*control) && control->AcceptsFocusFromKeyboard()) {
            return control;
        }
    }
    return nullptr;
}

// The button of `member`'s group that a mnemonic leads to: the checked one, else the first
// that can take the focus.
wxRadioButton* FocusPointOfGroup(const wxRadioButton& member) {
    wxRadioButton* first = nullptr;
    for (wxRadioButton* button = member.GetFirstInGroup(); button != nullptr;
         button = button->GetNextInGroup()) {
        if (!CanTakeFocus(*button)) {
            continue;
        }
        if (button->GetValue()) {
            return button;
        }
        if (first == nullptr) {
            first = button;
        }
    }
    return first;
}

// The button before (or after) `from` in its group, wrapping round; null when no other button
// of the group can take the focus.
wxRadioButton* NeighbourInGroup(const wxRadioButton& from, bool forward) {
    std::vector<wxRadioButton*> group;
    for (wxRadioButton* button = from.GetFirstInGroup(); button != nullptr;
         button = button->GetNextInGroup()) {
        group.push_back(button);
    }
    std::size_t at = 0;
    while (at < group.size() && group[at] != &from) {
        ++at;
    }
    const std::size_t count = group.size();
    for (std::size_t step = 1; step < count; ++step) {
        wxRadioButton* button = group[(forward ? at + step : at + count - step) % count];
        if (CanTakeFocus(*button)) {
            return button;
        }
    }
    return nullptr;
}

// Acts on the control whose mnemonic is `key`. Returns false when no control has it.
bool OnMnemonic(const std::vector<wxWindow*>& controls, wxChar key) {
    for (std::size_t at = 0; at < controls.size(); ++at) {
        wxWindow& control = *controls[at];
        if (MnemonicOf(control) != key || !CanTakeFocus(control)) {
            continue;
        }
        if (auto* button = dynamic_cast<wxButton*>(&control)) {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
            return true;
        }
        // A group box leads into its radio group, which follows it in tab order.
        auto* group = at + 1 < controls.size() && dynamic_cast<wxStaticBox*>(&control) != nullptr
                          ? dynamic_cast<wxRadioButton*>(controls[at + 1])
                          : nullptr;
        if (wxRadioButton* target = group != nullptr ? FocusPointOfGroup(*group) : nullptr) {
            target->SetFocus();
            return true;
        }
        // A label (or a box around other controls) leads to the control after it.
        if (wxWindow* next = NextTabStop(controls, at, true)) {
            next->SetFocus();
        }
        return true;
    }
    return false;
}

// Returns true when the key was the template's and has been handled.
bool OnTemplateKey(wxDialog& dialog, const wxKeyEvent& event) {
    const std::vector<wxWindow*> controls(dialog.GetChildren().begin(), dialog.GetChildren().end());
    const int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_ALT || modifiers == (wxMOD_ALT | wxMOD_SHIFT)) {
        const int key = event.GetKeyCode();
        return key > 0 && key < WXK_DELETE &&
               OnMnemonic(controls, static_cast<wxChar>(wxToupper(key)));
    }

    auto* radio = dynamic_cast<wxRadioButton*>(wxWindow::FindFocus());
    if (radio == nullptr || radio->GetParent() != &dialog) {
        return false;
    }
    const int key = event.GetKeyCode();
    if (modifiers == wxMOD_NONE &&
        (key == WXK_UP || key == WXK_LEFT || key == WXK_DOWN || key == WXK_RIGHT)) {
        if (wxRadioButton* next = NeighbourInGroup(*radio, key == WXK_DOWN || key == WXK_RIGHT)) {
            // An automatic radio button: the one that gets the focus is the one checked.
            next->SetFocus();
            next->SetValue(true);
        }
        return true;
    }
    // The toolkit's own tab order holds only the controls with a tab stop, so from a radio
    // button it would start again at the first control.
    if (key == WXK_TAB && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) {
        const auto at = static_cast<std::size_t>(
            std::find(controls.begin(), controls.end(), radio) - controls.begin());
        if (wxWindow* next = NextTabStop(controls, at, modifiers == wxMOD_NONE)) {
            next->SetFocus();
        }
        return true;
    }
    return false;
}

}  // namespace

void BindTemplateKeyboard(wxDialog& dialog) {
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        if (!OnTemplateKey(dialog, event)) {
            event.Skip();
        }
    });
}

}  // namespace quorvan
