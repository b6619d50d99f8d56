#include "threads/thread_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_format.h"
#include "tests/threads/thread_table_model.h"

namespace quorvan {
namespace {

// A header line of posting `number` with the given title, as the log carries it.
std::string HeaderLine(std::int32_t number, std::string_view title,
                       std::string_view sender = "ABC01234", std::string_view date = "03/01/05") {
    char opening[32];
    std::snprintf(opening, sizeof opening, "%05d %.8s 12:00 ", static_cast<int>(number),
                  std::string(date).c_str());
    std::string line(opening);
    line += sender;
    line.append(sender.size() < 19 ? 19 - sender.size() : 0, ' ');
    line += title;
    return line;
}

// Registers a line as the run does: its parsed number and reply reference, the raw line.
void Register(CThreadTable& table, const std::string& line, std::int32_t threadNumber = 0) {
    const PostingHeader header = ParseHeaderLine(line);
    ASSERT_TRUE(IsHeaderLine(line));
    ASSERT_TRUE(table.Insert(header.number, header.replyTo, line, threadNumber));
}

// The numbers of the table's entries in table order.
std::vector<std::int32_t> Numbers(const CThreadTable& table) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        numbers.push_back(table.At(i).number);
    }
    return numbers;
}

TEST(ThreadTable, SevenPostingExample) {
    CThreadTable table;
    Register(table, HeaderLine(10, "Hello world"));
    Register(table, HeaderLine(11, "RE:00010 Hello"));
    Register(table, HeaderLine(12, "RE:00010 Other topic"));
    Register(table, HeaderLine(13, "RE:00011 Question"));
    Register(table, HeaderLine(14, "RE:00013 Answer"));
    Register(table, HeaderLine(8, "Earlier root"));
    Register(table, HeaderLine(15, "RE:00099 Orphan"));

    struct Row {
        std::int32_t number;
        std::int32_t parent;
        std::int32_t depth;
        std::uint64_t mask;
        bool split;
        const char* title;
    };
    constexpr Row kRows[] = {
        {8, -1, 0, 0, false, "Earlier root"},
        {10, -1, 0, 0, false, "Hello world"},
        {11, 10, 1, 0b1, true, "RE:00010 Hello"},  // Hello is a prefix of Hello world
        {13, 11, 2, 0b1, false, "RE:00011 Question"},
        {14, 13, 3, 0b1, false, "RE:00013 Answer"},
        {12, 10, 1, 0, false, "RE:00010 Other topic"},
        {15, -1, 0, 0, false, "RE:00099 Orphan"},  // 99 is not in the table
    };
    ASSERT_EQ(table.Count(), 7);
    for (std::int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Row& row = kRows[i];
        const ThreadEntry& entry = table.At(i);
        EXPECT_EQ(entry.number, row.number);
        EXPECT_EQ(entry.parent, row.parent);
        EXPECT_EQ(entry.depth, row.depth);
        EXPECT_EQ(entry.branchMask, row.mask);
        EXPECT_EQ(CThreadTable::IsSplit(entry), row.split);
        EXPECT_EQ(table.Title(entry), row.title);
        EXPECT_EQ(CThreadTable::DateTime(entry), "03/01/05 12:00");
        EXPECT_EQ(CThreadTable::SenderId(entry), "ABC01234");
        EXPECT_EQ(CThreadTable::Mark(entry), " ");
    }
    // The split title gives the reply reference and the reply's own text.
    EXPECT_EQ(table.ReplyText(table.At(2)), "Hello");
    EXPECT_EQ(table.OwnText(table.At(2)), "Hello");
    EXPECT_EQ(table.OwnText(table.At(1)), "Hello world");
}

TEST(ThreadTable, BlockGrowsBy64RecordsKeepingTwoSpare) {
    CThreadTable table;
    EXPECT_EQ(table.Capacity(), 0);
    struct Step {
        std::int32_t insertions;
        std::int32_t capacity;
    };
    constexpr Step kSteps[] = {{1, 64},    {62, 64},   {63, 128}, {126, 128},
                               {127, 192}, {190, 192}, {191, 256}};
    std::int32_t done = 0;
    for (const Step& step : kSteps) {
        while (done < step.insertions) {
            ++done;
            Register(table, HeaderLine(done, "Title"));
        }
        SCOPED_TRACE(done);
        EXPECT_EQ(table.Count(), done);
        EXPECT_EQ(table.Capacity(), step.capacity);
    }
    EXPECT_EQ(Numbers(table).back(), 191);
}

TEST(ThreadTable, RepeatedNumbers) {
    CThreadTable table;
    Register(table, HeaderLine(10, "First ten"), 1);
    Register(table, HeaderLine(10, "Second ten"), 2);  // an equal root goes below the first
    Register(table, HeaderLine(11, "RE:00010 Reply"), 3);
    EXPECT_EQ(Numbers(table), (std::vector<std::int32_t>{10, 11, 10}));
    // Insert took the lower index as the parent: the title is compared with "First ten".
    EXPECT_EQ(table.At(1).depth, 1);
    EXPECT_FALSE(CThreadTable::IsSplit(table.At(1)));
    EXPECT_EQ(table.Title(table.At(2)), "Second ten");
    // ThreadNumberOf takes the higher index.
    EXPECT_EQ(table.ThreadNumberOf(10), 2);
    EXPECT_EQ(table.ThreadNumberOf(11), 3);
    EXPECT_EQ(table.ThreadNumberOf(77), 77);  // no entry: the number itself
}

TEST(ThreadTable, RepliesToMissingOrLaterPostingsBecomeRoots) {
    CThreadTable table;
    Register(table, HeaderLine(20, "Root"));
    Register(table, HeaderLine(15, "RE:00030 "));  // 30 comes later; an empty text would split
    Register(table, HeaderLine(30, "Later"));
    Register(table, HeaderLine(25, "RE:00099 Orphan"));
    EXPECT_EQ(Numbers(table), (std::vector<std::int32_t>{15, 20, 25, 30}));
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.At(i).parent, -1);
        EXPECT_EQ(table.At(i).depth, 0);
        EXPECT_FALSE(CThreadTable::IsSplit(table.At(i)));
    }
    // A root's own text is its whole title, the reference included.
    EXPECT_EQ(table.OwnText(table.At(0)), "RE:00030 ");
}

TEST(ThreadTable, SplitForm) {
    struct Case {
        const char* parentTitle;  // posting 1, a root
        const char* replyTitle;   // posting 2, a reply to 1
        bool split;
    };
    constexpr Case kCases[] = {
        {"Hello world", "RE:00001 Hello", true},  // a prefix of the parent's title
        {"Hello world", "RE:00001 Hello world", true},
        {"Hello", "RE:00001 Hello world", false},     // longer than the parent's
        {"Hello world", "RE:00001 ", true},           // empty text
        {"Hello world", "RE:00001     ", true},       // spaces only
        {"Hello world", "RE:00001 World", false},     //
        {"   Hello", "RE:00001   Hel", true},         // leading spaces skipped on both sides
        {"Hello", "RE:00001 hello", false},           // bytes compared exactly
        {"", "RE:00001 ", true},                      //
        {"", "RE:00001 x", false},                    //
        {"\x95\\\x8e\xa6", "RE:00001 \x95\\", true},  // 表示 / 表: double-byte text
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.parentTitle) + " | " + c.replyTitle);
        CThreadTable table;
        Register(table, HeaderLine(1, c.parentTitle));
        Register(table, HeaderLine(2, c.replyTitle));
        ASSERT_EQ(table.At(1).number, 2);
        EXPECT_EQ(CThreadTable::IsSplit(table.At(1)), c.split);
        EXPECT_EQ(table.Title(table.At(1)), c.replyTitle);  // whole either way
    }
}

TEST(ThreadTable, RepliesToRepliesCompareWithTheParentsOwnText) {
    CThreadTable table;
    Register(table, HeaderLine(1, "Topic"));
    Register(table, HeaderLine(2, "RE:00001 Question about it"));  // not split
    Register(table, HeaderLine(3, "RE:00002 Question"));           // vs "Question about it"
    Register(table, HeaderLine(4, "RE:00002 RE:00001"));           // the reference is no text
    Register(table, HeaderLine(5, "RE:00001 "));                   // split, own text empty
    Register(table, HeaderLine(6, "RE:00005 "));                   // vs the empty own text
    Register(table, HeaderLine(7, "RE:00005 x"));                  //
    Register(table, HeaderLine(8, "RE:00003 Quest"));              // vs a split reply's text
    const std::vector<std::int32_t> order = {1, 2, 3, 8, 4, 5, 6, 7};
    ASSERT_EQ(Numbers(table), order);
    const bool split[] = {false, false, true, true, false, true, true, false};
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        SCOPED_TRACE(table.At(i).number);
        EXPECT_EQ(CThreadTable::IsSplit(table.At(i)), split[i]);
    }
    EXPECT_EQ(table.OwnText(table.At(2)), "Question");
}

TEST(ThreadTable, MaskInheritance) {
    CThreadTable table;
    Register(table, HeaderLine(1, "Root"));
    Register(table, HeaderLine(2, "RE:00001 a"));
    Register(table, HeaderLine(3, "RE:00002 b"));
    Register(table, HeaderLine(9, "Next root"));
    // 4 replies to 2: placed below 3, followed by the root 9, so nothing is inherited.
    Register(table, HeaderLine(4, "RE:00002 c"));
    EXPECT_EQ(Numbers(table), (std::vector<std::int32_t>{1, 2, 3, 4, 9}));
    EXPECT_EQ(table.At(3).branchMask, 0u);
    EXPECT_EQ(table.At(2).branchMask, 0b10u);  // 3 got column 1 from 4's insertion

    // 6 replies to 1 and stands last; 7 replies to 4 (depth 3) and goes above 6, a reply at
    // depth 1: it inherits 6's mask (0) plus bit 0.
    Register(table, HeaderLine(6, "RE:00001 d"));
    Register(table, HeaderLine(7, "RE:00004 e"));
    EXPECT_EQ(Numbers(table), (std::vector<std::int32_t>{1, 2, 3, 4, 7, 6, 9}));
    EXPECT_EQ(table.At(4).branchMask, 0b1u);

    // A reply at depth 2 below the new one: 10 replies to 3 (depth 3) and goes above 4 (depth 2,
    // mask 0b1): it takes 4's mask plus bit 1.
    Register(table, HeaderLine(10, "RE:00003 f"));
    EXPECT_EQ(Numbers(table), (std::vector<std::int32_t>{1, 2, 3, 10, 4, 7, 6, 9}));
    EXPECT_EQ(table.At(4).branchMask, 0b1u);
    EXPECT_EQ(table.At(3).branchMask, 0b11u);
    EXPECT_TRUE(testing::CheckTreeShape(table, {1, 2, 3, 9, 4, 6, 7, 10}).empty());
}

TEST(ThreadTable, ColumnsFrom64OnAreNeverMarked) {
    CThreadTable table;
    std::vector<std::int32_t> registration;
    const auto add = [&](std::int32_t number, std::int32_t replyTo) {
        const std::string line = HeaderLine(number, "x");
        ASSERT_TRUE(table.Insert(number, replyTo, line, 0));
        registration.push_back(number);
    };
    // A chain 70 deep: entry k at depth k.
    add(0, -1);
    for (std::int32_t k = 1; k <= 70; ++k) {
        add(k, k - 1);
    }
    // A second reply to the entry at depth 66 would mark column 66 below it: nothing changes.
    add(1000, 66);
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        EXPECT_EQ(table.At(i).branchMask, 0u) << i;
    }
    EXPECT_EQ(Numbers(table).back(), 1000);
    EXPECT_EQ(table.At(table.Count() - 1).depth, 67);
    // A second reply to the entry at depth 63 marks column 63, the last one.
    add(1001, 63);
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        const ThreadEntry& entry = table.At(i);
        const bool below = entry.depth >= 64 && entry.number != 1001;
        EXPECT_EQ(entry.branchMask, below ? std::uint64_t{1} << 63 : 0u) << i;
    }
    EXPECT_TRUE(testing::CheckTreeShape(table, registration).empty());
}

TEST(ThreadTable, ThreadNumbersAreStoredWhole) {
    constexpr std::int32_t kThreadNumbers[] = {0, 1, 49999, 50000, 50001, 99999};
    CThreadTable table;
    std::int32_t number = 1;
    for (std::int32_t threadNumber : kThreadNumbers) {
        SCOPED_TRACE(threadNumber);
        Register(table, HeaderLine(number, "t"), threadNumber);
        EXPECT_EQ(table.At(table.Count() - 1).threadNo, threadNumber);
        EXPECT_EQ(table.ThreadNumberOf(number), threadNumber);
        ++number;
    }
}

TEST(ThreadTable, ShortHeaderLinesGiveEmptyFields) {
    CThreadTable table;
    ASSERT_TRUE(table.Insert(1, -1, "00001 03/01/05 12:00 AB", 0));
    ASSERT_TRUE(table.Insert(2, 1, "00002 03/01/05 12:00 ", 0));
    EXPECT_EQ(CThreadTable::SenderId(table.At(0)), "AB");
    EXPECT_EQ(table.Title(table.At(0)), "");
    EXPECT_EQ(table.Title(table.At(1)), "");
    EXPECT_TRUE(CThreadTable::IsSplit(table.At(1)));  // an empty reply text repeats
    EXPECT_EQ(table.ReplyText(table.At(1)), "");
}

TEST(ThreadTable, LongTitlesAreKeptWhole) {
    const std::string title = "RE:00001 " + std::string(5000, 'y');
    CThreadTable table;
    Register(table, HeaderLine(1, std::string(4000, 'y') + "z"));
    Register(table, HeaderLine(2, title));
    Register(table, HeaderLine(3, "RE:00001 " + std::string(4000, 'y') + "z"));
    ASSERT_EQ(Numbers(table), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(table.Title(table.At(1)) == title);
    EXPECT_FALSE(CThreadTable::IsSplit(table.At(1)));  // the whole text is compared
    EXPECT_TRUE(CThreadTable::IsSplit(table.At(2)));
}

// The subtree walk and the layout keep no call stack per level: a chain as deep as the log can
// make it.
TEST(ThreadTable, ReplyChain100000Deep) {
    constexpr std::int32_t kDepth = 100000;
    CThreadTable table;
    const std::string line = HeaderLine(0, "RE:00000 x");
    ASSERT_TRUE(table.Insert(0, -1, line, 0));
    for (std::int32_t k = 1; k < kDepth; ++k) {
        ASSERT_TRUE(table.Insert(k, k - 1, line, 0));
    }
    // A second reply to the root walks the whole chain and marks column 0 on all of it.
    ASSERT_TRUE(table.Insert(kDepth, 0, line, 0));
    ASSERT_EQ(table.Count(), kDepth + 1);
    for (std::int32_t i = 1; i < kDepth; ++i) {
        ASSERT_EQ(table.At(i).depth, i);
        ASSERT_EQ(table.At(i).branchMask, 1u) << i;
    }
    EXPECT_EQ(table.At(kDepth).number, kDepth);
    EXPECT_EQ(table.At(kDepth).depth, 1);
    EXPECT_EQ(table.At(kDepth).branchMask, 0u);
}

TEST(ThreadTable, OutOfMemoryLeavesTheTableAsItWas) {
    CThreadTable table;
    table.SetMemoryLimit(64 * sizeof(ThreadEntry));
    Register(table, HeaderLine(1, "Root"));
    for (std::int32_t k = 2; k <= 62; ++k) {
        Register(table, HeaderLine(k, "RE:00001 r"));
    }
    ASSERT_EQ(table.Capacity(), 64);
    std::vector<std::uint64_t> masks;
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        masks.push_back(table.At(i).branchMask);
    }

    // The 63rd insertion needs 128 records: refused, and the earlier replies keep their masks
    // although the new reply would have marked them.
    const std::string line = HeaderLine(63, "RE:00001 r");
    EXPECT_FALSE(table.Insert(63, 1, line, 0));
    EXPECT_EQ(table.Count(), 62);
    EXPECT_EQ(table.Capacity(), 64);
    for (std::int32_t i = 0; i < table.Count(); ++i) {
        EXPECT_EQ(table.At(i).branchMask, masks[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(table.Title(table.At(61)), "RE:00001 r");

    // A title larger than the limit is refused the same way once the block has room.
    table.SetMemoryLimit(SIZE_MAX);
    Register(table, HeaderLine(63, "RE:00001 r"));
    table.SetMemoryLimit(128 * sizeof(ThreadEntry));
    const std::string huge = HeaderLine(64, std::string(200000, 'h'));
    EXPECT_FALSE(table.Insert(64, -1, huge, 0));
    EXPECT_EQ(table.Count(), 63);
    EXPECT_EQ(Numbers(table).back(), 63);
    EXPECT_EQ(table.At(61).branchMask, 1u);

    // With memory again, the same posting goes in.
    table.SetMemoryLimit(SIZE_MAX);
    EXPECT_TRUE(table.Insert(64, -1, huge, 0));
    EXPECT_EQ(table.Title(table.At(63)), std::string(200000, 'h'));
}

// Many insertions with few distinct numbers, so that numbers repeat and parents are missing,
// against the rules written out plainly (with the recursive subtree walk).
TEST(ThreadTable, MatchesThePlainRulesWithRepeatedNumbers) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        CThreadTable table;
        testing::CThreadTableModel model;
        std::uint32_t state = seed;
        const auto next = [&state](std::uint32_t range) {
            state = state * 1103515245u + 12345u;
            return static_cast<std::int32_t>((state >> 8) % range);
        };
        for (int n = 0; n < 1500; ++n) {
            const std::int32_t number = next(60);
            const std::int32_t replyTo = next(3) == 0 ? -1 : next(70);
            static const char* const kTitles[] = {"Hello world", "Hello", "  Hel", "", "Other"};
            const std::string text = kTitles[next(5)];
            char reference[16];
            std::snprintf(reference, sizeof reference, "RE:%05d ", static_cast<int>(replyTo));
            const std::string line = HeaderLine(number, replyTo < 0 ? text : reference + text);
            const std::int32_t thread = replyTo < 0 ? number : model.ThreadNumberOf(replyTo);
            ASSERT_EQ(table.ThreadNumberOf(replyTo < 0 ? number : replyTo),
                      replyTo < 0 ? table.ThreadNumberOf(number) : thread);
            ASSERT_TRUE(table.Insert(number, replyTo, line, thread));
            model.Insert(number, replyTo, line, thread);
            const std::string fault = testing::CompareWithModel(table, model);
            ASSERT_EQ(fault, "") << "after insertion " << n;
        }
    }
}

// Logs of a few thousand postings whose numbers restart, repeat or drop, every posting registered
// (as the table's other callers may; the run's body rule keeps numbers from dropping), against
// the rules written out plainly. Replies answer numbers up to a few hundred back, so they find
// parents in other logs' threads and threads come to hold a number twice.
TEST(ThreadTable, MatchesThePlainRulesOnRestartingAndRepeatedNumbers) {
    struct Shape {
        const char* name;
        std::int32_t postings;
        // The number of the posting at `place` (0 on), given the number before it and a draw.
        std::int32_t (*number)(std::int32_t place, std::int32_t before, std::uint32_t draw);
    };
    constexpr Shape kShapes[] = {
        {"three logs, each numbered from 1", 4500,
         [](std::int32_t place, std::int32_t, std::uint32_t) { return place % 1500 + 1; }},
        {"wrapping at 1,000", 3000,
         [](std::int32_t place, std::int32_t, std::uint32_t) { return place % 1000; }},
        {"one in four repeats the number before", 3000,
         [](std::int32_t place, std::int32_t before, std::uint32_t draw) {
             return place > 0 && draw % 4 == 0 ? before : before + 1;
         }},
        {"one in six drops up to 300", 3000,
         [](std::int32_t place, std::int32_t, std::uint32_t draw) {
             return draw % 6 == 0 ? std::max(0, place - static_cast<std::int32_t>(draw % 300))
                                  : place;
         }},
    };
    static const char* const kTitles[] = {"Hello world", "Hello", "  Hel", "", "Other"};
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        CThreadTable table;
        testing::CThreadTableModel model;
        std::uint32_t state = 11;
        const auto next = [&state](std::uint32_t range) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % range;
        };
        std::vector<std::int32_t> numbers;
        for (std::int32_t place = 0; place < shape.postings; ++place) {
            const std::int32_t number =
                shape.number(place, numbers.empty() ? 0 : numbers.back(), next(1u << 20));
            std::int32_t replyTo = -1;
            if (!numbers.empty() && next(3) != 0) {
                const auto back = std::min<std::uint32_t>(
                    static_cast<std::uint32_t>(numbers.size()), 1 + next(400));
                replyTo = numbers[numbers.size() - back];
            }
            numbers.push_back(number);
            const std::string text = kTitles[next(5)];
            char reference[16];
            std::snprintf(reference, sizeof reference, "RE:%05d ", static_cast<int>(replyTo));
            const std::string line = HeaderLine(number, replyTo < 0 ? text : reference + text);
            const std::int32_t thread = replyTo < 0 ? number : model.ThreadNumberOf(replyTo);
            ASSERT_EQ(replyTo < 0 ? number : table.ThreadNumberOf(replyTo), thread) << place;
            ASSERT_TRUE(table.Insert(number, replyTo, line, thread));
            model.Insert(number, replyTo, line, thread);
            if (place % 700 == 0 || place + 1 == shape.postings) {
                ASSERT_EQ(testing::CompareWithModel(table, model), "") << "after " << place;
            }
        }
    }
}

// Distinct numbers: the tree's invariants hold after every insertion.
TEST(ThreadTable, TreeInvariantsHoldAfterEveryInsertion) {
    CThreadTable table;
    std::vector<std::int32_t> registration;
    std::uint32_t state = 7;
    for (std::int32_t n = 0; n < 400; ++n) {
        state = state * 1103515245u + 12345u;
        // Numbers mostly rising as in a log, with some earlier ones in between.
        const std::int32_t number = (state >> 9) % 4 == 0 ? 10000 - n : 10000 + n;
        state = state * 1103515245u + 12345u;
        const std::int32_t replyTo = registration.empty() || (state >> 9) % 5 == 0
                                         ? -1
                                         : registration[(state >> 12) % registration.size()];
        ASSERT_TRUE(table.Insert(number, replyTo, HeaderLine(number, "t"), 0));
        registration.push_back(number);
        ASSERT_EQ(testing::CheckTreeShape(table, registration), "") << "after insertion " << n;
    }
}

}  // namespace
}  // namespace quorvan
