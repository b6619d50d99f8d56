#pragma once

#include <string_view>

// The fixed texts of a site's two kinds of list page, as the CP932 bytes written: the forum
// page (GO/index.html, the page a tree page's forum name links to as "../") and the site's
// index.html, which lists the forums. They share the tree pages' style sheet, title bar and
// navigation colour. Pieces that surround inserted values are named after what they follow.
namespace quorvan::html {

// Up to the page title.
inline constexpr std::string_view kListPageHead =
    "<HTML>\n<HEAD>\n<STYLE TYPE=\"TEXT/CSS\">\n<!--\nTABLE{FONT-SIZE:10pt}\n"
    "A:link{TEXT-DECORATION:NONE;COLOR:BLUE}\nA:visited{TEXT-DECORATION:NONE;COLOR:BLUE}\n"
    "-->\n</STYLE>\n"
    "<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html;charset=x-sjis\">\n<TITLE>";
// From the title to the title bar's text.
inline constexpr std::string_view kListPageAfterTitle =
    "</TITLE>\n</HEAD>\n<BODY BGCOLOR=#FFFFFF TEXT=#000000 TOPMARGIN=0>\n"
    "<TABLE WIDTH=100% BORDER=0 CELLSPACING=0>\n\t<TR>\n\t\t<TD BGCOLOR=#CAFFFF>\n\t\t\t<NOBR>";
// The forum page's title bar: a link up to the site's list, a full-width space, the forum name.
inline constexpr std::string_view kForumPageUpLink =
    "<A HREF=\"../index.html\">"
    "\x83\x74\x83\x48\x81\x5b\x83\x89\x83\x80\x88\xea\x97\x97"  // フォーラム一覧
    "</A>\x81\x40\n\t\t\t";
// フォーラム一覧: the site index's title and title bar.
inline constexpr std::string_view kSiteIndexTitle =
    "\x83\x74\x83\x48\x81\x5b\x83\x89\x83\x80\x88\xea\x97\x97";
// Closes the title bar and opens the list's table.
inline constexpr std::string_view kListPageAfterBar =
    "</NOBR></TD>\n\t</TR>\n</TABLE>\n<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=2>\n";

// The forum page's column heads: 番号 (room number), 会議室 (room), 発言数 (postings),
// 期間 (period).
inline constexpr std::string_view kForumPageColumns =
    "<TR><TD BGCOLOR=#DCDCDC NOWRAP>\x94\xd4\x8d\x86</TD>"
    "<TD BGCOLOR=#DCDCDC NOWRAP>\x89\xef\x8b\x63\x8e\xba</TD>"
    "<TD BGCOLOR=#DCDCDC NOWRAP ALIGN=RIGHT>\x94\xad\x8c\xbe\x90\x94</TD>"
    "<TD BGCOLOR=#DCDCDC NOWRAP>\x8a\xfa\x8a\xd4</TD></TR>\n";
// The site index's column heads: フォーラム (forum), GO, 会議室数 (rooms), 発言数 (postings).
inline constexpr std::string_view kSiteIndexColumns =
    "<TR><TD BGCOLOR=#DCDCDC NOWRAP>\x83\x74\x83\x48\x81\x5b\x83\x89\x83\x80</TD>"
    "<TD BGCOLOR=#DCDCDC NOWRAP>GO</TD>"
    "<TD BGCOLOR=#DCDCDC NOWRAP ALIGN=RIGHT>\x89\xef\x8b\x63\x8e\xba\x90\x94</TD>"
    "<TD BGCOLOR=#DCDCDC NOWRAP ALIGN=RIGHT>\x94\xad\x8c\xbe\x90\x94</TD></TR>\n";

// One row: cells opened by kListRowOpen, kListCell or kListCellRight, each cell closed by the
// next; a link's address is the folder's name followed by kListLinkTarget.
inline constexpr std::string_view kListRowOpen = "<TR><TD NOWRAP>";
inline constexpr std::string_view kListCell = "</TD><TD NOWRAP>";
inline constexpr std::string_view kListCellRight = "</TD><TD NOWRAP ALIGN=RIGHT>";
inline constexpr std::string_view kListLinkOpen = "<A HREF=\"";
inline constexpr std::string_view kListLinkTarget = "/index.html\">";
inline constexpr std::string_view kListLinkClose = "</A>";
inline constexpr std::string_view kListRowClose = "</TD></TR>\n";
// Between the first and the last date of a room: a full-width tilde with a space either side.
inline constexpr std::string_view kListDateRange = " \x81\x60 ";

inline constexpr std::string_view kListPageTail = "</TABLE></BODY></HTML>\n";

}  // namespace quorvan::html
