// The English catalog holds every Japanese text the dialogs and the conversion show, as the code
// holds it: a text missing from it would stay Japanese under an English locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "convert/messages.h"
#include "dialog/dialog_templates.h"
#include "i18n/message_catalog.h"
#include "params/param_string.h"
#include "platform/posix/iconv_text_codec.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

// In CP932 the first byte of a kanji is 0x80 or above even where its second byte is ASCII, as in 表
// (0x95 0x5C), so one high byte anywhere is enough, and pure ASCII gives false.
bool IsJapanese(std::string_view cp932) {
    for (const char c : cp932) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Whether UTF-8 `text` holds kana or kanji (an arrow or a triangle is no Japanese).
bool HoldsKanaOrKanji(std::string_view text) {
    // The bound is written as i + 2 so that a text under three bytes gives no pass at all, where
    // size() - 2 would wrap round.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        // The three-byte sequences for U+3040 to U+30FF, U+4000 to U+9FFF and the half-width
        // U+FF40 to U+FFBF. あ is E3 81 82 and matches; → is E2 86 92 and does not. Continuation
        // bytes stay below 0xC0, so stepping byte by byte gives no false match.
        if ((lead == 0xe3 && next >= 0x81 && next <= 0x83) || (lead >= 0xe4 && lead <= 0xe9) ||
            (lead == 0xef && (next == 0xbd || next == 0xbe))) {
            return true;
        }
    }
    return false;
}

TEST(EnglishCatalogTest, HoldsEveryJapaneseTextOfTheDialogsAndTheConversion) {
    CMessageCatalog english;
    ASSERT_TRUE(english.Parse(test::ReadFile(std::filesystem::path(QUORVAN_BINARY_DIR) /
                                             "share/locale/en/LC_MESSAGES/quorvan.mo")));
    const auto codec = CIconvTextCodec::Create();
    ASSERT_NE(codec, nullptr);
    std::vector<std::string_view> texts = {
        messages::kInputOpenFailed,
        messages::kDeleteQuestion,
        messages::kDeleteCaption,
        messages::kNoPosting,
        messages::kOutputOpenFailed,
        messages::kFinished,
        messages::kFinishedCaption,
        messages::kNoOutputFolder,
        messages::kOutputFolderTooLong,
        messages::kOutputWriteFailed,
        messages::kOutOfMemory,
        messages::kInputReadFailed,
        messages::kOutputFolderBusy,
        messages::kOutputNameIsInput,
        messages::kSystemFolder,
        messages::kForeignSearchFolder,
        kAboutItemText,
    };
    for (const DialogTemplate* dialog : {&MainDialogTemplate(), &AboutDialogTemplate()}) {
        texts.push_back(dialog->caption);
        for (const ControlTemplate& control : dialog->controls) {
            texts.push_back(control.text);
        }
    }
    for (std::size_t position = 0; position < 8; ++position) {
        texts.push_back(ParamPositionName(position));
    }
    for (const std::string_view text : texts) {
        if (!IsJapanese(text)) {
            continue;
        }
        // The catalog is looked up by native text while the code holds CP932, so the key is
        // converted first.
        const std::string native = codec->ToNative(text);
        SCOPED_TRACE(native);
        const std::string* found = english.Find(native);
        // A missing text ends the test here, since the next line dereferences the pointer; a
        // translation still in Japanese fails its own check and the loop goes on.
        ASSERT_NE(found, nullptr);
        EXPECT_FALSE(HoldsKanaOrKanji(*found)) << *found;
    }
}

}  // namespace
}  // namespace quorvan
