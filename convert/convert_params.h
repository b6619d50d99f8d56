#pragma once

#include <cstddef>
#include <string>

#include "platform/dialog_controls.h"

namespace quorvan {

// The longest path the platform takes, in bytes, its terminating NUL included.
#ifdef _WIN32
inline constexpr std::size_t kPathCapacity = 260;
#else
inline constexpr std::size_t kPathCapacity = 4096;
#endif

// The parameter set of one run, fields in the order of the parameter string. Texts are native
// (as typed, not trimmed or escaped), each at most its capacity in bytes.
struct ConvertParams {
    static constexpr std::size_t kForumNameCapacity = 127;
    static constexpr std::size_t kForumGoNameCapacity = 79;
    static constexpr std::size_t kRoomNumberCapacity = 79;
    static constexpr std::size_t kRoomNameCapacity = 127;
    static constexpr std::size_t kPathTextCapacity = kPathCapacity - 1;

    std::string ForumName;     // first half of the frame page's title; the tree pages' title line
    std::string ForumGoName;   // names parameter shortcuts only
    std::string RoomNumber;    // names parameter shortcuts only
    std::string RoomName;      // second half of the frame page's title
    std::string LogPath;       // the input log
    std::string OutputFolder;  // the folder that receives the archive
    int TreeMode = 0;          // 0 one tree page, 1 one per year, 2 one per month
    int MessageMode = 0;       // 0 one message file, 1 per year, 2 per month, 3 per thread
};

// Reads the six edit controls, each cut to its capacity at a character boundary, and the two
// radio groups. A group is read by testing its buttons in order, never the last one: the last
// mode stands for every other state, also for a group with no button checked.
ConvertParams ReadConvertParams(const DialogControls& controls);

}  // namespace quorvan
