#include "cli/terminal_run_ui.h"

#include <cctype>
#include <string>

#include "cli/stop_signals.h"
#include "platform/posix/posix_shell.h"

namespace quorvan {

MessageAnswer CTerminalRunUi::ShowMessage(const MessageRequest& request) {
    if (request.detail.empty()) {
        std::fprintf(stderr, "%s: %s\n", m_programName.c_str(), request.text.c_str());
    } else {
        std::fprintf(stderr, "%s: %s (%s)\n", m_programName.c_str(), request.text.c_str(),
                     request.detail.c_str());
    }
    switch (request.buttons) {
        case MessageButtons::kYesNo:
            if (m_assumeYes) {
                return MessageAnswer::kYes;
            }
            return AskYesNo();
        case MessageButtons::kOkCancel:
            return m_openResult ? MessageAnswer::kOk : MessageAnswer::kCancel;
        case MessageButtons::kOk:
            break;
    }
    return MessageAnswer::kOk;
}

MessageAnswer CTerminalRunUi::AskYesNo() {
    if (!m_inputIsTerminal) {
        std::fprintf(stderr, "%s: no terminal to ask; answering no (use --yes to allow it)\n",
                     m_programName.c_str());
        return MessageAnswer::kNo;
    }
    std::fprintf(stderr, "[y/N] ");
    std::fflush(stderr);
    char answer[64] = {};
    // An interrupt while the question waits answers it No; so does the end of the input.
    if (!WaitForInputOrStop(fileno(m_input)) ||
        std::fgets(answer, sizeof answer, m_input) == nullptr) {
        std::fputc('\n', stderr);  // what follows starts on a line of its own
        return MessageAnswer::kNo;
    }
    std::string word(answer);
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r' || word.back() == ' ')) {
        word.pop_back();
    }
    for (char& c : word) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word == "y" || word == "yes" ? MessageAnswer::kYes : MessageAnswer::kNo;
}

bool CTerminalRunUi::StopRequested() {
    return CaughtStopSignal() != 0;
}

void CTerminalRunUi::OpenWithShell(const std::string& path) {
    if (!PosixOpenWithShell(path)) {
        std::fprintf(stderr, "%s: could not start the desktop's opener for %s\n",
                     m_programName.c_str(), path.c_str());
    }
}

}  // namespace quorvan
