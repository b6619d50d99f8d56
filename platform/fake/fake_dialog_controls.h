#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/dialog_controls.h"

namespace quorvan {

// Dialog controls held in maps, for tests. Texts are UTF-8; a read cuts at a UTF-8 boundary.
class FakeDialogControls : public DialogControls {
  public:
    std::string GetItemText(int id, std::size_t bufferSize) const override;
    void SetItemText(int id, std::string_view text) override { texts[id] = std::string(text); }
    void CheckButton(int id, bool checked) override { checks[id] = checked; }
    bool IsButtonChecked(int id) const override;

    std::map<int, std::string> texts;
    std::map<int, bool> checks;
};

}  // namespace quorvan
