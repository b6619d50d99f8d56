#include "convert/convert_params.h"

namespace quorvan {

ConvertParams ReadConvertParams(const DialogControls& controls) {
    ConvertParams params;
    // The controls are read into buffers one byte larger than the capacity, for the NUL.
    params.ForumName = controls.GetItemText(kIdForumName, ConvertParams::kForumNameCapacity + 1);
    params.ForumGoName =
        controls.GetItemText(kIdForumGoName, ConvertParams::kForumGoNameCapacity + 1);
    params.RoomNumber = controls.GetItemText(kIdRoomNumber, ConvertParams::kRoomNumberCapacity + 1);
    params.RoomName = controls.GetItemText(kIdRoomName, ConvertParams::kRoomNameCapacity + 1);
    params.LogPath = controls.GetItemText(kIdLogPath, ConvertParams::kPathTextCapacity + 1);
    params.OutputFolder =
        controls.GetItemText(kIdOutputFolder, ConvertParams::kPathTextCapacity + 1);

    if (controls.IsButtonChecked(kIdTreeOne)) {
        params.TreeMode = 0;
    } else if (controls.IsButtonChecked(kIdTreeYear)) {
        params.TreeMode = 1;
    } else {
        params.TreeMode = 2;
    }

    if (controls.IsButtonChecked(kIdMessageOne)) {
        params.MessageMode = 0;
    } else if (controls.IsButtonChecked(kIdMessageYear)) {
        params.MessageMode = 1;
    } else if (controls.IsButtonChecked(kIdMessageMonth)) {
        params.MessageMode = 2;
    } else {
        params.MessageMode = 3;
    }
    return params;
}

}  // namespace quorvan
