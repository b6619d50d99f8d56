#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file_system.h"

namespace quorvan {

// A file read through another in blocks of kBlockSize bytes, for a reader that asks for small
// pieces: each read of the source is a call into the system, and a log read 8 KiB at a time pays
// for five thousand of them per 40 MB. The bytes given out, and where the position stands
// between reads, are those of the source read directly; a read of a block or more with nothing
// held goes straight to the source. Without memory for the block every read goes to the source.
// A read that needs the source fails whole when the source's read fails, as the source's own
// would: a short read would be taken for the end. Nothing is written. The source is not owned and
// must outlive this.
class CReadAheadFile final : public File {
  public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    explicit CReadAheadFile(File& source);

    using File::Write;

    bool Size(std::uint64_t& size) override { return m_source.Size(size); }
    bool Position(std::uint64_t& position) override;
    bool SeekToEnd(std::uint64_t& position) override;
    bool Seek(std::uint64_t position) override;
    bool Read(void* buffer, std::size_t size, std::size_t& got) override;
    bool Write(const void* data, std::size_t size) override;
    // Does not close the source.
    bool Close() override { return true; }
    bool Identity(FileIdentity& identity) override { return m_source.Identity(identity); }

  private:
    File& m_source;
    std::unique_ptr<char[]> m_block;
    std::size_t m_at = 0;    // the next byte to give out
    std::size_t m_held = 0;  // the end of the bytes held
    bool m_ended = false;    // the last read of the source met the end
};

}  // namespace quorvan
