#include "cli/terminal_run_ui.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "cli/stop_signals.h"
#include "i18n/message_catalog.h"
#include "platform/posix/posix_shell.h"

namespace quorvan {

MessageAnswer CTerminalRunUi::ShowMessage(const MessageRequest& request) {
    if (request.detail.empty()) {
        std::fprintf(stderr, "%s: %s\n", m_programName.c_str(), Tr(request.text).c_str());
    } else {
        std::fprintf(stderr, "%s: %s (%s)\n", m_programName.c_str(), Tr(request.text).c_str(),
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

namespace {

// The names shown of a list, and the rest counted: "a, b, c and 9 more".
constexpr std::size_t kNamesShown = 3;

// The first names in sorted order, as ls shows them, whatever order the folder gave.
std::string FirstNames(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string shown;
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
        shown += (i == 0 ? "" : ", ") + names[i];
    }
    if (names.size() > kNamesShown) {
        shown = FormatText(Tr("%s and %zu more"), shown.c_str(), names.size() - kNamesShown);
    }
    return shown;
}

}  // namespace

std::string CTerminalRunUi::EmptyingPhrase(const EmptyingQuestion& question) {
    std::string phrase;
    if (question.folders.size() == 1) {
        const EmptyingFolder& folder = question.folders[0];
        const std::string names = FirstNames(folder.files);
        phrase =
            folder.files.size() == 1
                ? FormatText(Tr("delete the file in %s (%s)"), folder.prefix.c_str(), names.c_str())
                : FormatText(Tr("delete the %zu files in %s (%s)"), folder.files.size(),
                             folder.prefix.c_str(), names.c_str());
    } else if (!question.folders.empty()) {
        std::size_t files = 0;
        std::vector<std::string> folders;
        for (const EmptyingFolder& folder : question.folders) {
            files += folder.files.size();
            folders.push_back(folder.prefix);
        }
        const std::string names = FirstNames(folders);
        phrase = files == 1 ? FormatText(Tr("delete the file in %zu folders (%s)"), folders.size(),
                                         names.c_str())
                            : FormatText(Tr("delete the %zu files in %zu folders (%s)"), files,
                                         folders.size(), names.c_str());
    }
    if (!question.replaced.empty()) {
        const std::string names = FirstNames(question.replaced);
        const bool one = question.replaced.size() == 1;
        if (phrase.empty()) {
            phrase = FormatText(one ? Tr("replace a page not written by this program (%s)")
                                    : Tr("replace pages not written by this program (%s)"),
                                names.c_str());
        } else {
            phrase = FormatText(one ? Tr("%s and replace a page not written by this program (%s)")
                                    : Tr("%s and replace pages not written by this program (%s)"),
                                phrase.c_str(), names.c_str());
        }
    }
    return phrase;
}

bool CTerminalRunUi::ConfirmEmptying(const EmptyingQuestion& question) {
    const std::string phrase = EmptyingPhrase(question);
    if (m_assumeYes) {
        if (m_verbose) {
            std::fprintf(stderr, Tr("%s: allowed by --yes: %s\n"), m_programName.c_str(),
                         phrase.c_str());
        }
        return true;
    }
    if (!m_inputIsTerminal) {
        std::fprintf(stderr,
                     Tr("%s: no terminal to ask whether to %s; nothing was deleted (--yes allows "
                        "it, --dry-run lists it)\n"),
                     m_programName.c_str(), phrase.c_str());
        return false;
    }
    std::fprintf(stderr, Tr("%s: %s? "), m_programName.c_str(), phrase.c_str());
    return AskYesNo() == MessageAnswer::kYes;
}

bool CTerminalRunUi::OfferToOpen(const OpenQuestion&) {
    return m_openResult;
}

MessageAnswer CTerminalRunUi::AskYesNo() {
    if (!m_inputIsTerminal) {
        std::fprintf(stderr, Tr("%s: no terminal to ask; answering no (use --yes to allow it)\n"),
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
    // An opener that fails does so at once (no application, no display); one that works may
    // stay as long as the browser it started, and is not waited for beyond a moment.
    constexpr int kOpenerWaitMilliseconds = 3000;
    int status = 0;
    switch (PosixOpenWithShellAndWait(path, kOpenerWaitMilliseconds, status)) {
        case OpenerOutcome::kNotStarted:
            std::fprintf(stderr, Tr("%s: could not start the desktop's opener (xdg-open) for %s\n"),
                         m_programName.c_str(), path.c_str());
            break;
        case OpenerOutcome::kFailed:
            std::fprintf(
                stderr,
                Tr("%s: the desktop's opener could not open %s (xdg-open ended with status "
                   "%d); the archive is written\n"),
                m_programName.c_str(), path.c_str(), status);
            break;
        case OpenerOutcome::kStarted:
            break;
    }
}

}  // namespace quorvan
