#pragma once

namespace quorvan {

// The site part of quorvan-convert's --help text.
extern const char* const kSiteUsage;

// Whether the command line asks for a site (--site before any "--").
bool IsSiteCommandLine(int argc, char** argv);

// quorvan-convert --site: reads the list, converts every room into the site folder, writes the
// forum pages, the site index and the icons. Gives back the program's exit status.
int SiteMain(const char* programName, int argc, char** argv);

}  // namespace quorvan
