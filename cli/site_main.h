#pragma once

#include "cli/command_line.h"

namespace quorvan {

// The site part of quorvan-convert's --help text.
extern const char* const kSiteUsage;

// quorvan-convert --site: reads the list, converts every room into the site folder, writes the
// forum pages, the site index and the icons. Gives back the program's exit status.
int SiteMain(const char* programName, const CommandLine& line);

}  // namespace quorvan
