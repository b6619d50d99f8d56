#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "threads/fallible_array.h"

namespace quorvan {

// The index of the search files: for every key of a room's folded texts, the postings whose
// title or body holds it. A text is cut into runs at white space; inside a run every pair of
// neighbouring characters is a key, and the run's last character followed by a space is one
// too (a space never stands inside a run). So a term of two characters is found exactly by its
// key, a term of one character by the keys that start with it, and a longer term by the keys
// of its pairs, which give candidates that the page then checks against the text. The page's
// script (search/find.js) cuts a term into keys by the same rules.
//
// The keys are spread over kSearchIndexShards files by their first character's code point
// modulo the count; a key's postings are the ordinals of the postings (0, 1, 2, ... in log
// order) as gaps from the one before (the first from -1), each gap in base-64 digits of five
// bits, lowest first, the sixth bit set on every digit but the last.
inline constexpr std::size_t kSearchIndexShards = 256;

// Appends `utf8` as a JavaScript string literal: quotes, backslashes, control characters and the
// two line separators of JavaScript escaped.
void AppendJsString(std::string_view utf8, std::string& out);

class CSearchIndex {
  public:
    CSearchIndex();

    // The characters that follow belong to the posting `ordinal`; ordinals come in order.
    void BeginPosting(std::uint32_t ordinal) { m_ordinal = ordinal; }
    // Room for the keys of `characters` more characters of the posting in hand, which AddText
    // needs; false, with the index marked, when memory ran out.
    [[nodiscard]] bool MakeRoom(std::size_t characters);

    // A character as the index sees it: folded (a halfwidth voiced or semi-voiced mark joined
    // to the kana before it already, as the caller reads the text), and whether it is white
    // space. `dense` is the index's to keep (0 at first): a character's dense number never
    // changes. `takesMark` is the caller's: whether such a mark after it joins it.
    struct Character {
        char16_t folded;
        std::uint16_t dense;
        bool space;
        bool takesMark;
    };
    // One text (a title or a body) of the posting in hand: `next()` gives its characters one
    // after the other, then null.
    template <typename Next>
    void AddText(Next next) {
        const std::uint32_t ordinal = m_ordinal + 1;
        const std::uint32_t* const pairs = m_pairs.data();
        std::uint32_t* last = m_last.data();
        std::uint32_t* const fresh = m_fresh.Data();
        std::size_t freshCount = m_freshCount;
        const auto note = [&](std::uint32_t number) {
            const std::uint32_t before = last[number];
            fresh[freshCount] = number;
            freshCount += before != ordinal ? 1 : 0;
            last[number] = ordinal;
        };
        // A pair that the table of pairs does not hold: its key is found or made, which may
        // move m_last.
        const auto postNew = [&](char16_t first, std::uint32_t firstDense, std::uint32_t second,
                                 std::uint32_t secondDense) {
            m_freshCount = freshCount;
            PostNew(first, firstDense, second, secondDense);
            freshCount = m_freshCount;
            last = m_last.data();
        };
        // The last character of the run in hand and its dense number; kNoCharacter before the
        // run's first.
        char16_t previous = 0;
        std::uint32_t previousDense = kNoCharacter;
        const auto endRun = [&] {
            if (previousDense < kRunEndDense && pairs[previousDense * kDense + kRunEndDense] != 0) {
                note(pairs[previousDense * kDense + kRunEndDense] - 1);
            } else if (previousDense != kNoCharacter) {
                postNew(previous, previousDense, kRunEnd, kRunEndDense);
            }
            previousDense = kNoCharacter;
        };
        while (Character* const c = next()) {
            // Most characters are dense ones inside a run, whose pair the table holds.
            const std::uint32_t dense = c->dense - 1u;
            if (dense < kRunEndDense && previousDense < kRunEndDense) {
                const std::uint32_t number = pairs[previousDense * kDense + dense];
                if (number != 0) {
                    note(number - 1);
                } else {
                    postNew(previous, previousDense, c->folded, dense);
                }
                previous = c->folded;
                previousDense = dense;
                continue;
            }
            if (c->space) {
                endRun();
                continue;
            }
            if (c->dense == 0) {
                c->dense = static_cast<std::uint16_t>(DenseOf(c->folded) + 1);
            }
            if (previousDense != kNoCharacter) {
                postNew(previous, previousDense, c->folded, c->dense - 1u);
            }
            previous = c->folded;
            previousDense = c->dense - 1u;
        }
        endRun();
        m_freshCount = freshCount;
    }
    // The end of the posting in hand: its keys take it into their lists.
    void EndPosting();

    // Puts the keys in order for AppendShard, once every text is added.
    void SortKeys();
    // Appends the script of shard `shard` to `script`: Q.index(shard,{"key":"postings",...}),
    // keys in code point order.
    void AppendShard(std::size_t shard, std::string& script) const;
    // Whether the postings' lists ran out of memory: the index is incomplete from then on.
    [[nodiscard]] bool OutOfMemory() const { return m_outOfMemory; }
    // A seam for tests: lists of more than `bytes` in all are refused as if the system had no
    // memory left.
    void SetMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }

  private:
    static constexpr std::uint32_t kRunEnd = 0x10000;
    // The characters seen first get a dense number each; a pair of two such characters finds
    // its key in a table, every other pair through a hash.
    static constexpr std::uint32_t kDense = 256;
    static constexpr std::uint32_t kRunEndDense = kDense - 1;  // the run end's
    static constexpr std::uint32_t kNoCharacter = UINT32_MAX;
    static std::uint64_t Key(char32_t first, std::uint32_t second) {
        return (std::uint64_t{first} << 17) | second;
    }
    // A character's dense number, kDense when it has none.
    std::uint32_t DenseOf(char16_t c) {
        const std::uint32_t number = m_dense[c];
        return number != 0 ? number - 1 : Densify(c);
    }
    std::uint32_t Densify(char16_t c);
    // Adds the posting in hand to the postings of the pair (`first`, `second`), with their dense
    // numbers, that the table of pairs does not hold, once.
    void PostNew(char16_t first, std::uint32_t firstDense, std::uint32_t second,
                 std::uint32_t secondDense);
    // The key's number, made on first sight.
    std::uint32_t KeyNumber(std::uint64_t key);
    void Grow();
    // The size of a list's block after one of `block` bytes (0: its first). Blocks grow from 16
    // bytes to 4 KiB: a rare key costs little, a common one few links.
    static std::uint32_t NextBlockSize(std::uint32_t block) {
        return block == 0 ? 16 : std::min<std::uint32_t>(block * 2, 4096);
    }
    // A new block at the end of the list of key `number`; false when memory ran out.
    [[nodiscard]] bool Extend(std::uint32_t number);

    // A key's postings: a chain of blocks in m_store, each starting with the place of the next
    // (kNoBlock for none); `at` is where the next digit goes, `end` the end of the last block.
    // Places, not pointers: the store may move as it grows.
    static constexpr std::size_t kNoBlock = SIZE_MAX;
    struct List {
        std::size_t head = kNoBlock;
        std::size_t at = 0;
        std::size_t end = 0;
        std::uint32_t block = 0;  // the size of the last block
        std::uint32_t last = 0;   // the last ordinal taken in + 1, 0 for none
    };
    std::vector<std::uint64_t> m_keys;
    // From SortKeys: the key numbers by shard and, within one, in code point order; and where
    // each shard begins.
    std::vector<std::uint32_t> m_order;
    std::vector<std::size_t> m_shardStarts;
    // Each key's last ordinal noted + 1, 0 for none: its list's `last` between postings, kept
    // apart as the loop over the characters marks the posting in hand here (four bytes a key,
    // where a list is forty) and the list still needs the one before for the gap.
    std::vector<std::uint32_t> m_last;
    // The keys the posting in hand has noted, each once (the others written past the count).
    CFallibleArray<std::uint32_t> m_fresh;
    std::size_t m_freshCount = 0;
    std::vector<List> m_lists;
    std::vector<std::uint32_t> m_slots;  // open addressing: a key's number + 1, 0 for none
    std::vector<std::uint16_t> m_dense;  // a character's dense number + 1, 0 for not yet
    std::uint32_t m_denseCount = 0;
    std::vector<std::uint32_t> m_pairs;  // kDense x kDense: a key's number + 1, 0 for none
    // Every list's blocks, one after the other: one block of memory that grows in place (in
    // large pages where the system has them), where blocks of their own would each cost a run of
    // page faults.
    CFallibleArray<char> m_store;
    std::size_t m_storeUsed = 0;
    std::size_t m_memoryLimit = SIZE_MAX;
    bool m_outOfMemory = false;
    std::uint32_t m_ordinal = 0;
};

}  // namespace quorvan
