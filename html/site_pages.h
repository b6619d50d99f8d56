#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"

namespace quorvan {

// One room of a forum page. Names are native text; the dates are CP932 "YY/MM/DD" (or the
// part of it the log gave), shown as they are.
struct ForumPageRoom {
    std::string roomNumber;  // the room's folder in the forum's folder
    std::string roomName;
    std::size_t postings = 0;
    std::string firstDate;
    std::string lastDate;
    // A row of an earlier page of this program, written again as it is (CP932); when set, the
    // fields above are not used.
    std::string keptRow;
};

// One forum of the site index. Names are native text.
struct SiteIndexForum {
    std::string goName;  // the forum's folder in the site folder
    std::string forumName;
    std::size_t rooms = 0;
    std::size_t postings = 0;
    std::string keptRow;  // as ForumPageRoom's
};

// One row of a list page this program wrote: the folder it links to (as its link gives it, a
// LinkPathSegment), the first count of the row (a forum page's postings, the site index's
// rooms) and the row's bytes, its LF included.
struct ListPageRow {
    std::string linkSegment;
    std::size_t count = 0;
    std::string bytes;
};

// Whether `page` is a list page of this program: it begins with the list pages' head.
bool IsOwnListPage(std::string_view page);

// The rows of a list page of this program, in page order; rows that do not have the form this
// program writes are passed over. Total.
std::vector<ListPageRow> ListPageRows(std::string_view page);

// A site index row's second count: the forum's postings. 0 if the row has none.
std::size_t SiteIndexRowPostings(std::string_view row);

// The folder name (native) that a LinkPathSegment stands for; false if it is not one.
bool FolderOfLinkSegment(const TextCodec& codec, std::string_view segment, std::string& native);

// A native text as the list pages show it: CP932, with the HTML conversion of titles
// (TextToHtml in field mode). A character that CP932 cannot hold becomes a character reference
// ("&#128512;"), as the archive writes names. Total.
std::string ListPageText(const TextCodec& codec, std::string_view native);

// A folder name (native) as a relative link's path segment: its UTF-8 bytes, every byte but
// the letters, digits and "-._~" written as %XX, as a browser reads a path on any page.
std::string LinkPathSegment(const TextCodec& codec, std::string_view native);

// The forum page: the forum's name, a link up to the site index, and a row per room that links
// to the room's index.html. CP932 bytes, LF line ends. Total.
std::string ForumPage(const TextCodec& codec, std::string_view forumName,
                      const std::vector<ForumPageRoom>& rooms);

// The site index: a row per forum that links to its forum page. Total.
std::string SiteIndexPage(const TextCodec& codec, const std::vector<SiteIndexForum>& forums);

}  // namespace quorvan
