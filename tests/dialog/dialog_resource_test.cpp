#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/dialog_templates.h"
#include "params/param_string.h"
#include "platform/posix/iconv_text_codec.h"

// The dialogs live twice: in the shared templates the Linux dialog draws, and in the Windows
// program's resource script. These tests hold the two to one layout and one set of texts, and
// the parameter string's position names to the main dialog's labels, on every build.

namespace quorvan {
namespace {

struct ResourceControl {
    ControlKind kind;
    std::string text;  // UTF-8, as the script holds it
    int id;
    int x, y, width, height;
};

struct ResourceDialog {
    std::string caption;  // UTF-8
    int width = 0;
    int height = 0;
    std::vector<ResourceControl> controls;
};

// The text between the first pair of double quotes of `line`, and what follows it.
bool TakeQuoted(std::string_view& line, std::string& text) {
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close == std::string_view::npos) {
        return false;
    }
    text = line.substr(open + 1, close - open - 1);
    line.remove_prefix(close + 1);
    return true;
}

// The numbers separated by commas at the start of `rest` (after a text or a statement word).
std::vector<int> Numbers(std::string_view rest, std::size_t count) {
    std::vector<int> numbers;
    std::string field;
    std::istringstream in{std::string(rest)};
    while (numbers.size() < count && std::getline(in, field, ',')) {
        const std::size_t digit = field.find_first_of("-0123456789");
        if (digit == std::string::npos) {
            continue;  // the empty field before the first comma
        }
        numbers.push_back(std::stoi(field.substr(digit)));
    }
    return numbers;
}

// Dialog `number` of res/quorvan.rc: its size, caption and controls in order.
ResourceDialog ReadResourceDialog(int number) {
    std::ifstream in(QUORVAN_SOURCE_DIR "/res/quorvan.rc");
    EXPECT_TRUE(in) << "res/quorvan.rc";
    const struct {
        const char* word;
        ControlKind kind;
        bool hasText;
    } kStatements[] = {
        {"LTEXT", ControlKind::kLabel, true},
        {"EDITTEXT", ControlKind::kEdit, false},
        {"DEFPUSHBUTTON", ControlKind::kDefaultButton, true},
        {"PUSHBUTTON", ControlKind::kPushButton, true},
        {"GROUPBOX", ControlKind::kGroupBox, true},
        {"AUTORADIOBUTTON", ControlKind::kRadioButton, true},
        {"ICON", ControlKind::kIcon, false},
    };
    ResourceDialog dialog;
    bool inDialog = false;
    std::string line;
    const std::string head = std::to_string(number) + " DIALOG";
    while (std::getline(in, line)) {
        std::string_view rest = line;
        if (!inDialog) {
            if (line.rfind(head, 0) == 0) {
                inDialog = true;
                const std::vector<int> size = Numbers(rest.substr(rest.find(' ', head.size())), 4);
                EXPECT_EQ(size.size(), 4u) << line;
                if (size.size() == 4) {
                    dialog.width = size[2];
                    dialog.height = size[3];
                }
            }
            continue;
        }
        if (line == "END") {
            break;
        }
        if (line.rfind("CAPTION", 0) == 0) {
            EXPECT_TRUE(TakeQuoted(rest, dialog.caption)) << line;
            continue;
        }
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || start == 0) {
            continue;  // STYLE, FONT, BEGIN and the like stand at the line's start
        }
        rest.remove_prefix(start);
        for (const auto& statement : kStatements) {
            const std::string_view word = statement.word;
            if (rest.substr(0, word.size()) != word || rest.substr(word.size(), 1) != " ") {
                continue;
            }
            rest.remove_prefix(word.size());
            ResourceControl control{statement.kind, {}, 0, 0, 0, 0, 0};
            if (statement.hasText) {
                EXPECT_TRUE(TakeQuoted(rest, control.text)) << line;
            } else if (statement.kind == ControlKind::kIcon) {
                rest.remove_prefix(rest.find(','));  // the icon's resource number is no text
            }
            const std::vector<int> numbers = Numbers(rest, 5);
            EXPECT_EQ(numbers.size(), 5u) << line;
            if (numbers.size() == 5) {
                control.id = numbers[0];
                control.x = numbers[1];
                control.y = numbers[2];
                control.width = numbers[3];
                control.height = numbers[4];
            }
            dialog.controls.push_back(control);
            break;
        }
    }
    EXPECT_TRUE(inDialog) << head;
    return dialog;
}

class DialogResourceTest : public testing::Test {
  protected:
    std::string Utf8(std::string_view cp932) const { return m_codec->ToNative(cp932); }

    // Compares every control; the texts of the controls at `ownTexts` are each platform's own.
    void ExpectSame(const DialogTemplate& shared, const ResourceDialog& resource,
                    const std::vector<std::size_t>& ownTexts = {}) const {
        EXPECT_EQ(Utf8(shared.caption), resource.caption);
        EXPECT_EQ(shared.width, resource.width);
        EXPECT_EQ(shared.height, resource.height);
        ASSERT_EQ(shared.controls.size(), resource.controls.size());
        for (std::size_t i = 0; i < shared.controls.size(); ++i) {
            const ControlTemplate& a = shared.controls[i];
            const ResourceControl& b = resource.controls[i];
            SCOPED_TRACE(b.text.empty() ? std::to_string(b.id) : b.text);
            EXPECT_EQ(a.kind, b.kind);
            if (std::find(ownTexts.begin(), ownTexts.end(), i) == ownTexts.end()) {
                EXPECT_EQ(Utf8(a.text), b.text);
            }
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
        }
    }

    std::unique_ptr<CIconvTextCodec> m_codec = CIconvTextCodec::Create();
};

TEST_F(DialogResourceTest, TheMainDialogIsTheResourceScriptsDialog) {
    ASSERT_NE(m_codec, nullptr);
    ExpectSame(MainDialogTemplate(), ReadResourceDialog(102));
}

TEST_F(DialogResourceTest, TheAboutBoxDiffersOnlyInThePlatformsName) {
    ASSERT_NE(m_codec, nullptr);
    const ResourceDialog about = ReadResourceDialog(100);
    ASSERT_FALSE(about.controls.empty());
    EXPECT_EQ(about.controls.back().text, "Windows版");
    ExpectSame(AboutDialogTemplate(), about, {about.controls.size() - 1});
}

// The parameter string names its eight positions as the main dialog labels them: the six text
// fields' labels and the two groups' frames, without their mnemonics.
TEST_F(DialogResourceTest, TheParameterPositionsAreNamedAsTheDialogLabelsThem) {
    ASSERT_NE(m_codec, nullptr);
    std::vector<std::string> labels;
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        if (control.kind == ControlKind::kLabel || control.kind == ControlKind::kGroupBox) {
            std::string text(control.text);
            text.erase(text.find("(&"));
            labels.push_back(text);
        }
    }
    ASSERT_EQ(labels.size(), 8u);
    for (std::size_t position = 0; position < labels.size(); ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Utf8(ParamPositionName(position)), Utf8(labels[position]));
    }
}

}  // namespace
}  // namespace quorvan
