#pragma once

#include <wx/dialog.h>

#include "platform/text_codec.h"

namespace quorvan {

// The about box: the icon, the program's name and version, and two lines on what it is. OK
// (button 1), Esc and the close box end it.
class CAboutDlg : public wxDialog {
  public:
    CAboutDlg(wxWindow* parent, const TextCodec& codec);
};

}  // namespace quorvan
