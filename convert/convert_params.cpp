#include "convert/convert_params.h"

#include <limits>

namespace quorvan {

namespace {

// A buffer that takes a field's whole text.
constexpr std::size_t kWholeTextBufferSize = std::numeric_limits<std::size_t>::max();

std::string ReadName(const DialogControls& controls, int id, const TextCodec& codec,
                     std::size_t capacity) {
    std::string text = controls.GetItemText(id, kWholeTextBufferSize);
    text.resize(FitCp932(codec, text, capacity));
    return text;
}

}  // namespace

std::size_t FitCp932(const TextCodec& codec, std::string_view native, std::size_t maxBytes) {
    if (codec.ToCp932(native).size() <= maxBytes) {
        return native.size();
    }
    // The CP932 form grows with the prefix, so the longest prefix that fits is found by halving:
    // the prefix up to `fits` fits, the one up to `tooLong` does not (native.size() at first).
    std::size_t fits = 0;
    std::size_t tooLong = native.size();
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        const std::size_t end = codec.FitNative(native, middle);
        if (codec.ToCp932(native.substr(0, end)).size() <= maxBytes) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return codec.FitNative(native, fits);
}

ConvertParams ReadConvertParams(const DialogControls& controls, const TextCodec& codec) {
    ConvertParams params;
    params.ForumName = ReadName(controls, kIdForumName, codec, ConvertParams::kForumNameCapacity);
    params.ForumGoName =
        ReadName(controls, kIdForumGoName, codec, ConvertParams::kForumGoNameCapacity);
    params.RoomNumber =
        ReadName(controls, kIdRoomNumber, codec, ConvertParams::kRoomNumberCapacity);
    params.RoomName = ReadName(controls, kIdRoomName, codec, ConvertParams::kRoomNameCapacity);
    // The paths are read into buffers one byte larger than the capacity, for the NUL.
    params.LogPath = controls.GetItemText(kIdLogPath, ConvertParams::kPathTextCapacity + 1);
    params.OutputFolder =
        controls.GetItemText(kIdOutputFolder, ConvertParams::kPathTextCapacity + 1);

    if (controls.IsButtonChecked(kIdTreeOne)) {
        params.TreeMode = TreeMode::kOnePage;
    } else if (controls.IsButtonChecked(kIdTreeYear)) {
        params.TreeMode = TreeMode::kPerYear;
    } else {
        params.TreeMode = TreeMode::kPerMonth;
    }

    if (controls.IsButtonChecked(kIdMessageOne)) {
        params.MessageMode = MessageMode::kOneFile;
    } else if (controls.IsButtonChecked(kIdMessageYear)) {
        params.MessageMode = MessageMode::kPerYear;
    } else if (controls.IsButtonChecked(kIdMessageMonth)) {
        params.MessageMode = MessageMode::kPerMonth;
    } else {
        params.MessageMode = MessageMode::kPerThread;
    }
    return params;
}

}  // namespace quorvan
