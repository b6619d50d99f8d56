#pragma once

#include "platform/memory_dialog_controls.h"

namespace quorvan {

// The dialog's controls for tests: the in-memory controls, whose maps a test may set and read.
using CFakeDialogControls = CMemoryDialogControls;

}  // namespace quorvan
