#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialog_controls.h"
#include "platform/text_codec.h"

namespace quorvan {

// The parameter string: the eight values of a conversion as one line of text, the program's
// command line and a parameter shortcut's arguments. Eight positions in this order: forum name
// (control 1007), forum GO name (1010), room number (1008), room name (1009), log path (1005),
// output folder (1003), tree mode digit (radio buttons 1012-1014), message mode digit
// (1015-1018). Text is native.

// The longest token, in bytes; a longer one is cut.
inline constexpr std::size_t kParamTokenMaxBytes = 200;
// The buffer each text field is read into when a string is composed: values keep at most
// kParamFieldBufferSize - 1 bytes.
inline constexpr std::size_t kParamFieldBufferSize = 128;

// Reads the token at `cursor` and moves `cursor` to the start of the token after it (or to the
// end). Spaces (0x20) separate tokens; a token whose first byte is a double quote runs to the
// next double quote, which is consumed; any other token runs to the next space. There is no
// escape. The scan is bytewise: no trail byte of CP932 or UTF-8 is a space or a double quote.
// A token longer than kParamTokenMaxBytes keeps its longest prefix of at most that many bytes
// that ends on a character boundary of the native encoding (codec.FitNative); the cursor still
// passes the whole token. Total: at the end of the text it returns an empty token.
std::string NextParamToken(std::string_view& cursor, const TextCodec& codec);

// The value of a mode digit as C's atoi reads it: leading white space, an optional sign, then
// decimal digits up to the first other byte; 0 without digits. Values beyond the range of int
// are clamped to it (atoi leaves them undefined).
int ParamDigitValue(std::string_view token);

// The name of position `position` (0 to 7) as the dialog labels it, in CP932, without its
// mnemonic: "フォーラム名" for position 0 up to "発言部分のログの形式" for position 7. Empty for
// any other position.
std::string_view ParamPositionName(std::size_t position);

// The reason why a value with a double quote cannot travel in a parameter string, to follow a
// position's name: "にダブルクォーテーション(\")が含まれているため、" in CP932.
inline constexpr std::string_view kHoldsDoubleQuoteCp932 =
    "\x82\xc9\x83_\x83u\x83\x8b\x83N\x83H\x81[\x83"
    "e\x81[\x83V\x83\x87\x83\x93(\")"
    "\x82\xaa\x8a\xdc\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xe9\x82\xbd\x82\xdf\x81"
    "A";

// Applies the eight positions of `text` to the dialog's controls. Every text field is set, so a
// missing token empties its field; all seven radio buttons are unchecked, then the button at
// each digit's position in its group is checked. A digit outside its group (tree 0-2, message
// 0-3) checks the group's first button, the mode that a missing digit selects. Anything after
// the eighth token is ignored. Never fails.
void ApplyParamString(DialogControls& controls, std::string_view text, const TextCodec& codec);

// The optional ninth position: the digit 1 asks the dialog's run for the search files too (as
// quorvan-convert --search does); any other value, or none, leaves them off. Read by the dialog
// when it opens; it has no control of its own.
bool ParamStringAsksForSearch(std::string_view text, const TextCodec& codec);
// The ninth position that asks for the search files, as appended to a composed string.
inline constexpr std::string_view kParamSearchPosition = " \"1\"";

// Composes the parameter string from the dialog's controls: the six fields each read into a
// kParamFieldBufferSize-byte buffer, then the tree digit (1 if 1013 is checked, else 2 if 1014,
// else 0) and the message digit (1 if 1016, else 2 if 1017, else 3 if 1018, else 0), each of
// the eight values enclosed in double quotes and separated by single spaces. Nothing is
// escaped: a value holding a double quote ends its token early when read back.
std::string BuildParamString(const DialogControls& controls);

// The six text values of a parameter string, in the order of their positions.
using ParamTexts = std::array<std::string, 6>;

// Composes the parameter string as BuildParamString does, with `texts` in place of the six text
// fields, taken whole; the digits come from the controls' radio groups.
std::string BuildParamString(const DialogControls& controls, const ParamTexts& texts);

// The position (0 to 5) of the first text value that BuildParamString would compose with a
// double quote in it, or nothing. Such a value cannot be one position: read back, its token
// ends at the quote and every later position shifts.
std::optional<std::size_t> QuotedParamValue(const DialogControls& controls);

}  // namespace quorvan
