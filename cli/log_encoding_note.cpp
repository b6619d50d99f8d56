/*
 * Turns what a conversion recorded in its RunReport into notes on standard error. A log read as
 * Shift-JIS gets one note at most; for another encoding the note naming it comes first, then up to
 * three more, each written when its count is above zero. The place of the first malformed sequence
 * is taken out once at the top and shared by the two notes that print it. Nothing is returned and
 * the report is not changed, so the notes have no effect on the exit status.
 */
#include "cli/log_encoding_note.h"

#include <cstdio>

#include "i18n/message_catalog.h"

namespace quorvan {

namespace {

// The encoding without its byte-order mark, as a malformed sequence is malformed in it.
const char* EncodingFamily(LogEncoding encoding) {
    // There is no default case, so a compiler that checks switches can point at an encoding added
    // later; until it gets a case it would be called UTF-8.
    switch (encoding) {
        case LogEncoding::kUtf16Le:
        case LogEncoding::kUtf16LeNoBom:
            return "UTF-16LE";
        case LogEncoding::kUtf16Be:
        case LogEncoding::kUtf16BeNoBom:
            return "UTF-16BE";
        case LogEncoding::kShiftJis:
        case LogEncoding::kUtf8:
        case LogEncoding::kUtf8Bom:
            break;
    }
    return "UTF-8";
}

}  // namespace

void ReportLogEncoding(const char* programName, const std::string& logPath,
                       const RunReport& report) {
    // Both numbers are 0 when no malformed place was recorded; the notes that print them test
    // firstMalformed first, so that 0 is not shown as a place.
    const unsigned long long offset = report.firstMalformed ? report.firstMalformed->offset : 0;
    const unsigned long long line = report.firstMalformed ? report.firstMalformed->line : 0;
    if (report.logEncoding == LogEncoding::kShiftJis) {
        if (report.firstMalformed) {
            std::fprintf(stderr,
                         Tr("%s: note: %s was read as Shift-JIS: it looks like UTF-8 but is not "
                            "well-formed UTF-8 from byte offset %llu (line %llu) on\n"),
                         programName, logPath.c_str(), offset, line);
        }
        return;
    }
    std::fprintf(stderr, Tr("%s: note: %s was read as %s and converted to Shift-JIS\n"),
                 programName, logPath.c_str(), LogEncodingName(report.logEncoding));
    // Singular and plural are separate whole sentences for the translator, with the same arguments
    // in the same order, so one argument list serves both.
    if (report.replacedCharacters > 0) {
        const auto count = static_cast<unsigned long long>(report.replacedCharacters);
        std::fprintf(stderr,
                     count == 1 ? Tr("%s: note: %llu character has no Shift-JIS form and was "
                                     "written as 〓\n")
                                : Tr("%s: note: %llu characters have no Shift-JIS form and were "
                                     "written as 〓\n"),
                     programName, count);
    }
    if (report.malformedSequences > 0 && report.firstMalformed) {
        const auto count = static_cast<unsigned long long>(report.malformedSequences);
        std::fprintf(stderr,
                     count == 1 ? Tr("%s: note: %s is not well-formed %s from byte offset %llu "
                                     "(line %llu) on: %llu malformed sequence was written as 〓\n")
                                : Tr("%s: note: %s is not well-formed %s from byte offset %llu "
                                     "(line %llu) on: %llu malformed sequences were written as "
                                     "〓\n"),
                     programName, logPath.c_str(), EncodingFamily(report.logEncoding), offset, line,
                     count);
    }
    if (report.nearestFormCharacters > 0) {
        const auto count = static_cast<unsigned long long>(report.nearestFormCharacters);
        std::fprintf(stderr,
                     count == 1 ? Tr("%s: note: %llu character was written as its nearest "
                                     "Shift-JIS form (¥ as \\, ‾ as ~)\n")
                                : Tr("%s: note: %llu characters were written as their nearest "
                                     "Shift-JIS form (¥ as \\, ‾ as ~)\n"),
                     programName, count);
    }
}

}  // namespace quorvan
