#include "app/log_app_ui.h"

#include <wx/msgdlg.h>
#include <wx/uilocale.h>

#include <memory>

#include "app/log_dialog_ui.h"
#include "app/wx_text.h"
#include "dialog/log_app.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_shell_services.h"

namespace quorvan {

bool CLogApp::OnInit() {
    // The user's locale, so that the toolkit's own texts (the file choosers, the fields' menus)
    // speak the user's language; the program's own texts are fixed.
    wxUILocale::UseDefault();
    // Message boxes without a caption of their own carry this name.
    CPosixShellServices system;
    const std::optional<std::string> program = system.ProgramPath();
    if (program) {
        SetAppName(ToWx(ApplicationName(*program)));
    }
    return true;
}

int CLogApp::OnRun() {
    const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    if (!codec) {
        wxMessageBox("This system has no CP932 conversion table (iconv).", GetAppName(),
                     wxOK | wxICON_ERROR);
        return 1;
    }
    CPosixFileSystem files;
    std::vector<const char*> arguments;
    for (const std::string& argument : m_arguments) {
        arguments.push_back(argument.c_str());
    }
    const StartupCommandLine commandLine =
        ReadStartupCommandLine(static_cast<int>(arguments.size()), arguments.data(), files, *codec);
    std::string notice;
    if (commandLine.notUtf8Position) {
        notice = NotUtf8ArgumentMessage(*commandLine.notUtf8Position, *codec);
    } else if (commandLine.quotedPosition) {
        notice = QuotedArgumentMessage(*commandLine.quotedPosition, *codec);
    }
    CLogDialog dialog(nullptr, DialogEnvironment{files, *codec}, commandLine.paramString,
                      std::move(notice));
    SetTopWindow(&dialog);
    dialog.ShowModal();
    return 0;
}

}  // namespace quorvan
