#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_params.h"
#include "platform/file_system.h"

namespace quorvan {

// What a run owns. A run writes only files it created in this run or files the user agreed to
// replace; it never opens its input for writing; it never empties a folder of the system. The
// names a run may write are known before anything is asked or deleted, and checked here, in one
// place, for the single run and the site run alike: every new kind of output file is added to
// the names of its folder, and so to this check.
//
// Writing itself never follows a link (FileSystem::Open replaces a link under an output name
// by a new file), and the emptying passes over folders, links to folders among them, and every
// input.

// The names a run may write in one folder. Letter case aside on Windows, whose file systems
// take "MES.HTML" for "mes.html".
class COutputNames {
  public:
    // Every name an archive in these modes may have: index.html, its tree pages and its message
    // files, whatever dates and threads the log holds.
    void AddArchive(TreeMode treeMode, MessageMode messageMode);
    // One name of its own (a site's list page, say).
    void Add(std::string name) { m_names.push_back(std::move(name)); }
    [[nodiscard]] bool Contains(std::string_view name) const;

  private:
    // A page name: the letter, `length` digits of a date or a number, ".html".
    struct Pattern {
        char letter;
        std::size_t length;
    };
    std::vector<std::string> m_names;
    std::vector<Pattern> m_patterns;
};

// One folder a run writes into.
struct FolderClaim {
    std::string prefix;  // the folder's prefix (native)
    COutputNames names;
    bool emptied = false;  // the run deletes the folder's other files too (after the question)
};

// A file the run reads: the log, a shortcut, a site list. Its identity is taken when it is
// opened (or named), so every other name of it is known too.
struct RunInput {
    std::string what;  // for the user: "the log", "the shortcut", ...
    FileIdentity identity;
};

// Why a run may not go on, found before anything is asked or changed.
struct OwnershipFault {
    enum class Kind {
        kSystemFolder,   // an emptied folder is the root or the user's home folder; path names it
        kOutputIsInput,  // an output name names an input (under any of its names); path names it
    };
    Kind kind = Kind::kSystemFolder;
    std::string path;
    std::string input;  // kOutputIsInput: the input's `what`
};

// Checks every folder of `claims` against the ownership rule before the run asks or changes
// anything: no emptied folder is a folder of the system, and no name the run may write names
// one of `inputs`, whether as the file itself, a hard link or a symbolic link to it. Appends a
// fault per breach to `faults`; true when there is none.
[[nodiscard]] bool CheckOwnership(FileSystem& fs, const std::vector<FolderClaim>& claims,
                                  const std::vector<RunInput>& inputs,
                                  std::vector<OwnershipFault>& faults);

// Whether the file `path` is one of `inputs`, under any of its names. False when its identity
// cannot be taken.
[[nodiscard]] bool IsInput(FileSystem& fs, const std::string& path,
                           const std::vector<RunInput>& inputs, const RunInput** which = nullptr);

// Adds the file `path` to `inputs` as `what`, if its identity can be taken (a file that cannot
// be named cannot be reached through an output name either).
void AddInput(FileSystem& fs, const std::string& path, std::string what,
              std::vector<RunInput>& inputs);

}  // namespace quorvan
