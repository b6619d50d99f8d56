// Converts the input in field mode and in body mode. Oracles: a text without a special byte comes
// back unchanged, the output fits TextToHtmlBound, the in-place, appending and buffer forms agree,
// a text with one converted in parts of 1 to 64 bytes (the size from its first byte) gives the
// same bytes, and no NUL appears that the input did not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "html/text_to_html.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool HasSpecialByte(std::string_view text) {
    return text.find_first_of(std::string_view("\n\"&<>", 5)) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool inputHasNul = input.find('\0') != std::string_view::npos;
    for (const int mode : {quorvan::kFieldMode, quorvan::kBodyMode}) {
        std::string text(input);
        quorvan::TextToHtml(text, mode);
        if (!HasSpecialByte(input)) {
            Check(text == input);
        }
        Check(text.size() + 1 <= quorvan::TextToHtmlBound(input, mode));
        Check(quorvan::TextToHtmlBound(input, mode) <= quorvan::TextToHtmlLengthBound(size));
        Check(inputHasNul || text.find('\0') == std::string::npos);

        std::string appended = "<";
        quorvan::TextToHtml(input, mode, appended);
        Check(appended.size() == text.size() + 1 &&
              appended.compare(1, std::string::npos, text) == 0);

        quorvan::CByteBuffer buffer;
        buffer.Append('<');
        quorvan::TextToHtml(input, mode, buffer);
        Check(!buffer.OutOfMemory() && buffer.View() == appended);

        // With room for the bound by length already there, the exact bound is not counted.
        quorvan::CByteBuffer roomy;
        roomy.Append('<');
        Check(roomy.Reserve(quorvan::TextToHtmlLengthBound(size)));
        quorvan::TextToHtml(input, mode, roomy);
        Check(!roomy.OutOfMemory() && roomy.View() == appended);

        if (HasSpecialByte(input)) {
            const std::size_t partSize = size > 0 ? 1 + data[0] % 64 : 1;
            quorvan::CTextToHtmlParts parts(mode);
            parts.Begin();
            quorvan::CByteBuffer inParts;
            inParts.Append('<');
            for (std::size_t at = 0; at < size; at += partSize) {
                parts.Add(input.substr(at, partSize), inParts);
            }
            parts.Finish(inParts);
            Check(!inParts.OutOfMemory() && inParts.View() == appended);
        }
    }
    return 0;
}
