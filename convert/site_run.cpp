/*
 * Converts the rooms of a site list one after another and then rebuilds the pages that link them
 * together. RunSite wraps one CSite, whose Run locks the site folder, gathers the files to
 * protect, makes its checks, asks one question about what would be deleted or replaced, and after
 * that starts to create and write. Each room goes through RunConversion with a CRoomUi in front of
 * the user interface, so a room does not ask the user again. The results then feed the forum pages
 * and the site index, where rows of older pages are carried over for archives that still stand.
 * The order matters: the checks and the question rest on the input list filled before them, and
 * the list pages rest on the results of the rooms.
 */
#include "convert/site_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "convert/messages.h"
#include "convert/ownership.h"
#include "html/output_path.h"
#include "html/site_pages.h"
#include "html/site_templates.h"
#include "i18n/message_catalog.h"
#include "platform/utf8.h"
#include "search/search_files.h"

namespace quorvan {

namespace {

// Used for paths on disk; the room links handed to the site's search are joined with '/' whatever
// the platform.
constexpr char kSeparator = kNativePathStyle == PathStyle::kPosix ? '/' : '\\';
// One name serves three levels: the site index, the page of a forum and the page by which
// HasArchive knows a room's archive.
constexpr std::string_view kListPageName = "index.html";

// Passes a room's run to the site's user interface: its messages prefixed with the room's line
// and folder, its deletion question answered Yes only for a folder the site's question covered
// (a file that came since is not deleted unasked), its completion question answered Cancel. Any
// other question is one the site cannot answer for the user: it is shown and answered No (or
// Cancel), never Yes.
class CRoomUi final : public RunUi {
  public:
    // The site's interface is held by reference and must outlive this object; the label is put
    // before each message that is passed on.
    CRoomUi(RunUi& site, std::string label, bool deletionAllowed)
        : m_site(site), m_label(std::move(label)), m_deletionAllowed(deletionAllowed) {}

    // No question is shown here. Either the site's own question already covered the folder and the
    // answer is yes, or the refusal is reported and the room's files stay.
    bool ConfirmEmptying(const EmptyingQuestion& question) override {
        if (m_deletionAllowed) {
            return true;
        }
        MessageRequest refused;
        refused.text = FormatText(
            Tr("%s: files came into %s after the question; they are not deleted and the room is "
               "not converted"),
            m_label.c_str(), question.folders.empty() ? "" : question.folders[0].prefix.c_str());
        m_site.ShowMessage(refused);
        return false;
    }
    bool OfferToOpen(const OpenQuestion&) override { return false; }
    MessageAnswer ShowMessage(const MessageRequest& request) override {
        // Working on a copy keeps the other fields of the request, such as its detail. The buttons
        // are cut down to OK because the answer is settled here and the user has nothing to
        // choose.
        MessageRequest labelled = request;
        labelled.buttons = MessageButtons::kOk;
        // The text is looked up by itself, before the label is joined to it: the joined text holds
        // a line number and a folder and would match no catalog entry.
        const std::string text = Tr(request.text);
        labelled.text = m_label + ": " + text;
        switch (request.buttons) {
            case MessageButtons::kOk:
                m_site.ShowMessage(labelled);
                return MessageAnswer::kOk;
            case MessageButtons::kYesNo:
                labelled.text = FormatText(Tr("%s: %s (not answered for the room: no)"),
                                           m_label.c_str(), text.c_str());
                m_site.ShowMessage(labelled);
                return MessageAnswer::kNo;
            case MessageButtons::kOkCancel:
                labelled.text = FormatText(Tr("%s: %s (not answered for the room: cancel)"),
                                           m_label.c_str(), text.c_str());
                m_site.ShowMessage(labelled);
                return MessageAnswer::kCancel;
        }
        // Reached only if the buttons hold none of the three values above; nothing is shown then,
        // and the answer is the cautious one.
        return MessageAnswer::kCancel;
    }
    void BeginWaitCursor() override { m_site.BeginWaitCursor(); }
    void EndWaitCursor() override { m_site.EndWaitCursor(); }
    void OpenWithShell(const std::string&) override {}
    // Passed straight through, so one stop request reaches the running room as well as the loop
    // over the rooms.
    bool StopRequested() override { return m_site.StopRequested(); }

  private:
    RunUi& m_site;
    std::string m_label;
    bool m_deletionAllowed;
};

class CSite {
  public:
    // Everything but the prefix is kept by reference, so the arguments must live until Run has
    // returned. RunSite meets this by building and running the object within one call.
    CSite(const std::vector<SiteRoom>& rooms, std::string_view sitePrefix, FileSystem& fs,
          RunUi& ui, const TextCodec& codec, const std::vector<std::string>& kept,
          const RunExtras& extras)
        : m_rooms(rooms),
          m_sitePrefix(sitePrefix),
          m_fs(fs),
          m_ui(ui),
          m_codec(codec),
          m_kept(kept),
          m_extras(extras) {}

    SiteOutcome Run(std::vector<SiteRoomResult>& results);

  private:
    static std::string Label(const SiteRoom& room) {
        const std::string folder = room.params.ForumGoName + kSeparator + room.params.RoomNumber;
        return FormatText(Tr("line %d (%s)"), room.line, folder.c_str());
    }
    void Report(std::string text, std::string detail = {}) {
        MessageRequest request;
        request.text = std::move(text);
        request.detail = std::move(detail);
        m_ui.ShowMessage(request);
    }
    // Reads the file system's last error, so it has to be called before another file operation can
    // replace that error.
    std::string FileDetail(const std::string& path) const {
        return messages::FileDetail(path, m_fs.LastError());
    }
    // The files a room's run would delete in its folder: every file there but its inputs.
    std::vector<std::string> FilesToDelete(const std::string& folderPrefix) {
        // A folder that cannot be listed, such as one not made yet, gives the same empty result as
        // a folder without files.
        std::vector<FolderEntry> entries;
        std::vector<std::string> files;
        if (m_fs.ListFolder(folderPrefix, entries)) {
            for (const FolderEntry& entry : entries) {
                // Subfolders are left out, and so are the inputs, whichever room they belong to.
                // Run must therefore have filled m_inputs before the first call.
                if (!entry.isDirectory && !IsInput(m_fs, folderPrefix + entry.name, m_inputs)) {
                    files.push_back(entry.name);
                }
            }
        }
        return files;
    }
    // Creates `path` once per site; false (reported by the caller) if it cannot be made.
    bool EnsureFolder(const std::string& path) {
        // The set is also a record of success: Run looks a room's folder up in it to learn whether
        // the room can be converted at all.
        if (m_madeFolders.count(path) != 0) {
            return true;
        }
        if (!m_fs.CreateFolder(path)) {
            return false;
        }
        m_madeFolders.insert(path);
        return true;
    }
    bool WritePage(const std::string& path, const std::string& page);
    // The bytes of the list page `path` if this program wrote it; empty otherwise.
    std::string OwnListPage(const std::string& path);
    // Whether the room folder `folder` holds an archive (its index.html).
    bool HasArchive(const std::string& folder) {
        // Getting an identity serves as the test for existence; the value is dropped and the
        // page's content is not looked at. The folder is given without a separator at its end.
        FileIdentity identity;
        return m_fs.IdentityOf(folder + kSeparator + std::string(kListPageName), identity);
    }
    // The checks made before anything is asked or changed; each reports what it finds.
    bool LogsHavePostings();
    bool FoldersAreTheirOwn();
    bool MayWrite();
    bool HoldsNoFileTheSiteReads();
    // The site's list pages that are there and were not written by this program: they are
    // named in the question, as a room folder's files are.
    std::vector<std::string> ForeignListPages();
    // Gives each forum folder once, in the order of its first line and without a separator at the
    // end. The linear search keeps that order, which a sorted set would lose.
    std::vector<std::string> ForumFolders() const {
        std::vector<std::string> folders;
        for (const SiteRoom& room : m_rooms) {
            const std::string folder = m_sitePrefix + room.params.ForumGoName;
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
            }
        }
        return folders;
    }
    bool WriteListPages(const std::vector<SiteRoomResult>& results);
    // The site's search over every room of the list that has search files.
    bool WriteSiteSearch();

    const std::vector<SiteRoom>& m_rooms;
    // Ends in a separator: names are appended to it directly, and the folder itself is found by
    // cutting the last character off.
    std::string m_sitePrefix;
    FileSystem& m_fs;
    RunUi& m_ui;
    const TextCodec& m_codec;
    const std::vector<std::string>& m_kept;
    const RunExtras& m_extras;
    // Holds a path only after CreateFolder succeeded for it, so a folder that failed is tried
    // again for the next room that needs it.
    std::set<std::string> m_madeFolders;
    std::vector<RunInput> m_inputs;  // every log of the list and every file of `kept`
};

// Goes through the whole list even after a fault, so that one attempt tells the user about each
// log that needs attention.
bool CSite::LogsHavePostings() {
    bool all = true;
    for (const SiteRoom& room : m_rooms) {
        // CheckLog also reports the encoding it found; this check has no use for it.
        LogEncoding encoding = LogEncoding::kShiftJis;
        std::string reason;
        const std::string& log = room.params.LogPath;
        switch (CheckLog(m_fs, m_codec, log, encoding, reason)) {
            case LogCheck::kOk:
                // This continues the loop over the rooms, not the switch. The other cases break
                // and so reach the line that marks the check as failed.
                continue;
            case LogCheck::kOpenFailed:
                Report(FormatText(Tr("%s: the log cannot be opened"), Label(room).c_str()),
                       reason.empty() ? log : log + ": " + reason);
                break;
            case LogCheck::kReadFailed:
                Report(FormatText(Tr("%s: the log cannot be read"), Label(room).c_str()),
                       reason.empty() ? log : log + ": " + reason);
                break;
            case LogCheck::kOutOfMemory:
                Report(FormatText(Tr("%s: memory ran out while the log was checked"),
                                  Label(room).c_str()),
                       log);
                break;
            case LogCheck::kNoPosting:
                Report(Label(room) + ": " + Tr(m_codec.ToNative(messages::kNoPosting)), log);
                break;
        }
        all = false;
    }
    return all;
}

// Grows one list of known identities: the site folder and those above it, then the forum folders,
// then the rooms. Each new folder is compared with what came before it, so the order decides which
// of two equal folders is named as the one already taken.
bool CSite::FoldersAreTheirOwn() {
    // Folders are compared as the file system finds them, links followed: a room folder that is
    // a link to the site folder (or above it), to another room or to a forum's folder would
    // have the run empty that folder.
    struct Known {
        FileIdentity identity;
        std::string what;
    };
    std::vector<Known> known;
    FileIdentity identity;
    std::string above = m_sitePrefix;
    // Climbs by adding ".." and a separator: "site/" becomes "site/../", then "site/../../". The
    // climb ends at a folder without an identity or at one already seen; the level count and the
    // path capacity bound it in any case.
    for (int level = 0; level < 256 && above.size() < kPathCapacity; ++level) {
        // An empty prefix means the current folder, which needs a name to be looked up.
        if (!m_fs.IdentityOf(above.empty() ? std::string(".") : above, identity)) {
            break;
        }
        if (std::any_of(known.begin(), known.end(),
                        [&](const Known& k) { return k.identity == identity; })) {
            break;  // the root: its ".." is itself
        }
        known.push_back(
            {identity, level == 0 ? Tr("the site folder") : Tr("a folder that holds the site")});
        above += std::string("..") + kSeparator;
    }
    bool own = true;
    for (const std::string& forum : ForumFolders()) {
        // A folder without an identity has nothing to compare, so it is passed over.
        if (!m_fs.IdentityOf(forum, identity)) {
            continue;
        }
        for (const Known& k : known) {
            if (k.identity == identity) {
                Report(FormatText(Tr("the forum folder %s is %s (through a link); the site "
                                     "writes only into folders of its own"),
                                  forum.c_str(), k.what.c_str()));
                own = false;
            }
        }
        known.push_back({identity, FormatText(Tr("the forum folder %s"), forum.c_str())});
    }
    for (const SiteRoom& room : m_rooms) {
        if (!m_fs.IdentityOf(room.params.OutputFolder, identity)) {
            continue;
        }
        // The first match is the one reported, so a room that leads to the site folder is
        // described as that, before forums or other rooms are considered.
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const Known& k) { return k.identity == identity; });
        if (found != known.end()) {
            Report(FormatText(Tr("%s: its folder %s is %s (through a link); emptying it would "
                                 "delete what is not the room's"),
                              Label(room).c_str(), room.params.OutputFolder.c_str(),
                              found->what.c_str()));
            own = false;
            // The identity is already in the list under its first owner, so this room is not added
            // a second time.
            continue;
        }
        known.push_back({identity, FormatText(Tr("the folder of %s"), Label(room).c_str())});
    }
    return own;
}

// Describes what the run will write as claims and has them compared with the inputs. A room's
// claim also says that its folder is emptied; the claims for the forum folders and the site folder
// cover only the names written there.
bool CSite::MayWrite() {
    std::vector<FolderClaim> claims;
    for (const SiteRoom& room : m_rooms) {
        FolderClaim claim;
        claim.prefix = FolderPrefix(room.params.OutputFolder, kNativePathStyle);
        claim.names.AddArchive(room.params.TreeMode, room.params.MessageMode);
        if (m_extras.search) {
            claim.names.Add(std::string(kSearchPage));
        }
        claim.emptied = true;
        claims.push_back(std::move(claim));
    }
    std::vector<std::string> listFolders = ForumFolders();
    // The site folder goes last, because the loop below recognises it by comparing with the last
    // element. No forum folder can equal it, since each of them has a GO name added.
    listFolders.push_back(m_sitePrefix.substr(0, m_sitePrefix.size() - 1));
    for (const std::string& folder : listFolders) {
        FolderClaim claim;
        claim.prefix = FolderPrefix(folder, kNativePathStyle);
        claim.names.Add(std::string(kListPageName));
        if (m_extras.search && folder == listFolders.back()) {
            claim.names.Add(std::string(kSearchPage));
        }
        claims.push_back(std::move(claim));
    }
    // The site's search folder is replaced whole, so it must be the program's own.
    const std::string search = m_sitePrefix + std::string(kSearchFolder);
    FileIdentity identity;
    // A search folder that does not exist yet passes; one that exists must be recognised as the
    // program's own before its replacement is allowed.
    if (m_extras.search && m_fs.IdentityOf(search, identity) &&
        !IsOwnSearchFolder(m_fs, search + kSeparator)) {
        Report(FormatText(
            Tr("the site's folder %s was not written by this program; move it out of the way"),
            search.c_str()));
        return false;
    }
    std::vector<OwnershipFault> faults;
    if (CheckOwnership(m_fs, claims, m_inputs, faults)) {
        return true;
    }
    for (const OwnershipFault& fault : faults) {
        switch (fault.kind) {
            case OwnershipFault::Kind::kSystemFolder:
                Report(Tr("a room's folder is the root or the home folder, which is never emptied"),
                       fault.path);
                break;
            case OwnershipFault::Kind::kOutputIsInput:
                Report(FormatText(Tr("the site would write over %s (%s); move it out of the way"),
                                  fault.input.c_str(), fault.path.c_str()));
                break;
        }
    }
    return false;
}

std::vector<std::string> CSite::ForeignListPages() {
    std::vector<std::string> pages;
    std::vector<std::string> folders = ForumFolders();
    // The site index is put in front, so it is the first page named in the question if it is
    // foreign.
    folders.insert(folders.begin(), m_sitePrefix.substr(0, m_sitePrefix.size() - 1));
    for (const std::string& folder : folders) {
        const std::string path =
            FolderPrefix(folder, kNativePathStyle) + std::string(kListPageName);
        std::unique_ptr<File> page = m_fs.Open(path, OpenMode::kReadExisting);
        if (!page) {
            continue;  // none there (or none that can be read, which no rename can lose either)
        }
        // The program's own pages begin with the list pages' head, byte for byte.
        std::string head(html::kListPageHead.size(), '\0');
        std::size_t got = 0;
        // A failed or short read counts as foreign too, which leads to a question rather than a
        // silent replacement. An empty file, for example, gives 0 bytes read, not the length of
        // the head, and is named.
        if (!page->Read(head.data(), head.size(), got) || got != head.size() ||
            head != html::kListPageHead) {
            pages.push_back(path);
        }
    }
    return pages;
}

bool CSite::WritePage(const std::string& path, const std::string& page) {
    // Written beside its place and renamed over it, so a reader never finds half a page and a
    // failure leaves the old page as it was.
    std::string temporaryPath;
    // The temporary file lies in the folder of the page itself, which keeps the later rename
    // within one file system.
    std::unique_ptr<File> file = m_fs.CreateTemporaryBeside(path, temporaryPath);
    if (!file) {
        Report(Tr("cannot write the page"), FileDetail(path));
        return false;
    }
    const bool written = file->Write(page);
    // The result of closing counts as well, since a write can fail as late as that; a page is
    // renamed into place only if both succeeded.
    const bool closed = file->Close();
    // The file object is released before the rename, because some platforms refuse to rename a
    // file that is still open.
    file.reset();
    if (written && closed && m_fs.Rename(temporaryPath, path)) {
        return true;
    }
    // The detail is built before the temporary file is deleted, as the deletion could replace the
    // last error. It names the page if the rename failed, and the temporary file if writing or
    // closing did.
    Report(Tr("cannot write the page"), FileDetail(written && closed ? path : temporaryPath));
    (void)m_fs.Delete(temporaryPath);
    return false;
}

std::string CSite::OwnListPage(const std::string& path) {
    std::unique_ptr<File> file = m_fs.Open(path, OpenMode::kReadExisting);
    std::uint64_t size = 0;
    // The limit is 1 shifted left by 30, or 1,073,741,824 bytes; a file of exactly that size is
    // still read. A missing, unreadable, larger or foreign page gives an empty text, which callers
    // treat as having no old page.
    if (!file || !file->Size(size) || size > (std::uint64_t{1} << 30)) {
        return {};
    }
    std::string page(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (!file->Read(page.data(), page.size(), got)) {
        return {};
    }
    // The file may have become shorter since its size was taken, so only the bytes that were read
    // are kept.
    page.resize(got);
    return IsOwnListPage(page) ? page : std::string();
}

bool CSite::WriteSiteSearch() {
    std::vector<std::string> rooms;
    for (const SiteRoom& room : m_rooms) {
        const std::string folder = FolderPrefix(room.params.OutputFolder, kNativePathStyle);
        // What lies on disk decides, not the result of this run: a room that failed now but still
        // has search files from before stays searchable.
        if (IsOwnSearchFolder(m_fs, folder + std::string(kSearchFolder) + kSeparator)) {
            // A link relative to the site folder, such as "abc/01/" for GO name abc and room
            // number 01, with each part encoded as a link segment.
            rooms.push_back(LinkPathSegment(m_codec, room.params.ForumGoName) + "/" +
                            LinkPathSegment(m_codec, room.params.RoomNumber) + "/");
        }
    }
    // フォーラム一覧, the site index's title.
    const PassResult written = quorvan::WriteSiteSearch(
        m_fs, m_codec, m_sitePrefix, kSeparator, m_codec.ToNative(html::kSiteIndexTitle), rooms);
    if (written.Ok()) {
        return true;
    }
    Report(Tr("cannot write the site's search page"),
           messages::FileDetail(written.path, written.reason));
    return false;
}

// Needs one result per room, at the same index. Returns true only if each forum page it tried and
// the site index were written; a forum left without rows does not count against it here.
bool CSite::WriteListPages(const std::vector<SiteRoomResult>& results) {
    // Forums in the order of their first line; rooms in list order.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::size_t>> roomsOf;
    // The map alone would sort the forums by name, so a separate list keeps their order. For the
    // GO names b, a, b the order is b, a, and b owns the rooms 0 and 2.
    for (std::size_t i = 0; i < m_rooms.size(); ++i) {
        const std::string& go = m_rooms[i].params.ForumGoName;
        if (std::find(order.begin(), order.end(), go) == order.end()) {
            order.push_back(go);
        }
        roomsOf[go].push_back(i);
    }
    const std::string indexPath = m_sitePrefix + std::string(kListPageName);
    // The old index is read before the new one replaces it, because its rows are the source for
    // forums that cannot be rebuilt this time.
    const std::vector<ListPageRow> oldForums = ListPageRows(OwnListPage(indexPath));
    // The pointer leads into oldForums, which is constant and lives to the end of this method.
    const auto oldForumRow = [&](const std::string& segment) -> const ListPageRow* {
        for (const ListPageRow& row : oldForums) {
            if (row.linkSegment == segment) {
                return &row;
            }
        }
        return nullptr;
    };

    bool allWritten = true;
    std::vector<SiteIndexForum> forums;
    std::set<std::string> listedForums;
    for (const std::string& go : order) {
        const std::string forumPrefix = m_sitePrefix + go + kSeparator;
        listedForums.insert(LinkPathSegment(m_codec, go));
        // A room not converted this time keeps its row of the forum's page, as long as its
        // archive is there; so does a room the list no longer names.
        const std::vector<ListPageRow> oldRooms =
            ListPageRows(OwnListPage(forumPrefix + std::string(kListPageName)));
        // A row takes one of two forms: the fields of a room converted now, or the stored bytes of
        // its old row with the other fields left empty.
        std::vector<ForumPageRoom> rows;
        std::set<std::string> listedRooms;
        SiteIndexForum forum;
        forum.goName = go;
        for (const std::size_t i : roomsOf[go]) {
            const ConvertParams& params = m_rooms[i].params;
            const RunReport& summary = results[i].report;
            // The lines of one GO name agree on the forum name, so it does not matter which room
            // sets it last.
            forum.forumName = params.ForumName;
            const std::string segment = LinkPathSegment(m_codec, params.RoomNumber);
            listedRooms.insert(segment);
            // Only a room written in this run gets a fresh row. A first posting at "98/04/01
            // 12:30" appears there as "98/04/01", its first eight characters.
            if (results[i].outcome == RunOutcome::kWritten) {
                // The date of "YY/MM/DD HH:MM", as the log writes it.
                rows.push_back({params.RoomNumber,
                                params.RoomName,
                                summary.postings,
                                summary.firstDateTime.substr(0, 8),
                                summary.lastDateTime.substr(0, 8),
                                {}});
                forum.postings += summary.postings;
                continue;
            }
            const auto old =
                std::find_if(oldRooms.begin(), oldRooms.end(),
                             [&](const ListPageRow& row) { return row.linkSegment == segment; });
            // Both are needed: the old row supplies the text, and the archive check keeps the page
            // from linking to a folder that has gone.
            if (old != oldRooms.end() && HasArchive(forumPrefix + params.RoomNumber)) {
                rows.push_back({{}, {}, 0, {}, {}, old->bytes});
                // The old row's count goes into the forum's total, which therefore matches the
                // rows shown. Rooms with 10 and 5 new postings and a carried row of 7 give 22
                // postings in 3 rooms.
                forum.postings += old->count;
                Report(FormatText(Tr("%s: not converted this time; its archive from before "
                                     "stays listed"),
                                  Label(m_rooms[i]).c_str()));
            } else {
                Report(FormatText(Tr("%s: not converted this time, and there is no archive of "
                                     "it to list"),
                                  Label(m_rooms[i]).c_str()));
            }
        }
        for (const ListPageRow& old : oldRooms) {
            std::string folder;
            // The order of the tests matters: the folder name must be recovered from the link
            // segment before the archive can be looked for. A segment that cannot be turned back
            // into a folder name is dropped.
            if (listedRooms.count(old.linkSegment) != 0 ||
                !FolderOfLinkSegment(m_codec, old.linkSegment, folder) ||
                !HasArchive(forumPrefix + folder)) {
                continue;  // named by the list, or its archive is gone
            }
            // Remembered so that a segment standing twice in the old page is carried over once.
            listedRooms.insert(old.linkSegment);
            rows.push_back({{}, {}, 0, {}, {}, old.bytes});
            forum.postings += old.count;
            Report(FormatText(Tr("%s is no longer in the list; its archive stays and stays listed"),
                              (forumPrefix + folder).c_str()));
        }
        if (rows.empty()) {
            Report(FormatText(Tr("no room of %s has an archive: its forum page is left as it "
                                 "was and the site index does not list it"),
                              go.c_str()));
            // Nothing is marked as failed here, because each listed room of this forum failed to
            // be written and Run has already counted that.
            continue;
        }
        forum.rooms = rows.size();
        if (WritePage(forumPrefix + std::string(kListPageName),
                      ForumPage(m_codec, forum.forumName, rows))) {
            forums.push_back(std::move(forum));
            continue;
        }
        allWritten = false;
        // The forum's page from before stays, and so does its row of the site index.
        if (const ListPageRow* row = oldForumRow(LinkPathSegment(m_codec, go))) {
            forums.push_back({go, {}, 0, 0, row->bytes});
        }
    }
    // Forums the list no longer names stay listed while their pages are there.
    for (const ListPageRow& old : oldForums) {
        std::string folder;
        // Here the forum's page must be there and be the program's own, a stricter test than the
        // mere existence asked of a room's archive.
        if (listedForums.count(old.linkSegment) != 0 ||
            !FolderOfLinkSegment(m_codec, old.linkSegment, folder) ||
            OwnListPage(m_sitePrefix + folder + kSeparator + std::string(kListPageName)).empty()) {
            continue;
        }
        forums.push_back({folder, {}, 0, 0, old.bytes});
        Report(FormatText(Tr("%s is no longer in the list; its pages stay and stay listed"),
                          (m_sitePrefix + folder).c_str()));
    }
    if (forums.empty()) {
        Report(Tr("no forum page was written: the site index is left as it was"));
        return false;
    }
    // The page comes first in the condition, so the index is still written after a forum page
    // failed; the failure then shows in the result alone.
    return WritePage(indexPath, SiteIndexPage(m_codec, forums)) && allWritten;
}

bool CSite::HoldsNoFileTheSiteReads() {
    // Every file the site reads, by identity, whatever name a folder gives it.
    struct Read {
        FileIdentity identity;
        std::string what;
    };
    std::vector<Read> reads;
    std::vector<FileIdentity> ownLogs(m_rooms.size());
    // Says whether the identity at the same index was really found. Without it, the default value
    // of a log that could not be looked up might be compared as if it were a real one.
    std::vector<bool> ownLogKnown(m_rooms.size(), false);
    for (std::size_t i = 0; i < m_rooms.size(); ++i) {
        ownLogKnown[i] = m_fs.IdentityOf(m_rooms[i].params.LogPath, ownLogs[i]);
        if (ownLogKnown[i]) {
            reads.push_back({ownLogs[i], FormatText(Tr("the log of line %d"), m_rooms[i].line)});
        }
    }
    for (const std::string& path : m_kept) {
        FileIdentity identity;
        if (m_fs.IdentityOf(path, identity)) {
            reads.push_back({identity, path});
        }
    }
    bool clear = true;
    for (std::size_t i = 0; i < m_rooms.size(); ++i) {
        const std::string prefix = FolderPrefix(m_rooms[i].params.OutputFolder, kNativePathStyle);
        std::vector<FolderEntry> entries;
        if (!m_fs.ListFolder(prefix, entries)) {
            continue;
        }
        for (const FolderEntry& entry : entries) {
            FileIdentity identity;
            // Subfolders and entries without an identity are skipped. A room's own log is excused
            // in that room's folder only; in another room's folder it is reported.
            if (entry.isDirectory || !m_fs.IdentityOf(prefix + entry.name, identity) ||
                (ownLogKnown[i] && identity == ownLogs[i])) {
                continue;  // the run spares its own log
            }
            for (const Read& read : reads) {
                if (read.identity == identity) {
                    Report(FormatText(Tr("%s: its folder holds %s (%s), which emptying the "
                                         "folder would delete; move it out of the folder"),
                                      Label(m_rooms[i]).c_str(), (prefix + entry.name).c_str(),
                                      read.what.c_str()));
                    clear = false;
                    // One report per file is enough, even if the file is read under several names.
                    break;
                }
            }
        }
    }
    return clear;
}

SiteOutcome CSite::Run(std::vector<SiteRoomResult>& results) {
    // Each room gets an entry at once, so the results match the list in length and order even if
    // the run ends early.
    results.assign(m_rooms.size(), {});
    // One site run at a time per site folder: two would each write forum pages without the
    // other's rooms. Taken before anything is asked; a site folder made by this run is locked
    // once it is made.
    std::unique_ptr<FolderLock> siteLock;
    const auto lockSite = [&] {
        // A lock already held is kept, and only a busy folder stops the run. Other outcomes pass,
        // which lets a site folder that does not exist yet be locked by the second call, after it
        // has been created.
        if (siteLock || m_fs.LockFolder(m_sitePrefix, siteLock) != FolderLockStatus::kBusy) {
            return true;
        }
        Report(FormatText(Tr("another site run is writing into %s; try again once it ended"),
                          m_sitePrefix.c_str()));
        return false;
    };
    if (!lockSite()) {
        return SiteOutcome::kRefused;
    }
    // The inputs come before the checks because MayWrite, FilesToDelete and each room's conversion
    // work from this list; an input missing from it would be counted among the files to delete.
    for (const SiteRoom& room : m_rooms) {
        AddInput(m_fs, room.params.LogPath, FormatText(Tr("the log of %s"), Label(room).c_str()),
                 m_inputs);
    }
    for (const std::string& path : m_kept) {
        AddInput(m_fs, path, path, m_inputs);
    }
    // Every check before anything is asked or made, each reporting all it finds.
    const bool logsHavePostings = LogsHavePostings();
    const bool foldersAreTheirOwn = FoldersAreTheirOwn();
    // The first two checks were run separately so that both report. The last two run only once
    // those have passed, and the folder scan only after the ownership check.
    if (!logsHavePostings || !foldersAreTheirOwn || !MayWrite() || !HoldsNoFileTheSiteReads()) {
        return SiteOutcome::kRefused;
    }
    // One question for the whole site, before anything is written: every room folder that
    // holds files, and every list page that this program did not write.
    std::vector<bool> holdsFiles(m_rooms.size(), false);
    std::vector<EmptyingFolder> folders;
    for (std::size_t i = 0; i < m_rooms.size(); ++i) {
        EmptyingFolder folder;
        folder.prefix = FolderPrefix(m_rooms[i].params.OutputFolder, kNativePathStyle);
        folder.files = FilesToDelete(folder.prefix);
        // Noted before the folder is moved into the question, which takes its file list away. The
        // flag is used again when the room's turn comes.
        holdsFiles[i] = !folder.files.empty();
        if (holdsFiles[i]) {
            folders.push_back(std::move(folder));
        }
    }
    std::vector<std::string> replaced = ForeignListPages();
    // Nothing to delete and nothing to replace means no question, so a first run into a new folder
    // starts directly.
    if ((!folders.empty() || !replaced.empty()) &&
        !AskToEmpty(m_ui, m_codec, std::move(folders), std::move(replaced))) {
        return SiteOutcome::kDeclined;
    }
    // Nothing has been created yet, so a stop at this point counts as declined and not as
    // interrupted.
    if (m_ui.StopRequested()) {
        return SiteOutcome::kDeclined;
    }

    bool allWritten = true;
    // The site folder itself, unless its prefix is a root ("/").
    const std::string siteFolder = m_sitePrefix.substr(0, m_sitePrefix.size() - 1);
    // For "site/" this creates "site". The prefix "/" leaves an empty name and "C:\" leaves "C:";
    // both are roots, which exist already and are not created.
    if (!siteFolder.empty() && siteFolder.back() != ':' && !EnsureFolder(siteFolder)) {
        Report(Tr("cannot create the site folder"), FileDetail(siteFolder));
        return SiteOutcome::kSomeFailed;
    }
    // Has an effect only if the first attempt got no lock. Another run may have taken the folder
    // in the meantime, and then no room is started.
    if (!lockSite()) {
        return SiteOutcome::kSomeFailed;
    }
    for (std::size_t i = 0; i < m_rooms.size(); ++i) {
        // A stop between rooms returns before the list pages and the search are written, so these
        // keep the state they had before.
        if (m_ui.StopRequested()) {
            return SiteOutcome::kInterrupted;
        }
        const SiteRoom& room = m_rooms[i];
        const std::string label = Label(room);
        const std::string forumFolder = m_sitePrefix + room.params.ForumGoName;
        // The forum folder comes first because the room's folder lies inside it. The break below
        // leaves only this inner loop.
        for (const std::string& folder : {forumFolder, room.params.OutputFolder}) {
            if (!EnsureFolder(folder)) {
                Report(FormatText(Tr("%s: cannot create the folder"), label.c_str()),
                       FileDetail(folder));
                break;
            }
        }
        // Covers a failure at either level: after a break the room's folder was never recorded as
        // made. The site goes on with the next room.
        if (m_madeFolders.count(room.params.OutputFolder) == 0) {
            allWritten = false;
            continue;
        }
        // Deletion is allowed if the question named this room's files, or if there is still
        // nothing to delete. A folder that was empty at the question and has files now fails both
        // tests, and CRoomUi refuses it.
        CRoomUi roomUi(
            m_ui, label,
            holdsFiles[i] ||
                FilesToDelete(FolderPrefix(room.params.OutputFolder, kNativePathStyle)).empty());
        // All inputs of the site are passed along, not just this room's log, so the room's run
        // knows the files of the other rooms as well.
        results[i].outcome = RunConversion(room.params, m_fs, roomUi, m_codec, {},
                                           &results[i].report, m_inputs, m_extras);
        switch (results[i].outcome) {
            case RunOutcome::kWritten:
                break;
            case RunOutcome::kInterrupted:
                return SiteOutcome::kInterrupted;
            case RunOutcome::kDeclined:
                // With a stop request pending, a declined room ends the site as interrupted;
                // otherwise it counts as one failed room and the next one starts.
                if (m_ui.StopRequested()) {
                    return SiteOutcome::kInterrupted;
                }
                allWritten = false;
                break;
            case RunOutcome::kFailed:
                allWritten = false;
                break;
        }
    }
    if (m_ui.StopRequested()) {
        return SiteOutcome::kInterrupted;
    }
    // Done after the last room, since it needs the results of them all, and done even if some
    // failed, so that the rooms that succeeded are listed.
    if (!WriteListPages(results)) {
        allWritten = false;
    }
    // Comes after the rooms because it looks for the search files they left on disk.
    if (m_extras.search && !WriteSiteSearch()) {
        allWritten = false;
    }
    return allWritten ? SiteOutcome::kWritten : SiteOutcome::kSomeFailed;
}

}  // namespace

// Makes the class of the unnamed namespace available to other callers under its interface type.
// The site's interface must outlive the returned object, which keeps a reference to it.
std::unique_ptr<RunUi> MakeRoomUi(RunUi& site, std::string label, bool deletionAllowed) {
    return std::make_unique<CRoomUi>(site, std::move(label), deletionAllowed);
}

// The site folder's lock belongs to Run and is let go when Run returns, so a later call can take
// it again.
SiteOutcome RunSite(const std::vector<SiteRoom>& rooms, std::string_view sitePrefix, FileSystem& fs,
                    RunUi& ui, const TextCodec& codec, std::vector<SiteRoomResult>& results,
                    const std::vector<std::string>& kept, const RunExtras& extras) {
    CSite site(rooms, sitePrefix, fs, ui, codec, kept, extras);
    return site.Run(results);
}

}  // namespace quorvan
