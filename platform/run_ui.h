#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

enum class MessageButtons { kOk, kOkCancel, kYesNo };
enum class MessageIcon { kNone, kQuestion, kInformation };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };

// One message box. Texts are in the native encoding. An empty caption means the application's
// name. defaultButton counts the buttons from 0 (for kYesNo, 1 makes No the default).
struct MessageRequest {
    std::string text;
    // For a failure that concerns a file: its path and the system's reason, as "PATH: REASON"
    // (or only "PATH" when the system gave none); empty otherwise. A message box shows it on a
    // line of its own below the text (MessageBoxText); the command line adds it to its line.
    std::string detail;
    std::string caption;
    MessageButtons buttons = MessageButtons::kOk;
    MessageIcon icon = MessageIcon::kNone;
    int defaultButton = 0;
};

// One folder a run would empty: its prefix and the names of the files it would delete there
// (native), in the order they would go.
struct EmptyingFolder {
    std::string prefix;
    std::vector<std::string> files;
};

// The run's one question before it deletes anything: every folder it would empty, and other
// files it would replace that it did not write (a site's list pages of the user's). The message
// box is the question as the dialogs ask it, composed by the run.
struct EmptyingQuestion {
    std::vector<EmptyingFolder> folders;
    std::vector<std::string> replaced;
    MessageRequest messageBox;
};

// The run's last question: whether to open the archive's index.html (native path) now.
struct OpenQuestion {
    std::string index;
    MessageRequest messageBox;
};

// What a message box shows for `request`: its text, and below it, on a line of its own, the
// detail when there is one. The text stays exactly as given.
inline std::string MessageBoxText(const MessageRequest& request) {
    return request.detail.empty() ? request.text : request.text + "\n" + request.detail;
}

// What a conversion run needs of the user's screen: message boxes owned by the main window,
// the questions of a run, the wait cursor, and the shell's "open" verb. A run asks its questions
// through their own calls, never as a bare Yes/No or OK/Cancel box, so whoever answers on the
// user's behalf (a site answering for its rooms) knows what was asked.
class RunUi {
  public:
    virtual ~RunUi() = default;

    // Whether the folders of `question` may be emptied (and its other files replaced). By
    // default the question's message box, Yes allowing it.
    [[nodiscard]] virtual bool ConfirmEmptying(const EmptyingQuestion& question) {
        return ShowMessage(question.messageBox) == MessageAnswer::kYes;
    }
    // Whether to open the archive now that it is written. By default the question's message
    // box, OK opening it.
    [[nodiscard]] virtual bool OfferToOpen(const OpenQuestion& question) {
        return ShowMessage(question.messageBox) == MessageAnswer::kOk;
    }

    // Shows the message and waits for the answer. A box that is closed without a button press
    // answers kCancel for kOkCancel, kNo for kYesNo and kOk for kOk.
    virtual MessageAnswer ShowMessage(const MessageRequest& request) = 0;
    // Shows the wait cursor, keeping the cursor that was showing.
    virtual void BeginWaitCursor() = 0;
    // Restores the cursor that was showing before BeginWaitCursor.
    virtual void EndWaitCursor() = 0;
    // Has the desktop open `path` (native encoding) with its default application. The outcome is
    // not reported.
    virtual void OpenWithShell(const std::string& path) = 0;
    // Whether the user has asked the run to stop (the command line's interrupt, say); once true,
    // it stays true. The run asks between steps that leave every file whole, and stops there
    // without a message. A dialog cannot be asked to stop while it runs: false.
    [[nodiscard]] virtual bool StopRequested() { return false; }
};

}  // namespace quorvan
