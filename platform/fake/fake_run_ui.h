#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/run_ui.h"

namespace quorvan {

// A RunUi for tests: records every message, answers from a queue (kYes for a Yes/No question
// and kOk otherwise when the queue is empty), tracks the wait cursor and shell calls, and asks
// the run to stop once `stopWhen` says so.
class CFakeRunUi : public RunUi {
  public:
    MessageAnswer ShowMessage(const MessageRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void OpenWithShell(const std::string& path) override { opened.push_back(path); }
    bool StopRequested() override;

    // Asked at every check of the run until it first answers true; a stop, once asked for, stays.
    std::function<bool()> stopWhen;
    int stopChecks = 0;  // how often the run asked
    bool stopped = false;

    std::deque<MessageAnswer> answers;
    std::vector<MessageRequest> messages;
    std::vector<std::string> opened;
    int waitDepth = 0;        // 0 when every wait cursor has been restored
    int waitCursorShown = 0;  // how often BeginWaitCursor was called
};

}  // namespace quorvan
