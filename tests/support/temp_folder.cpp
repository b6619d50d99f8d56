#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <system_error>

namespace quorvan::test {

CTempFolder::CTempFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorvan-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

CTempFolder::~CTempFolder() {
    if (m_path.empty()) {
        return;
    }
    // A test may have taken the write permission away; the folder goes all the same.
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace quorvan::test
