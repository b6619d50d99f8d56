/*
 * Builds a site's two list pages as CP932 bytes, and reads such pages back so that their rows can
 * be carried into a new page. Both directions share the markup pieces of the site templates:
 * ListPageRows cuts at the strings that ForumPage and SiteIndexPage put around the values, so a
 * change of row layout has to be made on both sides. Native names go through ListPageText to be
 * shown and through LinkPathSegment to be linked; FolderOfLinkSegment undoes the latter. No state
 * is kept between calls.
 */
#include "html/site_pages.h"

#include "html/decimal.h"
#include "html/site_templates.h"
#include "html/text_to_html.h"
#include "platform/utf8.h"

namespace quorvan {

namespace {

// The length of the character at the start of `native` (at least 1 byte), as the codec
// divides native text.
std::size_t FirstCharacterLength(const TextCodec& codec, std::string_view native) {
    // Tries cuts from 1 byte upward; the first that FitNative leaves as it is ends the character.
    // If none does, the whole text counts as one character, so ListPageText's loop still moves on.
    for (std::size_t length = 1; length < native.size(); ++length) {
        if (codec.FitNative(native, length) == length) {
            return length;
        }
    }
    return native.size();
}

void AppendCount(std::string& out, std::size_t count) {
    // A count beyond 32 bits cannot come from a log of five-digit posting numbers; shown whole.
    if (count > UINT32_MAX) {
        out += std::to_string(count);
        return;
    }
    AppendDecimal(out, static_cast<std::uint32_t>(count), 1);
}

void AppendListPageHead(std::string& page, std::string_view title) {
    page += html::kListPageHead;
    page += title;
    page += html::kListPageAfterTitle;
}

}  // namespace

std::string ListPageText(const TextCodec& codec, std::string_view native) {
    // The conversion reads CP932 (its double-byte test must see CP932 lead bytes), and the
    // reference that stands for a character CP932 lacks must not be converted again: the text
    // goes through in runs of characters that CP932 holds, and the others one by one.
    std::string out;
    // Characters gather here rather than being converted singly because TextToHtml looks across
    // them: a link shows only in the five bytes "http:", and "&nbsp;" depends on the space before.
    std::string run;
    std::string cp932;
    while (!native.empty()) {
        const std::size_t length = FirstCharacterLength(codec, native);
        const std::string_view character = native.substr(0, length);
        if (codec.TryToCp932(character, cp932)) {
            run += cp932;
        } else {
            // The gathered run goes out first to keep the order. The reference is then appended as
            // it is: TextToHtml would turn the '&' of "&#128512;" into "&#38;".
            TextToHtml(run, kFieldMode, out);
            run.clear();
            out += codec.ToCp932(character);
        }
        native.remove_prefix(length);
    }
    TextToHtml(run, kFieldMode, out);
    return out;
}

std::string LinkPathSegment(const TextCodec& codec, std::string_view native) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string segment;
    // Escapes UTF-8 bytes, not characters: a space gives "%20", and a character of three UTF-8
    // bytes gives three escapes.
    for (const char byte : Utf16ToUtf8(codec.ToUtf16(native))) {
        // A plain char may be negative from 0x80 on, and the shift below would then index outside
        // kHex.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            segment += byte;
        } else {
            segment += '%';
            segment += kHex[c >> 4];
            segment += kHex[c & 0x0F];
        }
    }
    return segment;
}

std::string ForumPage(const TextCodec& codec, std::string_view forumName,
                      const std::vector<ForumPageRoom>& rooms) {
    const std::string forum = ListPageText(codec, forumName);
    std::string page;
    AppendListPageHead(page, forum);
    page += html::kForumPageUpLink;
    page += forum;
    page += html::kListPageAfterBar;
    page += html::kForumPageColumns;
    for (const ForumPageRoom& room : rooms) {
        // A kept row is finished markup with its own closing tags and LF; converting it again
        // would escape its tags.
        if (!room.keptRow.empty()) {
            page += room.keptRow;
            continue;
        }
        page += html::kListRowOpen;
        page += ListPageText(codec, room.roomNumber);
        page += html::kListCell;
        page += html::kListLinkOpen;
        page += LinkPathSegment(codec, room.roomNumber);
        page += html::kListLinkTarget;
        page += ListPageText(codec, room.roomName);
        page += html::kListLinkClose;
        // ListPageRows takes the first right-aligned cell as the row's count, so none may come
        // before the postings.
        page += html::kListCellRight;
        AppendCount(page, room.postings);
        page += html::kListCell;
        page += room.firstDate;
        page += html::kListDateRange;
        page += room.lastDate;
        page += html::kListRowClose;
    }
    page += html::kListPageTail;
    return page;
}

std::string SiteIndexPage(const TextCodec& codec, const std::vector<SiteIndexForum>& forums) {
    std::string page;
    AppendListPageHead(page, html::kSiteIndexTitle);
    page += html::kSiteIndexTitle;
    page += html::kListPageAfterBar;
    page += html::kSiteIndexColumns;
    for (const SiteIndexForum& forum : forums) {
        if (!forum.keptRow.empty()) {
            page += forum.keptRow;
            continue;
        }
        page += html::kListRowOpen;
        page += html::kListLinkOpen;
        page += LinkPathSegment(codec, forum.goName);
        page += html::kListLinkTarget;
        page += ListPageText(codec, forum.forumName);
        page += html::kListLinkClose;
        page += html::kListCell;
        page += ListPageText(codec, forum.goName);
        // Rooms must precede postings: ListPageRows reads right-aligned cell 0 and
        // SiteIndexRowPostings cell 1.
        page += html::kListCellRight;
        AppendCount(page, forum.rooms);
        page += html::kListCellRight;
        AppendCount(page, forum.postings);
        page += html::kListRowClose;
    }
    page += html::kListPageTail;
    return page;
}

namespace {

// The decimal number that `text` begins with, and where it ends; 0 if none.
std::size_t LeadingCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Stops before count * 10 + 9 could pass SIZE_MAX, so an overlong number yields its
        // leading digits instead of wrapping.
        if (c < '0' || c > '9' || count > SIZE_MAX / 10 - 9) {
            break;
        }
        count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    return count;
}

// The count of the `nth` right-aligned cell of a row (from 0), or 0.
std::size_t RightCellCount(std::string_view row, int nth) {
    std::size_t at = 0;
    // Each round steps past one cell opening: in a row with the counts 12 and 345, nth 0 gives 12
    // and nth 1 gives 345.
    for (int i = 0; i <= nth; ++i) {
        at = row.find(html::kListCellRight, at);
        if (at == std::string_view::npos) {
            return 0;
        }
        at += html::kListCellRight.size();
    }
    return LeadingCount(row.substr(at));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

bool IsOwnListPage(std::string_view page) {
    // substr stops at the page's end, so a page shorter than the head compares unequal.
    return page.substr(0, html::kListPageHead.size()) == html::kListPageHead;
}

std::vector<ListPageRow> ListPageRows(std::string_view page) {
    std::vector<ListPageRow> rows;
    std::size_t at = 0;
    // The column heads open with a different cell tag, so this search does not take them for a
    // row.
    while ((at = page.find(html::kListRowOpen, at)) != std::string_view::npos) {
        const std::size_t end = page.find(html::kListRowClose, at);
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view row = page.substr(at, end + html::kListRowClose.size() - at);
        // Moves on before the row is judged, so that the `continue` below cannot meet the same row
        // again.
        at += row.size();
        const std::size_t link = row.find(html::kListLinkOpen);
        const std::size_t target = row.find(html::kListLinkTarget);
        // Without both pieces in this order the segment length computed below would wrap.
        if (link == std::string_view::npos || target == std::string_view::npos || target < link) {
            continue;
        }
        ListPageRow kept;
        kept.linkSegment = std::string(row.substr(link + html::kListLinkOpen.size(),
                                                  target - link - html::kListLinkOpen.size()));
        kept.count = RightCellCount(row, 0);
        kept.bytes = std::string(row);
        rows.push_back(std::move(kept));
    }
    return rows;
}

std::size_t SiteIndexRowPostings(std::string_view row) {
    return RightCellCount(row, 1);
}

bool FolderOfLinkSegment(const TextCodec& codec, std::string_view segment, std::string& native) {
    std::string utf8;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            utf8 += segment[i];
            continue;
        }
        // Both digits must lie inside the segment: "%4" and "%4G" are refused.
        if (i + 2 >= segment.size() || HexValue(segment[i + 1]) < 0 ||
            HexValue(segment[i + 2]) < 0) {
            return false;
        }
        utf8 += static_cast<char>(HexValue(segment[i + 1]) * 16 + HexValue(segment[i + 2]));
        i += 2;
    }
    // Converted only once all bytes are decoded, since one character may be spread over several
    // escapes.
    std::u16string utf16;
    if (!Utf8ToUtf16(utf8, utf16)) {
        return false;
    }
    native = codec.FromUtf16(utf16);
    // Tested after decoding, because "%2F" becomes '/' and "%2E%2E" becomes "..": only a single
    // folder name passes. A name refused here has already been stored in `native`, so callers must
    // go by the result.
    return !native.empty() && native.find('/') == std::string::npos &&
           native.find('\\') == std::string::npos && native != "." && native != "..";
}

}  // namespace quorvan
