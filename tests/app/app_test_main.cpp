// The dialog's tests run inside one toolkit application connected to an X server (Xvfb, started
// by the test command).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // The application's name as the program file Quorvan gives it: the captions of message
    // boxes without their own carry it.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "no X display: the dialog's tests need one (Xvfb)\n");
        return 1;
    }
    wxTheApp->SetAppName("Quorvan");
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
