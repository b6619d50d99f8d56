#include "params/shortcut_store.h"

#include "params/shortcut_commands.h"

namespace quorvan {

std::optional<std::string> ShortcutStore::PathInFolder(const std::string& folder,
                                                       std::string_view fileName,
                                                       const FileNameLimits& limits) const {
    if (!IsPlainFileName(fileName, limits.maxNameBytes)) {
        return std::nullopt;
    }
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += fileName;
    if (path.size() > limits.maxPathBytes) {
        return std::nullopt;
    }
    return path;
}

ShortcutFileStatus CFileShortcutStore::Save(const std::string& path,
                                            const ShortcutProperties& properties) {
    return WriteShortcutFile(m_files, path, properties, m_codec);
}

ShortcutFileStatus CFileShortcutStore::LoadArguments(const std::string& path,
                                                     std::string& arguments) {
    return ReadShortcutArguments(m_files, path, m_codec, arguments);
}

}  // namespace quorvan
