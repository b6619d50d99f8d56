#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvan {

// The numbers of the main dialog's controls. They are fixed: the dialog's template, its handlers
// and the engine's reads and writes all reach a control by its number.
enum ControlId : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdOutputFolder = 1003,
    kIdBrowseOutput = 1004,
    kIdLogPath = 1005,
    kIdBrowseInput = 1006,
    kIdForumName = 1007,
    kIdRoomNumber = 1008,
    kIdRoomName = 1009,
    kIdForumGoName = 1010,
    kIdShortcutMenu = 1011,
    kIdTreeOne = 1012,  // the tree radio group: 1012 to 1014
    kIdTreeYear = 1013,
    kIdTreeMonth = 1014,
    kIdMessageOne = 1015,  // the message radio group: 1015 to 1018
    kIdMessageYear = 1016,
    kIdMessageMonth = 1017,
    kIdMessageThread = 1018,
    kIdHelp = 1021,
};

// The main dialog's controls, reached by their fixed numbers. Texts are in the native encoding.
class DialogControls {
  public:
    virtual ~DialogControls() = default;

    // The text of control `id` as read into a buffer of `bufferSize` bytes: at most
    // bufferSize - 1 bytes, cut at a character boundary. Empty for an unknown control.
    virtual std::string GetItemText(int id, std::size_t bufferSize) const = 0;
    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual void CheckButton(int id, bool checked) = 0;
    virtual bool IsButtonChecked(int id) const = 0;
};

}  // namespace quorvan
