#pragma once

#include <string>
#include <string_view>

#include "convert/convert_params.h"
#include "html/output_path.h"

namespace quorvan {

struct DialogServices;

// The folder the archive's tree pages take their icons from: ../../_image from the output
// folder, the ".." steps taken on the path's text as a browser takes them on a page's address
// (above the root they stay at the root). `outputFolder` is absolute (native); the result has no
// trailing separator. On Windows both separators count, and a drive ("C:\") or a share
// ("\\server\share\") is the root.
std::string ArchiveIconFolder(std::string_view outputFolder, PathStyle style);

// After a run that wrote its archive into params.OutputFolder: when the icon folder lacks any of
// the six icons (html/archive_icons.h), asks whether to write them there, a question of its own.
// On yes, and only then, creates that folder if it is missing (not the folders above it) and
// writes each missing icon as a new file: an existing file, folder or link of an icon's name is
// never opened, the icons that are there are kept, and an icon that cannot be written whole is
// deleted again. The folder and the icons go through the run's ownership check (no icon name may
// name the log). Then says where the icons went, and which could not be written and why. Asks
// nothing when every icon is there or the output folder has no absolute path. Nothing is stored:
// the answer is the user's each time.
void OfferArchiveIcons(const DialogServices& services, const ConvertParams& params);

}  // namespace quorvan
