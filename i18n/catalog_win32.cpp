/*
 * Picks the message language from the Windows UI language, finds the catalog relative to the
 * running program and reads its bytes. Paths travel between the functions as UTF-8 and are widened
 * again only to open a file. A program folder that cannot be found gives an empty path list, so
 * that no catalog is read.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include "i18n/message_catalog.h"

namespace quorvan {

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    // This first call only measures. The length is passed explicitly, so the size counts no
    // terminating NUL, and a failure (0) gives an empty string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
    return text;
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

// The folder of the running program, in UTF-8 with forward slashes.
std::string ProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path too long for the buffer is cut and its length reported as the buffer's size, so that
    // value is a failure too.
    if (length == 0 || length >= path.size()) {
        return {};
    }
    path.resize(length);
    std::string folder = Utf8(path);
    // No byte of a multibyte UTF-8 character equals a backslash, so replacing byte by byte leaves
    // other characters whole.
    for (char& c : folder) {
        if (c == '\\') {
            c = '/';
        }
    }
    return folder.substr(0, folder.rfind('/'));
}

}  // namespace

std::string UserCatalogLanguage() {
    // The user's UI language, as the system's own dialogs follow it (Wine takes it from the
    // locale's messages category).
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja" : "en";
}

std::vector<std::string> CatalogPaths(std::string_view language) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        return {};
    }
    const std::string tail = std::string(language) + "/LC_MESSAGES/quorvan.mo";
    // Installed beside the program; in the build tree beside the program's folder.
    return {folder + "/locale/" + tail, folder + "/../share/locale/" + tail};
}

bool ReadCatalogFile(const std::string& path, std::string& bytes) {
    FILE* file = ::_wfopen(Wide(path).c_str(), L"rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
    }
    // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it must
    // be asked before fclose.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

}  // namespace quorvan
