/*
 * Watches Windows for serial ports that appear or disappear. Two sources signal a change by
 * setting one auto-reset event: a configuration-manager notification for the port interface, where
 * the system has it, and device-change broadcasts to a hidden window on its own thread. Wait
 * blocks on that event or an interrupt event. It then rescans the ports from the interface
 * registry and the DOS names, and DeviceSet turns the new list into events. The constructor
 * registers, starts the window thread, waits until it is ready and then takes the first scan.
 */
#include "platform/device_set.h"
#include "platform/device_watch.h"
#include "platform/system_ports.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <dbt.h>
#include <setupapi.h>

#include <atomic>
#include <future>
#include <thread>

namespace qr5820 {
namespace {

// GUID_DEVINTERFACE_COMPORT: the interface every serial port driver registers.
constexpr GUID kComPortInterface = {0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};
constexpr wchar_t kWindowClass[] = L"qr5820DeviceWatch";

// CM_Register_Notification is looked up at run time: a system (or wine) without it still runs the station,
// then on the device-change broadcasts alone.
using RegisterNotification = CONFIGRET(WINAPI*)(PCM_NOTIFY_FILTER, PVOID, PCM_NOTIFY_CALLBACK, PHCMNOTIFICATION);
using UnregisterNotification = CONFIGRET(WINAPI*)(HCMNOTIFICATION);

// A function of a library looked up by name; void(*)() in between is the type every pointer to a function
// converts through.
template <typename Function>
Function LibraryFunction(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

std::string Narrow(const wchar_t* text) {
    std::string narrow;
    // Only ASCII characters are kept as they are; any other becomes '?', so no code-page
    // conversion is needed.
    for (; *text; ++text) narrow.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return narrow;
}

// What the name leads to ("\Device\Serial0"): another target under the same name is another device.
std::string DosTarget(const std::string& name) {
    char target[1024];
    // The target is empty when the name is no DOS device.
    return QueryDosDeviceA(name.c_str(), target, sizeof target) ? std::string(target) : std::string();
}

SeenDevice PortSeen(const std::string& name) {
    return SeenDevice{name, DeviceSet::PortNameKey(name), DosTarget(name), true, {}};
}

// The serial ports whose drivers registered the port interface, by their PortName.
std::vector<SeenDevice> InterfacePorts() {
    std::vector<SeenDevice> ports;
    GUID guid = kComPortInterface;
    const HDEVINFO devices = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (devices == INVALID_HANDLE_VALUE) return ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        wchar_t name[64] = {};
        // The size is one wchar_t short of the buffer, so a value that fills it still ends in the
        // zeroed last character.
        DWORD size = sizeof name - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
            type == REG_SZ)
            ports.push_back(PortSeen(Narrow(name)));
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return ports;
}

// Both sources: the interface's ports and the DOS names (wine's ports and drivers without the interface).
std::vector<SeenDevice> EnumeratePorts() {
    std::vector<SeenDevice> ports = InterfacePorts();
    // A port reported by both sources is listed twice here.
    for (const std::string& name : SystemPortNames())
        if (!name.empty()) ports.push_back(PortSeen(name));
    return ports;
}

class Win32DeviceWatch final : public DeviceWatch {
public:
    Win32DeviceWatch() : changed_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
                         interrupted_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        Register();
        std::promise<void> ready;
        std::future<void> started = ready.get_future();
        // The lambda uses the local promise only up to set_value, and the constructor waits for
        // that, so the reference never outlives ready.
        window_ = std::thread([this, &ready] { RunWindow(ready); });
        started.wait();
        // The first scan fills the set, and its events are what Present reports afterwards.
        present_ = set_.Rescan(EnumeratePorts());
    }

    ~Win32DeviceWatch() override {
        // Unregistering first stops callbacks into this object before its events are closed.
        if (unregister_ && notification_) unregister_(notification_);
        // WM_QUIT ends the window thread's message loop so that join returns; when no window was
        // made, that thread has already ended.
        if (windowThread_) PostThreadMessageW(windowThread_, WM_QUIT, 0, 0);
        window_.join();
        CloseHandle(changed_);
        CloseHandle(interrupted_);
    }

    std::vector<DeviceEvent> Present() override { return present_; }

    std::vector<DeviceEvent> Wait() override {
        const HANDLE handles[2] = {changed_, interrupted_};
        for (;;) {
            const DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            // The interrupt event or a failed wait ends Wait with no events.
            if (which != WAIT_OBJECT_0) return {};
            std::vector<DeviceEvent> events = set_.Rescan(EnumeratePorts());
            // A signal that leaves the port list unchanged, as DBT_DEVNODES_CHANGED does for any
            // other device, goes back to waiting.
            if (!events.empty()) return events;
        }
    }

    // The event is auto-reset, so one interrupt ends one Wait, even a Wait that begins after this
    // call.
    void Interrupt() override { SetEvent(interrupted_); }

private:
    static DWORD CALLBACK OnNotification(HCMNOTIFICATION, PVOID self, CM_NOTIFY_ACTION, PCM_NOTIFY_EVENT_DATA, DWORD) {
        // This only sets the event, so the rescan runs on Wait's thread and not on the
        // notification's.
        SetEvent(static_cast<Win32DeviceWatch*>(self)->changed_);
        return ERROR_SUCCESS;
    }

    static LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DEVICECHANGE &&
            (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE || wParam == DBT_DEVNODES_CHANGED)) {
            // GWLP_USERDATA stays zero until RunWindow stores this, so a message that arrives
            // before then is passed on unhandled.
            auto* self = reinterpret_cast<Win32DeviceWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self) SetEvent(self->changed_);
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Register() {
        // A missing library or function leaves notification_ null, and the watch then relies on
        // the broadcasts alone.
        const HMODULE library = LoadLibraryW(L"cfgmgr32.dll");
        if (!library) return;
        const auto registerNotification = LibraryFunction<RegisterNotification>(library, "CM_Register_Notification");
        unregister_ = LibraryFunction<UnregisterNotification>(library, "CM_Unregister_Notification");
        if (!registerNotification || !unregister_) return;
        CM_NOTIFY_FILTER filter{};
        filter.cbSize = sizeof filter;
        filter.FilterType = CM_NOTIFY_FILTER_TYPE_DEVICEINTERFACE;
        filter.u.DeviceInterface.ClassGuid = kComPortInterface;
        if (registerNotification(&filter, this, OnNotification, &notification_) != CR_SUCCESS) notification_ = nullptr;
    }

    // A hidden top-level window: the device-change broadcasts for ports reach only those.
    void RunWindow(std::promise<void>& ready) {
        // The id is stored before ready is signalled, so the destructor finds it when it posts
        // WM_QUIT.
        windowThread_ = GetCurrentThreadId();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = OnMessage;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassW(&windowClass);
        const HWND window = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                            windowClass.hInstance, nullptr);
        if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ready.set_value();
        MSG message;
        while (window && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        if (window) DestroyWindow(window);
    }

    HANDLE changed_;
    HANDLE interrupted_;
    HCMNOTIFICATION notification_ = nullptr;
    UnregisterNotification unregister_ = nullptr;
    std::atomic<DWORD> windowThread_{0};
    std::thread window_;
    DeviceSet set_;  // only Wait's thread uses it after the start
    std::vector<DeviceEvent> present_;
};

}  // namespace

std::unique_ptr<DeviceWatch> WatchDevices(const std::string&, std::string&) {
    return std::make_unique<Win32DeviceWatch>();
}

}  // namespace qr5820
