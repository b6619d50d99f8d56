#include "params/shortcut_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorvan {

namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
// The class identifier of shell links, as its 16 bytes are stored.
constexpr std::array<unsigned char, 16> kLinkClsid = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::size_t kFlagsOffset = 20;
constexpr std::size_t kShowCommandOffset = 60;

enum LinkFlag : std::uint32_t {
    kHasLinkTargetIdList = 0x1,
    kHasLinkInfo = 0x2,
    kHasName = 0x4,
    kHasRelativePath = 0x8,
    kHasWorkingDir = 0x10,
    kHasArguments = 0x20,
    kIsUnicode = 0x80,
};

constexpr std::uint32_t kShowNormal = 1;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr std::uint32_t kLinkInfoHeaderSizeUnicode = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kVolumeIdSize = 0x11;  // four fields and the empty label's NUL
constexpr std::uint32_t kVolumeLabelOffset = 0x10;
constexpr std::size_t kMaxStringUnits = 0xFFFF;

// ---- writing

void PutU16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void SetU32(std::string& out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void PutUtf16(std::string& out, std::u16string_view text) {
    for (const char16_t unit : text) {
        PutU16(out, unit);
    }
}

// The target in the system code page: CP932, with '?' for each character it lacks, as Windows
// writes such a path. Sets `exact` when the CP932 form reads back as the path itself.
std::string AnsiForm(const std::string& native, const TextCodec& codec, bool& exact) {
    std::string cp932;
    // A character that CP932 holds only as a look-alike (U+2212 as U+FF0D, say) does not come
    // back unchanged: such a path needs its UTF-16 form too.
    exact = codec.TryToCp932(native, cp932) && codec.ToNative(cp932) == native;
    if (exact) {
        return cp932;
    }
    const std::u16string utf16 = codec.ToUtf16(native);
    std::string result;
    for (std::size_t at = 0; at < utf16.size();) {
        std::size_t units = 1;
        if (utf16[at] >= 0xD800 && utf16[at] < 0xDC00 && at + 1 < utf16.size() &&
            utf16[at + 1] >= 0xDC00 && utf16[at + 1] < 0xE000) {
            units = 2;
        }
        const std::string piece = codec.FromUtf16(std::u16string_view(utf16).substr(at, units));
        result += codec.TryToCp932(piece, cp932) ? cp932 : std::string("?");
        at += units;
    }
    return result;
}

std::uint32_t U32(std::size_t value) {
    return static_cast<std::uint32_t>(value);
}

std::string ComposeLinkInfo(const std::string& target, const TextCodec& codec) {
    bool exact = false;
    const std::string ansi = AnsiForm(target, codec, exact);
    const std::uint32_t headerSize = exact ? kLinkInfoHeaderSize : kLinkInfoHeaderSizeUnicode;

    std::string info(headerSize, '\0');
    const std::size_t volumeOffset = info.size();
    PutU32(info, kVolumeIdSize);
    PutU32(info, kDriveFixed);
    PutU32(info, 0);  // drive serial number
    PutU32(info, kVolumeLabelOffset);
    info += '\0';  // the empty label
    const std::size_t basePathOffset = info.size();
    info += ansi;
    info += '\0';
    const std::size_t suffixOffset = info.size();
    info += '\0';  // the common path suffix: empty, the base path is the whole target

    SetU32(info, 4, headerSize);
    SetU32(info, 8, kVolumeIdAndLocalBasePath);
    SetU32(info, 0x0C, U32(volumeOffset));
    SetU32(info, 0x10, U32(basePathOffset));
    SetU32(info, 0x14, 0);  // no network location
    SetU32(info, 0x18, U32(suffixOffset));
    if (!exact) {
        const std::size_t basePathUnicodeOffset = info.size();
        PutUtf16(info, codec.ToUtf16(target));
        PutU16(info, 0);
        const std::size_t suffixUnicodeOffset = info.size();
        PutU16(info, 0);
        SetU32(info, 0x1C, U32(basePathUnicodeOffset));
        SetU32(info, 0x20, U32(suffixUnicodeOffset));
    }
    SetU32(info, 0, U32(info.size()));
    return info;
}

// ---- reading

// A bounds-checked view of the file's bytes.
class CByteReader {
  public:
    explicit CByteReader(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t Size() const { return m_bytes.size(); }
    bool Has(std::size_t at, std::size_t count) const {
        return at <= m_bytes.size() && count <= m_bytes.size() - at;
    }
    std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(m_bytes[at]); }
    // Callers check Has(at, 2) or Has(at, 4) first.
    std::uint32_t U16(std::size_t at) const { return Byte(at) | (Byte(at + 1) << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
    std::string_view Bytes(std::size_t at, std::size_t count) const {
        return m_bytes.substr(at, count);
    }
    std::u16string Utf16(std::size_t at, std::size_t units) const {
        std::u16string text(units, u'\0');
        for (std::size_t i = 0; i < units; ++i) {
            text[i] = static_cast<char16_t>(U16(at + 2 * i));
        }
        return text;
    }

  private:
    std::string_view m_bytes;
};

template <typename Text>
Text UpToNul(Text text) {
    const auto nul = text.find(typename Text::value_type{0});
    return nul == Text::npos ? text : text.substr(0, nul);
}

// A NUL-terminated CP932 string at `at` of a block of `end` bytes; nothing if unterminated.
std::optional<std::string> AnsiStringAt(const CByteReader& block, std::size_t at) {
    for (std::size_t i = at; i < block.Size(); ++i) {
        if (block.Byte(i) == 0) {
            return std::string(block.Bytes(at, i - at));
        }
    }
    return std::nullopt;
}

std::optional<std::u16string> Utf16StringAt(const CByteReader& block, std::size_t at) {
    for (std::size_t i = at; block.Has(i, 2); i += 2) {
        if (block.U16(i) == 0) {
            return block.Utf16(at, (i - at) / 2);
        }
    }
    return std::nullopt;
}

// The target from a link info block (its whole LinkInfoSize bytes); empty if it has none.
std::string TargetFromLinkInfo(const CByteReader& info, const TextCodec& codec) {
    if (!info.Has(0, kLinkInfoHeaderSize)) {
        return {};
    }
    const std::uint32_t headerSize = info.U32(4);
    if ((info.U32(8) & kVolumeIdAndLocalBasePath) == 0 || headerSize < kLinkInfoHeaderSize) {
        return {};
    }
    if (headerSize >= kLinkInfoHeaderSizeUnicode && info.Has(0, kLinkInfoHeaderSizeUnicode)) {
        const std::uint32_t baseOffset = info.U32(0x1C);
        const std::uint32_t suffixOffset = info.U32(0x20);
        const auto base = baseOffset != 0 ? Utf16StringAt(info, baseOffset) : std::nullopt;
        if (base) {
            const auto suffix =
                suffixOffset != 0 ? Utf16StringAt(info, suffixOffset) : std::nullopt;
            return codec.FromUtf16(*base + suffix.value_or(std::u16string()));
        }
    }
    const auto base = AnsiStringAt(info, info.U32(0x10));
    if (!base) {
        return {};
    }
    const std::uint32_t suffixOffset = info.U32(0x18);
    const auto suffix = suffixOffset != 0 ? AnsiStringAt(info, suffixOffset) : std::nullopt;
    return codec.ToNative(*base + suffix.value_or(std::string()));
}

}  // namespace

bool ComposeShortcutFile(const ShortcutProperties& properties, const TextCodec& codec,
                         std::string& bytes) {
    const std::u16string description = codec.ToUtf16(properties.description);
    const std::u16string arguments = codec.ToUtf16(properties.arguments);
    if (description.size() > kMaxStringUnits || arguments.size() > kMaxStringUnits) {
        return false;
    }
    bytes.assign(kHeaderSize, '\0');
    SetU32(bytes, 0, kHeaderSize);
    for (std::size_t i = 0; i < kLinkClsid.size(); ++i) {
        bytes[4 + i] = static_cast<char>(kLinkClsid[i]);
    }
    SetU32(bytes, kFlagsOffset, kHasLinkInfo | kHasName | kHasArguments | kIsUnicode);
    SetU32(bytes, kShowCommandOffset, kShowNormal);
    bytes += ComposeLinkInfo(properties.targetPath, codec);
    for (const std::u16string* text : {&description, &arguments}) {
        PutU16(bytes, U32(text->size()));
        PutUtf16(bytes, *text);
    }
    PutU32(bytes, 0);  // the terminal block: no extra data
    return true;
}

ShortcutParseStatus ParseShortcutFile(std::string_view bytes, const TextCodec& codec,
                                      ShortcutProperties& properties) {
    const CByteReader file(bytes);
    if (!file.Has(0, kHeaderSize) || file.U32(0) != kHeaderSize) {
        return ShortcutParseStatus::kNotAShortcut;
    }
    for (std::size_t i = 0; i < kLinkClsid.size(); ++i) {
        if (file.Byte(4 + i) != kLinkClsid[i]) {
            return ShortcutParseStatus::kNotAShortcut;
        }
    }
    const std::uint32_t flags = file.U32(kFlagsOffset);
    std::size_t at = kHeaderSize;
    if ((flags & kHasLinkTargetIdList) != 0) {
        if (!file.Has(at, 2) || !file.Has(at + 2, file.U16(at))) {
            return ShortcutParseStatus::kDamaged;
        }
        at += 2 + file.U16(at);
    }
    if ((flags & kHasLinkInfo) != 0) {
        // The size counts its own four bytes; a smaller one cannot be a link info.
        if (!file.Has(at, 4) || file.U32(at) < 4 || !file.Has(at, file.U32(at))) {
            return ShortcutParseStatus::kDamaged;
        }
        const std::size_t size = file.U32(at);
        properties.targetPath = TargetFromLinkInfo(CByteReader(file.Bytes(at, size)), codec);
        at += size;
    }
    const bool unicode = (flags & kIsUnicode) != 0;
    const std::uint32_t stringFlags[] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments};
    for (const std::uint32_t flag : stringFlags) {
        if ((flags & flag) == 0) {
            continue;
        }
        if (!file.Has(at, 2)) {
            return ShortcutParseStatus::kDamaged;
        }
        const std::size_t count = file.U16(at);
        const std::size_t size = unicode ? 2 * count : count;
        at += 2;
        if (!file.Has(at, size)) {
            return ShortcutParseStatus::kDamaged;
        }
        std::string text = unicode ? codec.FromUtf16(UpToNul(file.Utf16(at, count)))
                                   : codec.ToNative(UpToNul(file.Bytes(at, size)));
        at += size;
        if (flag == kHasName) {
            properties.description = std::move(text);
        } else if (flag == kHasArguments) {
            properties.arguments = std::move(text);
        }
    }
    return ShortcutParseStatus::kOk;
}

ShortcutFileStatus WriteShortcutFile(FileSystem& files, const std::string& path,
                                     const ShortcutProperties& properties, const TextCodec& codec) {
    std::string bytes;
    if (!ComposeShortcutFile(properties, codec, bytes)) {
        return ShortcutFileStatus::kTooLong;
    }
    // Written under a name of its own and then renamed over `path` in one step: a shortcut is
    // there whole or not at all, and a link of that name is replaced, never written through.
    std::string temporaryPath;
    const std::unique_ptr<File> file = files.CreateTemporaryBeside(path, temporaryPath);
    if (!file) {
        return ShortcutFileStatus::kCannotOpen;
    }
    const bool written = file->Write(bytes);
    const bool closed = file->Close();
    if (written && closed && files.Rename(temporaryPath, path)) {
        return ShortcutFileStatus::kOk;
    }
    static_cast<void>(files.Delete(temporaryPath));
    return ShortcutFileStatus::kCannotWrite;
}

ShortcutFileStatus ReadShortcutFile(FileSystem& files, const std::string& path,
                                    const TextCodec& codec, ShortcutProperties& properties) {
    properties = ShortcutProperties();
    const std::unique_ptr<File> file = files.Open(path, OpenMode::kReadExisting);
    if (!file) {
        return ShortcutFileStatus::kCannotOpen;
    }
    // Read one byte more than the limit to tell a file at the limit from a larger one, without
    // trusting a size the file reports.
    std::string bytes(kShortcutFileMaxBytes + 1, '\0');
    std::size_t total = 0;
    while (total < bytes.size()) {
        std::size_t got = 0;
        if (!file->Read(bytes.data() + total, bytes.size() - total, got)) {
            return ShortcutFileStatus::kCannotRead;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    if (total > kShortcutFileMaxBytes) {
        return ShortcutFileStatus::kCannotRead;
    }
    bytes.resize(total);
    ShortcutProperties parsed;
    switch (ParseShortcutFile(bytes, codec, parsed)) {
        case ShortcutParseStatus::kOk:
            properties = std::move(parsed);
            return ShortcutFileStatus::kOk;
        case ShortcutParseStatus::kNotAShortcut:
            return ShortcutFileStatus::kNotAShortcut;
        case ShortcutParseStatus::kDamaged:
            break;
    }
    return ShortcutFileStatus::kDamaged;
}

ShortcutFileStatus ReadShortcutArguments(FileSystem& files, const std::string& path,
                                         const TextCodec& codec, std::string& arguments) {
    ShortcutProperties properties;
    const ShortcutFileStatus status = ReadShortcutFile(files, path, codec, properties);
    arguments = std::move(properties.arguments);
    return status;
}

}  // namespace quorvan
