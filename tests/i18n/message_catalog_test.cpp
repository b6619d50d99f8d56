// The catalog reader: what it takes from a .mo file, what it refuses, and the two catalogs the
// build compiles.
#include "i18n/message_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"

namespace quorvan {
namespace {

// A .mo file of `entries` in the byte order asked for.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries,
                   bool bigEndian = false) {
    std::string bytes;
    // Appends 32 bits by shifting, so the result does not depend on the host's byte order: 5
    // becomes 05 00 00 00, or 00 00 00 05 when bigEndian is set.
    const auto word = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    };
    const auto count = static_cast<std::uint32_t>(entries.size());
    // The header is seven words, 28 bytes, and each table takes 8 bytes per entry. Two entries put
    // the originals at 28, the translations at 44 and the first string at 60.
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t text = translations + 8 * count;
    word(0x950412de);
    word(0);
    word(count);
    word(originals);
    word(translations);
    word(0);
    word(0);
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tables[2];
    // Originals are laid out before translations, with `text` running on across both sides. {"a",
    // "b"}, {"c", "d"} gives the offsets 60 and 62, then 64 and 66.
    for (int side = 0; side < 2; ++side) {
        for (const auto& entry : entries) {
            const std::string& s = side == 0 ? entry.first : entry.second;
            tables[side].emplace_back(static_cast<std::uint32_t>(s.size()), text);
            // The NUL is written and moves the next offset, but the length in the table leaves it
            // out.
            strings += s + '\0';
            text += static_cast<std::uint32_t>(s.size() + 1);
        }
    }
    for (const auto& table : tables) {
        for (const auto& [length, offset] : table) {
            word(length);
            word(offset);
        }
    }
    return bytes + strings;
}

TEST(MessageCatalogTest, ReadsEitherByteOrderAndLeavesOutWhatIsNeverAskedFor) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},  // the header
        {"入力用のファイルがオープンできません。", "The input file cannot be opened."},
        {std::string("file\0files", 10), std::string("ファイル\0ファイル", 25)},  // plural
        {"menu\x04Open", "開く"},                                                 // a context
        {"untranslated", ""},
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        CMessageCatalog catalog;
        ASSERT_TRUE(catalog.Parse(MoFile(entries, bigEndian)));
        // Of the five entries only the plain translated one is kept.
        EXPECT_EQ(catalog.Size(), 1u);
        const std::string* found = catalog.Find("入力用のファイルがオープンできません。");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, "The input file cannot be opened.");
        EXPECT_EQ(catalog.Find(""), nullptr);
        EXPECT_EQ(catalog.Find("untranslated"), nullptr);
    }
}

TEST(MessageCatalogTest, ABrokenFileIsRefusedWhole) {
    const std::string good = MoFile({{"a", "b"}, {"c", "d"}});
    std::string noNul = good;
    noNul.back() = 'x';  // the last string loses its NUL
    std::string badMagic = good;
    badMagic[0] = 0;
    // `good` is 68 bytes. 19 bytes end inside the header; 65 keep the "b" at offset 64 but lose
    // its NUL and all of "d".
    const std::string cases[] = {"", good.substr(0, 19), good.substr(0, good.size() - 3), noNul,
                                 badMagic};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        CMessageCatalog catalog;
        EXPECT_FALSE(catalog.Parse(bytes));
        // A refused file must leave no entry behind, not even those before the damage.
        EXPECT_EQ(catalog.Size(), 0u);
    }
}

TEST(MessageCatalogTest, OnlyAJapaneseLocaleAsksForJapanese) {
    // The language has to end at "_", ".", "@" or the end of the name: "jav_ID" starts with "ja"
    // too, yet gives "en".
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "ja"},      {"ja_JP.UTF-8", "ja"}, {"ja_JP.eucJP", "ja"},
        {"ja_JP@x", "ja"}, {"en_US.UTF-8", "en"}, {"C.UTF-8", "en"},
        {"C", "en"},       {"POSIX", "en"},       {"", "en"},
        {"jav_ID", "en"},  {"fr_FR.UTF-8", "en"},
    };
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(CatalogLanguageOf(locale), language);
    }
}

// The catalogs the build compiled: the English one holds the conversion's Japanese texts, the
// Japanese one the command line's English texts, and Tr falls back to the text itself.
TEST(MessageCatalogTest, TheBuiltCatalogsTranslateEachWay) {
    const std::filesystem::path locale = std::filesystem::path(QUORVAN_BINARY_DIR) / "share/locale";
    CMessageCatalog english;
    ASSERT_TRUE(english.Parse(test::ReadFile(locale / "en/LC_MESSAGES/quorvan.mo")));
    CMessageCatalog japanese;
    ASSERT_TRUE(japanese.Parse(test::ReadFile(locale / "ja/LC_MESSAGES/quorvan.mo")));
    ASSERT_NE(english.Find("メモリが不足したため、変換を中止しました。"), nullptr);
    ASSERT_NE(japanese.Find("missing arguments"), nullptr);
    EXPECT_EQ(*japanese.Find("missing arguments"), "引数がありません");

    // The catalog in use is shared state that later Tr calls read, and `english` is moved from
    // here, so its lookups come first.
    UseMessageCatalog(std::move(english));
    EXPECT_EQ(Tr(std::string_view("削除の確認")), "Confirm deletion");
    EXPECT_STREQ(Tr("missing arguments"), "missing arguments");
    // An empty catalog takes the English one out of use, so that it does not stay in force for
    // later tests in the same process.
    UseMessageCatalog(CMessageCatalog{});
    EXPECT_EQ(Tr(std::string_view("削除の確認")), "削除の確認");
}

}  // namespace
}  // namespace quorvan
