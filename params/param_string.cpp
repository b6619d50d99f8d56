/*
 * Turns the dialog's fields and radio groups into one line of quoted values and back again. Both
 * directions walk the same table of text field ids, so the order of that table is the format:
 * reordering it would make saved strings fill the wrong fields. Reading goes through a single
 * cursor that each token call advances, so the calls must follow the order of the positions.
 * Nothing is kept between calls; the state lives in the controls and in the caller's string.
 */
#include "params/param_string.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace quorvan {

namespace {

constexpr char kSpace = ' ';
constexpr char kQuote = '"';

// The text fields in the order of their positions.
constexpr std::array<int, 6> kTextFieldIds = {kIdForumName, kIdForumGoName, kIdRoomNumber,
                                              kIdRoomName,  kIdLogPath,     kIdOutputFolder};

// The positions' names in CP932, as the dialog labels them: フォーラム名, フォーラムGO名,
// 会議室番号, 会議室名, 入力用のテキスト形式ログファイル, HTML形式ログの出力先フォルダ,
// ツリー部分のログの形式, 発言部分のログの形式.
constexpr std::array<std::string_view, 8> kPositionNames = {
    "\x83t\x83H\x81[\x83\x89\x83\x80\x96\xbc",
    "\x83t\x83H\x81[\x83\x89\x83\x80GO\x96\xbc",
    "\x89\xef\x8b"
    "c\x8e\xba\x94\xd4\x8d\x86",
    "\x89\xef\x8b"
    "c\x8e\xba\x96\xbc",
    "\x93\xfc\x97\xcd\x97p\x82\xcc\x83"
    "e\x83L\x83X\x83g\x8c`\x8e\xae\x83\x8d\x83O\x83t\x83@\x83"
    "C\x83\x8b",
    "HTML\x8c`\x8e\xae\x83\x8d\x83O\x82\xcc\x8fo\x97\xcd\x90\xe6\x83t\x83H\x83\x8b\x83_",
    "\x83"
    "c\x83\x8a\x81[\x95\x94\x95\xaa\x82\xcc\x83\x8d\x83O\x82\xcc\x8c`\x8e\xae",
    "\x94\xad\x8c\xbe\x95\x94\x95\xaa\x82\xcc\x83\x8d\x83O\x82\xcc\x8c`\x8e\xae",
};
constexpr int kFirstTreeButton = kIdTreeOne;
constexpr int kTreeButtonCount = kIdTreeMonth - kIdTreeOne + 1;
constexpr int kFirstMessageButton = kIdMessageOne;
constexpr int kMessageButtonCount = kIdMessageThread - kIdMessageOne + 1;

// Only 0x20 separates tokens here; a tab stays part of a token, unlike in the wider blank test
// used for digits.
void SkipSpaces(std::string_view& cursor) {
    std::size_t skip = 0;
    while (skip < cursor.size() && cursor[skip] == kSpace) {
        ++skip;
    }
    cursor.remove_prefix(skip);
}

bool IsAtoiSpace(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// The position of the checked button among `count` buttons from `first`, testing the later
// buttons in order and reading a group with none of them checked as 0.
int CheckedPosition(const DialogControls& controls, int first, int count) {
    // Starts at 1 because the first button's answer, 0, is also the fallback, so its state never
    // needs testing.
    for (int position = 1; position < count; ++position) {
        if (controls.IsButtonChecked(first + position)) {
            return position;
        }
    }
    return 0;
}

// Only checks a button and clears none, so the caller must have unchecked the group beforehand.
void CheckGroupButton(DialogControls& controls, int first, int count, int digit) {
    const int position = digit >= 0 && digit < count ? digit : 0;
    controls.CheckButton(first + position, true);
}

}  // namespace

std::string NextParamToken(std::string_view& cursor, const TextCodec& codec) {
    SkipSpaces(cursor);
    char end = kSpace;
    // Only a leading quote switches the terminator: a"b c yields a"b, while "a b" c yields a b and
    // leaves the cursor at c. An empty pair of quotes still uses up one position.
    if (!cursor.empty() && cursor.front() == kQuote) {
        cursor.remove_prefix(1);
        end = kQuote;
    }
    // Without a terminator find gives npos, and the minimum turns that into the rest of the text,
    // so an unclosed quote runs to the end.
    const std::size_t length = std::min(cursor.find(end), cursor.size());
    const std::string_view text = cursor.substr(0, length);
    // The closing quote is consumed; a closing space is left to the skip below.
    cursor.remove_prefix(end == kQuote && length < cursor.size() ? length + 1 : length);
    SkipSpaces(cursor);
    if (text.size() <= kParamTokenMaxBytes) {
        return std::string(text);
    }
    return std::string(text.substr(0, codec.FitNative(text, kParamTokenMaxBytes)));
}

std::string_view ParamPositionName(std::size_t position) {
    return position < kPositionNames.size() ? kPositionNames[position] : std::string_view();
}

int ParamDigitValue(std::string_view token) {
    std::size_t at = 0;
    while (at < token.size() && IsAtoiSpace(static_cast<unsigned char>(token[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    // Accumulate as a negative number so INT_MIN is reachable; clamp instead of overflowing.
    int value = 0;
    for (; at < token.size(); ++at) {
        const auto byte = static_cast<unsigned char>(token[at]);
        if (byte < '0' || byte > '9') {
            break;
        }
        const int digit = byte - '0';
        // The division truncates toward zero, giving the lowest value that can still take this
        // digit. With a 32-bit int and value at -214748364, digit 8 has the bound -214748364 and
        // reaches INT_MIN exactly; digit 9 has the bound -214748363 and clamps. Once clamped,
        // further digits leave it at INT_MIN.
        if (value < (INT_MIN + digit) / 10) {
            value = INT_MIN;
        } else {
            value = value * 10 - digit;
        }
    }
    if (negative) {
        return value;
    }
    // INT_MIN has no positive counterpart, so negating it would overflow.
    return value == INT_MIN ? INT_MAX : -value;
}

void ApplyParamString(DialogControls& controls, std::string_view text, const TextCodec& codec) {
    std::string_view cursor = text;
    for (const int id : kTextFieldIds) {
        controls.SetItemText(id, NextParamToken(cursor, codec));
    }
    // Separate statements fix the order of the two reads, which both move the cursor.
    const int treeDigit = ParamDigitValue(NextParamToken(cursor, codec));
    const int messageDigit = ParamDigitValue(NextParamToken(cursor, codec));
    // One loop clears both groups, which relies on the message buttons' ids following directly
    // after the tree buttons'.
    for (int id = kFirstTreeButton; id < kFirstMessageButton + kMessageButtonCount; ++id) {
        controls.CheckButton(id, false);
    }
    CheckGroupButton(controls, kFirstTreeButton, kTreeButtonCount, treeDigit);
    CheckGroupButton(controls, kFirstMessageButton, kMessageButtonCount, messageDigit);
}

// The view is taken by value, so consuming tokens leaves the caller's text untouched.
bool ParamStringAsksForSearch(std::string_view text, const TextCodec& codec) {
    for (int position = 0; position < 8; ++position) {
        static_cast<void>(NextParamToken(text, codec));
    }
    const std::string ninth = NextParamToken(text, codec);
    return !ninth.empty() && ParamDigitValue(ninth) == 1;
}

std::string BuildParamString(const DialogControls& controls) {
    ParamTexts texts;
    for (std::size_t position = 0; position < kTextFieldIds.size(); ++position) {
        texts[position] = controls.GetItemText(kTextFieldIds[position], kParamFieldBufferSize);
    }
    return BuildParamString(controls, texts);
}

std::string BuildParamString(const DialogControls& controls, const ParamTexts& texts) {
    std::string result;
    for (const std::string& text : texts) {
        // True only before the first value, since even an empty value adds its two quotes.
        if (!result.empty()) {
            result += kSpace;
        }
        result += kQuote;
        result += text;
        result += kQuote;
    }
    const int digits[] = {
        CheckedPosition(controls, kFirstTreeButton, kTreeButtonCount),
        CheckedPosition(controls, kFirstMessageButton, kMessageButtonCount),
    };
    for (const int digit : digits) {
        result += kSpace;
        result += kQuote;
        result += std::to_string(digit);
        result += kQuote;
    }
    return result;
}

std::optional<std::size_t> QuotedParamValue(const DialogControls& controls) {
    for (std::size_t position = 0; position < kTextFieldIds.size(); ++position) {
        // Uses the same buffer size as composing, so a quote beyond the part that is kept is not
        // reported.
        const std::string value =
            controls.GetItemText(kTextFieldIds[position], kParamFieldBufferSize);
        if (value.find(kQuote) != std::string::npos) {
            return position;
        }
    }
    return std::nullopt;
}

}  // namespace quorvan
