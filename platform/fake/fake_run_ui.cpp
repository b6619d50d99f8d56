#include "platform/fake/fake_run_ui.h"

namespace quorvan {

MessageAnswer FakeRunUi::ShowMessage(const MessageRequest& request) {
    messages.push_back(request);
    if (!answers.empty()) {
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return request.buttons == MessageButtons::kYesNo ? MessageAnswer::kYes : MessageAnswer::kOk;
}

void FakeRunUi::BeginWaitCursor() {
    ++waitDepth;
    ++waitCursorShown;
}

void FakeRunUi::EndWaitCursor() {
    --waitDepth;
}

bool FakeRunUi::StopRequested() {
    ++stopChecks;
    if (!stopped && stopWhen) {
        stopped = stopWhen();
    }
    return stopped;
}

}  // namespace quorvan
