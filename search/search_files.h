#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "html/byte_buffer.h"
#include "log/log_format.h"
#include "platform/file_system.h"
#include "platform/pass_status.h"
#include "platform/text_codec.h"
#include "platform/worker_threads.h"
#include "search/growing_text.h"
#include "search/search_index.h"

namespace quorvan {

// The search files of an archive, written beside it when a run is asked for them: the page
// search.html in the output folder (the archive's tree and message frames beside a search
// frame) and the folder search/ it opens, which the run owns whole:
//   search/.quorvan-search   the mark that the folder is this program's, written first
//   search/find.html         the search page, and its script find.js
//   search/meta.js           every posting's number, message file, thread, date, sender, title:
//                            a batch's rows at a time, and at its end the title, the message
//                            files and the count of rows
//   search/t/NNNN.js         the bodies, kSearchShardSize postings to a file (a file's creation
//                            costs as much as tens of kilobytes written, and a page reads a few
//                            hundred kilobytes in milliseconds)
//   search/i/NNN.js          the index of the titles and bodies (search/search_index.h)
// Every file is UTF-8 (a server's charset for .js overrides a script element's), read by the
// page through classic script elements, which a browser runs from a disk as from a server.
// Nothing of the archive itself changes.
inline constexpr std::string_view kSearchFolder = "search";
inline constexpr std::string_view kSearchMark = ".quorvan-search";
inline constexpr std::string_view kSearchPage = "search.html";
inline constexpr std::size_t kSearchShardSize = 800;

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

// Writes the search files of one archive as the run hands it the postings. The walk hands them
// over in batches of kBatchPostings (one text file's postings) to a worker on a thread
// of its own where the system gives one, which writes each batch's rows of meta.js and its text
// file, takes the batch into the index and, after the last, writes the index files. The walk
// waits when it is kBatches batches ahead of the worker. Without a thread of its own (as asked,
// or when none can be had) the walk does the worker's work as it hands a batch over. One worker
// for both parts: the run's own two threads and this one keep the processors busy, where a fourth
// thread only made them wait on each other more. The walk alone touches the batch it fills, the
// list of message files, the roots and the count of postings; the worker alone m_meta,
// m_metaFile, m_shard, m_index and the tables (Begin and Finish touch m_metaFile while no worker
// runs); the counts of batches sit under m_mutex. Memory: kBatches batches and the index (about a
// byte for each key of each posting). One owner; neither copied nor moved.
class CSearchWriter {
  public:
    // Batches in hand at once: one the walk fills, the others queued or being worked on.
    static constexpr std::size_t kBatches = 3;
    static constexpr std::size_t kBatchPostings = kSearchShardSize;

    // `outputPrefix`: the archive's folder, ending in the separator; `separator`: the
    // platform's; `ownThread`: whether the worker may have a thread of its own.
    CSearchWriter(FileSystem& fs, const TextCodec& codec, std::string outputPrefix, char separator,
                  bool ownThread = true);
    // Stops the worker, which drops what it has not done, unless Finish was called.
    ~CSearchWriter();
    CSearchWriter(const CSearchWriter&) = delete;
    CSearchWriter& operator=(const CSearchWriter&) = delete;

    // Makes search/, search/t/ and search/i/ and writes the mark. Files of an earlier run there
    // have been deleted by the run.
    [[nodiscard]] PassStatus Begin();
    // Starts a posting, in log order: its header (CP932, as the log gives it; read here, so the
    // line may go once this returns) and the message file that holds it. Its body lines follow
    // with AddBodyLine, then EndPosting; a posting begun and not ended is dropped.
    void BeginPosting(const PostingHeader& header, std::string_view messageFile);
    // Adds a body line (CP932) and its LF to the posting begun.
    void AddBodyLine(std::string_view line) {
        CByteBuffer& bytes = Filling().bytes;
        if (bytes.Reserve(line.size() + 1)) {
            char* const at = bytes.Spare();
            std::memcpy(at, line.data(), line.size());
            at[line.size()] = '\n';
            bytes.Commit(line.size() + 1);
        }
    }
    // The posting begun is whole. kOk, or the writer's first failure so far (then nothing more
    // is written, and the walk ends).
    [[nodiscard]] PassStatus EndPosting();
    // A whole posting: its header, its body (its lines with their LFs) and its message file.
    [[nodiscard]] PassStatus Add(const PostingHeader& header, std::string_view body,
                                 std::string_view messageFile);
    // No posting comes after: the worker finishes the last batch and writes the index files while
    // the run goes on. Finish calls it if the run did not.
    void LastPosting();
    // Waits for the worker, then writes meta.js, the page and its script, and search.html over
    // the tree page `treePage` and the message file `messageFile` (the frames of index.html);
    // `title` is the archive's title (native).
    [[nodiscard]] PassStatus Finish(std::string_view title, std::string_view treePage,
                                    std::string_view messageFile);
    // The first failure so far (whole once Finish returns, or once EndPosting or Add reported
    // one): the file it concerns and the file system's reason, read where it happened.
    [[nodiscard]] PassResult Failure() const { return m_failure.Result(); }

  private:
    // A posting of a batch: its numbers, and where its texts end in the batch's bytes (the date,
    // the sender, the title and the body follow one another from the end of the posting before).
    struct Posting {
        std::int32_t number;
        std::int32_t root;
        std::uint32_t file;
        std::uint32_t dateEnd;
        std::uint32_t senderEnd;
        std::uint32_t titleEnd;
        std::uint32_t bodyEnd;
    };
    struct Batch {
        CByteBuffer bytes;
        std::vector<Posting> postings;
    };
    // Writes `bytes` as the whole file `path`; a failure is recorded with its path and reason.
    PassStatus WriteFile(const std::string& path, std::string_view bytes);
    // A step that ran out of memory: the failure, and its status.
    PassStatus OutOfMemory();
    // Batch `number`'s postings into meta.js, its text file and the index.
    void TakeBatch(const Batch& batch, std::size_t number);
    // Appends `bytes` to meta.js (the worker's, and the run's once the worker is done).
    void WriteMeta(std::string_view bytes);
    // Closes and deletes meta.js while it is not whole: a page never finds one of a run that
    // failed.
    void DropMetaFile();
    // Makes the worker's tables from m_units, once: the forms of the texts and the folds of the
    // index.
    void MakeTables();
    void MakeForms();
    void MakeFolds();
    // Appends the CP932 text as a JavaScript string literal of UTF-8.
    void AppendText(std::string_view cp932, CGrowingText& out);
    // AppendText, and the text's characters handed to the index.
    void AppendAndIndex(std::string_view cp932, CGrowingText& out);
    // The worker's work on batch `number`.
    void WorkOn(std::size_t number);
    // The worker's thread: batches as they come, until the last one.
    void Work();
    // The index files, written by the worker after the last batch.
    void WriteIndexFiles();
    // Hands the batch being filled over to the worker and waits for the next one to be free.
    void HandOver();
    // Ends the worker's thread; `finishing`: after every batch is done, else at once.
    void StopWorker(bool finishing);
    Batch& Filling() { return m_batches[m_handedOver % kBatches]; }

    FileSystem& m_fs;
    std::string m_prefix;  // the search folder's
    std::string m_outputPrefix;
    char m_separator;
    const TextCodec& m_codec;
    // The walk's.
    std::vector<std::string> m_files;  // message files, in order of first use
    std::unordered_map<std::string, std::size_t> m_fileNumbers;  // their places in m_files
    std::vector<std::int32_t> m_rootOf;  // the thread root of each posting number seen; last wins
    Batch m_batches[kBatches];
    Posting m_posting{};         // the posting begun
    std::size_t m_postings = 0;  // the postings ended
    bool m_lastPosting = false;
    bool m_finished = false;
    // Every CP932 character, a single byte at its value, a double byte at
    // 256 + (lead << 8 | trail) - 0x8000: its UTF-16 unit as the codec reads it (U+FFFD where the
    // codec has none), taken when the writer is made, as the codec is the walk's. From these
    // the worker makes its tables as its thread starts (without one, as the first batch comes):
    // the UTF-8 of a JavaScript string and the character as the index sees it, folded.
    std::vector<char16_t> m_units;
    struct Form {
        char bytes[7];
        unsigned char length;
    };
    std::vector<Form> m_forms;
    // (The kana as a halfwidth mark joins them lie in m_folds past the double bytes, in places
    // no character has.)
    std::vector<CSearchIndex::Character> m_folds;

    // The worker's.
    CGrowingText m_meta;               // a batch's rows of meta.js
    std::unique_ptr<File> m_metaFile;  // meta.js, until it is whole
    CGrowingText m_shard;              // the script of a batch's bodies
    CSearchIndex m_index;
    bool m_indexWritten = false;  // read by Finish once the worker is joined

    std::mutex m_mutex;
    std::condition_variable m_handed;  // a batch was handed over, or the worker is to stop
    std::condition_variable m_freed;   // the worker is done with a batch
    // Under m_mutex: batches handed over (written by the walk, which alone reads it without the
    // lock) and batches the worker is done with, counted from the start; the batch with count n
    // lies in m_batches[n % kBatches].
    std::size_t m_handedOver = 0;
    std::size_t m_done = 0;
    bool m_stopping = false;  // no more batches come
    bool m_dropping = false;  // and what is left is dropped
    CFirstFailure m_failure;
    std::thread m_thread;
    bool m_threaded = false;
    bool m_ownThread;
};

}  // namespace quorvan
