#include "platform/fake/fake_run_ui.h"

namespace quorvan {

MessageAnswer CFakeRunUi::ShowMessage(const MessageRequest& request) {
    messages.push_back(request);
    if (!answers.empty()) {
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return request.buttons == MessageButtons::kYesNo ? MessageAnswer::kYes : MessageAnswer::kOk;
}

void CFakeRunUi::BeginWaitCursor() {
    ++waitDepth;
    ++waitCursorShown;
}

void CFakeRunUi::EndWaitCursor() {
    --waitDepth;
}

bool CFakeRunUi::StopRequested() {
    ++stopChecks;
    if (!stopped && stopWhen) {
        stopped = stopWhen();
    }
    return stopped;
}

}  // namespace quorvan
