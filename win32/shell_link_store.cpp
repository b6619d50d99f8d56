#include "win32/shell_link_store.h"

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

namespace quorvan {
namespace {

// A shell link stores its arguments as at most 65535 UTF-16 units.
constexpr std::size_t kArgumentsBufferSize = 65535 + 1;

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
    CComRef<IShellLinkW> link;
    CComRef<IPersistFile> file;
};

bool CreateLink(LinkObject& object) {
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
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

}  // namespace

std::optional<std::string> CShellLinkStore::PathInFolder(const std::string& folder,
                                                         std::string_view fileName,
                                                         const FileNameLimits& limits) const {
    if (fileName.empty() || fileName.size() > limits.maxNameBytes || fileName == "." ||
        fileName == "..") {
        return std::nullopt;
    }
    // In UTF-8 no byte of a longer character is ASCII, so each byte below 0x80 is a character.
    for (const char c : fileName) {
        if (IsForbiddenInName(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    if (fileName.back() == '.' || fileName.back() == ' ') {
        return std::nullopt;
    }
    std::string path = folder;
    if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    path += fileName;
    if (path.size() > limits.maxPathBytes || WideFromUtf8(path).size() > kMaxPathUnits) {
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
    if (FAILED(object.link->SetArguments(WideFromUtf8(properties.arguments).c_str())) ||
        FAILED(object.link->SetPath(WideFromUtf8(properties.targetPath).c_str())) ||
        FAILED(object.link->SetDescription(WideFromUtf8(properties.description).c_str()))) {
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
    const std::wstring widePath = WideFromUtf8(temporaryPath);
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
    const std::wstring widePath = WideFromUtf8(path);
    if (widePath.empty() || FAILED(object.file->Load(widePath.c_str(), STGM_READ))) {
        return ShortcutFileStatus::kNotAShortcut;
    }
    std::vector<wchar_t> buffer(kArgumentsBufferSize, L'\0');
    if (FAILED(object.link->GetArguments(buffer.data(), static_cast<int>(buffer.size() - 1)))) {
        return ShortcutFileStatus::kCannotRead;
    }
    // Some link objects fill the buffer without a terminator.
    buffer.back() = L'\0';
    arguments = Utf8FromWide(buffer.data());
    return ShortcutFileStatus::kOk;
}

}  // namespace quorvan
