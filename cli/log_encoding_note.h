#pragma once

#include <string>

#include "convert/conversion_run.h"

namespace quorvan {

// Says on standard error, after `programName`, which encoding a log that is not Shift-JIS was
// read in, and how many of its characters have no Shift-JIS form and were written as 〓. Says
// nothing of a Shift-JIS log.
void ReportLogEncoding(const char* programName, const std::string& logPath,
                       const RunReport& report);

}  // namespace quorvan
