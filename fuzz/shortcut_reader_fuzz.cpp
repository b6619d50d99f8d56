// The shortcut file reader on any bytes. Oracles: no read outside the data (the input is copied
// into a buffer of exactly its size, so the address sanitizer sees any overrun), and what it
// reads from a file it accepts is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "params/shortcut_file.h"
#include "platform/posix/iconv_text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<quorvan::CIconvTextCodec> codec =
        quorvan::CIconvTextCodec::Create();
    if (!codec) {
        std::abort();
    }
    const std::unique_ptr<char[]> copy(new char[size]);
    if (size > 0) {
        std::memcpy(copy.get(), data, size);
    }
    quorvan::ShortcutProperties first;
    if (quorvan::ParseShortcutFile(std::string_view(copy.get(), size), *codec, first) !=
        quorvan::ShortcutParseStatus::kOk) {
        return 0;
    }
    std::string bytes;
    quorvan::ShortcutProperties second;
    if (!quorvan::ComposeShortcutFile(first, *codec, bytes) ||
        quorvan::ParseShortcutFile(bytes, *codec, second) != quorvan::ShortcutParseStatus::kOk ||
        second.targetPath != first.targetPath || second.arguments != first.arguments ||
        second.description != first.description) {
        std::abort();
    }
    return 0;
}
