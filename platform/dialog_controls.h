#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvan {

// The main dialog's controls, reached by their fixed numbers. Texts are in the native encoding.
class DialogControls {
  public:
    virtual ~DialogControls() = default;

    // The text of control `id` as read into a buffer of `bufferSize` bytes: at most
    // bufferSize - 1 bytes, cut at a character boundary. Empty for an unknown control.
    virtual std::string GetItemText(int id, std::size_t bufferSize) const = 0;
    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual void CheckButton(int id, bool checked) = 0;
    virtual bool IsButtonChecked(int id) const = 0;
};

}  // namespace quorvan
