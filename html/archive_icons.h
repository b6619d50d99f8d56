#pragma once

#include <span>
#include <string_view>

namespace quorvan {

// One of the tree icons that the archive's pages show from ../../_image/ (relative to the
// output folder): its file name and its bytes.
struct ArchiveIcon {
    std::string_view fileName;
    std::string_view bytes;
};

// The six icons, carried in the program (taken from examples/_image/ when it is built), in this
// order: rootmes1, rootmes2, rootmes4, leafmes1, leafmes2, leafmes4, each a .gif. The command
// line's --icons and the dialogs' offer write them.
std::span<const ArchiveIcon> ArchiveIcons();

}  // namespace quorvan
