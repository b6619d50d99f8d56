#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The program speaks one language per run: Japanese under a Japanese locale (or UI language),
// English under any other. Its texts come in two kinds, and one catalog serves both: the
// conversion's and the dialog's texts are written in Japanese (the English catalog translates
// them), the command line's own texts in English (the Japanese catalog translates them). A text
// the chosen catalog does not hold is shown as written.
namespace quorvan {

// The translations of one gettext message catalog (.mo file), held in memory.
class CMessageCatalog {
  public:
    // Reads the catalog from the bytes of a .mo file, in either byte order. Gives false, and
    // holds nothing, when the bytes are not a well-formed catalog (a table or a string reaching
    // past the end, a string without its NUL). The catalog's header (the empty msgid) and
    // entries with plural forms or contexts are left out: the program asks for neither.
    [[nodiscard]] bool Parse(std::string_view bytes);

    // The translation of `text`, or nullptr when the catalog holds none. The pointer stays
    // valid as long as the catalog is not changed.
    [[nodiscard]] const std::string* Find(std::string_view text) const;

    [[nodiscard]] std::size_t Size() const { return m_entries.size(); }

  private:
    std::unordered_map<std::string, std::string> m_entries;
};

// The catalog language a locale name asks for: "ja" for a Japanese one ("ja", "ja_JP.UTF-8",
// "ja_JP.eucJP@x"), "en" for every other, "C" and "POSIX" included.
[[nodiscard]] std::string_view CatalogLanguageOf(std::string_view localeName);

// The catalog language of this process's user, as the platform tells it (POSIX: the first of
// LC_ALL, LC_MESSAGES and LANG that is set; LANGUAGE's first entry before it unless the locale is
// C or POSIX, as gettext takes it. Windows: the user's UI language).
[[nodiscard]] std::string UserCatalogLanguage();

// The catalog file of `language` ("ja", "en") as the program carries it: beside the program,
// `<program's folder>/../share/locale/<language>/LC_MESSAGES/quorvan.mo` (the installed layout
// and the build tree's), or on Windows `<program's folder>/locale/...` first. Gives the paths to
// try, in order; empty when the program's own path cannot be found.
[[nodiscard]] std::vector<std::string> CatalogPaths(std::string_view language);

// Reads the whole file at `path` into `bytes` (a UTF-8 path); false when it cannot be opened or
// read.
[[nodiscard]] bool ReadCatalogFile(const std::string& path, std::string& bytes);

// Chooses the user's language and makes its catalog the process's, before any text is shown
// and before any thread starts. Gives the language chosen ("ja" or "en"); a catalog that cannot
// be found or read leaves every text as written, and gives false in `loaded`.
std::string UseUserMessageCatalog(bool* loaded = nullptr);

// Makes `catalog` the process's (tests, and the function above).
void UseMessageCatalog(CMessageCatalog catalog);

// The language of the process's catalog: "ja" or "en".
[[nodiscard]] const std::string& CurrentLanguage();
void SetCurrentLanguage(std::string language);

// The process catalog's translation of `text`, or `text` itself. The returned pointer of the
// first form stays valid while the catalog is in use (a printf format can be given it).
[[nodiscard]] const char* Tr(const char* text);
[[nodiscard]] std::string Tr(std::string_view text);
[[nodiscard]] inline std::string Tr(const std::string& text) {
    return Tr(std::string_view(text));
}

// Marks a text for the catalogs where it is defined; it is translated where it is shown, by Tr.
constexpr const char* TrLater(const char* text) {
    return text;
}

}  // namespace quorvan

namespace quorvan {

// printf into a string, for a translated format whose words come in another order around the
// same arguments.
[[nodiscard]] std::string FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace quorvan
