#include "convert/conversion_run.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/messages.h"
#include "convert/ownership.h"
#include "html/byte_buffer.h"
#include "html/html_templates.h"
#include "html/message_pages.h"
#include "html/message_writer.h"
#include "html/output_path.h"
#include "html/tree_pages.h"
#include "i18n/message_catalog.h"
#include "log/log_format.h"
#include "log/log_reader.h"
#include "log/read_ahead.h"
#include "platform/pass_status.h"
#include "platform/whole_file.h"
#include "search/search_files.h"
#include "threads/fallible_array.h"
#include "threads/thread_table.h"

namespace quorvan {

static_assert(RunLimits{}.openMessageFiles == CMessageFiles::kMaxOpenFiles);

namespace {

constexpr char kSeparator = kNativePathStyle == PathStyle::kPosix ? '/' : '\\';

// The frame page: forum name and room name (the two halves of the title), the tree page and
// the message file, inserted as they are.
std::string FramePage(std::string_view forumName, std::string_view roomName,
                      std::string_view treePage, std::string_view messageFile) {
    std::string page;
    page.reserve(html::kFramePageFixedBytes + forumName.size() + roomName.size() + treePage.size() +
                 messageFile.size());
    page += html::kFramePageHead;
    page += forumName;
    page += html::kFramePageSolidus;
    page += roomName;
    page += html::kFramePageAfterTitle;
    page += treePage;
    page += html::kFramePageAfterTree;
    page += messageFile;
    page += html::kFramePageTail;
    return page;
}

// Shows the wait cursor for as long as it lives.
class CWaitCursor {
  public:
    explicit CWaitCursor(RunUi& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    ~CWaitCursor() { m_ui.EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

  private:
    RunUi& m_ui;
};

class CRun {
  public:
    CRun(const ConvertParams& params, FileSystem& fs, RunUi& ui, const TextCodec& codec,
         const RunLimits& limits, RunReport& report, const std::vector<RunInput>& otherInputs,
         const RunExtras& extras)
        : m_params(params),
          m_fs(fs),
          m_ui(ui),
          m_codec(codec),
          m_limits(limits),
          m_report(report),
          m_inputs(otherInputs),
          m_extras(extras) {}

    RunOutcome Run();

  private:
    // Restores the cursor, then shows a run message (CP932 text) with an OK button and the
    // application's caption. `detail` names the file the failure concerns (see MessageRequest).
    void ShowFailure(std::string_view cp932Text, std::string detail) {
        m_waitCursor.reset();
        MessageRequest request;
        request.text = m_codec.ToNative(cp932Text);
        request.detail = std::move(detail);
        m_ui.ShowMessage(request);
    }
    RunOutcome Fail(std::string_view cp932Text, std::string detail = {}) {
        ShowFailure(cp932Text, std::move(detail));
        return RunOutcome::kFailed;
    }
    // A failed operation on `path`: the path and the file system's reason for the failure.
    std::string FileDetail(const std::string& path) const {
        return messages::FileDetail(path, m_fs.LastError());
    }
    // Reports a pass's failure; `path` is the file it failed on, `reason` the file system's
    // reason as it gave it where the failure happened.
    RunOutcome FailPass(PassStatus status, const std::string& path) {
        return FailPass({status, path, m_fs.LastError()});
    }
    RunOutcome FailPass(const PassResult& result) {
        switch (result.status) {
            case PassStatus::kOpenFailed:
                return Fail(messages::kOutputOpenFailed,
                            messages::FileDetail(result.path, result.reason));
            case PassStatus::kWriteFailed:
                return Fail(messages::kOutputWriteFailed,
                            messages::FileDetail(result.path, result.reason));
            case PassStatus::kReadFailed:
                return Fail(messages::kInputReadFailed,
                            messages::FileDetail(result.path, result.reason));
            case PassStatus::kOutOfMemory:
                return Fail(messages::kOutOfMemory);
            case PassStatus::kOk:
                break;
        }
        return RunOutcome::kFailed;
    }
    // How the emptying of the output folder ended.
    enum class Emptying { kDone, kDeclined, kStopped };
    // Empties the output folder after one question, sparing every input, unless the user
    // declines or asks to stop.
    Emptying EmptyOutputFolder(OutputPath& outputPath);
    // The ownership rule's check of the output folder, before anything is asked or deleted; a
    // breach is reported and ends the run.
    bool MayWrite(const OutputPath& outputPath);
    // The walk over the postings; kOk when the log has been read to its end, or with `stopped`
    // set when the user asked to stop between two postings. Every message file is closed after.
    PassResult WalkPostings(CLogReader& reader, char* firstHeader, CThreadTable& table,
                            const OutputPath& outputPath, std::string& lastMessageFile,
                            bool& stopped);
    // The walk itself, handing every posting to `writer`.
    PassStatus WalkMessages(CLogReader& reader, char* firstHeader, CThreadTable& table,
                            CMessageWriter& writer, std::string& lastMessageFile, bool& stopped);
    // Whether the reader's lines ended before the log's end.
    static bool ReaderFailed(const CLogReader& reader) {
        return reader.OutOfMemory() || reader.ReadFailed();
    }
    // The reader's marks as a pass's status: its buffer running out is memory running out like
    // any other buffer's.
    static PassStatus ReaderStatus(const CLogReader& reader) {
        if (reader.OutOfMemory()) {
            return PassStatus::kOutOfMemory;
        }
        return reader.ReadFailed() ? PassStatus::kReadFailed : PassStatus::kOk;
    }
    RunOutcome FailReader(const CLogReader& reader) {
        return FailPass(ReaderStatus(reader), m_params.LogPath);
    }
    // The outcome of a stop the user asked for: whether the output folder was changed by then.
    RunOutcome Stopped() const {
        return m_folderChanged ? RunOutcome::kInterrupted : RunOutcome::kDeclined;
    }
    PassResult WriteFramePage(OutputPath& outputPath, std::string_view treePage,
                              std::string_view messageFile);

    const ConvertParams& m_params;
    FileSystem& m_fs;
    RunUi& m_ui;
    const TextCodec& m_codec;
    const RunLimits& m_limits;
    RunReport& m_report;
    // Every file the run reads, the log first once it is open; none is deleted or written.
    std::vector<RunInput> m_inputs;
    const RunExtras& m_extras;
    bool m_logKnown = false;  // the log's identity could be taken
    // With the search files: their writer.
    std::optional<CSearchWriter> m_search;
    std::string m_forumName;  // ForumName and RoomName as CP932, as the archive holds them
    std::string m_roomName;
    std::optional<CWaitCursor> m_waitCursor;
    bool m_folderChanged = false;  // a file of the output folder was deleted or written
};

bool CRun::MayWrite(const OutputPath& outputPath) {
    FolderClaim claim;
    claim.prefix = outputPath.Prefix();
    claim.names.AddArchive(m_params.TreeMode, m_params.MessageMode);
    if (m_extras.search) {
        claim.names.Add(std::string(kSearchPage));
    }
    claim.emptied = true;
    std::vector<OwnershipFault> faults;
    if (CheckOwnership(m_fs, {claim}, m_inputs, faults)) {
        // The search folder is replaced whole, so it must be the program's own.
        const std::string search = outputPath.Prefix() + std::string(kSearchFolder);
        FileIdentity identity;
        if (m_extras.search && m_fs.IdentityOf(search, identity) &&
            !IsOwnSearchFolder(m_fs, search + kSeparator)) {
            ShowFailure(messages::kForeignSearchFolder, search);
            return false;
        }
        if (m_logKnown) {
            return true;
        }
        // A log without an identity cannot be told apart from a file of the folder under an
        // output name, which the run would write into or replace: such a file is refused as the
        // log itself would be.
        std::vector<FolderEntry> entries;
        if (!m_fs.ListFolder(claim.prefix, entries)) {
            return true;  // no folder: nothing in it to tell apart
        }
        for (const FolderEntry& entry : entries) {
            if (!entry.isDirectory && claim.names.Contains(entry.name)) {
                ShowFailure(messages::kOutputNameIsInput,
                            claim.prefix + entry.name + ": the log cannot be told apart from it");
                return false;
            }
        }
        return true;
    }
    const OwnershipFault& fault = faults.front();
    switch (fault.kind) {
        case OwnershipFault::Kind::kSystemFolder:
            ShowFailure(messages::kSystemFolder, fault.path);
            break;
        case OwnershipFault::Kind::kOutputIsInput:
            ShowFailure(messages::kOutputNameIsInput, fault.path + ": " + fault.input);
            break;
    }
    return false;
}

CRun::Emptying CRun::EmptyOutputFolder(OutputPath& outputPath) {
    std::vector<FolderEntry> entries;
    if (!m_fs.ListFolder(outputPath.Prefix(), entries)) {
        return Emptying::kDone;  // no folder, nothing to delete; the first output file will tell
    }
    EmptyingFolder folder;
    folder.prefix = outputPath.Prefix();
    for (const FolderEntry& entry : entries) {
        if (entry.isDirectory) {
            continue;  // nothing below the folder is touched, nor a link to a folder
        }
        // The inputs may lie in the folder, under any of their names (a hard or a symbolic link
        // too): they are never deleted. A log that cannot be identified spares every file.
        if (!m_logKnown || IsInput(m_fs, outputPath.SetName(entry.name), m_inputs)) {
            continue;
        }
        folder.files.push_back(entry.name);
    }
    std::vector<EmptyingFolder> folders;
    if (!folder.files.empty()) {
        folders.push_back(std::move(folder));
    }
    // The search files of an earlier run are replaced whole by this one.
    if (m_extras.search) {
        const std::string search = outputPath.Prefix() + std::string(kSearchFolder) + kSeparator;
        for (const std::string& prefix :
             {search, search + "t" + kSeparator, search + "i" + kSeparator}) {
            EmptyingFolder own;
            own.prefix = prefix;
            if (m_logKnown && IsOwnSearchFolder(m_fs, search) && m_fs.ListFolder(prefix, entries)) {
                for (const FolderEntry& entry : entries) {
                    if (!entry.isDirectory && !IsInput(m_fs, prefix + entry.name, m_inputs)) {
                        own.files.push_back(entry.name);
                    }
                }
            }
            if (!own.files.empty()) {
                folders.push_back(std::move(own));
            }
        }
    }
    if (folders.empty()) {
        return Emptying::kDone;
    }
    std::vector<std::string> paths;
    for (const EmptyingFolder& each : folders) {
        for (const std::string& name : each.files) {
            paths.push_back(each.prefix + name);
        }
    }
    if (!AskToEmpty(m_ui, m_codec, std::move(folders))) {
        return Emptying::kDeclined;
    }
    for (const std::string& path : paths) {
        if (m_ui.StopRequested()) {
            return Emptying::kStopped;
        }
        // A file that cannot be deleted stays; its name may still be written over later.
        if (m_fs.Delete(path)) {
            m_folderChanged = true;
        }
    }
    return Emptying::kDone;
}

PassResult CRun::WalkPostings(CLogReader& reader, char* firstHeader, CThreadTable& table,
                              const OutputPath& outputPath, std::string& lastMessageFile,
                              bool& stopped) {
    // The writer composes and writes the postings the walk hands it, behind the walk. However
    // the walk ends, the writer writes every whole posting handed to it and closes every file.
    // A failure of the writer came first in the log, as it lags behind the walk.
    CMessageWriter::Options options;
    options.messageMode = m_params.MessageMode;
    options.openFiles = m_limits.openMessageFiles;
    options.memoryLimit = m_limits.bufferMemoryLimit;
    options.ownThread = m_limits.messageThread;
    CMessageWriter writer(options, outputPath.Prefix(), m_fs);
    const PassStatus walked =
        WalkMessages(reader, firstHeader, table, writer, lastMessageFile, stopped);
    PassResult written = writer.Finish();
    if (!written.Ok()) {
        return written;
    }
    // The walk itself fails only for memory, which names no file.
    return {walked, {}, {}};
}

PassStatus CRun::WalkMessages(CLogReader& reader, char* firstHeader, CThreadTable& table,
                              CMessageWriter& writer, std::string& lastMessageFile, bool& stopped) {
    // The header line is read where the reader holds it, before the reader's next line.
    std::string_view headerLine(firstHeader, reader.LineLength());
    while (true) {
        // Between two postings every posting handed over is whole.
        if (m_ui.StopRequested()) {
            stopped = true;
            return PassStatus::kOk;
        }
        m_folderChanged = true;
        const PostingHeader header = ParseHeaderLine(headerLine);
        if (m_report.postings++ == 0) {
            m_report.firstDateTime = header.dateTime;
        }
        m_report.lastDateTime = header.dateTime;
        std::int32_t threadNumber = 0;
        const PassStatus status =
            RegisterPosting(header, headerLine, table, m_params.MessageMode, threadNumber);
        if (status != PassStatus::kOk) {
            return status;
        }
        lastMessageFile = MessageFileName(m_params.MessageMode, header.dateTime, threadNumber);
        writer.BeginPosting(headerLine, threadNumber);
        if (m_search) {
            m_search->BeginPosting(header, lastMessageFile);
        }
        const std::int32_t number = header.number;

        // The body runs up to the next header line whose number is not below this one's.
        char* line = nullptr;
        while ((line = reader.NextLine()) != nullptr) {
            const std::string_view text(line, reader.LineLength());
            if (EndsBody(text, number)) {
                break;
            }
            writer.AddBodyLine(text);
            if (writer.PostingOutOfMemory()) {
                return PassStatus::kOutOfMemory;
            }
            if (m_search) {
                m_search->AddBodyLine(text);
            }
        }
        if (line == nullptr && ReaderFailed(reader)) {
            // The log ended early: this posting's block is left unwritten.
            return PassStatus::kOk;
        }
        const PassStatus ended = writer.EndPosting();
        if (ended != PassStatus::kOk) {
            return ended;
        }
        if (m_search) {
            const PassStatus added = m_search->EndPosting();
            if (added != PassStatus::kOk) {
                return PassStatus::kOk;  // the walk stops; the run names the file
            }
        }
        if (line == nullptr) {
            return PassStatus::kOk;
        }
        headerLine = std::string_view(line, reader.LineLength());
    }
}

PassResult CRun::WriteFramePage(OutputPath& outputPath, std::string_view treePage,
                                std::string_view messageFile) {
    // The names typed in the dialog are written as CP932, as every byte of the archive is.
    return WriteWholeFile(m_fs, outputPath.SetName("index.html"),
                          FramePage(m_forumName, m_roomName, treePage, messageFile));
}

// The run, step by step: opens the log, locks the
// output folder (a folder that another run holds is refused with a message), checks that it may
// write every name it may write there (the ownership rule: no output name names the log or one
// of `otherInputs`, the folder is not the root or the home folder; a breach is refused with a
// message before anything is asked), finds the log's first posting (a log without one changes
// nothing), empties the folder after one question (every input stays, under any of its names;
// folders and links to folders are passed over), writes the message files, the
// tree pages and index.html, and offers to open index.html. Every message of the run is shown
// through `ui`, in the native encoding; a failure that concerns a file names it in the message's
// detail. Before anything is asked or deleted, the run reads the log through once to tell its
// encoding (LogEncoding): a log re-saved as UTF-8 or UTF-16 is converted to CP932 as it is read
// and gives the archive of its Shift-JIS original. Files are reached only through `fs`. Between
// steps that leave every file whole (before the emptying, between two deletions, between two
// postings, between two message files' footers, before the tree pages and before index.html) the
// run asks ui.StopRequested() and, if so, ends without a message. Every file, buffer and the wait
// cursor are released on every path. If `report` is given, it is filled in.
RunOutcome CRun::Run() {
    std::unique_ptr<File> log = m_fs.Open(m_params.LogPath, OpenMode::kReadExisting);
    if (!log) {
        return Fail(messages::kInputOpenFailed, FileDetail(m_params.LogPath));
    }

    // An empty folder would make the prefix the root of the file system; a prefix too long for
    // the path capacity could not hold the output names. Both are refused before anything is
    // asked or deleted.
    if (m_params.OutputFolder.empty()) {
        return Fail(messages::kNoOutputFolder);
    }
    std::string prefix = FolderPrefix(m_params.OutputFolder, kNativePathStyle);
    if (!OutputPath::Fits(prefix)) {
        return Fail(messages::kOutputFolderTooLong);
    }
    OutputPath outputPath(std::move(prefix));

    // One run per output folder: a second one would delete and interleave the first's files.
    // The lock goes with the process, so a run that crashed leaves nothing behind.
    std::unique_ptr<FolderLock> folderLock;
    if (m_fs.LockFolder(outputPath.Prefix(), folderLock) == FolderLockStatus::kBusy) {
        return Fail(messages::kOutputFolderBusy, outputPath.Prefix());
    }

    // What the run reads is never deleted or written: the log under any of its names, and the
    // caller's other inputs.
    RunInput logInput;
    logInput.what = Tr("the log");
    m_logKnown = log->Identity(logInput.identity);
    if (m_logKnown) {
        m_inputs.insert(m_inputs.begin(), logInput);
    }
    if (!MayWrite(outputPath)) {
        return RunOutcome::kFailed;
    }

    // The encoding is known before anything is asked or deleted: a log that cannot be read
    // through changes nothing.
    const PassStatus detected =
        DetectLogEncoding(*log, m_report.logEncoding, &m_report.firstMalformed);
    if (detected != PassStatus::kOk) {
        return FailPass(detected, m_params.LogPath);
    }

    CLogReader::Options readerOptions;
    readerOptions.wholeFileLimit = m_limits.wholeFileLimit;
    readerOptions.memoryLimit = m_limits.readerMemoryLimit;
    readerOptions.blockMemory = BlockMemoryInUse();
    CLogReader reader(readerOptions);
    // The reader asks for small pieces of a Shift-JIS log; the system is asked for large ones.
    std::optional<CReadAheadFile> readAhead;
    // A UTF-8 or UTF-16 log reaches the reader as the CP932 bytes of its original.
    std::optional<CLogTranscoder> transcoder;
    if (m_report.logEncoding == LogEncoding::kShiftJis) {
        reader.Open(readAhead.emplace(*log));
    } else {
        transcoder.emplace(*log, m_report.logEncoding, m_codec);
        reader.Open(*transcoder);
    }
    const auto countReplaced = [&] {
        if (transcoder) {
            m_report.replacedCharacters = transcoder->ReplacedCount();
            m_report.malformedSequences = transcoder->MalformedCount();
            m_report.nearestFormCharacters = transcoder->NearestFormCount();
            m_report.firstMalformed = transcoder->FirstMalformed();
        }
    };

    // The first posting is found before anything is asked or deleted: a log without one (a
    // wrong file, say) would otherwise cost the folder's archive for nothing.
    char* line = nullptr;
    while ((line = reader.NextLine()) != nullptr &&
           !IsHeaderLine(std::string_view(line, reader.LineLength()))) {
    }
    if (line == nullptr) {
        countReplaced();
        if (ReaderFailed(reader)) {
            return FailReader(reader);
        }
        return Fail(messages::kNoPosting, m_params.LogPath);
    }

    if (m_ui.StopRequested()) {
        return Stopped();
    }
    switch (EmptyOutputFolder(outputPath)) {
        case Emptying::kDeclined:
            return RunOutcome::kDeclined;
        case Emptying::kStopped:
            return Stopped();
        case Emptying::kDone:
            break;
    }

    if (m_extras.search) {
        m_search.emplace(m_fs, m_codec, outputPath.Prefix(), kSeparator, m_limits.searchThread);
        m_folderChanged = true;
        const PassStatus begun = m_search->Begin();
        if (begun != PassStatus::kOk) {
            return FailPass(m_search->Failure());
        }
    }

    m_waitCursor.emplace(m_ui);
    m_forumName = m_codec.ToCp932(m_params.ForumName);
    m_roomName = m_codec.ToCp932(m_params.RoomName);
    CThreadTable table;
    table.SetMemoryLimit(m_limits.tableMemoryLimit);

    std::string lastMessageFile;
    bool stopped = false;
    PassResult result = WalkPostings(reader, line, table, outputPath, lastMessageFile, stopped);
    countReplaced();
    if (!result.Ok()) {
        return FailPass(result);
    }
    if (m_search && !m_search->Failure().Ok()) {
        return FailPass(m_search->Failure());
    }
    if (ReaderFailed(reader)) {
        return FailReader(reader);
    }
    if (stopped || m_ui.StopRequested()) {
        return Stopped();
    }
    if (m_search) {
        m_search->LastPosting();  // the index files are written beside the passes that follow
    }

    // One message file per thread makes this pass long enough to be worth a stop between files.
    result = AppendMessageFooters(outputPath, m_fs, [this] { return m_ui.StopRequested(); });
    if (!result.Ok()) {
        return FailPass(result);
    }
    reader.Close();
    transcoder.reset();
    (void)log->Close();  // read-only: nothing is lost if closing reports an error
    log.reset();
    if (m_ui.StopRequested()) {
        return Stopped();
    }

    result = WriteTreePages(table, m_params.TreeMode, m_params.MessageMode, m_forumName, m_roomName,
                            outputPath.Prefix(), m_fs, m_limits.bufferMemoryLimit);
    if (!result.Ok()) {
        return FailPass(result);
    }
    // The frame page opens the last tree page written.
    const std::string lastTreePage =
        result.path.empty() ? std::string() : result.path.substr(outputPath.Prefix().size());
    if (m_ui.StopRequested()) {
        return Stopped();
    }

    result = WriteFramePage(outputPath, lastTreePage, lastMessageFile);
    if (!result.Ok()) {
        return FailPass(result);
    }
    if (m_search) {
        const std::string title =
            m_params.ForumName + m_codec.ToNative("\x81\x5E") + m_params.RoomName;
        const PassStatus status = m_search->Finish(title, lastTreePage, lastMessageFile);
        if (status != PassStatus::kOk) {
            return FailPass(m_search->Failure());
        }
    }

    folderLock.reset();  // the archive is written; the last question holds no one up
    m_waitCursor.reset();
    OpenQuestion done;
    done.index = outputPath.SetName("index.html");
    done.messageBox.text = m_codec.ToNative(messages::kFinished);
    done.messageBox.caption = m_codec.ToNative(messages::kFinishedCaption);
    done.messageBox.buttons = MessageButtons::kOkCancel;
    done.messageBox.icon = MessageIcon::kInformation;
    done.messageBox.defaultButton = 0;
    if (m_ui.OfferToOpen(done)) {
        m_ui.OpenWithShell(done.index);
    }
    return RunOutcome::kWritten;
}

}  // namespace

RunOutcome RunConversion(const ConvertParams& params, FileSystem& fs, RunUi& ui,
                         const TextCodec& codec, const RunLimits& limits, RunReport* report,
                         const std::vector<RunInput>& otherInputs, const RunExtras& extras) {
    RunReport ignored;
    RunReport& filled = report != nullptr ? *report : ignored;
    filled = RunReport{};
    CRun run(params, fs, ui, codec, limits, filled, otherInputs, extras);
    return run.Run();
}

LogCheck CheckLog(FileSystem& fs, const TextCodec& codec, const std::string& path,
                  LogEncoding& encoding, std::string& reason) {
    std::unique_ptr<File> log = fs.Open(path, OpenMode::kReadExisting);
    if (!log) {
        reason = fs.LastError();
        return LogCheck::kOpenFailed;
    }
    const PassStatus detected = DetectLogEncoding(*log, encoding);
    if (detected == PassStatus::kOutOfMemory) {
        return LogCheck::kOutOfMemory;
    }
    if (detected != PassStatus::kOk) {
        reason = fs.LastError();
        return LogCheck::kReadFailed;
    }
    CLogReader reader;
    std::optional<CLogTranscoder> transcoder;
    if (encoding == LogEncoding::kShiftJis) {
        reader.Open(*log);
    } else {
        transcoder.emplace(*log, encoding, codec);
        reader.Open(*transcoder);
    }
    char* line = nullptr;
    while ((line = reader.NextLine()) != nullptr) {
        if (IsHeaderLine(std::string_view(line, reader.LineLength()))) {
            return LogCheck::kOk;
        }
    }
    if (reader.OutOfMemory()) {
        return LogCheck::kOutOfMemory;
    }
    if (reader.ReadFailed()) {
        reason = fs.LastError();
        return LogCheck::kReadFailed;
    }
    return LogCheck::kNoPosting;
}

bool AskToEmpty(RunUi& ui, const TextCodec& codec, std::vector<EmptyingFolder> folders,
                std::vector<std::string> replaced) {
    std::string named;
    for (const EmptyingFolder& folder : folders) {
        named += (named.empty() ? "" : "\n") + folder.prefix + "*.*";
    }
    for (const std::string& path : replaced) {
        named += (named.empty() ? "" : "\n") + path;
    }
    EmptyingQuestion question;
    question.folders = std::move(folders);
    question.replaced = std::move(replaced);
    MessageRequest& request = question.messageBox;
    // The question's own words in the user's language; the paths as they are.
    request.text = Tr(codec.ToNative(messages::kDeleteQuestion));
    request.text.replace(request.text.find("%s"), 2, named);
    request.caption = Tr(codec.ToNative(messages::kDeleteCaption));
    request.buttons = MessageButtons::kYesNo;
    request.icon = MessageIcon::kQuestion;
    request.defaultButton = 1;  // No
    return ui.ConfirmEmptying(question);
}

void ShowOutOfMemory(RunUi& ui, const TextCodec& codec) {
    MessageRequest request;
    request.text = codec.ToNative(messages::kOutOfMemory);
    ui.ShowMessage(request);
}

}  // namespace quorvan
