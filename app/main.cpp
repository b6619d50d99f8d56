// Quorvan: the desktop dialog that converts a conference-room log into an HTML archive.
#include <wx/app.h>
#include <wx/init.h>

#include "app/log_app.h"
#include "app/log_app_ui.h"

int main(int argc, char** argv) {
    // The arguments are taken as the system gives them, before the toolkit sees them: every
    // argument is one position of the parameter string, whatever the locale.
    wxApp::SetInstance(new quorvan::CLogApp(quorvan::ReadCommandLine(argc, argv)));
    return wxEntry(argc, argv);
}
