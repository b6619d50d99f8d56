#include "search/search_files.h"

#include <algorithm>
#include <cstring>

#include "log/shift_jis.h"
#include "platform/utf8.h"
#include "search_page_assets.h"

namespace quorvan {

namespace {

constexpr std::int32_t kNumbers = 100000;  // posting numbers are five digits

// `utf8` as a JavaScript string literal: quotes, backslashes, control characters and the two
// line separators of JavaScript escaped.
void AppendJsString(std::string_view utf8, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else if (c == 0xE2 && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
                   (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9')) {
            out += utf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string ShardName(std::size_t number) {
    std::string name = std::to_string(number);
    return std::string(name.size() < 4 ? 4 - name.size() : 0, '0') + name + ".js";
}

// Text for an HTML attribute or element: the five characters of markup as references.
std::string HtmlText(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The page that opens the search frame beside `frames` (the frame markup of the archive or the
// site); an address's query or posting is handed to the search frame.
std::string SearchFramesPage(std::string_view utf8Title, const std::string& frames) {
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           HtmlText(utf8Title) +
           "</title>\n<script>\naddEventListener(\"DOMContentLoaded\", function () {\n"
           "  if (location.search || location.hash) {\n"
           "    document.getElementsByName(\"FIND\")[0].src = \"search/find.html\" + "
           "location.search + location.hash;\n  }\n});\n</script>\n</head>\n"
           "<frameset cols=\"35%,*\">\n<frame name=\"FIND\" src=\"search/find.html\" "
           "title=\"検索\">\n" +
           frames + "</frameset>\n</html>\n";
}

// Writes `bytes` as the file `path`.
PassResult WriteWhole(FileSystem& fs, const std::string& path, std::string_view bytes) {
    std::unique_ptr<File> file = fs.Open(path, OpenMode::kWriteCreateAlways);
    if (!file) {
        return {PassStatus::kOpenFailed, path, fs.LastError()};
    }
    if (!file->Write(bytes)) {
        PassResult failed{PassStatus::kWriteFailed, path, fs.LastError()};
        (void)file->Close();
        return failed;
    }
    if (!file->Close()) {
        return {PassStatus::kWriteFailed, path, fs.LastError()};
    }
    return {};
}

constexpr std::string_view kMarkText =
    "This folder holds the search files of the archive or site beside it. Each run that writes "
    "them replaces it whole.\n";

}  // namespace

bool IsOwnSearchFolder(FileSystem& fs, const std::string& folderPrefix) {
    FileIdentity identity;
    return fs.IdentityOf(folderPrefix + std::string(kSearchMark), identity);
}

CSearchWriter::CSearchWriter(FileSystem& fs, const TextCodec& codec, std::string outputPrefix,
                             char separator)
    : m_fs(fs),
      m_codec(codec),
      m_prefix(outputPrefix + std::string(kSearchFolder) + separator),
      m_outputPrefix(std::move(outputPrefix)),
      m_separator(separator),
      m_table(256 + 0x8000),
      m_rootOf(kNumbers, -1) {
    // One conversion per character of the table, at the start of the run, instead of one per
    // text: the codec's own conversion is what the archive's names go through too. Inside a
    // string literal the quote, the backslash, control characters and JavaScript's two line
    // separators are escaped.
    const auto form = [&](std::string_view cp932) {
        const std::u16string utf16 = m_codec.ToUtf16(m_codec.ToNative(cp932));
        const char16_t unit = utf16.size() == 1 ? utf16[0] : u'\uFFFD';
        std::string text;
        AppendJsString(Utf16ToUtf8(std::u16string(1, unit)), text);
        text = text.substr(1, text.size() - 2);  // without the quotes
        Utf8Form entry{};
        std::copy(text.begin(), text.end(), entry.bytes);
        entry.length = static_cast<unsigned char>(text.size());
        return entry;
    };
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(byte))) {
            const char c = static_cast<char>(byte);
            m_table[byte] = form({&c, 1});
            continue;
        }
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {static_cast<char>(byte), static_cast<char>(trail)};
            m_table[256 + ((byte << 8) | trail) - 0x8000] = form({pair, 2});
        }
        // A lead byte without its trail stands for itself, as the codec reads it.
        const char c = static_cast<char>(byte);
        m_table[byte] = form({&c, 1});
    }
}

void CSearchWriter::AppendJs(std::string_view cp932, std::string& out) const {
    // Written through a pointer into room made beforehand: six bytes at most for each byte read.
    const std::size_t start = out.size();
    out.resize(start + cp932.size() * 6 + 2);
    char* at = out.data() + start;
    *at++ = '"';
    const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t size = cp932.size();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned byte = bytes[i];
        const Utf8Form* entry = &m_table[byte];
        if (IsCp932LeadByte(static_cast<unsigned char>(byte)) && i + 1 < size &&
            bytes[i + 1] >= 0x40 && bytes[i + 1] <= 0xFC) {
            entry = &m_table[256 + ((byte << 8) | bytes[i + 1]) - 0x8000];
            ++i;
        }
        std::memcpy(at, entry->bytes, sizeof entry->bytes);
        at += entry->length;
    }
    *at++ = '"';
    out.resize(static_cast<std::size_t>(at - out.data()));
}

PassStatus CSearchWriter::WriteFile(const std::string& path, std::string_view bytes) {
    PassResult written = WriteWhole(m_fs, path, bytes);
    if (!written.Ok()) {
        m_failedPath = std::move(written.path);
    }
    return written.status;
}

PassStatus CSearchWriter::Begin() {
    const std::string folder = m_prefix.substr(0, m_prefix.size() - 1);
    for (const std::string& path : {folder, m_prefix + "t"}) {
        if (!m_fs.CreateFolder(path)) {
            m_failedPath = path;
            return PassStatus::kOpenFailed;
        }
    }
    return WriteFile(m_prefix + std::string(kSearchMark), kMarkText);
}

PassStatus CSearchWriter::Add(const PostingHeader& header, std::string_view body,
                              std::string_view messageFile) {
    // The file's number in the list of message files; a run uses few and mostly the last.
    std::size_t file = m_files.size();
    for (std::size_t i = m_files.size(); i-- > 0;) {
        if (m_files[i] == messageFile) {
            file = i;
            break;
        }
    }
    if (file == m_files.size()) {
        m_files.emplace_back(messageFile);
    }
    const std::int32_t number = header.number;
    std::int32_t root = number;
    if (header.replyTo >= 0 && header.replyTo < kNumbers &&
        m_rootOf[static_cast<std::size_t>(header.replyTo)] >= 0) {
        root = m_rootOf[static_cast<std::size_t>(header.replyTo)];
    }
    if (number >= 0 && number < kNumbers) {
        m_rootOf[static_cast<std::size_t>(number)] = root;
    }

    m_pending.push_back({number, file, root});
    for (const std::string_view text : {header.dateTime, header.senderId, header.title, body}) {
        m_pendingText.append(text);
        m_pendingLengths.push_back(text.size());
    }
    ++m_postings;
    return m_pending.size() == kSearchShardSize ? FlushShard() : PassStatus::kOk;
}

PassStatus CSearchWriter::FlushShard() {
    constexpr std::size_t kTexts = 4;
    std::vector<std::string_view> texts;
    texts.reserve(m_pendingLengths.size());
    std::size_t at = 0;
    for (const std::size_t length : m_pendingLengths) {
        texts.push_back(std::string_view(m_pendingText).substr(at, length));
        at += length;
    }
    std::string script = "Q.text(" + std::to_string(m_shardNumber) + ",[\n";
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        const Pending& posting = m_pending[i];
        m_meta += m_meta.empty() ? "[" : ",\n[";
        m_meta += std::to_string(posting.number) + "," + std::to_string(posting.file) + "," +
                  std::to_string(posting.root) + ",";
        AppendJs(texts[i * kTexts], m_meta);
        m_meta += ',';
        AppendJs(texts[i * kTexts + 1], m_meta);
        m_meta += ',';
        AppendJs(texts[i * kTexts + 2], m_meta);
        m_meta += ']';
        script += i == 0 ? "" : ",\n";
        AppendJs(texts[i * kTexts + 3], script);
    }
    script += "]);\n";
    m_pending.clear();
    m_pendingText.clear();
    m_pendingLengths.clear();
    return WriteFile(m_prefix + "t" + m_separator + ShardName(m_shardNumber++), script);
}

PassStatus CSearchWriter::Finish(std::string_view title, std::string_view treePage,
                                 std::string_view messageFile) {
    if (!m_pending.empty()) {
        if (const PassStatus status = FlushShard(); status != PassStatus::kOk) {
            return status;
        }
    }
    const std::string utf8Title = Utf16ToUtf8(m_codec.ToUtf16(title));
    std::string meta = "Q.meta({\"title\":";
    AppendJsString(utf8Title, meta);
    meta += ",\"shard\":" + std::to_string(kSearchShardSize) + ",\"files\":[";
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        meta += i == 0 ? "" : ",";
        AppendJsString(m_files[i], meta);
    }
    meta += "],\"postings\":[\n";
    meta += m_meta;
    meta += "]});\n";
    const struct {
        std::string path;
        std::string_view bytes;
    } files[] = {
        {m_prefix + "meta.js", meta},
        {m_prefix + "find.html", kSearchFindHtml},
        {m_prefix + "find.js", kSearchFindJs},
    };
    for (const auto& file : files) {
        if (const PassStatus status = WriteFile(file.path, file.bytes); status != PassStatus::kOk) {
            return status;
        }
    }
    // The archive's frames beside the search frame.
    const std::string page = SearchFramesPage(
        utf8Title, "<frameset rows=\"40%,*\">\n<frame name=\"TREE\" src=\"" +
                       HtmlText(std::string(treePage)) + "\">\n<frame name=\"MES\" src=\"" +
                       HtmlText(std::string(messageFile)) + "\">\n</frameset>\n");
    return WriteFile(m_outputPrefix + std::string(kSearchPage), page);
}

PassResult WriteSiteSearch(FileSystem& fs, const TextCodec& codec, const std::string& sitePrefix,
                           char separator, std::string_view title,
                           const std::vector<std::string>& roomLinks) {
    const std::string folder = sitePrefix + std::string(kSearchFolder);
    if (!fs.CreateFolder(folder)) {
        return {PassStatus::kOpenFailed, folder, fs.LastError()};
    }
    const std::string prefix = folder + separator;
    const std::string utf8Title = Utf16ToUtf8(codec.ToUtf16(title));
    std::string meta = "Q.site({\"title\":";
    AppendJsString(utf8Title, meta);
    meta += ",\"rooms\":[";
    for (std::size_t i = 0; i < roomLinks.size(); ++i) {
        meta += i == 0 ? "\n{\"path\":" : ",\n{\"path\":";
        AppendJsString(roomLinks[i], meta);
        meta += '}';
    }
    meta += "]});\n";
    const struct {
        std::string path;
        std::string_view bytes;
    } files[] = {
        {prefix + std::string(kSearchMark), kMarkText},
        {prefix + "meta.js", meta},
        {prefix + "find.html", kSearchFindHtml},
        {prefix + "find.js", kSearchFindJs},
    };
    for (const auto& file : files) {
        if (PassResult written = WriteWhole(fs, file.path, file.bytes); !written.Ok()) {
            return written;
        }
    }
    // The site's index beside the search frame, where the results open.
    return WriteWhole(fs, sitePrefix + std::string(kSearchPage),
                      SearchFramesPage(utf8Title, "<frame name=\"MES\" src=\"index.html\">\n"));
}

}  // namespace quorvan
