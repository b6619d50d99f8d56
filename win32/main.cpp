#include <windows.h>

#include "win32/log_app.h"

namespace {

// The one application object, made before WinMain runs.
quorvan::CLogApp theApp;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR commandLine, int /*show*/) {
    return theApp.Run(instance, commandLine);
}
