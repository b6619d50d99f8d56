/*
 * Puts the program's built-in icon images into the folder where an archive's pages look for them,
 * leaving a file already there as it is. WriteIconsBesideArchive works out that folder with
 * ArchiveImageFolder, passes it to WriteArchiveIcons and turns the results into messages on
 * standard error. WriteArchiveIcons makes the folder first and then has WriteIcon create the icons
 * one by one, so a failure with one does not stop the rest. Nothing is remembered between calls;
 * what is on disk decides.
 */
#include "cli/archive_icons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "html/archive_icons.h"
#include "i18n/message_catalog.h"

namespace quorvan {
namespace {

std::string SystemError(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Writes all of `size` bytes; false with errno set if the system refused any of them.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t size) {
    // The system may take fewer bytes than asked, so the rest is offered again: of 1000 bytes with
    // 600 taken, the next call starts at byte 600 and asks for 400.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            // A signal came before a byte was taken, so the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Whether the file at `path` holds exactly the icon's bytes.
bool HoldsBytes(const std::string& path, const ArchiveIcon& icon) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // The whole file is compared, length included, so a cut-off copy of the icon counts as
    // different.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes == icon.bytes;
}

ArchiveIconResult WriteIcon(const std::string& folder, const ArchiveIcon& icon) {
    ArchiveIconResult result;
    result.path = folder + "/" + std::string(icon.fileName);
    // O_EXCL: the file is created here or not at all; an existing file (or a link of that name)
    // is never opened, so nothing of the user's is overwritten.
    const int fd = ::open(result.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A dangling link also gives EEXIST, since O_EXCL does not follow it. It is kept, and as
        // it cannot be opened for comparing, identical stays false.
        if (errno == EEXIST) {
            result.outcome = ArchiveIconOutcome::kKept;
            result.identical = HoldsBytes(result.path, icon);
        } else {
            result.failure = SystemError(Tr("cannot create it"), errno);
        }
        return result;
    }
    const bool written =
        WriteAll(fd, reinterpret_cast<const unsigned char*>(icon.bytes.data()), icon.bytes.size());
    // Saved before close, which may set errno itself and hide why the write failed.
    const int writeError = errno;
    // Closed after a failed write too, so the descriptor is released, and checked because some
    // file systems report a write error only here.
    const bool closed = ::close(fd) == 0;
    if (written && closed) {
        result.outcome = ArchiveIconOutcome::kWritten;
        return result;
    }
    result.failure = SystemError(written ? Tr("cannot close it") : Tr("cannot write it"),
                                 written ? errno : writeError);
    // The file is ours: created above and incomplete.
    ::unlink(result.path.c_str());
    return result;
}

}  // namespace

bool ArchiveImageFolder(const std::string& outputFolder, std::string& imageFolder) {
    std::error_code error;
    // With /home/u/site/room the joined text is /home/u/site/room/../../_image, which becomes
    // /home/u/_image.
    const std::filesystem::path output = std::filesystem::absolute(outputFolder, error);
    if (error) {
        return false;
    }
    // A trailing separator leaves an empty last element, which the first ".." steps over as
    // the browser does; above the root ".." stays at the root.
    imageFolder = (output / ".." / ".." / "_image").lexically_normal().string();
    return true;
}

bool WriteArchiveIcons(const std::string& imageFolder, std::vector<ArchiveIconResult>& results) {
    results.clear();
    std::string folderFailure;
    if (::mkdir(imageFolder.c_str(), 0777) != 0) {
        struct stat info {};
        // EEXIST only says that the name is taken, so stat finds out by what. It follows links, so
        // a link to a folder is accepted.
        if (errno != EEXIST) {
            folderFailure = SystemError(Tr("cannot create the folder"), errno);
        } else if (::stat(imageFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            folderFailure = Tr("a file of the folder's name is in the way");
        }
    }
    bool allThere = true;
    for (const ArchiveIcon& icon : ArchiveIcons()) {
        if (!folderFailure.empty()) {
            results.push_back({imageFolder + "/" + std::string(icon.fileName),
                               ArchiveIconOutcome::kFailed, folderFailure});
        } else {
            results.push_back(WriteIcon(imageFolder, icon));
        }
        // A kept icon counts as there; only kFailed turns the answer false.
        allThere = allThere && results.back().outcome != ArchiveIconOutcome::kFailed;
    }
    return allThere;
}

std::vector<std::string> MissingIconsBesideArchive(const std::string& outputFolder) {
    std::string imageFolder;
    // Without a folder to look in the list comes back empty, just as when no icon is missing.
    if (!ArchiveImageFolder(outputFolder, imageFolder)) {
        return {};
    }
    return MissingArchiveIcons(imageFolder);
}

std::vector<std::string> MissingArchiveIcons(const std::string& imageFolder) {
    std::vector<std::string> missing;
    for (const ArchiveIcon& icon : ArchiveIcons()) {
        const std::string path = imageFolder + "/" + std::string(icon.fileName);
        struct stat info {};
        // lstat does not follow links, so a dangling link counts as there, in step with WriteIcon,
        // which would keep it.
        if (::lstat(path.c_str(), &info) != 0) {
            missing.push_back(path);
        }
    }
    return missing;
}

bool WriteIconsBesideArchive(const char* programName, const std::string& outputFolder,
                             bool verbose) {
    std::string imageFolder;
    if (!ArchiveImageFolder(outputFolder, imageFolder)) {
        std::fprintf(stderr,
                     Tr("%s: the icons were not written: the current directory cannot be "
                        "taken\n"),
                     programName);
        return false;
    }
    std::vector<ArchiveIconResult> results;
    const bool written = WriteArchiveIcons(imageFolder, results);
    for (const ArchiveIconResult& icon : results) {
        switch (icon.outcome) {
            case ArchiveIconOutcome::kWritten:
                if (verbose) {
                    std::fprintf(stderr, Tr("%s: icon written: %s\n"), programName,
                                 icon.path.c_str());
                }
                break;
            case ArchiveIconOutcome::kKept:
                // With verbose, a kept file gets this one line whether or not it differs from the
                // icon.
                if (verbose) {
                    std::fprintf(stderr,
                                 Tr("%s: icon kept (a file of that name is already there): %s\n"),
                                 programName, icon.path.c_str());
                } else if (!icon.identical) {
                    std::fprintf(stderr,
                                 Tr("%s: note: icon kept as it is, though it differs from the "
                                    "program's: %s\n"),
                                 programName, icon.path.c_str());
                }
                break;
            case ArchiveIconOutcome::kFailed:
                std::fprintf(stderr, Tr("%s: icon not written: %s: %s\n"), programName,
                             icon.path.c_str(), icon.failure.c_str());
                break;
        }
    }
    return written;
}

}  // namespace quorvan
