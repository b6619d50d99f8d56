#pragma once

#include <string>

#include "convert/conversion_run.h"

namespace quorvan {

// Says on standard error, after `programName`, which encoding a log that is not Shift-JIS was
// read in; how many of its characters have no Shift-JIS form and were written as 〓; where it
// stops being well-formed (byte offset and line) and how many malformed sequences were written
// as 〓; and how many characters were written as their nearest Shift-JIS form. Of a log read as
// Shift-JIS it says only, when the log is UTF-8 in the main, where it stops being UTF-8.
void ReportLogEncoding(const char* programName, const std::string& logPath,
                       const RunReport& report);

}  // namespace quorvan
