#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "html/archive_modes.h"
#include "platform/dialog_controls.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace quorvan {

// The parameter set of one run, fields in the order of the parameter string. Texts are native
// (as typed, not trimmed or escaped), each within its capacity in bytes. The capacities of the
// four names count the bytes of the name in CP932, as the archive holds it; the paths' count
// their native bytes, as the system takes them.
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
    // Named with their namespace: inside the struct, TreeMode and MessageMode are the fields.
    quorvan::TreeMode TreeMode = quorvan::TreeMode::kOnePage;
    quorvan::MessageMode MessageMode = quorvan::MessageMode::kOneFile;
};

// The length of the longest prefix of `native` that ends on a character boundary and whose CP932
// form (codec.ToCp932) has at most maxBytes bytes. A character that CP932 lacks counts with
// the bytes of the character reference that stands for it ("&#128512;" is 9 bytes), since that
// is what the archive holds.
std::size_t FitCp932(const TextCodec& codec, std::string_view native, std::size_t maxBytes);

// Reads the six edit controls and the two radio groups. Each name is read whole and cut to its
// capacity in CP932 bytes (FitCp932); each path is cut to its capacity in native bytes at a
// character boundary. A group is read by testing its buttons in order, never the last one: the
// last mode stands for every other state, also for a group with no button checked.
ConvertParams ReadConvertParams(const DialogControls& controls, const TextCodec& codec);

}  // namespace quorvan
