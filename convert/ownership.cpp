#include "convert/ownership.h"

#include <algorithm>

#include "html/output_path.h"

namespace quorvan {

namespace {

constexpr std::string_view kPageSuffix = ".html";

char FoldName(char c) {
    if constexpr (kNativePathStyle != PathStyle::kPosix) {
        if (c >= 'A' && c <= 'Z') {
            return static_cast<char>(c - 'A' + 'a');
        }
    }
    return c;
}

// Names as the file system compares them: a Windows build folds ASCII letters (in its UTF-8
// names no byte of a longer character is ASCII); output names are all ASCII.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldName(x) == FoldName(y);
           });
}

}  // namespace

void COutputNames::AddArchive(TreeMode treeMode, MessageMode messageMode) {
    Add("index.html");
    // The dates and numbers in page names are the digits of header lines.
    switch (treeMode) {
        case TreeMode::kOnePage:
            Add("tree.html");
            break;
        case TreeMode::kPerYear:
            m_patterns.push_back({'t', 2});
            break;
        case TreeMode::kPerMonth:
            m_patterns.push_back({'t', 4});
            break;
    }
    switch (messageMode) {
        case MessageMode::kOneFile:
            Add("mes.html");
            break;
        case MessageMode::kPerYear:
            m_patterns.push_back({'m', 2});
            break;
        case MessageMode::kPerMonth:
            m_patterns.push_back({'m', 4});
            break;
        case MessageMode::kPerThread:
            m_patterns.push_back({'x', 5});
            break;
    }
}

bool COutputNames::Contains(std::string_view name) const {
    for (const std::string& own : m_names) {
        if (SameName(own, name)) {
            return true;
        }
    }
    for (const Pattern& pattern : m_patterns) {
        if (name.size() != 1 + pattern.length + kPageSuffix.size() ||
            FoldName(name[0]) != pattern.letter ||
            !SameName(name.substr(1 + pattern.length), kPageSuffix)) {
            continue;
        }
        const std::string_view digits = name.substr(1, pattern.length);
        if (std::all_of(digits.begin(), digits.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            return true;
        }
    }
    return false;
}

bool IsInput(FileSystem& fs, const std::string& path, const std::vector<RunInput>& inputs,
             const RunInput** which) {
    if (inputs.empty()) {
        return false;
    }
    FileIdentity identity;
    if (!fs.IdentityOf(path, identity)) {
        return false;
    }
    for (const RunInput& input : inputs) {
        if (input.identity == identity) {
            if (which != nullptr) {
                *which = &input;
            }
            return true;
        }
    }
    return false;
}

void AddInput(FileSystem& fs, const std::string& path, std::string what,
              std::vector<RunInput>& inputs) {
    RunInput input;
    input.what = std::move(what);
    if (fs.IdentityOf(path, input.identity)) {
        inputs.push_back(std::move(input));
    }
}

bool CheckOwnership(FileSystem& fs, const std::vector<FolderClaim>& claims,
                    const std::vector<RunInput>& inputs, std::vector<OwnershipFault>& faults) {
    const std::size_t before = faults.size();
    std::vector<FolderEntry> entries;
    for (const FolderClaim& claim : claims) {
        if (claim.emptied && fs.IsSystemFolder(claim.prefix)) {
            faults.push_back({OwnershipFault::Kind::kSystemFolder, claim.prefix, {}});
            continue;
        }
        if (!fs.ListFolder(claim.prefix, entries)) {
            continue;  // no folder yet: nothing of the user's in it
        }
        for (const FolderEntry& entry : entries) {
            const std::string path = claim.prefix + entry.name;
            const RunInput* input = nullptr;
            if (!entry.isDirectory && claim.names.Contains(entry.name) &&
                IsInput(fs, path, inputs, &input)) {
                faults.push_back({OwnershipFault::Kind::kOutputIsInput, path, input->what});
            }
        }
    }
    return faults.size() == before;
}

}  // namespace quorvan
