#include "platform/fake/fake_dialog_controls.h"

#include "platform/utf8.h"

namespace quorvan {

std::string FakeDialogControls::GetItemText(int id, std::size_t bufferSize) const {
    const auto found = texts.find(id);
    if (found == texts.end() || bufferSize == 0) {
        return {};
    }
    const std::string& text = found->second;
    return text.substr(0, Utf8Fit(text, bufferSize - 1));
}

bool FakeDialogControls::IsButtonChecked(int id) const {
    const auto found = checks.find(id);
    return found != checks.end() && found->second;
}

}  // namespace quorvan
