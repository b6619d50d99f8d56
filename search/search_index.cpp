#include "search/search_index.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/utf8.h"

namespace quorvan {

namespace {

constexpr std::size_t kFirstSlots = 1 << 14;

std::size_t SlotOf(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The key's text: its first character and its second, or a space for a run's end.
std::string KeyText(std::uint64_t key) {
    std::string text;
    AppendUtf8(static_cast<char32_t>(key >> 17), text);
    const auto second = static_cast<char32_t>(key & 0x1FFFF);
    if (second == 0x10000) {
        text += ' ';
    } else {
        AppendUtf8(second, text);
    }
    return text;
}

}  // namespace

void AppendJsString(std::string_view utf8, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else if (c == 0xE2 && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
                   (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9')) {
            out += utf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

CSearchIndex::CSearchIndex()
    : m_slots(kFirstSlots, 0), m_dense(0x10000, 0), m_pairs(kDense * kDense, 0) {}

std::uint32_t CSearchIndex::Densify(char16_t c) {
    // The last dense number stands for a run's end; a character seen when all are taken has
    // none, for good.
    m_dense[c] =
        static_cast<std::uint16_t>(m_denseCount < kDense - 1 ? ++m_denseCount : kDense + 1);
    return m_dense[c] - 1u;
}

void CSearchIndex::PostNew(char16_t first, std::uint32_t firstDense, std::uint32_t second,
                           std::uint32_t secondDense) {
    const std::uint32_t number = KeyNumber(Key(first, second));
    if (firstDense < kDense && secondDense < kDense) {
        m_pairs[firstDense * kDense + secondDense] = number + 1;
    }
    const std::uint32_t before = m_last[number];
    m_fresh[m_freshCount] = number;
    m_freshCount += before != m_ordinal + 1 ? 1 : 0;
    m_last[number] = m_ordinal + 1;
}

bool CSearchIndex::MakeRoom(std::size_t characters) {
    // A character ends a pair, and may end a run besides.
    if (characters > SIZE_MAX / 4 - m_freshCount) {
        m_outOfMemory = true;
    }
    const std::size_t need = m_freshCount + 2 * characters + 2;
    if (!m_outOfMemory && need > m_fresh.Capacity() &&
        !m_fresh.Resize(std::max(need, m_fresh.Capacity() * 2), m_memoryLimit)) {
        m_outOfMemory = true;
    }
    return !m_outOfMemory;
}

void CSearchIndex::EndPosting() {
    // Each key the posting noted takes it into its list, as the gap from the list's last
    // posting. The loop keeps the count, the lists and the store in locals (the digits' writes
    // through a char* would have them read again for every key): only a new block moves them.
    const std::uint32_t* const fresh = m_fresh.Data();
    const std::size_t count = m_freshCount;
    const std::uint32_t ordinal = m_ordinal + 1;
    List* const lists = m_lists.data();
    char* store = m_store.Data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t number = fresh[i];
        List& list = lists[number];
        std::uint32_t gap = ordinal - list.last;
        list.last = ordinal;
        if (list.end - list.at < 8) [[unlikely]] {
            if (!Extend(number)) {
                continue;  // out of memory: the index is marked
            }
            store = m_store.Data();
        }
        std::size_t at = list.at;
        while (gap >= 32) {
            store[at++] = kDigits[32 | (gap & 31)];
            gap >>= 5;
        }
        store[at++] = kDigits[gap];
        list.at = at;
    }
    m_freshCount = 0;
}

bool CSearchIndex::Extend(std::uint32_t number) {
    if (m_outOfMemory) {
        return false;
    }
    List& list = m_lists[number];
    const std::uint32_t block = NextBlockSize(list.block);
    const std::size_t need = sizeof(std::size_t) + block;
    if (m_store.Capacity() - m_storeUsed < need) {
        // The store grows a megabyte at a time.
        constexpr std::size_t kStep = std::size_t{1} << 20;
        if (!m_store.Resize(m_storeUsed + std::max(need, kStep), m_memoryLimit)) {
            m_outOfMemory = true;
            return false;
        }
    }
    const std::size_t start = m_storeUsed;
    m_storeUsed += need;
    char* const store = m_store.Data();
    std::memcpy(store + start, &kNoBlock, sizeof kNoBlock);
    if (list.head == kNoBlock) {
        list.head = start;
    } else {
        // The last block ends where its data ends: its length is kept as the distance to `at`
        // by closing it with a zero byte, which no digit is.
        store[list.at] = '\0';
        const std::size_t previous = list.end - list.block - sizeof(std::size_t);
        std::memcpy(store + previous, &start, sizeof start);
    }
    list.at = start + sizeof(std::size_t);
    list.end = list.at + block;
    list.block = block;
    return true;
}

std::uint32_t CSearchIndex::KeyNumber(std::uint64_t key) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = SlotOf(key, mask);
    while (m_slots[slot] != 0) {
        if (m_keys[m_slots[slot] - 1] == key) {
            return m_slots[slot] - 1;
        }
        slot = (slot + 1) & mask;
    }
    m_keys.push_back(key);
    m_last.push_back(0);
    m_lists.emplace_back();
    m_slots[slot] = static_cast<std::uint32_t>(m_keys.size());
    if (m_keys.size() * 2 > m_slots.size()) {
        Grow();
    }
    return static_cast<std::uint32_t>(m_keys.size() - 1);
}

void CSearchIndex::Grow() {
    std::vector<std::uint32_t> slots(m_slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        std::size_t slot = SlotOf(m_keys[i], mask);
        while (slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots[slot] = static_cast<std::uint32_t>(i + 1);
    }
    m_slots = std::move(slots);
}

void CSearchIndex::SortKeys() {
    // Every key's shard and place in it at once, not a pass over all keys for each shard.
    const auto shardOf = [this](std::uint32_t number) {
        return (m_keys[number] >> 17) % kSearchIndexShards;
    };
    m_order.resize(m_keys.size());
    for (std::uint32_t i = 0; i < m_keys.size(); ++i) {
        m_order[i] = i;
    }
    std::sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto shardA = shardOf(a);
        const auto shardB = shardOf(b);
        return shardA != shardB ? shardA < shardB : m_keys[a] < m_keys[b];
    });
    m_shardStarts.assign(kSearchIndexShards + 1, m_order.size());
    for (std::size_t i = m_order.size(); i-- > 0;) {
        m_shardStarts[shardOf(m_order[i])] = i;
    }
    for (std::size_t i = kSearchIndexShards; i-- > 0;) {
        m_shardStarts[i] = std::min(m_shardStarts[i], m_shardStarts[i + 1]);
    }
}

void CSearchIndex::AppendShard(std::size_t shard, std::string& script) const {
    script += "Q.index(";
    script += std::to_string(shard);
    script += ",{";
    const char* const store = m_store.Data();
    for (std::size_t i = m_shardStarts[shard]; i < m_shardStarts[shard + 1]; ++i) {
        const std::uint32_t number = m_order[i];
        script += i == m_shardStarts[shard] ? "\n" : ",\n";
        // A key is two characters of the log: quotes, backslashes and control characters are
        // escaped as in any string of the search files.
        AppendJsString(KeyText(m_keys[number]), script);
        script += ":\"";
        // Every block but the last ends at its closing zero byte.
        const List& list = m_lists[number];
        std::uint32_t size = NextBlockSize(0);
        for (std::size_t block = list.head; block != kNoBlock;) {
            const char* const data = store + block + sizeof(std::size_t);
            std::size_t next = kNoBlock;
            std::memcpy(&next, store + block, sizeof next);
            if (next == kNoBlock) {
                script.append(data, store + list.at);
            } else {
                const void* const end = std::memchr(data, '\0', size);
                script.append(data, static_cast<const char*>(end));
            }
            block = next;
            size = NextBlockSize(size);
        }
        script += '"';
    }
    script += "});\n";
}

}  // namespace quorvan
