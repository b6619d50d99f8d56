#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_run.h"
#include "convert/convert_params.h"
#include "convert/site_list.h"
#include "platform/file_system.h"
#include "platform/run_ui.h"
#include "platform/text_codec.h"

namespace quorvan {

// A site: many rooms of many forums converted in one go into one folder, laid out as the
// archive's pages expect it:
//   SITE/_image/                  the tree icons (written by the front end)
//   SITE/index.html               the forums, each linking to its forum page
//   SITE/GO/index.html            a forum's rooms, each linking to its archive
//   SITE/GO/ROOM-NUMBER/          one room's archive, as a single run writes it
//
enum class SiteOutcome {
    kWritten,     // every room and both kinds of list page were written
    kSomeFailed,  // some room or page failed (each was reported); the others were written
    kDeclined,    // the deletion was declined: nothing was changed
    // Nothing was asked or changed: a room folder holds a file that the site reads (another
    // room's log, or a file of `kept`), which emptying the folder would delete (each reported).
    kRefused,
    kInterrupted,  // the user asked to stop; no list page was written after that
};

// How one room of a site ended.
struct SiteRoomResult {
    RunOutcome outcome = RunOutcome::kFailed;
    RunReport report;  // its postings and dates for kWritten
};

// Converts every room of `rooms` into the site folder of `sitePrefix`, then writes a forum page
// for every GO name with a written room (listing its written rooms) and the site index (listing
// those forums); each page is written to a temporary file and renamed over the old one.
// First, before anything is written, refuses a room folder that holds another room's log or a
// file of `kept` (the list, say): the single run spares only its own log. Then through `ui` (the
// run's deletion question, naming every room folder that holds files); any answer but Yes changes
// nothing. The site folder, the GO folders and the room folders are created where missing. Each
// room is a RunConversion with the run's own rules; its messages come through `ui` prefixed with
// its line and folder, and its completion question is answered Cancel. A room that fails does not
// stop the others. `results` gets one entry per room.
SiteOutcome RunSite(const std::vector<SiteRoom>& rooms, std::string_view sitePrefix, FileSystem& fs,
                    RunUi& ui, const TextCodec& codec, std::vector<SiteRoomResult>& results,
                    const std::vector<std::string>& kept = {}, const RunExtras& extras = {});

// The user interface a site gives each room's run, over the site's own `site`: messages go to
// `site` prefixed with `label`; the deletion question is answered Yes only when
// `deletionAllowed` (the site's own question covered the folder), the completion question No;
// any other question is shown to `site` as a plain message and answered No or Cancel, never Yes.
std::unique_ptr<RunUi> MakeRoomUi(RunUi& site, std::string label, bool deletionAllowed);

}  // namespace quorvan
