#include "log/log_reader.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvan {

namespace {

// The first CR or LF in [p, end), or end. The line scans' hot loop: sixteen bytes at a time
// where the processor has SSE2, then eight at a time, a byte equal to CR or LF being a zero
// byte of the word XORed with that byte repeated. Of the bytes such a test marks, the
// lowest-addressed one is always a true match.
char* FindLineStop(char* p, char* const end) {
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, crs), _mm_cmpeq_epi8(v, lfs)));
        if (mask != 0) {
            return p + std::countr_zero(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101U;
        constexpr std::uint64_t kHighs = 0x8080808080808080U;
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t cr = word ^ (kOnes * '\r');
            const std::uint64_t lf = word ^ (kOnes * '\n');
            const std::uint64_t marked = (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs;
            if (marked != 0) {
                return p + std::countr_zero(marked) / 8;
            }
            p += 8;
        }
    }
    while (p != end && *p != '\r' && *p != '\n') {
        ++p;
    }
    return p;
}

}  // namespace

CLogReader::CLogReader(const Options& options) : m_options(options) {
    m_options.readSize = std::clamp<std::size_t>(m_options.readSize, 1, kReadSize);
}

CLogReader::~CLogReader() {
    Close();
}

void CLogReader::Open(File& file) {
    Close();
    m_file = &file;
    m_buffer = m_inline;
    m_lineStart = m_buffer;
    m_cursor = m_buffer;
    m_capacity = kInlineCapacity;
    m_dataLength = 0;
    m_dataEnd = nullptr;
    m_endFlag = false;
    m_wholeFile = false;
    m_savedByte = 0;
    m_lineLength = 0;
    m_outOfMemory = false;
    m_readFailed = false;

    std::uint64_t size = 0;
    std::uint64_t position = 0;
    if (!file.Size(size) || !file.Position(position)) {
        return;
    }
    // A position past the end leaves nothing to read.
    const std::uint64_t rest = position < size ? size - position : 0;
    if (rest >= m_options.wholeFileLimit || rest > SIZE_MAX - 4) {
        return;
    }
    const auto restBytes = static_cast<std::size_t>(rest);
    // Four bytes more than the data, so the NUL after them always fits.
    const std::size_t blockBytes = restBytes + 4;
    BlockMemory* const memory = m_options.blockMemory;
    if (memory != nullptr && blockBytes >= kReserveFromBytes &&
        blockBytes <= m_options.memoryLimit) {
        if (void* const block = memory->Reserve(blockBytes)) {
            if (memory->Commit(block, blockBytes)) {
                m_reservedBlock = block;
                m_reservedBytes = blockBytes;
            } else {
                memory->Release(block, blockBytes);
            }
        }
    }
    if (m_reservedBlock == nullptr) {
        m_heapBlock = Allocate(blockBytes);
        if (m_heapBlock == nullptr) {
            return;
        }
    }
    m_buffer = static_cast<char*>(m_reservedBlock != nullptr ? m_reservedBlock : m_heapBlock);
    m_wholeFile = true;
    m_capacity = restBytes;

    std::size_t got = 0;
    if (restBytes > 0 && !file.Read(m_buffer, restBytes, got)) {
        got = 0;
        m_readFailed = true;
    }
    got = std::min(got, restBytes);
    SpacesForNuls(m_buffer, got);
    m_dataEnd = m_buffer + got;
    *m_dataEnd = '\0';
    m_lineStart = m_buffer;
    m_cursor = m_buffer;
    // The first call puts this byte back and steps over a line end there, so a leading line end
    // yields no empty first line in this mode.
    m_savedByte = *m_buffer;
}

char* CLogReader::NextLine() {
    if (m_lineStart == nullptr) {
        return nullptr;
    }
    return m_wholeFile ? NextWholeFileLine() : NextStreamingLine();
}

char* CLogReader::NextWholeFileLine() {
    char* p = m_cursor;
    *p = m_savedByte;
    if (*p == '\r') {
        ++p;
    }
    if (*p == '\n') {
        ++p;
    }
    // Every NUL of the file became a space, so the only NUL left is the one after the data.
    if (p == m_dataEnd) {
        m_lineStart = nullptr;
        return nullptr;
    }
    m_lineStart = p;
    // Every NUL of the file became a space: the line ends at a CR, an LF or the data's end.
    p = FindLineStop(p, m_dataEnd);
    m_savedByte = *p;
    *p = '\0';
    m_cursor = p;
    m_lineLength = static_cast<std::size_t>(p - m_lineStart);
    return m_lineStart;
}

char* CLogReader::NextStreamingLine() {
    if (m_dataLength == 0) {
        // Nothing read yet: the first line starts at the buffer's start and no line end is
        // stepped over, so a leading line end yields an empty first line in this mode.
        if (!Refill()) {
            return nullptr;
        }
        return ScanStreamingLine();
    }
    char* dataEnd = m_buffer + m_dataLength;
    if (m_cursor == dataEnd) {
        // The line last returned was the file's last and had no line end.
        m_lineStart = nullptr;
        return nullptr;
    }
    *m_cursor = m_savedByte;
    if (m_savedByte == '\r') {
        ++m_cursor;
        if (m_cursor == dataEnd) {
            // A CR at the end of one read and an LF at the start of the next are one line end.
            // The line just returned is done with, so the refill keeps none of it.
            m_lineStart = m_cursor;
            if (!Refill()) {
                m_lineStart = nullptr;
                return nullptr;
            }
        }
    }
    if (*m_cursor == '\n') {
        ++m_cursor;
    }
    m_lineStart = m_cursor;
    return ScanStreamingLine();
}

char* CLogReader::ScanStreamingLine() {
    for (;;) {
        char* const dataEnd = m_buffer + m_dataLength;
        char* p = m_cursor;
        // The data hold no NUL (each read's NULs became spaces), only CR and LF stop the scan.
        p = FindLineStop(p, dataEnd);
        m_cursor = p;
        if (p != dataEnd) {
            m_savedByte = *p;
            *p = '\0';
            m_lineLength = static_cast<std::size_t>(p - m_lineStart);
            return m_lineStart;
        }
        if (!Refill()) {
            // The refill put a NUL at the cursor: the file's last line, unless it is empty (or
            // the buffer could not grow), in which case the line start is null.
            if (m_lineStart != nullptr) {
                m_lineLength = static_cast<std::size_t>(m_cursor - m_lineStart);
            }
            return m_lineStart;
        }
    }
}

bool CLogReader::Refill() {
    assert(m_cursor == m_buffer + m_dataLength);
    if (!m_endFlag) {
        if (static_cast<std::size_t>(m_cursor - m_lineStart) >= m_capacity - kGrowMargin &&
            !Grow()) {
            m_outOfMemory = true;
            m_lineStart = nullptr;
            return false;
        }
        // Only the unfinished line moves to the buffer's start before a read.
        if (m_lineStart != m_buffer) {
            const auto keep = static_cast<std::size_t>(m_cursor - m_lineStart);
            std::memmove(m_buffer, m_lineStart, keep);
            m_dataLength = keep;
            m_lineStart = m_buffer;
            m_cursor = m_buffer + keep;
        }
        // The line is shorter than the capacity minus the margin here, so at least that many
        // bytes are free, and a short read leaves room for the NUL after the data.
        const std::size_t ask = std::min(m_capacity - m_dataLength, m_options.readSize);
        std::size_t got = 0;
        if (!m_file->Read(m_cursor, ask, got)) {
            got = 0;
            m_readFailed = true;
        }
        got = std::min(got, ask);
        if (got < ask) {
            m_endFlag = true;
        }
        SpacesForNuls(m_cursor, got);
        m_dataLength += got;
        if (got > 0) {
            return true;
        }
    }
    assert(m_dataLength < m_capacity);
    *m_cursor = '\0';
    if (m_lineStart == m_cursor) {
        m_lineStart = nullptr;
    }
    return false;
}

bool CLogReader::Grow() {
    const auto lineOffset = static_cast<std::size_t>(m_lineStart - m_buffer);
    const auto lineLength = static_cast<std::size_t>(m_cursor - m_lineStart);
    if (m_heapBlock == nullptr) {
        void* block = Allocate(kFirstHeapCapacity);
        if (block == nullptr) {
            return false;
        }
        // Only the line being scanned is worth keeping; it goes to the new block's start.
        std::memcpy(block, m_lineStart, lineLength);
        m_heapBlock = block;
        m_buffer = static_cast<char*>(block);
        m_capacity = kFirstHeapCapacity;
        m_dataLength = lineLength;
        m_lineStart = m_buffer;
        m_cursor = m_buffer + lineLength;
        return true;
    }
    if (m_capacity > SIZE_MAX - kGrowStep) {
        return false;
    }
    // On failure the old block stays ours and Close frees it.
    void* block = Reallocate(m_heapBlock, m_capacity + kGrowStep);
    if (block == nullptr) {
        return false;
    }
    m_heapBlock = block;
    m_buffer = static_cast<char*>(block);
    m_capacity += kGrowStep;
    m_lineStart = m_buffer + lineOffset;
    m_cursor = m_lineStart + lineLength;
    return true;
}

void* CLogReader::Allocate(std::size_t size) const {
    return size > m_options.memoryLimit ? nullptr : std::malloc(size);
}

void* CLogReader::Reallocate(void* block, std::size_t size) const {
    return size > m_options.memoryLimit ? nullptr : std::realloc(block, size);
}

void CLogReader::Close() {
    std::free(m_heapBlock);
    m_heapBlock = nullptr;
    if (m_reservedBlock != nullptr) {
        m_options.blockMemory->Release(m_reservedBlock, m_reservedBytes);
        m_reservedBlock = nullptr;
        m_reservedBytes = 0;
    }
    m_buffer = nullptr;
    m_dataEnd = nullptr;
    m_lineStart = nullptr;
    m_cursor = nullptr;
    m_dataLength = 0;
}

void CLogReader::SpacesForNuls(char* start, std::size_t length) {
    if (length == 0) {
        return;
    }
    char* const end = start + length;
    char* p = start;
    while ((p = static_cast<char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)))) !=
           nullptr) {
        *p++ = ' ';
    }
}

}  // namespace quorvan
