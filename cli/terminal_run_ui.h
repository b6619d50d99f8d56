#pragma once

#include <cstdio>
#include <string>

#include "platform/run_ui.h"

namespace quorvan {

// The run's user interface on a terminal. Every message box's text goes to standard error,
// prefixed with the program's name, as "NAME: TEXT", or "NAME: TEXT (DETAIL)" when the message
// names a file ("PATH: REASON"). The deletion question says in the command line's words what
// would go ("delete the 3 files in out/ (index.html, mes.html, tree.html)? [y/N]"); `assumeYes`
// answers it without a word, else it is asked on the terminal; with no terminal it is answered
// no with a line that says what was kept, so nothing is deleted unasked, and an interrupt (see
// stop_signals.h) while it waits answers it no too. The completion question is not shown: it is
// answered yes only when `openResult` is set. The run is asked to stop once a stop signal has
// been caught.
class CTerminalRunUi : public RunUi {
  public:
    CTerminalRunUi(std::string programName, bool assumeYes, bool openResult)
        : m_programName(std::move(programName)), m_assumeYes(assumeYes), m_openResult(openResult) {}

    MessageAnswer ShowMessage(const MessageRequest& request) override;
    bool ConfirmEmptying(const EmptyingQuestion& question) override;
    bool OfferToOpen(const OpenQuestion& question) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void OpenWithShell(const std::string& path) override;
    bool StopRequested() override;

    // Whether to say on standard error what was allowed to be deleted (with --yes, or answered).
    void SetVerbose(bool verbose) { m_verbose = verbose; }

    // Where the questions are read from and whether it is a terminal (for tests).
    void SetInput(std::FILE* input, bool isTerminal) {
        m_input = input;
        m_inputIsTerminal = isTerminal;
    }

    // What the deletion question names, as one phrase: "delete the 3 files in out/ (index.html,
    // mes.html, tree.html)", or for many folders their count and the first few.
    static std::string EmptyingPhrase(const EmptyingQuestion& question);

  private:
    MessageAnswer AskYesNo();

    std::string m_programName;
    bool m_assumeYes;
    bool m_openResult;
    std::FILE* m_input = stdin;
    bool m_inputIsTerminal = false;
    bool m_verbose = false;
};

}  // namespace quorvan
