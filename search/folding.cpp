#include "search/folding.h"

#include <string_view>

#include "platform/utf8.h"

namespace quorvan {

namespace {

// Halfwidth katakana U+FF61 to U+FF9F as their fullwidth forms (U+FF9E and U+FF9F, the voiced
// and semi-voiced marks, as the standalone marks U+309B and U+309C).
constexpr char16_t kFullwidthKana[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};
static_assert(sizeof kFullwidthKana / sizeof kFullwidthKana[0] == 0xFF9F - 0xFF61 + 1);

// The kana that a voiced mark turns into another: カ to ガ, ウ to ヴ, and so on.
bool TakesVoicedMark(char32_t kana) {
    return kana != 0 &&
           std::u32string_view(U"カキクケコサシスセソタチツテトハヒフヘホウ").find(kana) !=
               std::u32string_view::npos;
}
bool TakesSemiVoicedMark(char32_t kana) {
    return kana != 0 && std::u32string_view(U"ハヒフヘホ").find(kana) != std::u32string_view::npos;
}

void AppendCodePoint(char32_t codePoint, std::string& out) {
    AppendUtf8(codePoint, out);
}

}  // namespace

std::string FoldForSearch(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t last = 0;  // the last kana written, for a voiced mark that follows it
    std::size_t lastAt = 0;
    while (!utf8.empty()) {
        const Utf8Character decoded = DecodeUtf8Character(utf8);
        if (decoded.length == 0) {
            out += utf8[0];
            utf8.remove_prefix(1);
            last = 0;
            continue;
        }
        utf8.remove_prefix(decoded.length);
        char32_t c = decoded.codePoint;
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c -= 0xFF01 - 0x21;
        } else if (c == 0x3000) {
            c = U' ';
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            if ((c == 0xFF9E && TakesVoicedMark(last)) ||
                (c == 0xFF9F && TakesSemiVoicedMark(last))) {
                // ウ with the voiced mark is ヴ; every other kana moves one or two code points.
                const char32_t joined =
                    last == U'ウ' ? U'ヴ' : last + (c == 0xFF9E ? char32_t{1} : char32_t{2});
                out.resize(lastAt);
                AppendCodePoint(joined, out);
                last = 0;
                continue;
            }
            c = kFullwidthKana[c - 0xFF61];
        }
        if (c >= U'A' && c <= U'Z') {
            c += U'a' - U'A';
        }
        lastAt = out.size();
        last = c;
        AppendCodePoint(c, out);
    }
    return out;
}

}  // namespace quorvan
