#include "platform/posix/iconv_text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quorvan {
namespace {

class IconvTextCodecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_codec = CIconvTextCodec::Create();
        ASSERT_NE(m_codec, nullptr) << "the system has no CP932 table";
    }
    std::unique_ptr<CIconvTextCodec> m_codec;
};

struct Pair {
    const char* utf8;
    const char* cp932;
};

// Characters whose CP932 code reads back as the same character.
constexpr Pair kBothWays[] = {
    {"ABC \\~", "ABC \\~"},                            // ASCII, 0x5C and 0x7E included
    {"\xe8\xa1\xa8", "\x95\x5c"},                      // 表: its trail byte is a backslash
    {"\xef\xbd\x9e", "\x81\x60"},                      // ～ U+FF5E
    {"\xef\xbc\x8d", "\x81\x7c"},                      // － U+FF0D
    {"\xe2\x88\xa5", "\x81\x61"},                      // ∥ U+2225
    {"\xef\xbf\xa0\xef\xbf\xa1", "\x81\x91\x81\x92"},  // ￠￡
    {"\xef\xbf\xa2", "\x81\xca"},                      // ￢
    {"\xef\xbc\xbc", "\x81\x5f"},                      // ＼ U+FF3C
    {"\xe2\x91\xa0", "\x87\x40"},                      // ① NEC row 13
    {"\xe2\x85\xb0", "\xfa\x40"},                      // ⅰ IBM extension
    {"\xe7\xba\x8a", "\xfa\x5c"},                      // 纊 IBM extension, trail byte 0x5C
    {"\xef\xbd\xb1", "\xb1"},                          // ｱ half-width katakana
    {"\xee\x80\x80", "\xf0\x40"},                      // U+E000, the first user-defined code
    {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\x93\xfa\x96{\x8c\xea"},  // 日本語
};

TEST_F(IconvTextCodecTest, Cp932CharactersGoBothWays) {
    for (const Pair& pair : kBothWays) {
        SCOPED_TRACE(pair.utf8);
        EXPECT_EQ(m_codec->ToCp932(pair.utf8), pair.cp932);
        EXPECT_EQ(m_codec->ToNative(pair.cp932), pair.utf8);
        std::string strict = "stale";
        EXPECT_TRUE(m_codec->TryToCp932(pair.utf8, strict));
        EXPECT_EQ(strict, pair.cp932);
    }
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(m_codec->ToCp932(withNul), withNul);
    EXPECT_EQ(m_codec->ToNative(withNul), withNul);
}

TEST_F(IconvTextCodecTest, TheTableMapsSomeLookAlikesOneWay) {
    constexpr Pair kEncodeOnly[] = {
        {"\xe2\x88\x92", "\x81\x7c"},  // − U+2212, reads back as － U+FF0D
        {"\xe3\x80\x9c", "\x81\x60"},  // 〜 U+301C, reads back as ～ U+FF5E
        {"\xc2\xac", "\x81\xca"},      // ¬ U+00AC, reads back as ￢ U+FFE2
        {"\xc2\xa5", "\x5c"},          // ¥ U+00A5, reads back as a backslash
    };
    for (const Pair& pair : kEncodeOnly) {
        SCOPED_TRACE(pair.utf8);
        EXPECT_EQ(m_codec->ToCp932(pair.utf8), pair.cp932);
    }
    // The NEC selection of the IBM extensions reads as the same characters, written back in
    // the IBM rows.
    EXPECT_EQ(m_codec->ToNative("\xed\x40"), "\xe7\xba\x8a");  // 纊
    EXPECT_EQ(m_codec->ToCp932(m_codec->ToNative("\xed\x40\xee\xef")), "\xfa\x5c\xfa\x40");
}

TEST_F(IconvTextCodecTest, CharactersWithoutACodeBecomeReferences) {
    constexpr Pair kCases[] = {
        {"\xf0\x9f\x98\x80", "&#128512;"},  // 😀 U+1F600
        {"x\xe2\x82\xac"
         "1",
         "x&#8364;1"},                                                              // € U+20AC
        {"\xe3\x81\x82\xf0\x9f\x98\x80\xe3\x81\x82", "\x82\xa0&#128512;\x82\xa0"},  // あ😀あ
        {"a\xff"
         "b",
         "a&#65533;b"},                    // a byte that is never UTF-8
        {"\x80", "&#65533;"},              // a lone continuation byte
        {"\xe3\x81", "&#65533;&#65533;"},  // cut off at the end
        {"\xe3\x81"
         "A",
         "&#65533;&#65533;A"},                                     // cut off in the middle
        {"\xc0\xaf", "&#65533;&#65533;"},                          // overlong '/'
        {"\xed\xa0\x80", "&#65533;&#65533;&#65533;"},              // a surrogate
        {"\xf4\x90\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},  // above U+10FFFF
    };
    for (const Pair& pair : kCases) {
        SCOPED_TRACE(pair.utf8);
        EXPECT_EQ(m_codec->ToCp932(pair.utf8), pair.cp932);
        std::string strict;
        EXPECT_FALSE(m_codec->TryToCp932(pair.utf8, strict));
    }
}

TEST_F(IconvTextCodecTest, BytesThatAreNotCp932BecomeReplacementCharacters) {
    constexpr Pair kCases[] = {
        {"\xef\xbf\xbd", "\x80"},                                  // not a character
        {"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "\xfd\xfe\xff"},  // nor these
        {"\xef\xbf\xbd ", "\x81\x20"},  // a lead byte without a trail byte
        {"A\xef\xbf\xbd", "A\x82"},     // a lead byte at the end
        {"\xef\xbf\xbd@", "\x85\x40"},  // an unassigned code: the next byte is kept
        {"A\xe3\x81\x82"
         "B",
         "A\x82\xa0"
         "B"},  // あ between single bytes
    };
    for (const Pair& pair : kCases) {
        SCOPED_TRACE(pair.cp932);
        EXPECT_EQ(m_codec->ToNative(pair.cp932), pair.utf8);
    }
}

TEST_F(IconvTextCodecTest, LongTextsCrossTheBufferAndFaultsDoNotLeakState) {
    std::string utf8;
    std::string cp932;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "\xe8\xa1\xa8x";  // 表x
        cp932 += "\x95\x5cx";
        if (i == 2500) {
            utf8 += "\xf0\x9f\x98\x80";
            cp932 += "&#128512;";
        }
    }
    EXPECT_EQ(m_codec->ToCp932(utf8), cp932);
    EXPECT_EQ(m_codec->ToNative("\x82"), "\xef\xbf\xbd");      // stops on an incomplete character
    EXPECT_EQ(m_codec->ToNative("\x82\xa0"), "\xe3\x81\x82");  // the next call starts clean
    std::string expected = utf8;
    expected.replace(expected.find("\xf0\x9f\x98\x80"), 4, "&#128512;");
    EXPECT_EQ(m_codec->ToNative(m_codec->ToCp932(utf8)), expected);
}

TEST_F(IconvTextCodecTest, ConversionsMayRunOnSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const Pair& pair =
                    kBothWays[static_cast<std::size_t>(t + i) % std::size(kBothWays)];
                wrong[static_cast<std::size_t>(t)] += m_codec->ToCp932(pair.utf8) != pair.cp932 ||
                                                      m_codec->ToNative(pair.cp932) != pair.utf8;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(IconvTextCodecTest, Utf16BothWays) {
    struct Case {
        const char* utf8;
        std::u16string_view utf16;
    };
    const Case kCases[] = {
        {"", u""},
        {"A\xe8\xa1\xa8", u"A\u8868"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},  // a surrogate pair
        {"\xef\xbf\xbf", u"\uFFFF"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(m_codec->ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(m_codec->FromUtf16(c.utf16), c.utf8);
    }
    EXPECT_EQ(m_codec->ToUtf16("a\xff\xe3\x81"), u"a\uFFFD\uFFFD\uFFFD");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D};
    EXPECT_EQ(m_codec->FromUtf16(std::u16string_view(lone, 5)),
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd\xef\xbf\xbd");
}

TEST_F(IconvTextCodecTest, FitNativeNeverSplitsACharacter) {
    const std::string text = "a\xe8\xa1\xa8\xf0\x9f\x98\x80";  // a表😀
    const std::size_t kFits[] = {0, 1, 1, 1, 4, 4, 4, 4, 8, 8};
    for (std::size_t max = 0; max < std::size(kFits); ++max) {
        EXPECT_EQ(m_codec->FitNative(text, max), kFits[max]) << max;
    }
}

}  // namespace
}  // namespace quorvan
