#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "html/byte_buffer.h"

namespace quorvan {

// Titles and sender IDs: text that stands inside a table cell. No colour tags are written.
inline constexpr int kFieldMode = 0;
// Posting bodies: quoted passages are coloured green and links carry the body's link class.
inline constexpr int kBodyMode = 2;

// Replaces `text` (CP932 bytes, no NUL) with its HTML form in `mode` (kFieldMode or kBodyMode).
// A text without LF, '"', '&', '<' or '>' is left exactly as it is. Otherwise special bytes
// become "&#NN;", line ends "<br>\n" (or vanish where a short line continues a long quoted one),
// runs of spaces alternate "&nbsp;" and " ", "http:" URLs become links while the link budget
// lasts, and in body mode quoted lines are wrapped in colour tags. Total: every input has an
// output and there is no failure result.
void TextToHtml(std::string& text, int mode);

// The same conversion of `in`, appended to `out` (which keeps what it held). `in` must not view
// into `out`. Lets a writer compose a block without an extra copy of the text.
void TextToHtml(std::string_view in, int mode, std::string& out);

// The same conversion appended to `out`, which first makes room for it, so the conversion
// itself never allocates: room already there for TextToHtmlLengthBound, or else TextToHtmlBound
// bytes reserved. When that room cannot be had, nothing is appended and
// `out` is marked out of memory (CByteBuffer::OutOfMemory), which the writer reports.
void TextToHtml(std::string_view in, int mode, CByteBuffer& out);

// An upper bound, counting a terminating NUL, of the size of TextToHtml's output for `text` in
// `mode`: S + 6 * A + 773, where S counts each byte once, each special byte 5 more, and in body
// mode the colour tags that the lines' quote marks could need, and A counts 1 plus the
// "other byte, then space" pairs that could each become "&nbsp;". Output never exceeds it.
std::size_t TextToHtmlBound(std::string_view text, int mode);

// The conversion of one text handed over in parts, each cut anywhere (inside a character, a
// link, a line or its line end): the parts' outputs together are exactly TextToHtml's output for
// the whole text, as long as that text holds a special byte (a posting's body, whose every line
// ends with LF, does). A step that needs bytes of the next part waits for them: at most a few
// hundred bytes (a URL that may still become a link) are held from one part to the next, so
// memory does not grow with the text. Total, like TextToHtml; when `out` cannot make room for a
// part, nothing is appended and `out` is marked out of memory, which the caller reports (the
// conversion is then over). One owner, reused text after text.
class CTextToHtmlParts {
  public:
    // The most bytes held back from one part for the next: a URL shorter than the link budget.
    static constexpr std::size_t kHeldBytes = 640;

    // Where the conversion stands between two parts.
    struct State {
        std::size_t at = 0;         // the text's bytes converted so far
        std::size_t lineStart = 0;  // where the line being converted began, counted like `at`
        std::size_t linkTotal = 0;  // the bytes links have added so far
        bool atLineStart = true;
        bool inQuote = false;
        bool hardSpace = true;  // the next space of a run is written "&nbsp;"
        bool inUrl = false;     // a URL written as plain text runs on into the next part
    };

    explicit CTextToHtmlParts(int mode) : m_mode(mode) {}

    // Starts a new text.
    void Begin();
    // Appends the conversion of `part`, the text's next bytes, as far as it can be decided.
    void Add(std::string_view part, CByteBuffer& out);
    // The text is whole: appends the conversion of the bytes held back and what ends it.
    void Finish(CByteBuffer& out);

  private:
    int m_mode;
    State m_state;
    char m_held[kHeldBytes];
    std::size_t m_heldSize = 0;
};

// TextToHtmlBound's largest value for any text of `length` bytes in either mode, found without
// reading the text: 29 * length + 806 (SIZE_MAX when that does not fit).
std::size_t TextToHtmlLengthBound(std::size_t length);

}  // namespace quorvan
