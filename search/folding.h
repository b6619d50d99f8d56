#pragma once

#include <string>
#include <string_view>

namespace quorvan {

// How search compares text: one folding for the text searched and for the query, so that a
// term matches however its characters were typed. Fullwidth ASCII becomes ASCII, halfwidth
// katakana becomes fullwidth (a halfwidth voiced or semi-voiced mark joins the kana before it,
// ｶﾞ becoming ガ), the ideographic space becomes a space, and ASCII letters become lower case.
// The search page's script folds by the same rules (search/find.js); the cases of
// tests/search/folding_cases.tsv hold both to them.

// The folding of one UTF-8 text; bytes that are not UTF-8 pass through as they are.
std::string FoldForSearch(std::string_view utf8);

}  // namespace quorvan
