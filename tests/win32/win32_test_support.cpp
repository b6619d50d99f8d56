/*
 * Gives the Win32 tests helpers for files, windows and dialogs, exchanging UTF-8 with the tests
 * and UTF-16 with the system. CDialogAnswerer works from a thread timer, so it acts only while its
 * thread dispatches messages, in a modal dialog's own loop or in PumpMessages. Its Poll gathers
 * dialogs through CollectDialog and their texts through CollectStatic, then posts the button
 * press. SaveWindowPng copies screen pixels into a bitmap, reorders them for EncodePng and stores
 * the result with WriteFileBytes.
 */
#include "tests/win32/win32_test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "platform/win32/wide_text.h"

namespace quorvan::test {
namespace {

// The timer callback gets no user pointer, so it finds its object here. There is room for one, so
// only one answerer may live at a time.
CDialogAnswerer* g_answerer = nullptr;

std::string ClassName(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return Utf8FromWide(name);
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM out) {
    if (ClassName(child) == "Static") {
        auto& text = *reinterpret_cast<std::string*>(out);
        const std::string piece = WindowText(child);
        // A static without text adds no separator either; "A", "" and "B" give "A\nB".
        if (!piece.empty()) {
            text += (text.empty() ? "" : "\n") + piece;
        }
    }
    return TRUE;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM out) {
    // A dialog that is not visible yet is passed over unrecorded, so a later tick can still pick
    // it up.
    if (::IsWindowVisible(window) && ClassName(window) == "#32770") {
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
    }
    return TRUE;
}

// Removes the folder `prefix` (ending in '\\') with its files and folders.
void RemoveTree(const std::wstring& prefix) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((prefix + L"*.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // DeleteFileW refuses a read-only file, so the attributes are reset first. Folders are
            // emptied by recursion, because RemoveDirectoryW takes only an empty one.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                ::SetFileAttributesW((prefix + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW((prefix + name).c_str());
            } else if (name != L"." && name != L"..") {
                RemoveTree(prefix + name + L"\\");
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(prefix.c_str());
}

// Inverting on entry and exit lets calls be chained: passing the CRC of one piece as `crc` for the
// next gives the CRC of both together.
std::uint32_t Crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data, while the length written before them counts the data
    // alone: IEND has length 0 but a CRC over four bytes.
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBigEndian(out, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// A PNG of 8-bit RGB rows, compressed with stored (uncompressed) deflate blocks.
std::string EncodePng(int width, int height, const std::string& rgbRows) {
    std::string raw;
    // The input rows are packed without padding, so `rgbRows` must hold `height` times this many
    // bytes.
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // filter: none
        raw.append(rgbRows, static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    // A zlib header, read as one big-endian number, must be a multiple of 31: 0x7801 is 30721, or
    // 31 * 991.
    std::string zlib = "\x78\x01";
    // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465. The test
    // for 0 still writes one final block when there is no data.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length >= raw.size();
        zlib.push_back(last ? '\x01' : '\x00');
        zlib.push_back(static_cast<char>(length & 0xFF));
        zlib.push_back(static_cast<char>(length >> 8));
        // The length is followed by its complement, both low byte first: 4465 (0x1171) is written
        // as 71 11 8E EE.
        zlib.push_back(static_cast<char>(~length & 0xFF));
        zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
        zlib.append(raw, at, length);
        at += length;
        if (last) {
            break;
        }
    }
    // Adler-32 is taken over the uncompressed rows, filter bytes included, not over the blocks.
    // Unlike the block lengths it is stored high byte first.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(zlib, (b << 16) | a);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    // The explicit size keeps the zero bytes, at the first of which the string would otherwise
    // end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", "");
    return png;
}

}  // namespace

// Turns "/home/a" into "Z:\home\a". The path must be absolute: without the leading slash the
// result would depend on the current folder of drive Z:.
std::string WinePath(std::string_view unixPath) {
    std::string path = "Z:";
    for (const char c : unixPath) {
        path += c == '/' ? '\\' : c;
    }
    return path;
}

std::string ToUtf8(std::wstring_view wide) {
    return Utf8FromWide(wide);
}

// A file that cannot be opened and an empty one both give an empty string. Sharing for writing
// lets a test read a file that is still open for writing elsewhere.
std::string ReadFileBytes(const std::string& path) {
    const HANDLE file =
        ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    ::CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
    const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // A size past 32 bits is cut by the cast, and the comparison with the full size then makes the
    // result false.
    const bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    // CloseHandle stands first so that the handle is closed even after a failed write.
    return ::CloseHandle(file) && ok;
}

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(WideFromUtf8(path).c_str());
}

bool MakeFolder(const std::string& path) {
    return ::CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr) != 0;
}

std::string CurrentDirectory() {
    wchar_t directory[MAX_PATH] = {};
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, directory);
    // When the buffer is too small the call returns the size it needs, not 0, so both ends are
    // checked.
    return length > 0 && length < MAX_PATH ? Utf8FromWide(directory) : std::string();
}

bool SetCurrentDirectory(const std::string& path) {
    return ::SetCurrentDirectoryW(WideFromUtf8(path).c_str()) != 0;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(folder + "*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(Utf8FromWide(found.cFileName));
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // The system promises no order for a search; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    // The length asked for first may exceed the real text, so the string is cut to what was
    // copied, which also drops the terminator.
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return Utf8FromWide(text);
}

std::string ItemText(HWND dialog, int id) {
    // Asked with a message, which also reaches a control of another process.
    const HWND control = ::GetDlgItem(dialog, id);
    const auto length = static_cast<std::size_t>(::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const LRESULT got =
        ::SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return Utf8FromWide(text);
}

CTempFolder::CTempFolder(std::string_view suffix) {
    wchar_t wideBase[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, wideBase);
    const std::string base = Utf8FromWide(wideBase);
    // Process ids repeat under Wine: the first name not yet taken is used.
    for (unsigned attempt = ::GetTickCount() % 100000; m_path.empty(); ++attempt) {
        const std::string path =
            base + "quorvan-test-" + std::to_string(attempt) + std::string(suffix);
        // Creating a folder fails if the name exists, so two test processes cannot both claim one.
        // Any other error ends the search and leaves Path() empty.
        if (MakeFolder(path)) {
            m_path = path + "\\";
        } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
}

CTempFolder::~CTempFolder() {
    // No folder was made. Going on with an empty prefix would make RemoveTree search "*.*" and
    // empty the current folder.
    if (m_path.empty()) {
        return;
    }
    RemoveTree(WideFromUtf8(m_path));
}

CDialogAnswerer::CDialogAnswerer(HWND exclude, std::vector<Rule> rules)
    : m_exclude(exclude), m_rules(std::move(rules)) {
    g_answerer = this;
    // Without a window the system chooses the timer's id, which the destructor needs to stop it on
    // this same thread.
    m_timer = ::SetTimer(nullptr, 0, 50, OnTimer);
}

CDialogAnswerer::~CDialogAnswerer() {
    ::KillTimer(nullptr, m_timer);
    // KillTimer does not remove a timer message already queued; OnTimer finds null here and
    // ignores it.
    g_answerer = nullptr;
}

void CALLBACK CDialogAnswerer::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_answerer != nullptr) {
        g_answerer->Poll();
    }
}

void CDialogAnswerer::Poll() {
    std::vector<HWND> dialogs;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
    for (const HWND dialog : dialogs) {
        if (dialog == m_exclude ||
            std::find(m_answered.begin(), m_answered.end(), dialog) != m_answered.end()) {
            continue;
        }
        SeenBox seen;
        seen.caption = WindowText(dialog);
        ::EnumChildWindows(dialog, CollectStatic, reinterpret_cast<LPARAM>(&seen.text));
        // With the rules {"Error", 2} and {"", 1}, a box "Error" gets 2 and others get 1. In the
        // reverse order the empty caption would take them all.
        for (const Rule& rule : m_rules) {
            if (rule.caption.empty() || seen.caption == rule.caption) {
                seen.answer = rule.button;
                break;
            }
        }
        // Recorded before the press, so a dialog still open at the next tick is neither listed nor
        // pressed again.
        m_answered.push_back(dialog);
        m_seen.push_back(seen);
        // A dialog that no rule matches keeps answer 0: it is listed in Seen() but stays open.
        if (seen.answer != 0) {
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(seen.answer, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(dialog, seen.answer)));
        }
    }
}

void PumpMessages(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    while (::GetTickCount() - start < milliseconds) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(10);
    }
}

bool SaveWindowPng(HWND window, const std::string& path) {
    RECT rect{};
    if (!::GetWindowRect(window, &rect)) {
        return false;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap != nullptr) {
        // The former bitmap is kept to be selected again at the end, since a bitmap cannot be
        // deleted while a device context holds it.
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        // GDI may batch the copy, so it is flushed before the pixels are read straight from
        // memory.
        ok = ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
        ::GdiFlush();
        if (ok) {
            // Bitmap rows are padded to four bytes: a width of 5 takes 15 bytes and a stride of
            // 16.
            const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
            std::string rgb;
            rgb.reserve(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height));
            const auto* pixels = static_cast<const unsigned char*>(bits);
            for (int y = 0; y < height; ++y) {
                const unsigned char* row = pixels + static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < width; ++x) {
                    // The bitmap stores blue, green, red; the PNG wants red first.
                    rgb.push_back(static_cast<char>(row[x * 3 + 2]));
                    rgb.push_back(static_cast<char>(row[x * 3 + 1]));
                    rgb.push_back(static_cast<char>(row[x * 3]));
                }
            }
            ok = WriteFileBytes(path, EncodePng(width, height, rgb));
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace quorvan::test
