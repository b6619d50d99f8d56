// The thread table built from the header lines of any input, as a run registers them. Oracles
// after every insertion: the table matches the plainly written rules entry for entry; with all
// numbers different, the tree's invariants hold (depth-first order, roots ascending, branch masks
// computed from the tree alone, room for two more records). An input that starts with '!' runs
// under a memory limit taken from its second byte: a refused insertion must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_format.h"
#include "tests/threads/thread_table_model.h"
#include "threads/thread_table.h"

namespace {

// The model's subtree walk recurses as deep as the input's chains; the input's size bounds them.
constexpr int kMaxInsertions = 300;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Aborts with the fault's description, if there is one.
void CheckFault(const std::string& fault) {
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvan::CThreadTable table;
    quorvan::testing::CThreadTableModel model;
    std::size_t start = 0;
    if (size >= 2 && data[0] == '!') {
        table.SetMemoryLimit(static_cast<std::size_t>(data[1] + 1) * 256);
        start = 2;
    }
    std::vector<std::int32_t> registration;
    std::set<std::int32_t> numbers;
    int insertions = 0;
    for (std::size_t i = start; i <= size && insertions < kMaxInsertions; ++i) {
        if (i < size && data[i] != '\n') {
            continue;
        }
        const std::size_t length = i - start;
        const std::unique_ptr<char[]> copy(new char[length]);
        if (length > 0) {
            std::memcpy(copy.get(), data + start, length);
        }
        const std::string_view line(copy.get(), length);
        start = i + 1;
        if (!quorvan::IsHeaderLine(line)) {
            continue;
        }
        const quorvan::PostingHeader header = quorvan::ParseHeaderLine(line);
        std::int32_t thread = header.number;
        if (header.replyTo != -1) {
            thread = table.ThreadNumberOf(header.replyTo);
            Check(thread == model.ThreadNumberOf(header.replyTo));
        }
        ++insertions;
        if (table.Insert(header.number, header.replyTo, line, thread)) {
            model.Insert(header.number, header.replyTo, line, thread);
            registration.push_back(header.number);
            numbers.insert(header.number);
        }
        CheckFault(quorvan::testing::CompareWithModel(table, model));
        if (numbers.size() == registration.size()) {
            CheckFault(quorvan::testing::CheckTreeShape(table, registration));
        }
    }
    return 0;
}
