// The parameter string. Oracles: applying any text leaves each field at most a token long and
// exactly one button checked in each group; composing and then applying gives back any six
// values without a double quote (each as a 128-byte read gives it) and both digits; the
// arguments of a command line are a suffix of it that starts with no blank.
// Input: two bytes choosing the digits, then the six values separated by LF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "log/shift_jis.h"
#include "params/command_line.h"
#include "params/param_string.h"
#include "platform/fake/fake_dialog_controls.h"
#include "platform/posix/iconv_text_codec.h"

namespace {

constexpr int kTextIds[] = {1007, 1010, 1008, 1009, 1005, 1003};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

int CheckedCount(const quorvan::CFakeDialogControls& controls, int first, int count) {
    int checked = 0;
    for (int id = first; id < first + count; ++id) {
        checked += controls.IsButtonChecked(id) ? 1 : 0;
    }
    return checked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<quorvan::CIconvTextCodec> codec =
        quorvan::CIconvTextCodec::Create();
    Check(codec != nullptr);
    const std::string input(reinterpret_cast<const char*>(data), size);

    quorvan::CFakeDialogControls applied;
    quorvan::ApplyParamString(applied, input, *codec);
    for (const int id : kTextIds) {
        Check(applied.texts.at(id).size() <= quorvan::kParamTokenMaxBytes);
    }
    Check(CheckedCount(applied, 1012, 3) == 1 && CheckedCount(applied, 1015, 4) == 1);

    const std::string_view arguments =
        quorvan::CommandLineAfterProgramName(input, quorvan::IsCp932LeadByte);
    Check(arguments.data() >= input.data() &&
          arguments.data() + arguments.size() <= input.data() + input.size());
    Check(arguments.empty() || static_cast<unsigned char>(arguments.front()) > ' ');

    if (size < 2) {
        return 0;
    }
    const int tree = data[0] % 3;
    const int message = data[1] % 4;
    quorvan::CFakeDialogControls source;
    std::string_view rest = std::string_view(input).substr(2);
    for (const int id : kTextIds) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string value(rest.substr(0, end));
        std::erase(value, '"');
        source.texts[id] = value;
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
    }
    source.checks = {{1012 + tree, true}, {1015 + message, true}};

    quorvan::CFakeDialogControls target;
    quorvan::ApplyParamString(target, quorvan::BuildParamString(source), *codec);
    for (const int id : kTextIds) {
        Check(target.texts.at(id) == source.GetItemText(id, quorvan::kParamFieldBufferSize));
    }
    Check(target.IsButtonChecked(1012 + tree) && target.IsButtonChecked(1015 + message));
    Check(CheckedCount(target, 1012, 3) == 1 && CheckedCount(target, 1015, 4) == 1);
    return 0;
}
