/*
 * Loads a gettext MO catalog for the user's language and translates the program's texts through
 * it. UseUserMessageCatalog asks the platform's functions for the language, the candidate paths
 * and the bytes, parses them and installs the first catalog that succeeds. The catalog and
 * language live in one process-wide object that Tr and CurrentLanguage read. Until a catalog is
 * installed, Tr gives back its own argument, so untranslated texts still show.
 */
#include "i18n/message_catalog.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace quorvan {

namespace {

// The MO magic number as the file's first word, read as little-endian; the second constant is the
// same bytes reversed, which marks a big-endian file.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t ReadWord(std::string_view bytes, std::size_t at, bool bigEndian) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
        word |= bigEndian ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    return word;
}

// The string of table entry `index`: its length and offset, checked to lie inside the bytes
// with the NUL that ends it.
bool ReadString(std::string_view bytes, std::uint32_t table, std::uint32_t index, bool bigEndian,
                std::string_view& text) {
    // A table entry is two 32-bit words, length then offset. The sums are made in 64 bits, so that
    // large values from the file cannot wrap around and pass the bounds checks.
    const std::uint64_t entry = std::uint64_t{table} + std::uint64_t{index} * 8;
    if (entry + 8 > bytes.size()) {
        return false;
    }
    const std::uint64_t length = ReadWord(bytes, static_cast<std::size_t>(entry), bigEndian);
    const std::uint64_t offset = ReadWord(bytes, static_cast<std::size_t>(entry) + 4, bigEndian);
    // The extra byte is the NUL: a string of length 3 at offset 100 needs at least 104 bytes.
    if (offset + length + 1 > bytes.size() ||
        bytes[static_cast<std::size_t>(offset + length)] != '\0') {
        return false;
    }
    text = bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    return true;
}

struct ProcessCatalog {
    CMessageCatalog catalog;
    std::string language = "en";
};

ProcessCatalog& Process() {
    static ProcessCatalog process;
    return process;
}

}  // namespace

// The old entries go first and the new ones are gathered aside, so a failure at any entry leaves
// the catalog empty, never half filled.
bool CMessageCatalog::Parse(std::string_view bytes) {
    m_entries.clear();
    // The header words read below end at byte 20.
    if (bytes.size() < 20) {
        return false;
    }
    const std::uint32_t magic = ReadWord(bytes, 0, false);
    if (magic != kMagic && magic != kMagicSwapped) {
        return false;
    }
    const bool bigEndian = magic == kMagicSwapped;
    const std::uint32_t count = ReadWord(bytes, 8, bigEndian);
    const std::uint32_t originals = ReadWord(bytes, 12, bigEndian);
    const std::uint32_t translations = ReadWord(bytes, 16, bigEndian);
    std::unordered_map<std::string, std::string> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original;
        std::string_view translation;
        if (!ReadString(bytes, originals, i, bigEndian, original) ||
            !ReadString(bytes, translations, i, bigEndian, translation)) {
            return false;
        }
        // The header, plural forms (a NUL inside the msgid) and contexts (an EOT) are not asked
        // for; an empty translation is an untranslated entry.
        if (original.empty() || translation.empty() ||
            original.find('\0') != std::string_view::npos ||
            original.find('\x04') != std::string_view::npos) {
            continue;
        }
        // Both strings are copied, so the catalog does not depend on `bytes` afterwards. Of
        // duplicate originals the first is kept.
        entries.emplace(original, translation.substr(0, translation.find('\0')));
    }
    m_entries = std::move(entries);
    return true;
}

// The pointer leads into the map and holds only until the catalog is parsed again, replaced or
// destroyed.
const std::string* CMessageCatalog::Find(std::string_view text) const {
    const auto found = m_entries.find(std::string(text));
    return found == m_entries.end() ? nullptr : &found->second;
}

// "ja_JP.UTF-8" is cut at the underscore to "ja"; any other language, and an empty name, gives
// "en".
std::string_view CatalogLanguageOf(std::string_view localeName) {
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    return language == "ja" ? "ja" : "en";
}

// The language is set and returned even when no catalog loads; the catalog in use then stays as it
// was. `loaded` may be null.
std::string UseUserMessageCatalog(bool* loaded) {
    const std::string language = UserCatalogLanguage();
    SetCurrentLanguage(language);
    bool found = false;
    std::string bytes;
    for (const std::string& path : CatalogPaths(language)) {
        CMessageCatalog catalog;
        if (ReadCatalogFile(path, bytes) && catalog.Parse(bytes)) {
            UseMessageCatalog(std::move(catalog));
            found = true;
            break;
        }
    }
    if (loaded != nullptr) {
        *loaded = found;
    }
    return language;
}

void UseMessageCatalog(CMessageCatalog catalog) {
    Process().catalog = std::move(catalog);
}

const std::string& CurrentLanguage() {
    return Process().language;
}

void SetCurrentLanguage(std::string language) {
    Process().language = std::move(language);
}

// The result is either `text` itself or a pointer into the installed catalog, which
// UseMessageCatalog makes invalid.
const char* Tr(const char* text) {
    const std::string* found = Process().catalog.Find(text);
    return found == nullptr ? text : found->c_str();
}

std::string Tr(std::string_view text) {
    const std::string* found = Process().catalog.Find(text);
    return found == nullptr ? std::string(text) : *found;
}

}  // namespace quorvan

namespace quorvan {

// Formats twice, first to measure and then to write. The first pass uses up its argument list,
// hence the copy. vsnprintf also writes a NUL, so "%d" with 42 measures 2, gets 3 bytes and is
// trimmed to 2. A formatting error gives an empty string.
std::string FormatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

}  // namespace quorvan
