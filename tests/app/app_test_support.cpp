#include "tests/app/app_test_support.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/log_dialog_ui.h"

namespace quorvan::testing {

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Settle(int ms) {
    PumpUntil([] { return false; }, ms);
}

int RunModal(wxDialog& dialog, const std::function<void()>& script) {
    dialog.CallAfter([&dialog, &script] {
        PumpUntil([&dialog] { return dialog.IsShownOnScreen(); });
        // Without a window manager the dialog takes the keyboard only when asked to.
        dialog.Raise();
        Settle(100);
        script();
        if (dialog.IsModal()) {
            dialog.EndModal(kScriptEnded);
        }
    });
    return dialog.ShowModal();
}

int CModalAnswers::Enter(wxDialog* dialog) {
    if (const auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
        SeenMessage seen;
        seen.text = box->GetMessage().utf8_string();
        seen.caption = box->GetCaption().utf8_string();
        seen.style = box->GetMessageDialogStyle();
        seen.yesLabel = box->GetYesLabel().utf8_string();
        seen.noLabel = box->GetNoLabel().utf8_string();
        seen.okLabel = box->GetOKLabel().utf8_string();
        seen.cancelLabel = box->GetCancelLabel().utf8_string();
        messages.push_back(seen);
        if (answers.empty()) {
            return wxID_OK;
        }
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    if (dynamic_cast<CLogDialog*>(dialog) != nullptr) {
        return wxID_NONE;  // the dialog under test is shown as it is
    }
    others.push_back(dialog);
    if (onOther) {
        onOther(*dialog);
    }
    return otherAnswer;
}

void ClickAt(const wxPoint& screenPoint, int button) {
    wxUIActionSimulator simulator;
    simulator.MouseMove(screenPoint);
    Settle(50);
    simulator.MouseClick(button);
    Settle(50);
}

void ClickOn(wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    ClickAt(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

void PressKey(int keyCode, int modifiers) {
    wxUIActionSimulator simulator;
    simulator.Char(keyCode, modifiers);
    Settle(50);
}

bool SaveScreenshot(wxWindow& window, const std::filesystem::path& path) {
    window.Refresh();
    window.Update();
    Settle(300);
    // The client area's pixels as the X server holds them (the toolkit's screen device keeps
    // an old copy of the screen, so the window is read directly). The reader is found in the
    // toolkit's own GDK, which the program has loaded already.
    using ReadWindow = GdkPixbuf* (*)(GdkWindow*, int, int, int, int);
    const auto read =
        reinterpret_cast<ReadWindow>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    GdkWindow* drawn = window.GTKGetDrawingWindow();
    const wxSize size = window.GetClientSize();
    if (read == nullptr || drawn == nullptr) {
        return false;
    }
    GdkPixbuf* pixels = read(drawn, 0, 0, size.x, size.y);
    if (pixels == nullptr) {
        return false;
    }
    const wxBitmap picture(pixels);  // takes the pixels over
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return picture.SaveFile(path.string(), wxBITMAP_TYPE_PNG);
}

}  // namespace quorvan::testing
