/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it with its
 * contents on destruction.
 */
#include "tests/dialog/dialog_test_support.h"

#include <stdlib.h>

#include <system_error>

namespace quorvan::testing {

CTempFolder::CTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvan-app-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure m_path stays empty.
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

CTempFolder::~CTempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) {
        std::filesystem::remove_all(m_path, ignored);
    }
}

}  // namespace quorvan::testing
