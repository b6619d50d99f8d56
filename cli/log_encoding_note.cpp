#include "cli/log_encoding_note.h"

#include <cstdio>

namespace quorvan {

void ReportLogEncoding(const char* programName, const std::string& logPath,
                       const RunReport& report) {
    if (report.logEncoding == LogEncoding::kShiftJis) {
        return;
    }
    std::fprintf(stderr, "%s: note: %s was read as %s and converted to Shift-JIS\n", programName,
                 logPath.c_str(), LogEncodingName(report.logEncoding));
    if (report.replacedCharacters > 0) {
        const auto count = static_cast<unsigned long long>(report.replacedCharacters);
        std::fprintf(stderr, "%s: note: %llu %s no Shift-JIS form and %s written as 〓\n",
                     programName, count, count == 1 ? "character has" : "characters have",
                     count == 1 ? "was" : "were");
    }
}

}  // namespace quorvan
