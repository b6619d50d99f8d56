#include "html/text_to_html.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/shift_jis.h"

namespace quorvan {

namespace {

// What the converter needs to know of a byte, looked up once per byte.
enum ByteClass : unsigned char {
    kSpecial = 1 << 0,  // LF, '"', '&', '<', '>': the bytes that make a text need converting
    kUrl = 1 << 1,      // may continue a URL after "http:"
    kLead = 1 << 2,     // opens a CP932 double-byte character
    kTrail = 1 << 3,    // may close a CP932 double-byte character
    kPlain = 1 << 4,    // copied as it is, with nothing to look at: not special, space, 'h' or lead
};

// 1 for the special bytes LF, '"', '&', '<' and '>', else 0. A sum of compares, which a loop
// that counts special bytes turns into vector code (a table lookup or a chain of "or"s does not).
constexpr unsigned SpecialByteCount(unsigned char b) {
    return static_cast<unsigned>(b == '\n') + static_cast<unsigned>(b == '"') +
           static_cast<unsigned>(b == '&') + static_cast<unsigned>(b == '<') +
           static_cast<unsigned>(b == '>');
}

constexpr std::array<unsigned char, 256> MakeByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned c = 0;
        if (SpecialByteCount(static_cast<unsigned char>(b)) != 0) {
            c |= kSpecial;
        }
        if ((b >= 0x61 && b <= 0x7A) || (b >= 0x3F && b <= 0x5A) || b == 0x21 ||
            (b >= 0x23 && b <= 0x26) || (b >= 0x2A && b <= 0x3B) || b == 0x3D || b == 0x5E ||
            b == 0x5F || b == 0x7E) {
            c |= kUrl;
        }
        if (IsCp932LeadByte(static_cast<unsigned char>(b))) {
            c |= kLead;
        }
        if (IsCp932TrailByte(static_cast<unsigned char>(b))) {
            c |= kTrail;
        }
        if ((c & (kSpecial | kLead)) == 0 && b != ' ' && b != 'h') {
            c |= kPlain;
        }
        classes[b] = static_cast<unsigned char>(c);
    }
    return classes;
}

constexpr std::array<unsigned char, 256> kByteClasses = MakeByteClasses();

#if defined(__SSE2__)
// The lanes of `v` that hold a special byte (LF, '"', '&', '<' or '>'), all ones; the others
// zero.
__m128i SpecialLanes(__m128i v) {
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))));
}

__m128i Load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

constexpr std::string_view kQuoteOpen = "<FONT COLOR=#008000>";
constexpr std::string_view kQuoteClose = "</FONT>";
constexpr std::string_view kLineBreak = "<br>\n";
constexpr std::string_view kHardSpace = "&nbsp;";
constexpr std::string_view kLinkScheme = "http:";
constexpr std::string_view kLinkHead = "<a href=\"";
constexpr std::string_view kFieldLinkTail = "\" target=_top>";
constexpr std::string_view kBodyLinkTail = "\" target=_top class=\"A\">";
constexpr std::string_view kLinkEnd = "</a>";

// Links stop once the bytes they add reach this total, which keeps every output within
// TextToHtmlBound.
constexpr std::size_t kLinkBudget = 640;
constexpr std::size_t kBoundConstant = 773;
// A quoted line must be at least this long before a short line after it may continue it.
constexpr std::size_t kJoinMinLineLength = 74;

constexpr unsigned char kSjisPrefix = 0x81;      // first byte of the full-width symbols below
constexpr unsigned char kFullWidthSpace = 0x40;  // 0x81 0x40
constexpr unsigned char kFullWidthGt = 0x84;     // 0x81 0x84, the full-width quote mark

// A byte view that reads positions past the end as -1, which matches no byte.
class CBytes {
  public:
    explicit CBytes(std::string_view text) : m_text(text) {}
    int At(std::size_t i) const {
        return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : -1;
    }
    bool Is(std::size_t i, unsigned char cls) const {
        const int b = At(i);
        return b >= 0 && (kByteClasses[static_cast<std::size_t>(b)] & cls) != 0;
    }

  private:
    std::string_view m_text;
};

bool HasSpecialByte(std::string_view text) {
#if defined(__SSE2__)
    std::size_t p = 0;
    for (; p + 16 <= text.size(); p += 16) {
        if (_mm_movemask_epi8(SpecialLanes(Load16(text.data() + p))) != 0) {
            return true;
        }
    }
    text.remove_prefix(p);
#endif
    for (const char ch : text) {
        if ((kByteClasses[static_cast<unsigned char>(ch)] & kSpecial) != 0) {
            return true;
        }
    }
    return false;
}

// A line is quoted when it starts with '>' or with the full-width quote mark.
bool HasQuoteMark(const CBytes& bytes, std::size_t lineStart) {
    return bytes.At(lineStart) == '>' ||
           (bytes.At(lineStart) == kSjisPrefix && bytes.At(lineStart + 1) == kFullWidthGt);
}

// Whether the LF at `p` only wraps a long quoted line before its last one or two double-byte
// characters, so that the short remainder belongs to the line. A full-width space or quote mark
// there starts a line of its own.
// `lineLength` counts the line's bytes before the LF.
bool JoinsNextLine(const CBytes& bytes, std::size_t p, std::size_t lineLength, bool inQuote) {
    if (!inQuote || lineLength < kJoinMinLineLength || !bytes.Is(p + 1, kLead)) {
        return false;
    }
    if (bytes.At(p + 1) == kSjisPrefix &&
        (bytes.At(p + 2) == kFullWidthSpace || bytes.At(p + 2) == kFullWidthGt)) {
        return false;
    }
    if (bytes.At(p + 3) == '\n') {
        return true;
    }
    return bytes.Is(p + 3, kLead) &&
           !(bytes.At(p + 3) == kSjisPrefix && bytes.At(p + 4) == kFullWidthSpace) &&
           bytes.At(p + 5) == '\n';
}

// The length of the URL at `p`, which starts with "http:", and the URL bytes that follow it.
std::size_t UrlLength(const CBytes& bytes, std::size_t p) {
    std::size_t end = p + kLinkScheme.size();
    while (bytes.Is(end, kUrl)) {
        ++end;
    }
    return end - p;
}

// Writes into room that was reserved for TextToHtmlBound bytes, which no output exceeds.
class CWriter {
  public:
    CWriter(char* at, std::size_t room) : m_at(at), m_end(at + room) {}
    void Put(std::string_view bytes) {
        assert(bytes.size() <= static_cast<std::size_t>(m_end - m_at));
        std::memcpy(m_at, bytes.data(), bytes.size());
        m_at += bytes.size();
    }
    void Put(char byte) {
        assert(m_at < m_end);
        *m_at++ = byte;
    }
    char* End() const { return m_at; }

  private:
    char* m_at;
    [[maybe_unused]] char* m_end;
};

using State = CTextToHtmlParts::State;

// 1 for the bytes that end a run of bytes copied as they are: the special bytes, the space and
// 'h' (which may start a link). All but 'h' lie below 0x40, so they are never the second byte
// of a double-byte character: where one is found, a character starts.
constexpr std::array<unsigned char, 256> MakeRunStops() {
    std::array<unsigned char, 256> stops{};
    for (unsigned b = 0; b < 256; ++b) {
        stops[b] = SpecialByteCount(static_cast<unsigned char>(b)) != 0 || b == ' ' || b == 'h';
    }
    return stops;
}

constexpr std::array<unsigned char, 256> kRunStops = MakeRunStops();

// The first byte from `p` on that ends a run (kRunStops), or the text's end.
std::size_t FindRunStop(std::string_view in, std::size_t p) {
    const auto* const s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
#if defined(__SSE2__)
    for (; p + 16 <= n; p += 16) {
        const __m128i v = Load16(in.data() + p);
        const __m128i hit =
            _mm_or_si128(SpecialLanes(v), _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('h'))));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) {
            return p + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
    }
#endif
    while (p < n && kRunStops[s[p]] == 0) {
        ++p;
    }
    return p;
}

// Walks `in` character by character from `from`, where a character starts, to `to` or just
// past it, and returns where it stopped: `to` itself when a character starts there. A lead byte
// before a byte that cannot close it is a character of its own.
std::size_t WalkCharacters(const CBytes& bytes, std::size_t from, std::size_t to) {
    while (from < to) {
        from += bytes.Is(from, kLead) && bytes.Is(from + 1, kTrail) ? 2U : 1U;
    }
    return from;
}

// Where the run of bytes copied as they are, which starts at `p` with a byte that is neither
// special nor a space, ends: at the next special byte or space, at the 'h' of "http:" where a
// character starts (an 'h' closing a double-byte character, or starting no link, is copied
// with the run), or at the text's end. Unless `last`, the run stops before a step that needs
// the next part's bytes: an 'h' too near the end to tell whether a link starts there, or a
// lead byte whose second byte is still to come. The first byte always belongs to the run but
// in that last case.
std::size_t RunEnd(std::string_view in, std::size_t p, bool last) {
    const CBytes bytes(in);
    const std::size_t n = in.size();
    std::size_t character = p;  // a character starts here, at or before every stop looked at
    std::size_t q = p + 1;
    while (true) {
        q = FindRunStop(in, q);
        if (q == n || in[q] != 'h') {
            break;
        }
        const bool mayLink =
            n - q >= kLinkScheme.size() ? in.substr(q, kLinkScheme.size()) == kLinkScheme : !last;
        if (mayLink) {
            character = WalkCharacters(bytes, character, q);
            if (character == q) {
                break;
            }
        }
        ++q;
    }
    if (q == n && !last && bytes.Is(n - 1, kLead)) {
        character = WalkCharacters(bytes, character, n - 1);
        if (character == n - 1) {
            q = n - 1;
        }
    }
    return q;
}

// Writes the conversion of `in`, the text's bytes from `state.at` on, with `writer`, which has
// room for TextToHtmlBound(in) bytes (and the colour tag a carried state may add), and returns
// how many bytes of `in` it converted. Unless `last` (nothing follows `in`), it stops before a
// step that needs bytes past the end of `in`; those wait for the next part, fewer than
// CTextToHtmlParts::kHeldBytes of them. `state` is where the conversion stands afterwards. The
// colour tag that closes a quote at the text's end is the caller's.
std::size_t Convert(std::string_view in, bool body, bool last, State& state, CWriter& writer) {
    const CBytes bytes(in);
    const std::size_t n = in.size();
    const std::string_view linkTail = body ? kBodyLinkTail : kFieldLinkTail;
    // A link adds its head, a second copy of the URL, its tail and its end.
    const std::size_t linkExtra = kLinkHead.size() + linkTail.size() + kLinkEnd.size();
    // Whether the byte at `i` is known: in `in`, or past the text's end.
    const auto known = [last, n](std::size_t i) { return last || i < n; };

    const std::size_t base = state.at;
    bool atLineStart = state.atLineStart;
    bool inQuote = state.inQuote;
    bool hardSpace = state.hardSpace;
    std::size_t lineStart = state.lineStart;
    std::size_t linkTotal = state.linkTotal;

    std::size_t p = 0;
    if (state.inUrl) {
        // The rest of a URL that was already too long to become a link.
        while (p < n && bytes.Is(p, kUrl)) {
            ++p;
        }
        writer.Put(in.substr(0, p));
        state.inUrl = p == n && !last;
    }
    while (p < n) {
        if (atLineStart) {
            if (!known(p + 1)) {
                break;
            }
            const bool quoted = HasQuoteMark(bytes, p);
            if (inQuote != quoted) {
                if (body) {
                    writer.Put(quoted ? kQuoteOpen : kQuoteClose);
                }
                inQuote = quoted;
            }
            atLineStart = false;
        }
        const auto b = static_cast<unsigned char>(in[p]);
        if (b == ' ') {
            if (hardSpace) {
                writer.Put(kHardSpace);
            } else {
                writer.Put(' ');
            }
            hardSpace = !hardSpace;
            ++p;
            continue;
        }
        hardSpace = false;
        if (b == '\n') {
            // Whether the next line continues this one is decided by its first five bytes.
            if (!known(p + 5)) {
                break;
            }
            if (!JoinsNextLine(bytes, p, base + p - lineStart, inQuote)) {
                writer.Put(kLineBreak);
                atLineStart = true;
                hardSpace = true;
                lineStart = base + p + 1;
            }
            ++p;
            continue;
        }
        if ((kByteClasses[b] & kSpecial) != 0) {
            const char escape[] = {'&', '#', static_cast<char>('0' + b / 10),
                                   static_cast<char>('0' + b % 10), ';'};
            writer.Put(std::string_view(escape, sizeof escape));
            ++p;
            continue;
        }
        if (b == 'h') {
            if (!known(p + kLinkScheme.size() - 1)) {
                break;
            }
            if (in.substr(p, kLinkScheme.size()) == kLinkScheme) {
                const std::size_t urlLength = UrlLength(bytes, p);
                const std::string_view url = in.substr(p, urlLength);
                const bool runsOn = p + urlLength == n && !last;
                // A URL that may run on into the next part waits for it while it could still
                // become a link; past the budget it is plain text however long it grows.
                if (runsOn && linkTotal + urlLength + linkExtra < kLinkBudget) {
                    break;
                }
                linkTotal += urlLength + linkExtra;
                if (linkTotal >= kLinkBudget) {
                    writer.Put(url);
                    state.inUrl = runsOn;
                } else {
                    writer.Put(kLinkHead);
                    writer.Put(url);
                    writer.Put(linkTail);
                    writer.Put(url);
                    writer.Put(kLinkEnd);
                }
                p += urlLength;
                continue;
            }
        }
        // Copy this byte and the bytes after it up to the next one that needs a look.
        const std::size_t runStart = p;
        p = RunEnd(in, p, last);
        writer.Put(in.substr(runStart, p - runStart));
        if (p == runStart) {
            break;
        }
    }
    state.at = base + p;
    state.atLineStart = atLineStart;
    state.inQuote = inQuote;
    state.hardSpace = hardSpace;
    state.lineStart = lineStart;
    state.linkTotal = linkTotal;
    return p;
}

// Writes the conversion of the whole text `in` at `out`, which has room for TextToHtmlBound(in)
// bytes, and returns the end of what was written.
char* Convert(std::string_view in, bool body, char* out, std::size_t room) {
    CWriter writer(out, room);
    State state;
    (void)Convert(in, body, true, state, writer);
    if (state.inQuote && body) {
        writer.Put(kQuoteClose);
    }
    return writer.End();
}

// The pairs "a byte up to 0x20 or from 0x80, then a space", taken from the text's start without
// overlapping: every "&nbsp;" but the text's first space is the second byte of one. They lie
// where spaces run. A whole run of L spaces holds a chain of L - 1 overlapping pairs, one more
// when the byte before it (no space) qualifies, and a chain of m gives (m + 1) / 2.
std::size_t SpacePairs(std::string_view text) {
    std::size_t pairs = 0;
    std::size_t run = text.find(' ');
    while (run != std::string_view::npos) {
        std::size_t end = text.find_first_not_of(' ', run);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::size_t chain = end - run - 1;
        if (run > 0) {
            const auto before = static_cast<unsigned char>(text[run - 1]);
            chain += before <= 0x20 || before >= 0x80 ? 1 : 0;
        }
        pairs += (chain + 1) / 2;
        run = text.find(' ', end);
    }
    return pairs;
}

}  // namespace

std::size_t TextToHtmlBound(std::string_view text, int mode) {
    const CBytes bytes(text);
    std::size_t s = text.size();
    for (const char ch : text) {
        s += 5 * SpecialByteCount(static_cast<unsigned char>(ch));
    }
    if (mode == kBodyMode) {
        // Lines begin at the start and after every LF, a final LF included.
        bool previousQuoted = false;
        std::size_t lineStart = 0;
        while (true) {
            const bool quoted = HasQuoteMark(bytes, lineStart);
            if (quoted && !previousQuoted) {
                s += kQuoteOpen.size();
            } else if (!quoted && previousQuoted) {
                s += kQuoteClose.size();
            }
            previousQuoted = quoted;
            const std::size_t lf = text.find('\n', lineStart);
            if (lf == std::string_view::npos) {
                break;
            }
            lineStart = lf + 1;
        }
        if (previousQuoted) {
            s += kQuoteClose.size();
        }
    }
    const std::size_t a = 1 + SpacePairs(text);
    return s + 6 * a + kBoundConstant;
}

std::size_t TextToHtmlLengthBound(std::size_t length) {
    // Every term of TextToHtmlBound at its largest: each byte special (6), each byte an LF that
    // opens a quote (20) and a space pair for every second byte (3 each), one line more than
    // there are LFs (20), the closing tag at the end (7) and the 1 of A (6).
    constexpr std::size_t kPerByte = 1 + 5 + 20 + 3;
    constexpr std::size_t kFixed = 20 + 7 + 6 + kBoundConstant;
    return length <= (SIZE_MAX - kFixed) / kPerByte ? kPerByte * length + kFixed : SIZE_MAX;
}

void TextToHtml(std::string_view in, int mode, CByteBuffer& out) {
    assert(mode == kFieldMode || mode == kBodyMode);
    if (!HasSpecialByte(in)) {
        out.Append(in);
        return;
    }
    // The buffer mostly has room for the most a text of this length can need; only when it has
    // not is the text's own bound counted, and reserved.
    std::size_t bound = TextToHtmlLengthBound(in.size());
    if (bound > out.Capacity() - out.Size()) {
        bound = TextToHtmlBound(in, mode);
        if (!out.Reserve(bound)) {
            return;
        }
    }
    char* const start = out.Spare();
    out.Commit(static_cast<std::size_t>(Convert(in, mode == kBodyMode, start, bound) - start));
}

namespace {

// Room a part's conversion may need beyond TextToHtmlBound of its bytes: the colour tag that
// closes a quote carried in from the part before, and the one that ends the text.
constexpr std::size_t kPartSlack = kQuoteOpen.size() + kQuoteClose.size();
// The bytes of a part converted together with the bytes held back from the part before: more
// than a held URL can need to be decided.
constexpr std::size_t kJoinedBytes = 1024;
static_assert(kJoinedBytes > CTextToHtmlParts::kHeldBytes);

// At least TextToHtmlBound(in, mode) in either mode, counted in one pass that the compiler
// turns into vector code: every line may open a colour tag (and the last close one), and every
// space may be the second byte of a pair that becomes "&nbsp;". A part of a long posting is
// counted this way, byte for byte as it arrives, where TextToHtmlBound would look at every
// line and every run of spaces.
std::size_t CountedBound(std::string_view in) {
    const std::size_t length = in.size();
    std::size_t specials = 0;
    std::size_t lineEnds = 0;
    std::size_t spaces = 0;
#if defined(__SSE2__)
    // Each byte lane counts its hits, up to 255 blocks at a time, then the lanes are summed.
    const __m128i zero = _mm_setzero_si128();
    const auto laneSum = [zero](__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    std::size_t p = 0;
    while (p + 16 <= in.size()) {
        __m128i specialCounts = zero;
        __m128i lineEndCounts = zero;
        __m128i spaceCounts = zero;
        for (int block = 0; block < 255 && p + 16 <= in.size(); ++block, p += 16) {
            const __m128i v = Load16(in.data() + p);
            specialCounts = _mm_sub_epi8(specialCounts, SpecialLanes(v));
            lineEndCounts = _mm_sub_epi8(lineEndCounts, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
            spaceCounts = _mm_sub_epi8(spaceCounts, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
        }
        specials += laneSum(specialCounts);
        lineEnds += laneSum(lineEndCounts);
        spaces += laneSum(spaceCounts);
    }
    in.remove_prefix(p);
#endif
    for (const char ch : in) {
        const auto b = static_cast<unsigned char>(ch);
        specials += SpecialByteCount(b);
        lineEnds += static_cast<std::size_t>(b == '\n');
        spaces += static_cast<std::size_t>(b == ' ');
    }
    return length + 5 * specials + kQuoteOpen.size() * (lineEnds + 1) + kQuoteClose.size() +
           6 * (1 + spaces) + kBoundConstant;
}

// Converts `in` as Convert does, appending to `out` after making room as TextToHtml does, and
// returns in `converted` how many bytes of `in` were converted. False, nothing appended, when
// that room cannot be had.
bool ConvertPart(std::string_view in, int mode, bool last, State& state, CByteBuffer& out,
                 std::size_t& converted) {
    std::size_t room = TextToHtmlLengthBound(in.size());
    if (room > SIZE_MAX - kPartSlack || room + kPartSlack > out.Capacity() - out.Size()) {
        room = CountedBound(in);
        if (!out.Reserve(room + kPartSlack)) {
            return false;
        }
    }
    CWriter writer(out.Spare(), room + kPartSlack);
    converted = Convert(in, mode == kBodyMode, last, state, writer);
    out.Commit(static_cast<std::size_t>(writer.End() - out.Spare()));
    return true;
}

}  // namespace

void CTextToHtmlParts::Begin() {
    m_state = State{};
    m_heldSize = 0;
}

void CTextToHtmlParts::Add(std::string_view part, CByteBuffer& out) {
    std::size_t converted = 0;
    if (m_heldSize > 0) {
        // The bytes held back go first, with enough of this part to decide them.
        char joined[kHeldBytes + kJoinedBytes];
        const std::size_t taken = std::min(part.size(), kJoinedBytes);
        std::memcpy(joined, m_held, m_heldSize);
        std::memcpy(joined + m_heldSize, part.data(), taken);
        const std::string_view in(joined, m_heldSize + taken);
        if (!ConvertPart(in, m_mode, false, m_state, out, converted)) {
            return;
        }
        if (converted < m_heldSize) {
            // A part this short is held back whole with them.
            assert(taken == part.size() && in.size() - converted < kHeldBytes);
            m_heldSize = in.size() - converted;
            std::memcpy(m_held, in.data() + converted, m_heldSize);
            return;
        }
        part.remove_prefix(converted - m_heldSize);
        m_heldSize = 0;
    }
    if (!ConvertPart(part, m_mode, false, m_state, out, converted)) {
        return;
    }
    m_heldSize = part.size() - converted;
    assert(m_heldSize < kHeldBytes);
    std::memcpy(m_held, part.data() + converted, m_heldSize);
}

void CTextToHtmlParts::Finish(CByteBuffer& out) {
    std::size_t converted = 0;
    if (ConvertPart(std::string_view(m_held, m_heldSize), m_mode, true, m_state, out, converted) &&
        m_state.inQuote && m_mode == kBodyMode) {
        out.Append(kQuoteClose);
    }
    m_heldSize = 0;
}

void TextToHtml(std::string_view in, int mode, std::string& out) {
    assert(mode == kFieldMode || mode == kBodyMode);
    if (!HasSpecialByte(in)) {
        out += in;
        return;
    }
    const std::size_t start = out.size();
    const std::size_t bound = TextToHtmlBound(in, mode);
    out.resize(start + bound);
    char* const end = Convert(in, mode == kBodyMode, out.data() + start, bound);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void TextToHtml(std::string& text, int mode) {
    assert(mode == kFieldMode || mode == kBodyMode);
    if (!HasSpecialByte(text)) {
        return;
    }
    std::string out;
    TextToHtml(text, mode, out);
    text.swap(out);
}

}  // namespace quorvan
