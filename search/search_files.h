#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/log_format.h"
#include "platform/file_system.h"
#include "platform/pass_status.h"
#include "platform/text_codec.h"
#include "search/growing_text.h"
#include "search/search_index.h"

namespace quorvan {

// The search files of an archive, written beside it when a run is asked for them: the page
// search.html in the output folder (the archive's tree and message frames beside a search
// frame) and the folder search/ it opens, which the run owns whole:
//   search/.quorvan-search   the mark that the folder is this program's, written first
//   search/find.html         the search page, and its script find.js
//   search/meta.js           every posting's number, message file, thread, date, sender, title
//   search/t/NNNN.js         the bodies, kSearchShardSize postings to a file
//   search/i/NNN.js          the index of the titles and bodies (search/search_index.h)
// Every file is UTF-8 (a server's charset for .js overrides a script element's), read by the
// page through classic script elements, which a browser runs from a disk as from a server.
// Nothing of the archive itself changes.
inline constexpr std::string_view kSearchFolder = "search";
inline constexpr std::string_view kSearchMark = ".quorvan-search";
inline constexpr std::string_view kSearchPage = "search.html";
inline constexpr std::size_t kSearchShardSize = 100;

// Whether the folder `folderPrefix` (ending in the separator) is one this program wrote: it
// holds the mark.
bool IsOwnSearchFolder(FileSystem& fs, const std::string& folderPrefix);

// A site's search: search.html in the site folder (a search frame beside a frame that shows
// the site's index) and the folder search/ with the page, its script and meta.js, which names
// the rooms whose search files it reads (`roomLinks`: each room's folder from the site folder
// as a link's path, "GO/12/"). `title` is native. A failure names the file it concerns.
PassResult WriteSiteSearch(FileSystem& fs, const TextCodec& codec, const std::string& sitePrefix,
                           char separator, std::string_view title,
                           const std::vector<std::string>& roomLinks);

// Writes the search files of one archive as the run hands it the postings. Single-threaded:
// the run's walk calls it. Memory: the list of postings (about 70 bytes each), one shard of
// bodies and the index (about a byte for each key of each posting).
class CSearchWriter {
  public:
    // `outputPrefix`: the archive's folder, ending in the separator; `separator`: the
    // platform's.
    CSearchWriter(FileSystem& fs, const TextCodec& codec, std::string outputPrefix, char separator);

    // Makes search/, search/t/ and search/i/ and writes the mark. Files of an earlier run there
    // have been deleted by the run.
    [[nodiscard]] PassStatus Begin();
    // One posting, in log order: its header and body (CP932, as the log gives them) and the
    // message file that holds it.
    [[nodiscard]] PassStatus Add(const PostingHeader& header, std::string_view body,
                                 std::string_view messageFile);
    // Writes the last shard, the index, meta.js, the page and its script, and search.html over the
    // tree page `treePage` and the message file `messageFile` (the frames of index.html); `title`
    // is the archive's title (native).
    [[nodiscard]] PassStatus Finish(std::string_view title, std::string_view treePage,
                                    std::string_view messageFile);
    // The failure of the step that gave one: the file it concerns and the file system's reason,
    // read where it happened.
    [[nodiscard]] const PassResult& Failure() const { return m_failure; }

  private:
    PassStatus WriteFile(const std::string& path, std::string_view bytes);
    // Writes the parts one after the other as the whole file `path`.
    PassStatus WriteParts(const std::string& path, std::initializer_list<std::string_view> parts);
    // Appends the CP932 text as a JavaScript string literal of UTF-8, through the table, and
    // hands its characters to the index when `indexed`.
    void AppendText(std::string_view cp932, bool indexed, CGrowingText& out);
    // A step that ran out of memory: the failure, and its status.
    PassStatus OutOfMemory();
    // Writes the bodies in hand as the next shard.
    PassStatus FlushShard();

    FileSystem& m_fs;
    const TextCodec& m_codec;
    std::string m_prefix;  // the search folder's
    std::string m_outputPrefix;
    char m_separator;
    std::vector<std::string> m_files;  // message files, in order of first use
    std::unordered_map<std::string, std::size_t> m_fileNumbers;  // their places in m_files
    CGrowingText m_meta;        // the postings of meta.js, composed as they come
    CGrowingText m_shard;       // the script of the bodies in hand
    std::size_t m_inShard = 0;  // how many bodies it holds
    std::size_t m_postings = 0;
    std::size_t m_shardNumber = 0;
    // Every CP932 character as the UTF-8 of a JavaScript string and as the index sees it, taken
    // from the codec and the folding once: a single byte at its value, a double byte at
    // 256 + (lead << 8 | trail) - 0x8000; U+FFFD where the codec has none.
    struct Character {
        char bytes[6];
        unsigned char length;
        bool space;  // folded to white space: the index's runs end there
        CSearchIndex::Mark mark;
        char16_t folded;
        std::uint16_t dense;  // the index's dense number of `folded` + 1, 0 until it is asked
    };
    std::vector<Character> m_table;
    CSearchIndex m_index;
    std::vector<std::int32_t> m_rootOf;  // the thread root of each posting number seen; last wins
    PassResult m_failure;
};

}  // namespace quorvan
