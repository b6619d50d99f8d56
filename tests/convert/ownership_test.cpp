// The ownership check: the names a run may write, and the one check both kinds of run call.
#include "convert/ownership.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/memory_file_system.h"

namespace quorvan {
namespace {

// The refused names are mostly near misses: a wrong number of digits, letters or blanks where
// digits belong, an altered extension, or a name that belongs to another mode. A yearly tree owns
// t03.html but not t0301.html; a monthly one owns the reverse.
TEST(OwnershipTest, AnArchiveMayWriteExactlyTheNamesOfItsModes) {
    struct Case {
        TreeMode tree;
        MessageMode message;
        std::vector<const char*> own;
        std::vector<const char*> notOwn;
    };
    const Case cases[] = {
        {TreeMode::kOnePage,
         MessageMode::kOneFile,
         {"index.html", "tree.html", "mes.html"},
         {"t03.html", "m03.html", "x00001.html", "index.htm", "mes.html.bak", "notes.txt"}},
        {TreeMode::kPerYear,
         MessageMode::kPerYear,
         {"t03.html", "m99.html"},
         {"tree.html", "mes.html", "t0301.html", "t  .html"}},
        {TreeMode::kPerMonth,
         MessageMode::kPerMonth,
         {"t0301.html", "m9912.html"},
         {"t03.html", "m03.html"}},
        {TreeMode::kOnePage,
         MessageMode::kPerThread,
         {"x00001.html", "x99999.html"},
         {"x0001.html", "xabcde.html", "x000001.html"}},
    };
    for (const Case& c : cases) {
        // A new set for each case, because names added for an earlier pair of modes would
        // otherwise be accepted here too.
        COutputNames names;
        names.AddArchive(c.tree, c.message);
        for (const char* name : c.own) {
            EXPECT_TRUE(names.Contains(name)) << name;
        }
        for (const char* name : c.notOwn) {
            EXPECT_FALSE(names.Contains(name)) << name;
        }
    }
}

// A new kind of output is added to its folder's names, and so to the check: a file of that
// name that is an input is refused, and nothing else changes.
TEST(OwnershipTest, ANewOutputNameIsCheckedAsSoonAsItIsAdded) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/out/"));
    ASSERT_TRUE(fs.AddFile("/out/search.js", "the list the user keeps here"));
    ASSERT_TRUE(fs.AddFile("/out/other.txt", "other"));
    std::vector<RunInput> inputs;
    // The file exists, so one input is recorded. The description given here comes back in the
    // fault, where it tells the user which input is in danger.
    AddInput(fs, "/out/search.js", "the site list", inputs);
    ASSERT_EQ(inputs.size(), 1u);

    FolderClaim claim;
    claim.prefix = "/out/";
    claim.names.AddArchive(TreeMode::kOnePage, MessageMode::kOneFile);
    std::vector<OwnershipFault> faults;
    // The input already lies in the claimed folder, yet the check passes: being there is no fault
    // as long as the run writes no file of that name.
    EXPECT_TRUE(CheckOwnership(fs, {claim}, inputs, faults));

    claim.names.Add("search.js");
    EXPECT_FALSE(CheckOwnership(fs, {claim}, inputs, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, OwnershipFault::Kind::kOutputIsInput);
    EXPECT_EQ(faults[0].path, "/out/search.js");
    EXPECT_EQ(faults[0].input, "the site list");
    EXPECT_EQ(fs.FileBytes("/out/search.js"), "the list the user keeps here");
    // Files added during the setup are not counted, so the zeros show that the check itself
    // neither writes nor deletes.
    EXPECT_EQ(fs.WriteCount(), 0);
    EXPECT_EQ(fs.DeleteCount(), 0);
}

// No inputs are passed, so the folder alone decides the result. The same claim is checked twice
// and only `emptied` changes in between: writing index.html into a system folder is allowed,
// clearing that folder is not.
TEST(OwnershipTest, AnEmptiedFolderOfTheSystemIsRefusedAFolderOnlyWrittenIntoIsNot) {
    CMemoryFileSystem fs;
    ASSERT_TRUE(fs.AddFolder("/home/"));
    fs.SetSystemFolder("/home/");
    FolderClaim claim;
    claim.prefix = "/home/";
    claim.names.Add("index.html");
    std::vector<OwnershipFault> faults;
    EXPECT_TRUE(CheckOwnership(fs, {claim}, {}, faults));
    claim.emptied = true;
    EXPECT_FALSE(CheckOwnership(fs, {claim}, {}, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, OwnershipFault::Kind::kSystemFolder);
    // For this kind of fault the path is the folder's prefix, not the path of a file in it.
    EXPECT_EQ(faults[0].path, "/home/");
}

}  // namespace
}  // namespace quorvan
