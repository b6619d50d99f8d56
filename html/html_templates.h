#pragma once

#include <cstddef>
#include <string_view>

// Every fixed text of the archive, as the CP932 bytes written. Pieces that surround inserted
// values are named after what they follow.
namespace quorvan::html {

// --- The frame page (index.html) ------------------------------------------------------------

// Pieced around its four inserted texts: forum name, room name (the two halves of the title,
// split by the full-width solidus ／), the tree page and the message file.
inline constexpr std::string_view kFramePageHead =
    "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-type\" "
    "CONTENT=\"text/html;charset=x-sjis\">\n<TITLE>";
inline constexpr std::string_view kFramePageSolidus = "\x81^";
inline constexpr std::string_view kFramePageAfterTitle =
    "</TITLE>\n</HEAD>\n<FRAMESET ROWS=\"40%,*\">\n<FRAME NAME=\"TREE\" SRC=\"";
inline constexpr std::string_view kFramePageAfterTree = "\">\n<FRAME NAME=\"MES\" SRC=\"";
inline constexpr std::string_view kFramePageTail = "\">\n</FRAMESET>\n</HTML>\n";
inline constexpr std::size_t kFramePageFixedBytes =
    kFramePageHead.size() + kFramePageSolidus.size() + kFramePageAfterTitle.size() +
    kFramePageAfterTree.size() + kFramePageTail.size();
static_assert(kFramePageFixedBytes == 205, "the frame page has 205 fixed bytes");

// --- Message files ---------------------------------------------------------------------------

// The head of a message file, written when the file is empty.
inline constexpr std::string_view kMessagePageHead =
    "<HTML>\n<HEAD>\n<STYLE TYPE=\"TEXT/CSS\">\n<!--\nTABLE{FONT-SIZE:10pt}\n"
    "A:link{TEXT-DECORATION:NONE;COLOR:BLUE}\nA:visited{TEXT-DECORATION:NONE;COLOR:BLUE}\n"
    ".F{COLOR:#FFFFFF}\n-->\n</STYLE>\n"
    "<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html;charset=x-sjis\">\n</HEAD>\n"
    "<BODY BGCOLOR=#FFFFFF TEXT=#000000>\n<A NAME=\"TOP\">\n";
static_assert(kMessagePageHead.size() == 306);

// The block head of a posting, around its five values: number, title, number in five digits,
// sender ID, date and time. Before the date: a space, さん and a full-width space.
inline constexpr std::string_view kBlockHeadAnchor = "<A NAME=\"";
inline constexpr std::string_view kBlockHeadAfterAnchor =
    "\">\n<TABLE WIDTH=100% BORDER=1 CELLPADDING=4 CELLSPACING=0>\n"
    "\t<TR><TD BGCOLOR=#0053A6 class=F WIDTH=99%>";
inline constexpr std::string_view kBlockHeadAfterTitle =
    "</TD><TD BGCOLOR=#0053A6 class=F WIDTH=1% NOWRAP ALIGN=right>No.";
inline constexpr std::string_view kBlockHeadAfterNumber =
    "</TD></TR>\n\t<TR><TD BGCOLOR=#DCDCDC COLSPAN=2>\n\t\t<B>";
inline constexpr std::string_view kBlockHeadAfterSender = "</B> \x82\xb3\x82\xf1\x81@";
inline constexpr std::string_view kBlockHeadTail = "\n";
static_assert(kBlockHeadAnchor.size() + kBlockHeadAfterAnchor.size() + kBlockHeadAfterTitle.size() +
                      kBlockHeadAfterNumber.size() + kBlockHeadAfterSender.size() +
                      kBlockHeadTail.size() ==
                  239,
              "a block head has 239 fixed bytes");

// Between the block head and the body; the cell before the body holds a full-width space.
inline constexpr std::string_view kBlockMiddle =
    "\t</TD></TR>\n\t<TR><TD COLSPAN=2>\n"
    "\t\t<TABLE WIDTH=100% BORDER=0 CELLPADDING=4 CELLSPACING=0><TR>\n"
    "\t\t\t<TD VALIGN=TOP WIDTH=64>\x81@</TD><TD VALIGN=TOP><BR>\n";
static_assert(kBlockMiddle.size() == 148);

// After the body: closes the block and links back to the page's top with △.
inline constexpr std::string_view kBlockTail =
    "\t\t\t</TD>\n\t\t</TR></TABLE>\n\t</TD></TR>\n</TABLE>\n"
    "<TABLE WIDTH=100% BORDER=0 CELLPADDING=4 CELLSPACING=0><TR><TD ALIGN=RIGHT "
    "class=\"bfont\">\n[ <A HREF=#TOP>\x81\xa2</A> ]\n</TD><TR></TABLE>\n";
static_assert(kBlockTail.size() == 178);

// Appended once to every message file when all postings are written.
inline constexpr std::string_view kMessagePageFoot =
    "<HR>\n<BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR>"
    "<BR><BR><BR><BR><BR><BR><BR><BR><BR>\n</BODY>\n</HTML>\n";
static_assert(kMessagePageFoot.size() == 142);

// --- Tree pages ------------------------------------------------------------------------------

// The head of every tree page, with the script F(i) that marks the clicked row's icon. It ends
// inside the link of the forum name to the folder above.
inline constexpr std::string_view kTreePageHead =
    "<HTML>\n<HEAD>\n<STYLE TYPE=\"TEXT/CSS\">\n<!--\nTABLE{FONT-SIZE:10pt}\n"
    "A:link{TEXT-DECORATION:NONE;COLOR:BLUE}\nA:visited{TEXT-DECORATION:NONE;COLOR:BLUE}\n"
    ".F{COLOR:#FFFFFF}\n-->\n</STYLE>\n"
    "<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html;charset=x-sjis\">\n"
    "<SCRIPT LANGUAGE=\"JavaScript\">\n<!--\nvar imgSrc;\nvar imgNo=-1;\nfunction F(i){\n"
    "if(navigator.appVersion.charAt(0)>= 4){\nif(imgNo!=-1)document.images[imgNo].src=imgSrc;\n"
    "imgSrc=document.images[i].src;\nimgNo=i;\n"
    "if(document.images[i].src.indexOf(\"root\")>=0)\n"
    "document.images[i].src=\"../../_image/rootmes4.gif\";\nelse\n"
    "document.images[i].src=\"../../_image/leafmes4.gif\";\n}}\n//-->\n</SCRIPT>\n</HEAD>\n"
    "<BODY BGCOLOR=#FFFFFF TEXT=#000000 TOPMARGIN=0>\n<TABLE WIDTH=100% BORDER=0 CELLSPACING=0>\n"
    "\t<TR>\n\t\t<TD BGCOLOR=#CAFFFF>\n\t\t\t<NOBR><A HREF=\"../\" TARGET=_parent>";
static_assert(kTreePageHead.size() == 791);

// The title line: forum name, this, room name, kTitleLineTail. A full-width space follows </A>.
inline constexpr std::string_view kTitleLineAfterForum = "</A>\x81@\n\t\t\t";
inline constexpr std::string_view kTitleLineTail = "</NOBR>\n</TR>";

// The navigation row of tree mode 0.
inline constexpr std::string_view kNavigationSinglePage = "</TABLE>\n";
// The navigation row of tree modes 1 and 2: previous link ←, current label, → next link.
inline constexpr std::string_view kNavigationHead = "<TR><TD BGCOLOR=#DCDCDC>";
inline constexpr std::string_view kNavigationLinkOpen = "<A HREF=\"";
inline constexpr std::string_view kNavigationLinkMiddle = "\">";
inline constexpr std::string_view kNavigationLinkClose = "</A>";
inline constexpr std::string_view kNavigationLeftArrow = "\x81\xa9";   // ←
inline constexpr std::string_view kNavigationRightArrow = "\x81\xa8";  // →
inline constexpr std::string_view kNavigationCurrentOpen = "<B>";
inline constexpr std::string_view kNavigationCurrentClose = "</B>";
inline constexpr std::string_view kNavigationTail = "</TD></TR></TABLE>\n";

// Page labels: YY年 and YY年MM月.
inline constexpr std::string_view kYearSign = "\x94N";      // 年
inline constexpr std::string_view kMonthSign = "\x8c\x8e";  // 月

// --- Tree rows -------------------------------------------------------------------------------

inline constexpr std::string_view kRowTableOpen = "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0>\n";
inline constexpr std::string_view kRowTableSplit =
    "</TABLE><TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0>\n";
inline constexpr std::string_view kRowTablesEnd = "</TABLE></BODY></HTML>\n";

inline constexpr std::string_view kRowOpen = "<TR><TD NOWRAP>\n";
inline constexpr std::string_view kGlyphCorner = "\x84\xa4";    // └
inline constexpr std::string_view kGlyphVertical = "\x84\xa0";  // │
inline constexpr std::string_view kGlyphTee = "\x84\xa5";       // ├
inline constexpr std::string_view kWhiteOpen = "<FONT COLOR=white>";
inline constexpr std::string_view kWhiteClose = "</FONT>";
inline constexpr std::string_view kRowIconOpen = "<IMG SRC=\"../../_image/";
inline constexpr std::string_view kRowIconClose = ".gif\"> <A HREF=\"";
inline constexpr std::string_view kRowAfterAnchor = "\" TARGET=\"MES\" onClick=\"F(";
inline constexpr std::string_view kRowAfterIndex = ")\">";
// Root: "NNNNN <B>title / sender</B></A> [ "; reply: "NNNNN title / sender</A> [ ".
inline constexpr std::string_view kRowRootTitleOpen = " <B>";
inline constexpr std::string_view kRowRootTitleClose = "</B>";
inline constexpr std::string_view kRowTitleSenderSeparator = " / ";
// A reply that repeats its parent's title shows コメント in its place.
inline constexpr std::string_view kRowComment = " \x83R\x83\x81\x83\x93\x83g / ";
inline constexpr std::string_view kRowLinkClose = "</A> [ ";
inline constexpr std::string_view kRowClose = " ]\n</TD></TR>\n";

inline constexpr std::string_view kIconRootInPeriod = "rootmes2";
inline constexpr std::string_view kIconRootOutside = "rootmes1";
inline constexpr std::string_view kIconReplyInPeriod = "leafmes2";
inline constexpr std::string_view kIconReplyOutside = "leafmes1";

}  // namespace quorvan::html
