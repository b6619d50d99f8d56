#include "log/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quorvan {

CReadAheadFile::CReadAheadFile(File& source)
    : m_source(source), m_block(new (std::nothrow) char[kBlockSize]) {}

bool CReadAheadFile::Position(std::uint64_t& position) {
    std::uint64_t source = 0;
    if (!m_source.Position(source)) {
        return false;
    }
    position = source - (m_held - m_at);
    return true;
}

bool CReadAheadFile::SeekToEnd(std::uint64_t& position) {
    m_at = m_held = 0;
    m_ended = false;
    return m_source.SeekToEnd(position);
}

bool CReadAheadFile::Seek(std::uint64_t position) {
    m_at = m_held = 0;
    m_ended = false;
    return m_source.Seek(position);
}

bool CReadAheadFile::Read(void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    auto* out = static_cast<char*>(buffer);
    while (got < size) {
        if (m_at == m_held) {
            if (m_ended) {
                m_ended = false;  // the next read asks the source again
                break;
            }
            std::size_t read = 0;
            bool readOk = false;
            if (!m_block || size - got >= kBlockSize) {
                readOk = m_source.Read(out + got, size - got, read);
                got += read;
                m_ended = got < size;
            } else {
                m_at = 0;
                readOk = m_source.Read(m_block.get(), kBlockSize, read);
                m_held = read;
                m_ended = read < kBlockSize;
            }
            if (!readOk) {
                // Nothing of this read is given out, as a failed read of the source gives
                // nothing: a short read would be taken for the end.
                m_at = m_held = 0;
                m_ended = false;
                got = 0;
                return false;
            }
            continue;
        }
        const std::size_t take = std::min(size - got, m_held - m_at);
        std::memcpy(out + got, m_block.get() + m_at, take);
        m_at += take;
        got += take;
    }
    return true;
}

bool CReadAheadFile::Write(const void* data, std::size_t size) {
    static_cast<void>(data);
    static_cast<void>(size);
    return false;
}

}  // namespace quorvan
