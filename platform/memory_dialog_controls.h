#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/dialog_controls.h"
#include "platform/utf8.h"

namespace quorvan {

// Dialog controls held in maps, for a front end without a window (the command line) and for
// tests. Texts are UTF-8, the native encoding where there is no window; a read cuts at a UTF-8
// boundary.
class CMemoryDialogControls : public DialogControls {
  public:
    std::string GetItemText(int id, std::size_t bufferSize) const override {
        const auto found = texts.find(id);
        if (found == texts.end() || bufferSize == 0) {
            return {};
        }
        return found->second.substr(0, Utf8Fit(found->second, bufferSize - 1));
    }
    void SetItemText(int id, std::string_view text) override { texts[id] = std::string(text); }
    void CheckButton(int id, bool checked) override { checks[id] = checked; }
    bool IsButtonChecked(int id) const override {
        const auto found = checks.find(id);
        return found != checks.end() && found->second;
    }

    std::map<int, std::string> texts;
    std::map<int, bool> checks;
};

}  // namespace quorvan
