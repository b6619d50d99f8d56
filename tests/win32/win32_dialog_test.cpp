// Quorvan's main dialog under Windows (Wine in CI): dialog 102 as the resource holds it, the
// dialog made from it with a parameter string applied, the about item of the system menu,
// conversion runs from button 1 whose message boxes the test answers (the archives must be
// byte for byte the Linux build's golden archives), shortcuts saved and loaded through the
// shell link object, and Quorvan.exe itself started from a folder with a Japanese name.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/dialog_templates.h"
#include "html/output_path.h"
#include "params/param_string.h"
#include "params/shortcut_commands.h"
#include "params/shortcut_file.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_run_ui.h"
#include "platform/win32/win32_shell_services.h"
#include "platform/win32/win32_text_codec.h"
#include "quorvan_version.h"
#include "tests/win32/win32_test_support.h"
#include "win32/log_dialog.h"
#include "win32/shell_link_store.h"

namespace quorvan {
namespace {

using test::CDialogAnswerer;
using test::CTempFolder;
using test::FilesIn;
using test::ItemText;

// The build's folders and program path are turned once into paths the tests can use. Everything
// below joins them with backslashes: kSourceDir leads to the golden logs and fixtures, kBinaryDir
// receives the screenshots and a saved shortcut, and kProgram is the executable that ProgramTest
// copies.
const std::string kSourceDir = test::WinePath(QUORVAN_SOURCE_DIR);
const std::string kBinaryDir = test::WinePath(QUORVAN_BINARY_DIR);
const std::string kProgram = test::WinePath(QUORVAN_PROGRAM_PATH);

// The worked example of a parameter string (80 bytes in CP932; UTF-8, native, here).
const std::string kExampleArguments = std::string(
    "\"趣味の部屋\" \"FABCDE\" \"12\" \"雑談\" \"C:\\log\\room12.txt\" \"C:\\web\\hobby\\12\\\" "
    "\"1\" \"3\"");

// "-cp1252" when the system's ANSI code page is not CP932, so the lane keeps the screenshots of
// both code pages.
std::string ShotSuffix() {
    // Under code page 1252 the suffix makes "dialog-wine-cp1252.png", under 932 the name stays
    // "dialog-wine.png", so neither run overwrites the other's picture.
    return ::GetACP() == 932 ? std::string() : "-cp" + std::to_string(::GetACP());
}

// Decodes CP932 by naming the code page in the call, so the template's texts come out the same
// under any ANSI code page of the system.
std::wstring Wide932(std::string_view cp932) {
    // One unit per byte is always enough room, because a CP932 character takes one or two bytes
    // and gives one unit: the two bytes 0x95 0x5C start as two units and end as one.
    std::wstring wide(cp932.size(), L'\0');
    const int units = ::MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()),
                                            wide.data(), static_cast<int>(wide.size()));
    // The length was given explicitly, so the returned count includes no terminating zero. An
    // empty input makes the conversion return 0 and leaves an empty string, which is what a
    // control without text is compared with.
    wide.resize(static_cast<std::size_t>(units > 0 ? units : 0));
    return wide;
}

// Reads a DLGTEMPLATEEX resource.
class CTemplateReader {
  public:
    // The reader holds only a position and no end, so the calls must follow the template's layout
    // field by field. One field read with the wrong width shifts everything after it.
    explicit CTemplateReader(const unsigned char* at) : m_at(at) {}
    std::uint16_t Word() {
        // The word is put together from single bytes, low byte first, so it needs no aligned
        // address: the bytes 0x34 0x12 give 0x1234.
        std::uint16_t v = static_cast<std::uint16_t>(m_at[0] | (m_at[1] << 8));
        m_at += 2;
        return v;
    }
    std::uint32_t Dword() {
        // The low word is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated. The words 0x0000 and 0x0004, in that order, give
        // 0x40000.
        const std::uint32_t low = Word();
        return low | (static_cast<std::uint32_t>(Word()) << 16);
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    std::uint8_t Byte() { return *m_at++; }
    // A string, an ordinal ("#N") or nothing.
    std::wstring StringOrOrdinal() {
        // The first word decides the form: 0xFFFF announces an ordinal in the next word (0xFFFF
        // 0x0081 gives "#129"), 0 is an empty field, and anything else is already the first
        // character of a string.
        const std::uint16_t first = Word();
        if (first == 0xFFFF) {
            return L"#" + std::to_wstring(Word());
        }
        std::wstring text;
        // The loop also consumes the terminating zero, so the reader then stands on the next
        // field. With a first word of 0 the body never runs and only that word is used up.
        for (std::uint16_t unit = first; unit != 0; unit = Word()) {
            text.push_back(static_cast<wchar_t>(unit));
        }
        return text;
    }
    // Alignment counts from the start of the template, not from the address in memory. At offset
    // 70 two bytes are skipped to reach 72; at offset 72 nothing moves.
    void AlignDword(const unsigned char* base) {
        while ((m_at - base) % 4 != 0) {
            ++m_at;
        }
    }

  private:
    const unsigned char* m_at;
};

// The class a control kind is made of, as an ordinal of the template.
const wchar_t* ClassOrdinal(ControlKind kind) {
    // The ordinals are the predefined window classes in decimal, as StringOrOrdinal prints them:
    // 128 is a button, 129 an edit field, 130 a static control. Push buttons, group boxes and
    // radio buttons are all of the button class and differ only in their styles.
    switch (kind) {
        case ControlKind::kEdit:
            return L"#129";
        case ControlKind::kLabel:
        case ControlKind::kIcon:
            return L"#130";
        default:
            return L"#128";
    }
}

// Gives the full style a control must have in the resource. The test compares for equality, so a
// style bit added to the resource script has to be added here as well.
DWORD ExpectedStyle(const ControlTemplate& control) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
        case ControlKind::kLabel:
            return style | SS_LEFT | WS_GROUP;
        case ControlKind::kEdit:
            return style | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        case ControlKind::kPushButton:
            return style | BS_PUSHBUTTON | WS_TABSTOP;
        case ControlKind::kDefaultButton:
            return style | BS_DEFPUSHBUTTON | WS_TABSTOP;
        case ControlKind::kGroupBox:
            return style | BS_GROUPBOX;
        case ControlKind::kRadioButton:
            // WS_GROUP belongs only on the first radio button of a set. An automatic radio button
            // clears the others of its group, so a missing or extra bit would join or split the
            // sets of choices.
            return style | BS_AUTORADIOBUTTON | (control.startsGroup ? WS_GROUP : 0);
        case ControlKind::kIcon:
            return style | SS_ICON;
    }
    // Reached only by a kind that has no case above; the switch has no default.
    return style;
}

TEST(MainDialogResource, HoldsTheTemplateWithItsStylesFontAndEveryControl) {
    // A null module means the running executable, so the resource examined here is the one linked
    // into the test program.
    const HRSRC found = ::FindResourceA(nullptr, MAKEINTRESOURCEA(kIdMainDialog),
                                        MAKEINTRESOURCEA(5));  // RT_DIALOG
    ASSERT_NE(found, nullptr);
    const auto* base =
        static_cast<const unsigned char*>(::LockResource(::LoadResource(nullptr, found)));
    CTemplateReader in(base);
    EXPECT_EQ(in.Word(), 1);             // an extended template
    EXPECT_EQ(in.Word(), 0xFFFF);        // its signature
    in.Dword();                          // help id
    EXPECT_EQ(in.Dword(), 0x40000u);     // WS_EX_APPWINDOW
    EXPECT_EQ(in.Dword(), 0x90C800C0u);  // popup, visible, caption, system menu, modal, font
    const DialogTemplate& expected = MainDialogTemplate();
    // This must stop the test when it fails: the loop below reads one item record for each
    // expected control, and with another count it would read past the items or leave some
    // unchecked.
    ASSERT_EQ(in.Word(), expected.controls.size());
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), expected.width);
    EXPECT_EQ(in.Short(), expected.height);
    EXPECT_EQ(in.StringOrOrdinal(), L"");  // no menu
    EXPECT_EQ(in.StringOrOrdinal(), L"");  // the dialog class
    EXPECT_EQ(in.StringOrOrdinal(), Wide932(expected.caption));
    // The point size, weight, italic flag, character set and face name are present only because
    // the style above has the font bit 0x40. Without that bit the first control would follow the
    // caption.
    EXPECT_EQ(in.Word(), 9);  // points
    EXPECT_EQ(in.Word(), 0);  // weight
    EXPECT_EQ(in.Byte(), 0);  // not italic
    EXPECT_EQ(in.Byte(), 1);  // character set
    EXPECT_EQ(in.StringOrOrdinal(), L"ＭＳ Ｐゴシック");

    for (const ControlTemplate& control : expected.controls) {
        SCOPED_TRACE(control.id);
        // Each item record starts on a four-byte boundary, while the string or the extra data
        // before it may end between two boundaries.
        in.AlignDword(base);
        in.Dword();  // help id
        EXPECT_EQ(in.Dword(), 0u);
        // In an extended template the extended style comes before the style, in the header as well
        // as in the items, hence the zero checked just before this.
        EXPECT_EQ(in.Dword(), ExpectedStyle(control));
        EXPECT_EQ(in.Short(), control.x);
        EXPECT_EQ(in.Short(), control.y);
        EXPECT_EQ(in.Short(), control.width);
        EXPECT_EQ(in.Short(), control.height);
        // An extended template stores the id in four bytes. Read as signed, a stored 0xFFFFFFFF
        // compares as -1.
        EXPECT_EQ(static_cast<std::int32_t>(in.Dword()), control.id);
        EXPECT_EQ(in.StringOrOrdinal(), ClassOrdinal(control.kind));
        EXPECT_EQ(in.StringOrOrdinal(), Wide932(control.text));
        // The last field counts the bytes of creation data that follow. They are stepped over so
        // that the next item is found wherever this one ends.
        const std::uint16_t extra = in.Word();
        for (std::uint16_t i = 0; i < extra; ++i) {
            in.Byte();
        }
    }
}

// The version record of the program's resources carries the project's version, as numbers and
// as text; the installer and the zip are named after it.
TEST(VersionResource, CarriesTheProjectVersion) {
    char program[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    DWORD handle = 0;
    // The record is fetched in two steps: the size first, then the bytes into a buffer of that
    // size. A size of 0 means that the program has no version resource.
    const DWORD size = ::GetFileVersionInfoSizeA(program, &handle);
    ASSERT_NE(size, 0u);
    std::vector<char> record(size);
    ASSERT_TRUE(::GetFileVersionInfoA(program, 0, size, record.data()));

    // VerQueryValue hands back a pointer into `record` and copies nothing, so `record` must
    // outlive each use of `value`.
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(record.data(), "\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each half of the version holds two 16-bit numbers. Version 0.1 gives a high half of
    // 0x00000001; a patch number of 3 gives a low half of 0x00030000, whose lower 16 bits, the
    // fourth number, must stay 0.
    const DWORD high = (QUORVAN_VERSION_MAJOR << 16) | QUORVAN_VERSION_MINOR;
    const DWORD low = static_cast<DWORD>(QUORVAN_VERSION_PATCH) << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);

    for (const char* name : {"FileVersion", "ProductVersion"}) {
        SCOPED_TRACE(name);
        // The block name is the language followed by the code page in hexadecimal: 0x0411 is
        // Japanese and 0x04B0 is 1200, Unicode. A resource script that declares another pair would
        // not be found under this key.
        const std::string key = std::string("\\StringFileInfo\\041104B0\\") + name;
        ASSERT_TRUE(::VerQueryValueA(record.data(), key.c_str(), &value, &length));
        EXPECT_EQ(std::string(static_cast<const char*>(value)), QUORVAN_VERSION);
    }
}

// The run's paths are UTF-8 in the Windows build: no CP932 trail byte to step over.
TEST(OutputPathWindows, EveryBackslashOfAUtf8PathIsASeparator) {
    // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so a byte 0x5C is a real
    // backslash. In CP932 the second byte of 表 is 0x5C and would have to be told apart from one.
    EXPECT_EQ(kNativePathStyle, PathStyle::kWindowsUtf8);
    EXPECT_EQ(FolderPrefix("C:\\web\\表", kNativePathStyle), "C:\\web\\表\\");
    EXPECT_EQ(FolderPrefix("C:\\web\\表\\", kNativePathStyle), "C:\\web\\表\\");
    // The drive and its backslash take bytes 0 to 2 and ソ takes 3 to 5 in UTF-8, so the last
    // separator is at byte 6.
    EXPECT_EQ(FindLastSeparator("C:\\ソ\\x", kNativePathStyle), 6u);
}

// The main dialog made without a modal loop, so that the test can drive it.
class MainDialogTest : public ::testing::Test {
  protected:
    // Each test calls this before it uses anything else of the fixture: until then m_dialog is
    // empty and m_window is null.
    void Open(const std::string& commandLine) {
        m_dialog = std::make_unique<CLogDialog>(nullptr, commandLine, "Quorvan");
        ASSERT_NE(m_dialog->Create(), nullptr);
        m_window = m_dialog->WindowHandle();
    }
    std::string Text(int id) const { return ItemText(m_window, id); }
    // Collects the checked buttons in ascending order of id. This relies on the ids running
    // without a gap from the first tree choice to the last message choice, and a sound state gives
    // two entries, one from each group.
    std::vector<int> CheckedButtons() const {
        std::vector<int> checked;
        for (int id = kIdTreeOne; id <= kIdMessageThread; ++id) {
            if (::IsDlgButtonChecked(m_window, id) == BST_CHECKED) {
                checked.push_back(id);
            }
        }
        return checked;
    }

    std::unique_ptr<CLogDialog> m_dialog;
    HWND m_window = nullptr;
};

TEST_F(MainDialogTest, OpensWithTheCommandLineAppliedAndTheAboutItemInItsSystemMenu) {
    Open(kExampleArguments);
    // Only the template's own bits are compared, because Windows may add others to the style of a
    // window it creates.
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(m_window, GWL_STYLE)) & 0x90C800C0u, 0x90C800C0u);
    EXPECT_NE(::GetWindowLongW(m_window, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    // A Unicode window: its texts are whole under any ANSI code page.
    EXPECT_TRUE(::IsWindowUnicode(m_window));
    EXPECT_EQ(test::WindowText(m_window), "ミルカトス・HTML形式ログ作成ソフト");
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        // A control without an id cannot be looked up, and one without text in the template, such
        // as an edit field, may have been filled from the command line.
        if (control.id != kNoControlId && !control.text.empty()) {
            EXPECT_EQ(Text(control.id), test::ToUtf8(Wide932(control.text))) << control.id;
        }
    }

    EXPECT_EQ(Text(kIdForumName), std::string("趣味の部屋"));
    EXPECT_EQ(Text(kIdForumGoName), "FABCDE");
    EXPECT_EQ(Text(kIdRoomNumber), "12");
    EXPECT_EQ(Text(kIdRoomName), std::string("雑談"));
    EXPECT_EQ(Text(kIdLogPath), "C:\\log\\room12.txt");
    EXPECT_EQ(Text(kIdOutputFolder), "C:\\web\\hobby\\12\\");
    // The last two arguments count from the first button of their group: "1" picks the second tree
    // choice and "3" the fourth message choice.
    EXPECT_EQ(CheckedButtons(), (std::vector<int>{kIdTreeYear, kIdMessageThread}));
    // The way back must give the same bytes: every value in quotes, one space between values, and
    // a trailing backslash left single in front of its closing quote.
    EXPECT_EQ(BuildParamString(*m_dialog), kExampleArguments);

    const HMENU menu = ::GetSystemMenu(m_window, FALSE);
    ASSERT_NE(menu, nullptr);
    wchar_t item[128] = {};
    ASSERT_GT(::GetMenuStringW(menu, kAboutCommand, item, 128, MF_BYCOMMAND), 0);
    EXPECT_EQ(test::ToUtf8(item), "ﾊﾞｰｼﾞｮﾝ情報(Quorvan) (&A)...");
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    // The about item must come last with a separator directly above it, so both positions are
    // counted from the end of the menu rather than from its top.
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), UINT{kAboutCommand});
    EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(m_window, WM_QUERYDRAGICON, 0, 0)),
              m_dialog->Icon());
    EXPECT_NE(m_dialog->Icon(), nullptr);

    // The dialog as Windows users see it, for review.
    test::PumpMessages(1500);
    const std::string shots = kBinaryDir + "\\screenshots";
    test::MakeFolder(shots);
    EXPECT_TRUE(test::SaveWindowPng(m_window, shots + "\\dialog-wine" + ShotSuffix() + ".png"));

    // The about item, with flag bits in the lowest four bits, opens the about box modally.
    const std::string aboutCaption = std::string("ﾊﾞｰｼﾞｮﾝ情報 Quorvan");
    // The answerer has to exist before the command is sent: SendMessage returns only after the
    // modal box has closed, so nothing after it could answer. The command carries extra low bits,
    // which Windows uses for itself in WM_SYSCOMMAND, and the box opens only if the dialog masks
    // them off.
    CDialogAnswerer answerer(m_window, {{aboutCaption, IDOK}});
    ::SendMessageW(m_window, WM_SYSCOMMAND, kAboutCommand | 0x3, 0);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].caption, aboutCaption);
    EXPECT_NE(answerer.Seen()[0].text.find("Quorvan Version 0.1"), std::string::npos);
}

TEST_F(MainDialogTest, AnEmptyCommandLineGivesTheInitialState) {
    Open("");
    for (const int id :
         {kIdForumName, kIdForumGoName, kIdRoomNumber, kIdRoomName, kIdLogPath, kIdOutputFolder}) {
        EXPECT_EQ(Text(id), "") << id;
    }
    // With no arguments the first button of each group is checked, not none, so a run always has
    // both choices.
    EXPECT_EQ(CheckedButtons(), (std::vector<int>{kIdTreeOne, kIdMessageOne}));
    EXPECT_EQ(::GetDlgItem(m_window, kIdForumName), ::GetFocus());
}

// Quorvan.exe itself, copied into a folder with a Japanese name and started as a shortcut or a
// command prompt starts it; the test reads the fields of its dialog from outside.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        m_program = m_folder.Path() + "Quorvan.exe";
        // Some cases give the program's name without quotes. CreateProcess then takes the name up
        // to the first space, so a space in the folder's path would make those cases test
        // something else.
        ASSERT_EQ(m_program.find(' '), std::string::npos) << m_program;
        ASSERT_TRUE(
            ::CopyFileW(WideFromUtf8(kProgram).c_str(), WideFromUtf8(m_program).c_str(), FALSE))
            << kProgram;
    }

    // Carries the wanted process into the EnumWindows callback and the window found back out,
    // since the callback has a single argument for both.
    struct Search {
        DWORD processId;
        HWND found;
    };
    static BOOL CALLBACK FindMainDialog(HWND window, LPARAM argument) {
        auto* search = reinterpret_cast<Search*>(argument);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        // Windows of other programs are passed over by their process, and other windows of the
        // same process by lacking the forum name field. Requiring visibility keeps a dialog from
        // being read while it is still being made.
        if (owner == search->processId && ::IsWindowVisible(window) &&
            ::GetDlgItem(window, kIdForumName) != nullptr) {
            search->found = window;
            // FALSE ends the enumeration, so the first match is kept.
            return FALSE;
        }
        return TRUE;
    }

    // Starts `commandLine`, reads the six fields and the checked buttons of the dialog that
    // opens (and saves its picture to `screenshot`, if given), and ends the program with the
    // cancel command.
    std::vector<std::string> FieldsAfterStart(const std::string& commandLine,
                                              const std::string& screenshot = {}) {
        std::vector<std::string> fields;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into its command line, so it gets a buffer of its own that can
        // be changed.
        std::wstring line = WideFromUtf8(commandLine);
        if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              WideFromUtf8(m_folder.Path()).c_str(), &startup, &process)) {
            ADD_FAILURE() << "cannot start " << commandLine;
            return fields;
        }
        Search search{process.dwProcessId, nullptr};
        // Looks every 100 ms, up to 300 times, so a slow start has about 30 seconds before it
        // counts as a failure.
        for (int wait = 0; wait < 300 && search.found == nullptr; ++wait) {
            ::Sleep(100);
            ::EnumWindows(FindMainDialog, reinterpret_cast<LPARAM>(&search));
        }
        if (search.found != nullptr) {
            for (const int id : {kIdForumName, kIdForumGoName, kIdRoomNumber, kIdRoomName,
                                 kIdLogPath, kIdOutputFolder}) {
                fields.push_back(ItemText(search.found, id));
            }
            // The ids of the checked buttons are appended as decimal text after the six fields, so
            // a good start gives eight strings to compare in one step.
            for (int id = kIdTreeOne; id <= kIdMessageThread; ++id) {
                if (::IsDlgButtonChecked(search.found, id) == BST_CHECKED) {
                    fields.push_back(std::to_string(id));
                }
            }
            if (!screenshot.empty()) {
                // The dialog is found as soon as it shows; its controls paint a moment later.
                ::Sleep(1500);
                test::MakeFolder(kBinaryDir + "\\screenshots");
                EXPECT_TRUE(
                    test::SaveWindowPng(search.found, kBinaryDir + "\\screenshots\\" + screenshot));
            }
            ::PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
        } else {
            ADD_FAILURE() << "no dialog from " << commandLine;
            ::TerminateProcess(process.hProcess, 1);
        }
        // Both branches come here: the cancel command was only posted, so the program may still be
        // closing, and a program without a dialog was terminated. Waiting before the handles are
        // closed shows that it really ended.
        EXPECT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return fields;
    }

    CTempFolder m_folder{std::string("-ツール")};
    std::string m_program;
};

TEST_F(ProgramTest, StartedFromAJapaneseFolderItsCommandLineFillsTheFields) {
    // The last two entries are button ids. The values 1 and 3 are added to 1012 and 1015, the
    // first buttons of the groups as the case without arguments shows, and give 1013 and 1018.
    const std::vector<std::string> example = {
        std::string("趣味の部屋"), "FABCDE", "12",  std::string("雑談"), "C:\\log\\room12.txt",
        "C:\\web\\hobby\\12\\",    "1013",   "1018"};
    // Leaving out the quotes is possible only because none of these values contains a space.
    const std::string unquotedValues =
        std::string("趣味の部屋 FABCDE 12 雑談 C:\\log\\room12.txt C:\\web\\hobby\\12\\ 1 3");
    struct Case {
        const char* what;
        std::string commandLine;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"name and values unquoted", m_program + " " + unquotedValues, example},
        {"name unquoted, values quoted", m_program + " " + kExampleArguments, example},
        {"name quoted, values unquoted", "\"" + m_program + "\"  " + unquotedValues, example},
        {"name quoted, values quoted", "\"" + m_program + "\" " + kExampleArguments, example},
        {"no arguments", m_program, {"", "", "", "", "", "", "1012", "1015"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The address comparison picks the first case, so one picture is taken and the other cases
        // skip the extra wait.
        EXPECT_EQ(FieldsAfterStart(c.commandLine,
                                   &c == cases ? "program-wine" + ShotSuffix() + ".png" : ""),
                  c.fields);
    }
}

std::vector<std::string> GoldenCases() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(kSourceDir + "\\tests\\golden"))) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    // A directory is listed in no fixed order. Sorting keeps the same case first on every run, and
    // the first case is the one that gets the icon question.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(MainDialogTest, RunsFromButtonOneIntoTheGoldenArchivesByteForByte) {
    Open("");
    const std::vector<std::string> cases = GoldenCases();
    ASSERT_FALSE(cases.empty());
    // Each archive two folders below `base`, so its pages take their icons from base\_image,
    // which the first run's offer fills and later runs find complete.
    const CTempFolder base("-ベース");
    ASSERT_FALSE(base.Path().empty());
    const std::string icons = base.Path() + "_image\\";
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        const std::string golden = kSourceDir + "\\tests\\golden\\" + name + "\\";
        std::istringstream params(test::ReadFileBytes(golden + "params.txt"));
        std::string forum, room, tree, message;
        // params.txt holds one value per line in this order: forum, room, tree choice, message
        // choice. A shorter file stops the test here, before std::stoi would meet an empty string.
        ASSERT_TRUE(std::getline(params, forum) && std::getline(params, room) &&
                    std::getline(params, tree) && std::getline(params, message));

        // The folder's name ends in 表, whose second byte in CP932 is 0x5C: the prefix still
        // gets its own backslash. A file of an earlier run is deleted; a subfolder stays.
        ASSERT_TRUE(test::MakeFolder(base.Path() + name));
        const std::string folder = base.Path() + name + "\\出力表";
        const std::string prefix = folder + "\\";
        ASSERT_TRUE(test::MakeFolder(folder));
        // Gives the folder something to delete. An empty folder brings no deletion question, and
        // the count of boxes below would be one less.
        ASSERT_TRUE(test::WriteFileBytes(prefix + "old.html", "stale"));
        ASSERT_TRUE(test::MakeFolder(prefix + "keep"));

        m_dialog->SetItemText(kIdForumName, std::string(forum));
        m_dialog->SetItemText(kIdRoomName, std::string(room));
        m_dialog->SetItemText(kIdLogPath, golden + "input.log");
        m_dialog->SetItemText(kIdOutputFolder, folder);
        for (int id = kIdTreeOne; id <= kIdMessageThread; ++id) {
            // Every button is set on or off, because the same dialog serves all cases and would
            // otherwise keep the choice of the one before. A tree line of "1" checks the button
            // after kIdTreeOne and no other tree button.
            m_dialog->CheckButton(
                id, id == kIdTreeOne + std::stoi(tree) || id == kIdMessageOne + std::stoi(message));
        }
        const std::string deleteCaption = std::string("削除の確認");
        const std::string doneCaption = std::string("ミルカトスログ作成ソフト");
        const std::string iconCaption = "アイコンの書き込み";
        // `name` refers to the element inside `cases`, so its address identifies the first pass.
        const bool first = &name == &cases.front();
        {
            CDialogAnswerer answerer(m_window, {{deleteCaption, IDYES},
                                                {doneCaption, IDCANCEL},
                                                {iconCaption, IDYES},
                                                {"", IDOK}});
            ::SendMessageW(m_window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The first run shows the deletion question, the finished message, the icon offer and
            // the icon confirmation. Later runs find the icons in place and show only the first
            // two.
            ASSERT_EQ(answerer.Seen().size(), first ? 4u : 2u);
            EXPECT_EQ(answerer.Seen()[0].caption, deleteCaption);
            // The field was filled without a trailing backslash, so the question also shows that
            // the run added it after 表.
            EXPECT_EQ(answerer.Seen()[0].text,
                      prefix + "*.*" + std::string("を削除してもいいですか？"));
            EXPECT_EQ(answerer.Seen()[1].caption, doneCaption);
            if (first) {
                // The icons the pages show are offered once, and said where they went.
                EXPECT_EQ(answerer.Seen()[2].caption, iconCaption);
                EXPECT_NE(answerer.Seen()[2].text.find(base.Path() + "_image"), std::string::npos)
                    << answerer.Seen()[2].text;
                EXPECT_EQ(answerer.Seen()[3].text,
                          "アイコンを書き込みました：\n" + base.Path() + "_image");
            }
        }
        EXPECT_EQ(FilesIn(icons),
                  (std::vector<std::string>{"leafmes1.gif", "leafmes2.gif", "leafmes4.gif",
                                            "rootmes1.gif", "rootmes2.gif", "rootmes4.gif"}));
        EXPECT_EQ(test::ReadFileBytes(icons + "rootmes1.gif"),
                  test::ReadFileBytes(kSourceDir + "\\examples\\_image\\rootmes1.gif"));
        EXPECT_TRUE(::IsWindow(m_window));  // the dialog stays open with its values
        // The run works with the completed prefix but must leave the field as it was typed,
        // without the added backslash.
        EXPECT_EQ(m_dialog->GetItemText(kIdOutputFolder, 260), folder);

        std::vector<std::string> expectedNames;
        for (const auto& entry : std::filesystem::directory_iterator(golden + "expected")) {
            expectedNames.push_back(entry.path().filename().string());
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        // Equality covers both directions: every expected page was written, and old.html is gone.
        EXPECT_EQ(FilesIn(prefix), expectedNames);
        EXPECT_NE(test::Attributes(prefix + "keep"), INVALID_FILE_ATTRIBUTES);
        for (const std::string& file : expectedNames) {
            const std::string want = test::ReadFileBytes(golden + "expected\\" + file);
            const std::string got = test::ReadFileBytes(prefix + file);
            // With both ends given, the search stops at the end of the shorter content. If 90 of
            // 100 expected bytes were written correctly, the offset reported is 90.
            const auto at = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
            EXPECT_TRUE(want == got)
                << file << " differs at offset " << (at.first - want.begin()) << " (expected "
                << want.size() << " bytes, written " << got.size() << ")";
        }
    }
}

TEST_F(MainDialogTest, ALogReSavedAsUtf16IsConvertedWithoutAQuestionIntoItsGoldenArchive) {
    Open("");
    const std::string golden = kSourceDir + "\\tests\\golden\\one-page-one-file\\";
    const std::string original = test::ReadFileBytes(golden + "input.log");
    const CWin32TextCodec codec(932);
    const std::u16string units = codec.ToUtf16(original);  // a codec whose native is CP932
    // The byte order mark FF FE announces little-endian UTF-16, so each unit below is written low
    // byte first: 表, 0x8868, becomes 68 88.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : units) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    const CTempFolder in;
    ASSERT_TRUE(test::WriteFileBytes(in.Path() + "utf16.log", utf16));
    const std::string expected = test::ReadFileBytes(golden + "expected\\mes.html");
    // Without this check, an expected page that reads as empty would equal an output that reads as
    // empty, and the comparison below would prove nothing.
    ASSERT_FALSE(expected.empty());

    const CTempFolder out;
    // Path() ends in a backslash. It is cut off so that the field holds a folder name as a user
    // would type it.
    const std::string folder = out.Path().substr(0, out.Path().size() - 1);
    std::istringstream params(test::ReadFileBytes(golden + "params.txt"));
    std::string forum, room;
    ASSERT_TRUE(std::getline(params, forum) && std::getline(params, room));
    m_dialog->SetItemText(kIdForumName, std::string(forum));
    m_dialog->SetItemText(kIdRoomName, std::string(room));
    m_dialog->SetItemText(kIdLogPath, in.Path() + "utf16.log");
    m_dialog->SetItemText(kIdOutputFolder, folder);
    for (int id = kIdTreeOne; id <= kIdMessageThread; ++id) {
        m_dialog->CheckButton(id, id == kIdTreeOne || id == kIdMessageOne);
    }
    const std::string doneCaption = std::string("ミルカトスログ作成ソフト");
    {
        // The empty folder asks nothing; the encoding is not asked about either. The icons
        // are not wanted here.
        CDialogAnswerer answerer(m_window, {{doneCaption, IDCANCEL}, {"アイコンの書き込み", IDNO}});
        ::SendMessageW(m_window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The first box being the finished message proves that no question came before it. The
        // number of boxes is left open because the icon offer may follow.
        ASSERT_GE(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].caption, doneCaption);
    }
    EXPECT_TRUE(test::ReadFileBytes(out.Path() + "mes.html") == expected);
    EXPECT_TRUE(test::ReadFileBytes(out.Path() + "tree.html") ==
                test::ReadFileBytes(golden + "expected\\tree.html"));
}

TEST_F(MainDialogTest, NoToTheDeletionQuestionChangesNothing) {
    Open("");
    const CTempFolder out;
    ASSERT_TRUE(test::WriteFileBytes(out.Path() + "old.html", "stale"));
    m_dialog->SetItemText(kIdLogPath, kSourceDir + "\\tests\\golden\\per-year\\input.log");
    m_dialog->SetItemText(kIdOutputFolder, out.Path());
    CDialogAnswerer answerer(m_window, {{std::string("削除の確認"), IDNO}, {"", IDOK}});
    ::SendMessageW(m_window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Exactly one box: after the answer No there is neither a finished message nor an error, and
    // the run ends before it writes or deletes anything.
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{"old.html"});
    EXPECT_EQ(test::ReadFileBytes(out.Path() + "old.html"), "stale");
}

// Each failure box keeps its text and says, on a line of its own, the path and the system's
// reason, under any ANSI code page.
TEST_F(MainDialogTest, AFailureBoxSaysThePathAndTheReasonOnALineOfItsOwn) {
    Open("");
    const CTempFolder out("-出力");
    const std::string missingLog = out.Path() + "無い-ログ.txt";
    const std::string missingFolder = out.Path() + "無い\\出力";
    struct Case {
        std::string log;
        std::string output;
        std::string text;  // the failure's own text
        std::string path;  // the path the second line names
    };
    // The first case fails on reading the log, the second on writing into a folder that does not
    // exist. There the path named is that of the page, mes.html, not the folder from the field.
    const Case cases[] = {
        {missingLog, out.Path(), "入力用のファイルがオープンできません。", missingLog},
        {kSourceDir + "\\tests\\golden\\per-year\\input.log", missingFolder,
         "出力用のファイルのオープンに失敗しました。", missingFolder + "\\mes.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_dialog->SetItemText(kIdLogPath, c.log);
        m_dialog->SetItemText(kIdOutputFolder, c.output);
        CDialogAnswerer answerer(m_window, {{"", IDOK}});
        ::SendMessageW(m_window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_EQ(answerer.Seen().size(), 1u);
        const std::string& text = answerer.Seen()[0].text;
        // The system's reason differs between systems and languages, so only the part up to ": "
        // is compared exactly. The length check then shows that some reason follows.
        const std::string head = c.text + "\n" + c.path + ": ";
        EXPECT_EQ(text.substr(0, head.size()), head) << text;
        EXPECT_GT(text.size(), head.size()) << "no reason: " << text;
        // A question mark is what a character turns into when an ANSI code page cannot hold it, so
        // finding one would mean that the Japanese path or text was lost on the way.
        EXPECT_EQ(text.find('?'), std::string::npos) << text;
    }
}

// The shortcut commands as the menu runs them, with the shell link object as the store.
class ShortcutTest : public MainDialogTest {
  protected:
    // Shortcuts are created in the current directory, which belongs to the whole process. The old
    // one is remembered so that later tests do not inherit the temporary folder.
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        m_previous = test::CurrentDirectory();
        ASSERT_TRUE(test::SetCurrentDirectory(m_folder.Path()));
    }
    // This runs before m_folder is destroyed, and Windows does not remove a folder while it is the
    // current directory of a process.
    void TearDown() override { test::SetCurrentDirectory(m_previous); }

    DialogServices Context() {
        // Builds the bundle anew for each command from the fixture's own objects. It dereferences
        // m_dialog, so Open must have been called first.
        return DialogServices{*m_dialog, m_shell, m_files, m_ui, m_codec, &m_store};
    }

    CTempFolder m_folder;
    std::string m_previous;
    CWin32TextCodec m_codec;
    CWin32FileSystem m_files;
    CWin32ShellServices m_shell{nullptr};
    // The fixture's members are made before any window exists, so the owner starts as null. Tests
    // that need the boxes owned by the dialog set it after Open.
    CWin32RunUi m_ui{nullptr, "Quorvan"};
    CShellLinkStore m_store;
};

TEST_F(ShortcutTest, SavedThroughTheShellLinkObjectAndReadBackWhole) {
    Open(kExampleArguments);
    m_ui.SetOwner(m_window);
    // The file name is made from the GO name and the room number in the fields, FABCDE and 12.
    const std::string name = std::string("HTML形式ログ作成 - FABCDE_12.lnk");
    const std::string caption = std::string("ショートカット作成");
    {
        CDialogAnswerer answerer(m_window, {{caption, IDOK}});
        ASSERT_EQ(CreateParamShortcut(Context()), CreateShortcutStatus::kCreated);
        ASSERT_EQ(answerer.Seen().size(), 1u);
        const std::string directory = m_folder.Path().substr(0, m_folder.Path().size() - 1);
        EXPECT_EQ(answerer.Seen()[0].text,
                  directory + std::string("に、") + name + std::string(" を作成しました。"));
    }
    const std::string saved = m_folder.Path() + name;
    std::string arguments;
    ASSERT_EQ(m_store.LoadArguments(saved, arguments), ShortcutFileStatus::kOk);
    EXPECT_EQ(arguments, kExampleArguments);
    // The engine's own reader agrees with the shell's writer.
    ShortcutProperties properties;
    ASSERT_EQ(ReadShortcutFile(m_files, saved, m_codec, properties), ShortcutFileStatus::kOk);
    EXPECT_EQ(properties.arguments, kExampleArguments);
    // The description is the file name without its four characters ".lnk".
    EXPECT_EQ(properties.description, name.substr(0, name.size() - 4));
    // Debian's lnkinfo reads this copy (win32_shortcut_lnkinfo).
    EXPECT_TRUE(::CopyFileW(WideFromUtf8(saved).c_str(),
                            WideFromUtf8(kBinaryDir + "\\saved-by-windows.lnk").c_str(), FALSE));

    // Six values of 127 bytes make 787 bytes of arguments; all of them come back.
    for (const int id :
         {kIdForumName, kIdForumGoName, kIdRoomNumber, kIdRoomName, kIdLogPath, kIdOutputFolder}) {
        // Each value is 126 letters and a backslash. The backslash stands right before the closing
        // quote, where a reader that took it for an escape would run two values together.
        m_dialog->SetItemText(id, std::string(126, static_cast<char>('a' + id % 26)) + "\\");
    }
    const std::string longArguments = BuildParamString(*m_dialog);
    // Six values of 127 bytes with two quotes each make 774, the two choices with their quotes add
    // 6, and the seven spaces between eight values bring it to 787.
    ASSERT_EQ(longArguments.size(), 787u);
    ASSERT_EQ(m_store.Save(m_folder.Path() + "long.lnk", {"C:\\Quorvan.exe", longArguments, "x"}),
              ShortcutFileStatus::kOk);
    ASSERT_EQ(m_store.LoadArguments(m_folder.Path() + "long.lnk", arguments),
              ShortcutFileStatus::kOk);
    EXPECT_EQ(arguments, longArguments);

    // A file that is not a shortcut gives empty arguments.
    ASSERT_TRUE(test::WriteFileBytes(m_folder.Path() + "not.lnk", "plain text"));
    // `arguments` still holds the long string from the load before, so finding it empty afterwards
    // shows that a failed load clears it.
    EXPECT_NE(m_store.LoadArguments(m_folder.Path() + "not.lnk", arguments),
              ShortcutFileStatus::kOk);
    EXPECT_EQ(arguments, "");
}

TEST_F(ShortcutTest, AShortcutWrittenByTheLinuxBuildLoadsIntoTheDialog) {
    Open("");
    std::string arguments;
    ASSERT_EQ(m_store.LoadArguments(kSourceDir + "\\tests\\win32\\fixtures\\linux-written.lnk",
                                    arguments),
              ShortcutFileStatus::kOk);
    EXPECT_EQ(arguments, kExampleArguments);
    // The dialog was opened empty, so the values and choices checked below can only have come from
    // the shortcut.
    ApplyParamString(*m_dialog, arguments, m_codec);
    EXPECT_EQ(Text(kIdForumName), std::string("趣味の部屋"));
    EXPECT_EQ(Text(kIdOutputFolder), "C:\\web\\hobby\\12\\");
    EXPECT_EQ(CheckedButtons(), (std::vector<int>{kIdTreeYear, kIdMessageThread}));
}

TEST_F(ShortcutTest, ANameThatWouldLeaveTheCurrentDirectoryIsRefused) {
    // The second value is the GO name, which becomes part of the file name. Its "..\\..\\" would
    // lead the path out of the current directory.
    Open("\"f\" \"..\\..\\x\" \"1\"");
    CDialogAnswerer answerer(m_window, {{"", IDOK}});
    EXPECT_EQ(CreateParamShortcut(Context()), CreateShortcutStatus::kUnsafeName);
    EXPECT_EQ(answerer.Seen().size(), 1u);
    // The refusal must come before any file is made, not only be reported.
    EXPECT_TRUE(FilesIn(m_folder.Path()).empty());
}

TEST_F(ShortcutTest, AValueWithADoubleQuoteIsNotSaved) {
    Open(kExampleArguments);
    m_ui.SetOwner(m_window);
    // Values are written between double quotes with nothing to mark a quote inside them, so this
    // name would end early when read back and shift the values after it.
    m_dialog->SetItemText(kIdForumName, "Our \"Best\" Forum");
    CDialogAnswerer answerer(m_window, {{"", IDOK}});
    EXPECT_EQ(CreateParamShortcut(Context()), CreateShortcutStatus::kQuotedValue);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].caption, std::string("ショートカット作成"));
    EXPECT_EQ(
        answerer.Seen()[0].text,
        std::string("フォーラム名にダブルクォーテーション(\")が含まれているため、ショートカットを"
                    "作成できませんでした。"));
    EXPECT_TRUE(FilesIn(m_folder.Path()).empty());
}

}  // namespace
}  // namespace quorvan
