#pragma once

#include <span>
#include <string_view>

namespace quorvan {

// The kinds of control the two dialogs are made of.
enum class ControlKind {
    kLabel,       // static text; its mnemonic moves the focus to the next control with a tab stop
    kEdit,        // single-line edit field
    kPushButton,  //
    kDefaultButton,  // the push button that Enter presses
    kGroupBox,       // a frame around a radio group; its mnemonic leads to the checked button
    kRadioButton,    // automatic radio button; takes no tab stop
    kIcon,           // the application icon, at its own size (32 x 32)
};

// A control that has no number (static texts, group boxes, the icon).
inline constexpr int kNoControlId = -1;

// One control of a dialog: its number, kind, text (CP932 bytes; "&" marks the mnemonic), and
// its rectangle in dialog units, converted to pixels with the dialog's font. startsGroup marks
// the first radio button of a group.
struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;
    int x;
    int y;
    int width;
    int height;
    bool startsGroup = false;
};

// A dialog: caption (CP932), client size in dialog units, and the controls in creation order,
// which is also the tab order.
struct DialogTemplate {
    std::string_view caption;
    int width;
    int height;
    std::span<const ControlTemplate> controls;
};

// Both dialogs are laid out for a Japanese proportional Gothic of 9 points. IPAPGothic has the
// metrics the layout was made with: the main dialog's 255 x 247 units become 446 x 401 pixels.
inline constexpr const char* kDialogFontFace = "IPAPGothic";
inline constexpr int kDialogFontPoints = 9;

// The main dialog: the conversion's eight parameters, the run, the shortcut menu and help.
const DialogTemplate& MainDialogTemplate();
// The about box.
const DialogTemplate& AboutDialogTemplate();

// The command number of the about item. The system adds flag bits in the lowest four bits of a
// system command, so those are ignored when the command is recognised.
inline constexpr int kAboutCommand = 16;
inline constexpr bool IsAboutCommand(int command) {
    return (command & ~0xF) == kAboutCommand;
}
// The about item's text (CP932): ﾊﾞｰｼﾞｮﾝ情報(Quorvan) (&A)...
inline constexpr std::string_view kAboutItemText =
    "\xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1(Quorvan) (&A)...";

}  // namespace quorvan
