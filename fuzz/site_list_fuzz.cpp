// A site's list of rooms. Oracles: any bytes give either faults, each naming its line (or the
// whole list), or rooms whose folders are one GO folder and one room folder right below the
// site, none of them ".", ".." or holding a separator or a control character, no two alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/site_run.h"
#include "platform/posix/iconv_text_codec.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<quorvan::CIconvTextCodec> codec =
        quorvan::CIconvTextCodec::Create();
    Check(codec != nullptr);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string site = "/srv/site/";
    std::vector<quorvan::SiteRoom> rooms;
    std::vector<std::string> problems;
    const bool accepted =
        quorvan::ReadSiteList(text, "/lists/", site, 1, 2, *codec, rooms, problems);
    Check(accepted == problems.empty());
    Check(accepted != rooms.empty());
    for (const std::string& problem : problems) {
        Check(problem.rfind("line ", 0) == 0 || problem == "the list names no room");
    }
    std::set<std::string> folders;
    for (const quorvan::SiteRoom& room : rooms) {
        const quorvan::ConvertParams& params = room.params;
        Check(IsFolderName(params.ForumGoName) && IsFolderName(params.RoomNumber));
        Check(params.OutputFolder == site + params.ForumGoName + "/" + params.RoomNumber);
        Check(folders.insert(params.OutputFolder).second);
        Check(static_cast<int>(params.TreeMode) >= 0 && static_cast<int>(params.TreeMode) <= 2);
        Check(static_cast<int>(params.MessageMode) >= 0 &&
              static_cast<int>(params.MessageMode) <= 3);
        Check(!params.LogPath.empty() && params.LogPath.find('\0') == std::string::npos);
    }
    return 0;
}
