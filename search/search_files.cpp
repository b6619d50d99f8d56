#include "search/search_files.h"

#include <algorithm>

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
      m_rootOf(kNumbers, -1) {}

std::string CSearchWriter::Utf8(std::string_view cp932) const {
    return Utf16ToUtf8(m_codec.ToUtf16(m_codec.ToNative(cp932)));
}

PassStatus CSearchWriter::WriteFile(const std::string& path, std::string_view bytes) {
    std::unique_ptr<File> file = m_fs.Open(path, OpenMode::kWriteCreateAlways);
    if (!file) {
        m_failedPath = path;
        return PassStatus::kOpenFailed;
    }
    const bool written = file->Write(bytes);
    const bool closed = file->Close();
    if (!written || !closed) {
        m_failedPath = path;
        return PassStatus::kWriteFailed;
    }
    return PassStatus::kOk;
}

PassStatus CSearchWriter::Begin() {
    const std::string folder = m_prefix.substr(0, m_prefix.size() - 1);
    for (const std::string& path : {folder, m_prefix + "t"}) {
        if (!m_fs.CreateFolder(path)) {
            m_failedPath = path;
            return PassStatus::kOpenFailed;
        }
    }
    return WriteFile(m_prefix + std::string(kSearchMark),
                     "This folder holds the search files of the archive beside it. Each run that "
                     "writes them replaces it whole.\n");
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

    m_meta += m_postings == 0 ? "[" : ",\n[";
    m_meta +=
        std::to_string(number) + "," + std::to_string(file) + "," + std::to_string(root) + ",";
    AppendJsString(Utf8(header.dateTime), m_meta);
    m_meta += ',';
    AppendJsString(Utf8(header.senderId), m_meta);
    m_meta += ',';
    AppendJsString(Utf8(header.title), m_meta);
    m_meta += ']';

    m_shard += m_postings % kSearchShardSize == 0 ? "" : ",\n";
    AppendJsString(Utf8(body), m_shard);
    ++m_postings;
    return m_postings % kSearchShardSize == 0 ? FlushShard() : PassStatus::kOk;
}

PassStatus CSearchWriter::FlushShard() {
    std::string script = "Q.text(" + std::to_string(m_shardNumber) + ",[\n";
    script += m_shard;
    script += "]);\n";
    m_shard.clear();
    return WriteFile(m_prefix + "t" + m_separator + ShardName(m_shardNumber++), script);
}

PassStatus CSearchWriter::Finish(std::string_view title, std::string_view treePage,
                                 std::string_view messageFile) {
    if (m_postings % kSearchShardSize != 0) {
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
    // The archive's frames beside the search frame; an address's query or posting is handed
    // to the search frame.
    const std::string page =
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        HtmlText(utf8Title) +
        "</title>\n<script>\naddEventListener(\"DOMContentLoaded\", function () {\n"
        "  if (location.search || location.hash) {\n"
        "    document.getElementsByName(\"FIND\")[0].src = \"search/find.html\" + "
        "location.search + location.hash;\n  }\n});\n</script>\n</head>\n"
        "<frameset cols=\"35%,*\">\n<frame name=\"FIND\" src=\"search/find.html\" "
        "title=\"検索\">\n<frameset rows=\"40%,*\">\n<frame name=\"TREE\" src=\"" +
        HtmlText(std::string(treePage)) + "\">\n<frame name=\"MES\" src=\"" +
        HtmlText(std::string(messageFile)) + "\">\n</frameset>\n</frameset>\n</html>\n";
    return WriteFile(m_outputPrefix + std::string(kSearchPage), page);
}

}  // namespace quorvan
