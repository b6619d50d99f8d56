// A whole conversion run over arbitrary log bytes, into an in-memory file system. The first
// byte picks the tree and message modes. Oracle: the run never crashes, closes every file,
// and every message file it leaves holds exactly one page head and ends with its one page foot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "convert/conversion_run.h"
#include "html/html_templates.h"
#include "platform/fake/fake_run_ui.h"
#include "platform/fake/memory_file_system.h"
#include "platform/posix/iconv_text_codec.h"

namespace {

std::size_t Count(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvan;
    static const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    if (size == 0 || !codec) {
        return 0;
    }
    CMemoryFileSystem files;
    files.AddFolder("/in/");
    files.AddFolder("/out/");
    files.AddFile("/in/log.txt", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    ConvertParams params;
    params.ForumName = "F";
    params.RoomName = "R";
    params.LogPath = "/in/log.txt";
    params.OutputFolder = "/out";
    params.TreeMode = static_cast<TreeMode>(data[0] % 3);
    params.MessageMode = static_cast<MessageMode>((data[0] / 3) % 4);
    CFakeRunUi ui;
    ui.answers = {MessageAnswer::kCancel};
    const RunOutcome outcome = RunConversion(params, files, ui, *codec);

    Check(files.OpenFileCount() == 0);
    Check(ui.waitDepth == 0);
    for (const std::string& name : files.FilesIn("/out/")) {
        if (name[0] != 'm' && name[0] != 'x') {
            continue;
        }
        const std::string bytes = *files.FileBytes("/out/" + name);
        // A posting's own text can never hold the page head or foot: every '<' of it is escaped.
        Check(bytes.compare(0, html::kMessagePageHead.size(), html::kMessagePageHead) == 0);
        Check(Count(bytes, html::kMessagePageHead) == 1);
        if (outcome == RunOutcome::kWritten) {
            Check(Count(bytes, html::kMessagePageFoot) == 1);
            Check(bytes.size() >= html::kMessagePageFoot.size() &&
                  bytes.compare(bytes.size() - html::kMessagePageFoot.size(),
                                html::kMessagePageFoot.size(), html::kMessagePageFoot) == 0);
        }
    }
    return 0;
}
