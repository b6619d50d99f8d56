#include "html/archive_icons.h"

#include <array>

#include "archive_icon_bytes.h"

namespace quorvan {

std::span<const ArchiveIcon> ArchiveIcons() {
    static const auto kIcons = [] {
        std::array<ArchiveIcon, std::size(kArchiveIcons)> icons{};
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const ArchiveIconBytes& icon = kArchiveIcons[i];
            icons[i] = {icon.fileName, {reinterpret_cast<const char*>(icon.bytes), icon.size}};
        }
        return icons;
    }();
    return kIcons;
}

}  // namespace quorvan
