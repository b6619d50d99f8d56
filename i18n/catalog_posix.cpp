/*
 * Picks the message language from the locale environment, finds the catalog relative to the
 * running program and reads its bytes. UseUserMessageCatalog calls the three public functions in
 * that order, and the bytes go on to CMessageCatalog::Parse. No state is kept between calls.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "i18n/message_catalog.h"

namespace quorvan {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The folder of the running program, from the link the kernel keeps to it.
std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long target short without an error, so a result that fills the buffer counts
    // as a failure, not as a path.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return {};
    }
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

std::string UserCatalogLanguage() {
    std::string locale;
    // The first non-empty variable wins; one that is set but empty is passed over like an unset
    // one.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Environment(name);
        if (!locale.empty()) {
            break;
        }
    }
    // LANGUAGE, a list of languages in order, counts only when the locale is not C or POSIX.
    const std::string languages = Environment("LANGUAGE");
    const bool plainLocale =
        locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
    if (!languages.empty() && !plainLocale) {
        // Only the list's first language counts: "ja:en" gives "ja", while "de:ja" gives "en".
        return std::string(CatalogLanguageOf(languages.substr(0, languages.find(':'))));
    }
    return std::string(CatalogLanguageOf(locale));
}

std::vector<std::string> CatalogPaths(std::string_view language) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        return {};
    }
    return {folder + "/../share/locale/" + std::string(language) + "/LC_MESSAGES/quorvan.mo"};
}

bool ReadCatalogFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace quorvan
