#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_params.h"
#include "platform/text_codec.h"

namespace quorvan {

// The list of a site is UTF-8 text, one room a line, five or seven fields split by TABs:
//   FORUM  GO  ROOM-NUMBER  ROOM-NAME  LOG  [TREE-DIGIT  MESSAGE-DIGIT]
// Empty lines and lines that begin with '#' are passed over; a line may end in CR LF, and the
// text may begin with a byte order mark.

// A mode digit as the command line gives it: exactly one digit from 0 to `last`. False
// otherwise, `value` unchanged.
bool ParseModeDigit(std::string_view text, int last, int& value);

// One room of a site list: the line it stands on and the parameter set of its run (native
// texts; OutputFolder is SITE/GO/ROOM-NUMBER).
struct SiteRoom {
    int line = 0;  // from 1
    ConvertParams params;
};

// Reads a site list. `listFolderPrefix` is the prefix of the list file's folder (ending in a
// separator, or empty for the current folder): a relative LOG is taken from there.
// `sitePrefix` is the site folder's prefix. Rooms without digits take `treeMode` and
// `messageMode`. Every line is checked before anything is used: the fields, the digits, the
// names within the capacities of a run (counted in CP932 as the run counts them; too long is
// refused, never cut), and the GO name and room number, which become folders: neither may be
// empty, "." or "..", hold a separator ('/' or '\'), a NUL or another control character, nor
// name the site's _image or a list page (index.html); no two lines may name the same folder
// (letter case aside), and the lines of one GO name must agree on the forum name. Returns
// false with one message per fault in `problems` ("line N: ...", in the process catalog's
// language); `rooms` holds the rooms of a list without faults.
bool ReadSiteList(std::string_view text, std::string_view listFolderPrefix,
                  std::string_view sitePrefix, int treeMode, int messageMode,
                  const TextCodec& codec, std::vector<SiteRoom>& rooms,
                  std::vector<std::string>& problems);

}  // namespace quorvan
