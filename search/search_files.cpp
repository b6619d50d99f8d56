#include "search/search_files.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "log/shift_jis.h"
#include "platform/utf8.h"
#include "platform/whole_file.h"
#include "search/folding.h"
#include "search_page_assets.h"

namespace quorvan {

namespace {

constexpr std::int32_t kNumbers = 100000;  // posting numbers are five digits

// The halfwidth voiced and semi-voiced marks.
constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;

// The characters' table: the single bytes, then the double bytes by lead byte and trail byte.
constexpr std::size_t kTableSize = 256 + 0x8000;
// The kana that a halfwidth voiced or semi-voiced mark joins, and their places in the index
// worker's table as they are with it: past the double bytes, where lead byte 0xFD would be.
constexpr std::u16string_view kVoicedKana = u"カキクケコサシスセソタチツテトハヒフヘホウ";
constexpr std::u16string_view kSemiVoicedKana = u"ハヒフヘホ";
constexpr std::size_t kVoicedPlace = 256 + 0x7D00;
constexpr std::size_t kSemiVoicedPlace = kVoicedPlace + 32;
static_assert(!IsCp932LeadByte(0xFD) && kVoicedPlace + kVoicedKana.size() <= kSemiVoicedPlace &&
              kSemiVoicedPlace + kSemiVoicedKana.size() <= kTableSize);

// Whether a byte after a lead byte completes its character (0x40 to 0xFC).
bool IsTrail(unsigned char byte) {
    return static_cast<unsigned char>(byte - 0x40) <= 0xFC - 0x40;
}
std::size_t PlaceOf(unsigned lead, unsigned trail) {
    return 256 + ((lead << 8) | trail) - 0x8000;
}

// Calls `take(cp932, place)` for every CP932 character: each single byte, and each lead byte
// with each trail byte. A lead byte without its trail stands for itself, as the codec reads it.
template <typename Take>
void ForEachCharacter(Take take) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        take(std::string_view(&c, 1), byte);
        if (IsCp932LeadByte(static_cast<unsigned char>(byte))) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {static_cast<char>(byte), static_cast<char>(trail)};
                take(std::string_view(pair, 2), PlaceOf(byte, trail));
            }
        }
    }
}

// The place in the characters' table of the character at `i` of a CP932 text of `size` bytes;
// `i` moves past it. The branch expects a double byte, as Japanese text mostly is: the processor
// then goes on to the next character before the bytes confirm it, where a choice made from the
// bytes without a branch would wait for them.
std::size_t NextPlace(const unsigned char* bytes, std::size_t size, std::size_t& i) {
    const unsigned byte = bytes[i];
    if (IsCp932LeadByte(static_cast<unsigned char>(byte)) && i + 1 < size && IsTrail(bytes[i + 1]))
        [[likely]] {
        const unsigned following = bytes[i + 1];
        i += 2;
        return PlaceOf(byte, following);
    }
    ++i;
    return byte;
}

// The place of `kana` (folded) joined by the halfwidth mark `mark`; 0 when the mark does not
// join it (or `mark` is none).
std::size_t JoinedPlace(char16_t kana, unsigned mark) {
    if (mark == kVoicedMark) {
        const std::size_t at = kVoicedKana.find(kana);
        return at == std::u16string_view::npos ? 0 : kVoicedPlace + at;
    }
    if (mark == kSemiVoicedMark) {
        const std::size_t at = kSemiVoicedKana.find(kana);
        return at == std::u16string_view::npos ? 0 : kSemiVoicedPlace + at;
    }
    return 0;
}

void AppendNumber(std::int64_t number, CGrowingText& out) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.Append({digits, static_cast<std::size_t>(end - digits)});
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

constexpr std::string_view kMarkText =
    "This folder holds the search files of the archive or site beside it. Each run that writes "
    "them replaces it whole.\n";

}  // namespace

bool IsOwnSearchFolder(FileSystem& fs, const std::string& folderPrefix) {
    FileIdentity identity;
    return fs.IdentityOf(folderPrefix + std::string(kSearchMark), identity);
}

CSearchWriter::CSearchWriter(FileSystem& fs, const TextCodec& codec, std::string outputPrefix,
                             char separator, bool ownThread)
    : m_fs(fs),
      m_prefix(outputPrefix + std::string(kSearchFolder) + separator),
      m_outputPrefix(std::move(outputPrefix)),
      m_separator(separator),
      m_codec(codec),
      m_rootOf(kNumbers, -1),
      m_units(kTableSize),
      m_ownThread(ownThread) {
    // One conversion per character of the table, at the start of the run, instead of one per
    // text: the codec's own conversion is what the archive's names go through too. The codec is
    // the run's, so the units are taken here, on the walk's thread; the worker makes its tables
    // from them on its own thread, while the walk goes on.
    ForEachCharacter([&](std::string_view cp932, std::size_t place) {
        const std::u16string utf16 = m_codec.ToUtf16(m_codec.ToNative(cp932));
        m_units[place] = utf16.size() == 1 ? utf16[0] : u'\uFFFD';
    });
    for (Batch& batch : m_batches) {
        batch.postings.reserve(kBatchPostings);
    }
}

void CSearchWriter::MakeTables() {
    if (m_forms.empty()) {
        MakeForms();
        MakeFolds();
    }
}

void CSearchWriter::MakeForms() {
    // Inside a string literal the quote, the backslash, control characters and JavaScript's two
    // line separators are escaped.
    m_forms.resize(kTableSize);
    std::string text;
    ForEachCharacter([&](std::string_view, std::size_t place) {
        text.clear();
        AppendJsString(Utf16ToUtf8({&m_units[place], 1}), text);
        Form& form = m_forms[place];
        std::copy(text.begin() + 1, text.end() - 1, form.bytes);  // without the quotes
        form.length = static_cast<unsigned char>(text.size() - 2);
    });
}

void CSearchWriter::MakeFolds() {
    // The folding is the one the page's script holds to.
    m_folds.resize(kTableSize);
    std::u16string folded;
    ForEachCharacter([&](std::string_view, std::size_t place) {
        const char16_t unit = m_units[place];
        CSearchIndex::Character& entry = m_folds[place];
        entry.folded =
            Utf8ToUtf16(FoldForSearch(Utf16ToUtf8({&unit, 1})), folded) && folded.size() == 1
                ? folded[0]
                : unit;
        entry.space =
            std::u16string_view(u" \t\n\r\v\f").find(entry.folded) != std::u16string_view::npos;
    });
    for (std::size_t i = 0; i < kVoicedKana.size(); ++i) {
        // ウ with the voiced mark is ヴ; every other kana moves one or two code points.
        m_folds[kVoicedPlace + i].folded =
            kVoicedKana[i] == u'ウ' ? u'ヴ' : static_cast<char16_t>(kVoicedKana[i] + 1);
    }
    for (std::size_t i = 0; i < kSemiVoicedKana.size(); ++i) {
        m_folds[kSemiVoicedPlace + i].folded = static_cast<char16_t>(kSemiVoicedKana[i] + 2);
    }
    // The kana that take a mark lie between ウ and ホ.
    for (CSearchIndex::Character& c : m_folds) {
        c.takesMark = c.folded >= u'ウ' && c.folded <= u'ホ' &&
                      kVoicedKana.find(c.folded) != std::u16string_view::npos;
    }
}

CSearchWriter::~CSearchWriter() {
    if (!m_finished) {
        StopWorker(false);
    }
    DropMetaFile();
}

void CSearchWriter::DropMetaFile() {
    if (m_metaFile) {
        (void)m_metaFile->Close();
        m_metaFile.reset();
        (void)m_fs.Delete(m_prefix + "meta.js");
    }
}

void CSearchWriter::AppendText(std::string_view cp932, CGrowingText& out) {
    // Composed in place: six bytes at most for each byte read (an escaped control character),
    // each character's form copied whole (eight bytes), and the two quotes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t size = cp932.size();
    char* const start = size < SIZE_MAX / 8 ? out.Reserve(6 * size + 8) : nullptr;
    if (start == nullptr) {
        return;  // the text is marked out of memory, and the batch's work says so
    }
    // The table in hand: the writes through `at` may not reread it.
    const Form* const forms = m_forms.data();
    char* at = start;
    *at++ = '"';
    for (std::size_t i = 0; i < size;) {
        const Form& form = forms[NextPlace(bytes, size, i)];
        std::memcpy(at, &form, sizeof form);
        at += form.length;
    }
    *at++ = '"';
    out.Commit(static_cast<std::size_t>(at - start));
}

void CSearchWriter::AppendAndIndex(std::string_view cp932, CGrowingText& out) {
    // One reading of the text for both: each character's form goes to `out` as in AppendText,
    // and the character to the index.
    const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t size = cp932.size();
    char* const start = size < SIZE_MAX / 8 ? out.Reserve(6 * size + 8) : nullptr;
    if (start == nullptr || !m_index.MakeRoom(size)) {
        return;  // the text or the index is marked out of memory, and the batch's work says so
    }
    const Form* const forms = m_forms.data();
    CSearchIndex::Character* const folds = m_folds.data();
    char* at = start;
    *at++ = '"';
    std::size_t i = 0;
    m_index.AddText([&]() -> CSearchIndex::Character* {
        if (i == size) {
            return nullptr;
        }
        const std::size_t place = NextPlace(bytes, size, i);
        std::memcpy(at, &forms[place], sizeof(Form));
        at += forms[place].length;
        CSearchIndex::Character* c = &folds[place];
        // A halfwidth voiced or semi-voiced mark joins the kana before it, once, as the folding
        // has it: ｶﾞ and カﾞ are ガ (the text keeps the mark as it is). Whether the character
        // takes one is in the entry at hand; the next byte is read only for those that do.
        static_assert(kSemiVoicedMark == (kVoicedMark | 1));
        if (c->takesMark && i < size && (bytes[i] & 0xFE) == kVoicedMark) {
            if (const std::size_t joined = JoinedPlace(c->folded, bytes[i])) {
                std::memcpy(at, &forms[bytes[i]], sizeof(Form));
                at += forms[bytes[i]].length;
                ++i;
                c = &folds[joined];
            }
        }
        return c;
    });
    *at++ = '"';
    out.Commit(static_cast<std::size_t>(at - start));
}

PassStatus CSearchWriter::OutOfMemory() {
    m_failure.Record(PassStatus::kOutOfMemory, {}, {});
    return PassStatus::kOutOfMemory;
}

PassStatus CSearchWriter::WriteFile(const std::string& path, std::string_view bytes) {
    PassResult written = WriteWholeFile(m_fs, path, bytes);
    if (!written.Ok()) {
        m_failure.Record(written.status, std::move(written.path), std::move(written.reason));
    }
    return written.status;
}

PassStatus CSearchWriter::Begin() {
    const std::string folder = m_prefix.substr(0, m_prefix.size() - 1);
    for (const std::string& path : {folder, m_prefix + "t", m_prefix + "i"}) {
        if (!m_fs.CreateFolder(path)) {
            m_failure.Record(PassStatus::kOpenFailed, path, m_fs.LastError());
            return PassStatus::kOpenFailed;
        }
    }
    if (const PassStatus status = WriteFile(m_prefix + std::string(kSearchMark), kMarkText);
        status != PassStatus::kOk) {
        return status;
    }
    // meta.js is written as the postings come; it is whole with its last line, which Finish
    // writes, and deleted if it never gets it.
    m_metaFile = m_fs.Open(m_prefix + "meta.js", OpenMode::kWriteCreateAlways);
    if (!m_metaFile) {
        m_failure.Record(PassStatus::kOpenFailed, m_prefix + "meta.js", m_fs.LastError());
        return PassStatus::kOpenFailed;
    }
    if (m_ownThread) {
        m_threaded = StartWorker(m_thread, [this] { Work(); });
    }
    return PassStatus::kOk;
}

void CSearchWriter::BeginPosting(const PostingHeader& header, std::string_view messageFile) {
    // The file's number in the list of message files: mostly the last one's, but a file for
    // each thread takes replies for files made long before.
    std::size_t file = m_files.size() - 1;
    if (m_files.empty() || m_files.back() != messageFile) {
        const auto [at, made] = m_fileNumbers.try_emplace(std::string(messageFile), m_files.size());
        if (made) {
            m_files.emplace_back(messageFile);
        }
        file = at->second;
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

    // A posting begun and not ended before (the log ended inside it) is dropped.
    Batch& batch = Filling();
    CByteBuffer& bytes = batch.bytes;
    bytes.Cut(batch.postings.empty() ? 0 : batch.postings.back().bodyEnd);
    m_posting = {number, root, static_cast<std::uint32_t>(file), 0, 0, 0, 0};
    bytes.Append(header.dateTime);
    m_posting.dateEnd = static_cast<std::uint32_t>(bytes.Size());
    bytes.Append(header.senderId);
    m_posting.senderEnd = static_cast<std::uint32_t>(bytes.Size());
    bytes.Append(header.title);
    m_posting.titleEnd = static_cast<std::uint32_t>(bytes.Size());
}

PassStatus CSearchWriter::EndPosting() {
    if (m_failure.Failed()) {
        return m_failure.Result().status;
    }
    Batch& batch = Filling();
    // A batch's places are 32 bits: a posting that would take it past them (a damaged log's)
    // is as much memory as the run can give.
    if (batch.bytes.OutOfMemory() || batch.bytes.Size() > UINT32_MAX) {
        return OutOfMemory();
    }
    m_posting.bodyEnd = static_cast<std::uint32_t>(batch.bytes.Size());
    batch.postings.push_back(m_posting);
    ++m_postings;
    if (batch.postings.size() == kBatchPostings) {
        HandOver();
    }
    return m_failure.Failed() ? m_failure.Result().status : PassStatus::kOk;
}

PassStatus CSearchWriter::Add(const PostingHeader& header, std::string_view body,
                              std::string_view messageFile) {
    BeginPosting(header, messageFile);
    Filling().bytes.Append(body);
    return EndPosting();
}

void CSearchWriter::LastPosting() {
    if (m_lastPosting) {
        return;
    }
    m_lastPosting = true;
    if (!Filling().postings.empty() && !m_failure.Failed()) {
        HandOver();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_handed.notify_all();
}

void CSearchWriter::WriteIndexFiles() {
    m_index.SortKeys();
    std::string script;
    for (std::size_t shard = 0; shard < kSearchIndexShards && !m_failure.Failed(); ++shard) {
        std::string name = std::to_string(shard);
        name = std::string(3 - name.size(), '0') + name + ".js";
        script.clear();
        m_index.AppendShard(shard, script);
        (void)WriteFile(m_prefix + "i" + m_separator + name, script);
    }
    m_indexWritten = true;
}

void CSearchWriter::HandOver() {
    const std::size_t number = m_handedOver;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_handedOver;
    }
    m_handed.notify_all();
    // The work of a worker without a thread of its own is done here, as the batch is handed
    // over.
    if (!m_threaded) {
        WorkOn(number);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_done = number + 1;
    }
    // The next batch is filled once the worker is done with what it held.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_freed.wait(lock, [this] { return m_handedOver - m_done < kBatches; });
    lock.unlock();
    Batch& next = Filling();
    next.bytes.Clear();
    next.postings.clear();
}

void CSearchWriter::WorkOn(std::size_t number) {
    // After a failure the batches are passed over: nothing more is written.
    if (m_failure.Failed()) {
        return;
    }
    MakeTables();
    TakeBatch(m_batches[number % kBatches], number);
}

void CSearchWriter::Work() {
    // The tables are made at once, while the walk fills the first batch.
    MakeTables();
    for (std::size_t number = 0;; ++number) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_handed.wait(lock, [&] { return m_handedOver > number || m_stopping; });
            if (m_dropping) {
                return;
            }
            if (m_handedOver == number) {
                break;
            }
        }
        WorkOn(number);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = number + 1;
        }
        m_freed.notify_one();
    }
    // The last batch is done: the index is whole.
    if (!m_failure.Failed()) {
        WriteIndexFiles();
    }
}

void CSearchWriter::StopWorker(bool finishing) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_dropping = !finishing;
    }
    m_handed.notify_all();
    if (m_threaded) {
        m_thread.join();
        m_threaded = false;
    }
}

void CSearchWriter::TakeBatch(const Batch& batch, std::size_t number) {
    // A batch's rows of meta.js, its bodies as one text file, and its titles and bodies into the
    // index.
    const std::string_view bytes = batch.bytes.View();
    std::size_t from = 0;
    m_meta.Clear();
    m_meta.Append("Q.rows([\n");
    m_shard.Clear();
    m_shard.Append("Q.text(");
    AppendNumber(static_cast<std::int64_t>(number), m_shard);
    m_shard.Append(",[\n");
    for (std::size_t i = 0; i < batch.postings.size(); ++i) {
        const Posting& posting = batch.postings[i];
        m_index.BeginPosting(static_cast<std::uint32_t>(number * kBatchPostings + i));
        m_meta.Append(i == 0 ? "[" : ",\n[");
        AppendNumber(posting.number, m_meta);
        m_meta.Append(",");
        AppendNumber(posting.file, m_meta);
        m_meta.Append(",");
        AppendNumber(posting.root, m_meta);
        m_meta.Append(",");
        AppendText(bytes.substr(from, posting.dateEnd - from), m_meta);
        m_meta.Append(",");
        AppendText(bytes.substr(posting.dateEnd, posting.senderEnd - posting.dateEnd), m_meta);
        m_meta.Append(",");
        AppendAndIndex(bytes.substr(posting.senderEnd, posting.titleEnd - posting.senderEnd),
                       m_meta);
        m_meta.Append("]");
        if (i != 0) {
            m_shard.Append(",\n");
        }
        AppendAndIndex(bytes.substr(posting.titleEnd, posting.bodyEnd - posting.titleEnd), m_shard);
        m_index.EndPosting();
        from = posting.bodyEnd;
    }
    m_shard.Append("]);\n");
    m_meta.Append("]);\n");
    if (m_meta.OutOfMemory() || m_shard.OutOfMemory() || m_index.OutOfMemory()) {
        (void)OutOfMemory();
        return;
    }
    if (WriteFile(m_prefix + "t" + m_separator + ShardName(number), m_shard.View()) ==
        PassStatus::kOk) {
        WriteMeta(m_meta.View());
    }
}

void CSearchWriter::WriteMeta(std::string_view bytes) {
    if (!m_metaFile->Write(bytes)) {
        m_failure.Record(PassStatus::kWriteFailed, m_prefix + "meta.js", m_fs.LastError());
    }
}

PassStatus CSearchWriter::Finish(std::string_view title, std::string_view treePage,
                                 std::string_view messageFile) {
    m_finished = true;
    LastPosting();
    StopWorker(true);
    if (!m_indexWritten && !m_failure.Failed()) {
        WriteIndexFiles();  // the worker has no thread of its own
    }
    if (m_failure.Failed()) {
        return m_failure.Result().status;
    }
    const std::string utf8Title = Utf16ToUtf8(m_codec.ToUtf16(title));
    // meta.js ends with what only the end knows: the title, the message files and how many
    // postings its rows hold. The index is written first: meta.js names its files, so a page
    // never finds a meta.js without them.
    std::string meta = "Q.meta({\"title\":";
    AppendJsString(utf8Title, meta);
    meta += ",\"shard\":" + std::to_string(kSearchShardSize) +
            ",\"index\":" + std::to_string(kSearchIndexShards) +
            ",\"count\":" + std::to_string(m_postings) + ",\"files\":[";
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        meta += i == 0 ? "" : ",";
        AppendJsString(m_files[i], meta);
    }
    meta += "]});\n";
    WriteMeta(meta);
    if (m_failure.Failed()) {
        return m_failure.Result().status;
    }
    if (!m_metaFile->Close()) {
        m_failure.Record(PassStatus::kWriteFailed, m_prefix + "meta.js", m_fs.LastError());
        DropMetaFile();
        return PassStatus::kWriteFailed;
    }
    m_metaFile.reset();
    const struct {
        std::string path;
        std::string_view bytes;
    } files[] = {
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
        if (PassResult written = WriteWholeFile(fs, file.path, file.bytes); !written.Ok()) {
            return written;
        }
    }
    // The site's index beside the search frame, where the results open.
    return WriteWholeFile(fs, sitePrefix + std::string(kSearchPage),
                          SearchFramesPage(utf8Title, "<frame name=\"MES\" src=\"index.html\">\n"));
}

}  // namespace quorvan
