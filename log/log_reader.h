#pragma once

#include <cstddef>
#include <cstdint>

#include "log/shift_jis.h"
#include "platform/block_memory.h"
#include "platform/file_system.h"

namespace quorvan {

// Delivers the lines of an open file one at a time, as NUL-terminated byte strings inside the
// reader's own buffer: no line is copied and nothing is allocated per line. CR LF, LF and CR
// end a line; every NUL byte of the file reads as a space (0x20).
//
// A rest of the file below the whole-file limit is read with one read into one heap block and
// split in place (whole-file mode). A larger rest, or one whose block cannot be allocated, is
// read in pieces of at most 8192 bytes through a buffer that starts inside the object and moves
// to the heap only when one line outgrows it (streaming mode). The two modes give the same
// lines, except that whole-file mode steps over a line end at the very start of the data while
// streaming mode yields an empty first line there.
//
// The buffer may live inside the object, so a reader can be neither copied nor moved. One
// thread uses a reader. Order of calls: Open, NextLine any number of times, Close.
class CLogReader {
  public:
    // Bytes of file data the inline block holds: the first buffer of streaming mode.
    static constexpr std::size_t kInlineCapacity = 0x2100;
    // The largest single read in streaming mode.
    static constexpr std::size_t kReadSize = 8192;
    // A line that fills the buffer up to this many bytes short of its capacity makes it grow.
    static constexpr std::size_t kGrowMargin = 256;
    // The capacity of the first heap block of streaming mode, and the step of each growth after.
    static constexpr std::size_t kFirstHeapCapacity = 0x8100;
    static constexpr std::size_t kGrowStep = 0x8000;
    struct Options {
        // Rests of at least this many bytes are read in streaming mode; 0 forces streaming mode.
        std::size_t wholeFileLimit = kWholeFileLimit;
        // Heap allocations larger than this fail as if the system had no memory left.
        std::size_t memoryLimit = SIZE_MAX;
        // Bytes asked for by one read in streaming mode, 1 to kReadSize.
        std::size_t readSize = kReadSize;
        // Where whole-file mode's block of kReserveFromBytes and more is reserved, when given (in
        // large pages where the system has them, sparing the read a page fault every 4 KiB);
        // without it, or when it has no room, the block comes from the C heap.
        BlockMemory* blockMemory = nullptr;
    };
    // Whole-file blocks from this size on are reserved in Options::blockMemory.
    static constexpr std::size_t kReserveFromBytes = std::size_t{1} << 20;

    CLogReader() : CLogReader(Options{}) {}
    explicit CLogReader(const Options& options);
    ~CLogReader();
    CLogReader(const CLogReader&) = delete;
    CLogReader& operator=(const CLogReader&) = delete;

    // Binds the reader to `file` and sets it up to read from the file's current position to its
    // end, choosing the mode. In whole-file mode it reads the whole rest now; in streaming mode
    // it reads nothing yet. Cannot fail: a size or position that cannot be taken, a rest too
    // large, or a block that cannot be allocated gives streaming mode; in whole-file mode a
    // short or failed read leaves the bytes that came. The file is not owned and never closed;
    // it must outlive the reader's use of it. A reader opened before is closed first.
    void Open(File& file);

    // The next line without its line end, NUL-terminated, or null when there are no more lines
    // (also before Open and after Close). Once null, always null. The line lies inside the
    // reader's buffer and stays valid until the next NextLine or Close; the caller may change its
    // bytes up to, not including, the terminating NUL. In streaming mode a failed read counts as
    // the end of the file (ReadFailed tells), and a buffer that cannot grow for a long line ends
    // the lines there (OutOfMemory tells); the line being read then is not delivered.
    [[nodiscard]] char* NextLine();

    // The length of the line NextLine returned last, in bytes without the terminating NUL.
    [[nodiscard]] std::size_t LineLength() const { return m_lineLength; }

    // Frees the heap block, if any; NextLine returns null afterwards. Does not close the file.
    // Harmless to call twice; the destructor calls it.
    void Close();

    // Replaces every NUL byte among the `length` bytes at `start` by a space.
    static void SpacesForNuls(char* start, std::size_t length);

    // Whether Open chose whole-file mode.
    [[nodiscard]] bool IsWholeFileMode() const { return m_wholeFile; }
    // Bytes of file data the buffer can hold: the rest's size in whole-file mode; in streaming
    // mode kInlineCapacity, then kFirstHeapCapacity and kGrowStep more after each growth.
    [[nodiscard]] std::size_t Capacity() const { return m_capacity; }
    // Whether the lines ended early because the buffer could not grow for a long line.
    [[nodiscard]] bool OutOfMemory() const { return m_outOfMemory; }
    // Whether a read of the file failed; the lines ended with the bytes read before it.
    [[nodiscard]] bool ReadFailed() const { return m_readFailed; }

  private:
    [[nodiscard]] char* NextWholeFileLine();
    [[nodiscard]] char* NextStreamingLine();
    // Scans the streaming line at m_lineStart from m_cursor on to its end, refilling as needed.
    [[nodiscard]] char* ScanStreamingLine();
    // Streaming mode, with the cursor at the data's end: makes room for the line being scanned
    // and reads more. True if new bytes came; otherwise a NUL stands at the cursor and the line
    // start is null if the rest of the line is empty (or the buffer could not grow).
    [[nodiscard]] bool Refill();
    // Makes room for a line that has reached the capacity minus the margin. False on failure.
    [[nodiscard]] bool Grow();
    [[nodiscard]] void* Allocate(std::size_t size) const;
    [[nodiscard]] void* Reallocate(void* block, std::size_t size) const;

    Options m_options;
    std::size_t m_dataLength = 0;  // streaming: file bytes in the buffer from its start
    bool m_endFlag = false;        // streaming: a read came short; no further read is made
    char m_savedByte = 0;          // what the terminator of the line last returned replaced
    void* m_heapBlock = nullptr;   // the buffer when it is not the inline block
    // Whole-file mode's block when it is reserved in m_options.blockMemory, and its size.
    void* m_reservedBlock = nullptr;
    std::size_t m_reservedBytes = 0;
    char* m_buffer = nullptr;
    std::size_t m_capacity = 0;
    bool m_wholeFile = false;
    char* m_dataEnd = nullptr;    // whole-file: the NUL after the last file byte
    File* m_file = nullptr;       // not owned
    char* m_lineStart = nullptr;  // null once the reader has reached the end
    char* m_cursor = nullptr;     // after a line: the position of its terminator
    std::size_t m_lineLength = 0;
    bool m_outOfMemory = false;
    bool m_readFailed = false;
    char m_inline[kInlineCapacity];
};

}  // namespace quorvan
