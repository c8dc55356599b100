#pragma once
// The main dialog (template 19) on Windows: it draws what the main dialog's behaviour decides and
// hands it the person's actions, close requests and the session's end.

#include "desktop/main_dialog_behaviour.h"
#include "desktop/main_view.h"
#include "winapp/win32_banner.h"
#include "winapp/win32_list_tooltip.h"
#include "winapp/win32_outside_close_requests.h"
#include "winapp/win32_worker_wait.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qr5820::winapp {

class MainWindow final : public desktop::MainView {
public:
    MainWindow(HINSTANCE instance, LoaderLink& link, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
               std::vector<std::string> arguments);

    // Runs the dialog modally; the start-up runs before it is first shown. Returns after a confirmed Exit.
    void Run();

    void SetTitle(const std::string& title) override;
    void SetText(desktop::MainControl control, const std::string& text) override;
    void SetEnabled(desktop::MainControl control, bool enabled) override;
    void SetVisible(desktop::MainControl control, bool visible) override;
    void SetDefaultButton(desktop::MainControl button) override;
    void FillList(desktop::MainControl list, const std::vector<desktop::ListEntry>& entries, int selected) override;
    void SetCloseCommandEnabled(bool enabled) override;
    void FocusFirstControl() override;
    void HoldFocusOnWindow(bool hold) override;
    void SetWaitCursor(bool waiting) override;
    void ShowBanner(const desktop::BannerTexts& texts) override;
    void HideBanner() override;
    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) override;
    void DiscardInput(desktop::InputKind kind) override;
    bool RunSpecialSettings(desktop::SpecialSettingsBehaviour& settings) override;
    void ShowAbout(const std::string& title, const std::string& productLine) override;
    void EndDialog() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam);
    void OnInitDialog();
    void OnCommand(int id, int code);
    // True when the command was the program's to handle.
    bool OnSystemCommand(WPARAM command);
    void ShowSelectedPortDetails();
    HWND Control(desktop::MainControl control) const;

    HINSTANCE instance_;
    HWND dialog_ = nullptr;
    Banner banner_;
    WorkerWait workerWait_;
    ListToolTip portTip_;
    OutsideCloseRequests outsideCloseRequests_;
    // The device behind each entry of the port list, shown as the list's tooltip.
    std::vector<std::string> portDetails_;
    HCURSOR cursorBeforeWait_ = nullptr;
    // A control that lost the focus by being disabled gets it back when it is enabled again.
    HWND focusBeforeDisable_ = nullptr;
    // While the focus is held on the window: the control that had it before.
    bool holdingFocus_ = false;
    HWND focusBeforeHold_ = nullptr;
    desktop::MainDialogBehaviour behaviour_;
};

}  // namespace qr5820::winapp
