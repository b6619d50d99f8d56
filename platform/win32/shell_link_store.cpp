#include "platform/win32/shell_link_store.h"

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <vector>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text_codec.h"

namespace quorvan {
namespace {

// A shell link stores its arguments as at most 65535 UTF-16 units; in the ANSI code page that
// is at most two bytes each.
constexpr std::size_t kArgumentsBufferSize = 2 * 65535 + 1;

// COM for this thread while the object lives, when it could be initialised.
class CComScope {
  public:
    CComScope() : m_initialised(SUCCEEDED(::CoInitialize(nullptr))) {}
    ~CComScope() {
        if (m_initialised) {
            ::CoUninitialize();
        }
    }
    CComScope(const CComScope&) = delete;
    CComScope& operator=(const CComScope&) = delete;

  private:
    bool m_initialised;
};

// Owns one reference of a COM interface.
template <typename Interface>
class CComRef {
  public:
    CComRef() = default;
    ~CComRef() {
        if (m_pointer != nullptr) {
            m_pointer->Release();
        }
    }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;

    Interface* operator->() const { return m_pointer; }
    Interface* Get() const { return m_pointer; }
    void** Out() { return reinterpret_cast<void**>(&m_pointer); }

  private:
    Interface* m_pointer = nullptr;
};

// The link object and its IPersistFile; both null when either cannot be had.
struct LinkObject {
    CComRef<IShellLinkA> link;
    CComRef<IPersistFile> file;
};

bool CreateLink(LinkObject& object) {
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  object.link.Out())) ||
        object.link.Get() == nullptr) {
        return false;
    }
    return SUCCEEDED(object.link->QueryInterface(IID_IPersistFile, object.file.Out())) &&
           object.file.Get() != nullptr;
}

bool IsForbiddenInName(unsigned char byte) {
    return byte < 0x20 || byte == '\\' || byte == '/' || byte == ':' || byte == '*' ||
           byte == '?' || byte == '"' || byte == '<' || byte == '>' || byte == '|';
}

// Whether `text` ends in a backslash that is a character of its own, not a trail byte.
bool EndsInBackslash(unsigned codePage, std::string_view text) {
    bool last = false;
    while (!text.empty()) {
        const std::size_t length = CharacterLength(codePage, text);
        last = length == 1 && text[0] == '\\';
        text.remove_prefix(length);
    }
    return last;
}

}  // namespace

std::wstring WidePath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const int size = static_cast<int>(path.size());
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), needed);
    return wide;
}

std::optional<std::string> CShellLinkStore::PathInFolder(const std::string& folder,
                                                         std::string_view fileName,
                                                         const FileNameLimits& limits) const {
    if (fileName.empty() || fileName.size() > limits.maxNameBytes || fileName == "." ||
        fileName == "..") {
        return std::nullopt;
    }
    const unsigned codePage = ::GetACP();
    for (std::string_view rest = fileName; !rest.empty();) {
        const std::size_t length = CharacterLength(codePage, rest);
        if (length == 1 && IsForbiddenInName(static_cast<unsigned char>(rest[0]))) {
            return std::nullopt;
        }
        rest.remove_prefix(length);
    }
    if (fileName.back() == '.' || fileName.back() == ' ') {
        return std::nullopt;
    }
    std::string path = folder;
    if (!EndsInBackslash(codePage, path)) {
        path += '\\';
    }
    path += fileName;
    if (path.size() > limits.maxPathBytes) {
        return std::nullopt;
    }
    return path;
}

ShortcutFileStatus CShellLinkStore::Save(const std::string& path,
                                         const ShortcutProperties& properties) {
    const CComScope com;
    LinkObject object;
    if (!CreateLink(object)) {
        return ShortcutFileStatus::kCannotOpen;
    }
    if (FAILED(object.link->SetArguments(properties.arguments.c_str())) ||
        FAILED(object.link->SetPath(properties.targetPath.c_str())) ||
        FAILED(object.link->SetDescription(properties.description.c_str()))) {
        return ShortcutFileStatus::kCannotWrite;
    }
    // The link object writes a file of a name of its own in the same folder, made empty and
    // exclusively beforehand, which then replaces `path` in one step: the shortcut is there
    // whole or not at all, and a link of that name is replaced, never written through.
    CWin32FileSystem files;
    std::string temporaryPath;
    std::unique_ptr<File> reserved = files.CreateTemporaryBeside(path, temporaryPath);
    if (!reserved) {
        return ShortcutFileStatus::kCannotOpen;
    }
    reserved.reset();
    const std::wstring widePath = WidePath(temporaryPath);
    if (widePath.empty() || FAILED(object.file->Save(widePath.c_str(), TRUE)) ||
        !files.Rename(temporaryPath, path)) {
        static_cast<void>(files.Delete(temporaryPath));
        return ShortcutFileStatus::kCannotWrite;
    }
    return ShortcutFileStatus::kOk;
}

ShortcutFileStatus CShellLinkStore::LoadArguments(const std::string& path, std::string& arguments) {
    arguments.clear();
    const CComScope com;
    LinkObject object;
    if (!CreateLink(object)) {
        return ShortcutFileStatus::kCannotOpen;
    }
    const std::wstring widePath = WidePath(path);
    if (widePath.empty() || FAILED(object.file->Load(widePath.c_str(), STGM_READ))) {
        return ShortcutFileStatus::kNotAShortcut;
    }
    std::vector<char> buffer(kArgumentsBufferSize, '\0');
    if (FAILED(object.link->GetArguments(buffer.data(), static_cast<int>(buffer.size() - 1)))) {
        return ShortcutFileStatus::kCannotRead;
    }
    // Some link objects fill the buffer without a terminator.
    buffer.back() = '\0';
    arguments = buffer.data();
    return ShortcutFileStatus::kOk;
}

}  // namespace quorvan
