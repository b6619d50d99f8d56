#pragma once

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
    // How a halfwidth voiced or semi-voiced mark joins the kana before it.
    enum class Mark : unsigned char { kNone, kVoiced, kSemiVoiced };

    CSearchIndex();

    // The characters that follow belong to the posting `ordinal`; ordinals come in order.
    void BeginPosting(std::uint32_t ordinal) { m_ordinal = ordinal; }
    // Room for the keys of `characters` more characters of the posting in hand, which
    // AddCharacter and EndText need; false, with the index marked, when memory ran out.
    [[nodiscard]] bool MakeRoom(std::size_t characters);
    // A character's dense number (see kDense), to be handed to AddCharacter with it: the caller
    // may keep it for the character, as it never changes.
    std::uint32_t DenseOf(char16_t c) {
        const std::uint32_t number = m_dense[c];
        return number != 0 ? number - 1 : Densify(c);
    }
    // One character of a text, folded (`folded`, with its dense number; `space` if it is white
    // space); `mark` says whether it was a halfwidth mark that may join the kana before it.
    void AddCharacter(char16_t folded, std::uint32_t dense, bool space, Mark mark) {
        if (space) {
            EndText();
            return;
        }
        if (mark != Mark::kNone && m_pendingJoins && Joins(m_pending, mark)) {
            m_pending = Joined(m_pending, mark);
            m_pendingDense = DenseOf(m_pending);
            m_pendingJoins = false;
            return;
        }
        if (m_hasPending) {
            if (m_hasFinal) {
                Post(m_final, m_finalDense, m_pending, m_pendingDense);
            }
            m_final = m_pending;
            m_finalDense = m_pendingDense;
            m_hasFinal = true;
        }
        m_pending = folded;
        m_pendingDense = dense;
        m_hasPending = true;
        m_pendingJoins = true;
    }
    void AddCharacter(char16_t folded, bool space, Mark mark) {
        AddCharacter(folded, DenseOf(folded), space, mark);
    }
    // The end of a text (a title or a body): the run in hand ends.
    void EndText() {
        if (m_hasPending) {
            if (m_hasFinal) {
                Post(m_final, m_finalDense, m_pending, m_pendingDense);
            }
            Post(m_pending, m_pendingDense, kRunEnd, kDense - 1);
        }
        m_hasPending = false;
        m_hasFinal = false;
        m_pendingJoins = false;
    }
    // The end of the posting in hand: its keys take it into their lists.
    void EndPosting();

    // The script of shard `shard`: Q.index(shard,{"key":"postings",...}); keys in code point
    // order. The keys are put in order on the first call; no text may be added after it.
    std::string Shard(std::size_t shard);
    // The keys of every text added, as UTF-8 (the run end as a space), for the tests.
    std::vector<std::string> Keys() const;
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
    static std::uint64_t Key(char32_t first, std::uint32_t second) {
        return (std::uint64_t{first} << 17) | second;
    }
    static bool Joins(char16_t kana, Mark mark);
    static char16_t Joined(char16_t kana, Mark mark);
    std::uint32_t Densify(char16_t c);
    // Adds the posting in hand to the postings of the pair (`first`, `second`) with their dense
    // numbers, once.
    void Post(char16_t first, std::uint32_t firstDense, std::uint32_t second,
              std::uint32_t secondDense) {
        if (firstDense < kDense && secondDense < kDense) {
            const std::uint32_t number = m_pairs[firstDense * kDense + secondDense];
            if (number != 0) {
                Note(number - 1);
                return;
            }
        }
        PostNew(first, firstDense, second, secondDense);
    }
    // Notes key `number` for the posting in hand unless it is noted already: without a branch,
    // as whether a key comes again in a posting is anyone's guess.
    void Note(std::uint32_t number) {
        const std::uint32_t last = m_last[number];
        m_fresh[m_freshCount] = {number, last};
        m_freshCount += last != m_ordinal + 1 ? 1 : 0;
        m_last[number] = m_ordinal + 1;
    }
    // Post for a pair not in the table.
    void PostNew(char16_t first, std::uint32_t firstDense, std::uint32_t second,
                 std::uint32_t secondDense);
    // Adds the posting in hand to key `number`'s postings, `gap` after the one before.
    void Append(std::uint32_t number, std::uint64_t gap);
    // The key's number, made on first sight.
    std::uint32_t KeyNumber(std::uint64_t key);
    void Grow();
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
    };
    std::vector<std::uint64_t> m_keys;
    // Once Shard is asked: the key numbers by shard and, within one, in code point order; and
    // where each shard's begin.
    std::vector<std::uint32_t> m_order;
    std::vector<std::size_t> m_shardStarts;
    std::vector<std::uint32_t> m_last;  // the last ordinal noted + 1, 0 for none
    // The keys the posting in hand has noted, each with its m_last before the posting.
    struct Fresh {
        std::uint32_t number;
        std::uint32_t last;
    };
    CFallibleArray<Fresh> m_fresh;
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
    // The run in hand: the character before last (final) and the last (still pending, as a
    // mark may join it).
    char16_t m_final = 0;
    char16_t m_pending = 0;
    std::uint32_t m_finalDense = 0;
    std::uint32_t m_pendingDense = 0;
    bool m_hasFinal = false;
    bool m_hasPending = false;
    bool m_pendingJoins = false;
};

}  // namespace quorvan
