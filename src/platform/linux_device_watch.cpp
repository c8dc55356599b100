/*
 * Implements DeviceWatch on Linux with one nonblocking inotify descriptor for folder notices and
 * one eventfd for Interrupt, both polled by Wait. Arm watches the folder when it exists, otherwise
 * the nearest existing parent, and rescans through a DeviceSet. Each notice naming an entry
 * becomes a DeviceSet::Update of that one path. A queue overflow, the folder going away, or any
 * notice from a watched parent re-arms instead. The constructor's first Arm supplies what Present
 * returns.
 */
#include "platform/device_set.h"
#include "platform/device_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace qr5820 {
namespace {

// In the folder: entries made, removed or renamed (udev makes a link under a temporary name, then renames
// it), and the folder itself going away (udev removes /dev/serial when the last adapter goes).
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// In the nearest parent that exists: anything that may be the next step towards the folder.
constexpr uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For example, "/dev/serial/by-path" gives "/dev/serial", "/dev" gives "/", and a name without
    // a slash gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

class LinuxDeviceWatch final : public DeviceWatch {
public:
    LinuxDeviceWatch(std::string folder, int notices, int wake)
        : folder_(WithoutTrailingSlashes(std::move(folder))), notices_(notices), wake_(wake) {
        // The first Arm compares against an empty set, so every entry present comes out as Arrived
        // or Ignored.
        present_ = Arm();
    }

    ~LinuxDeviceWatch() override {
        // Closing the inotify descriptor also drops its watch.
        close(notices_);
        close(wake_);
    }

    std::vector<DeviceEvent> Present() override { return present_; }

    std::vector<DeviceEvent> Wait() override {
        for (;;) {
            pollfd fds[2] = {{notices_, POLLIN, 0}, {wake_, POLLIN, 0}};
            // Waits with no timeout. A signal retries; any other poll error ends the Wait with no
            // events.
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return {};
            }
            if (fds[1].revents != 0) {
                uint64_t count = 0;
                // Reading an eventfd returns and zeroes its counter, so several Interrupts made
                // before one Wait end only that Wait.
                [[maybe_unused]] ssize_t drained = read(wake_, &count, sizeof count);
                return {};
            }
            std::vector<DeviceEvent> events = ReadNotices();
            // Notices that change nothing, such as those for hidden names, go back to waiting.
            if (!events.empty()) return events;
        }
    }

    void Interrupt() override {
        const uint64_t one = 1;
        // Adds one to the eventfd counter, which makes it readable for poll.
        [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
    }

private:
    // Watches the folder and looks at all of it, or, while it does not exist, the nearest parent that does.
    std::vector<DeviceEvent> Arm() {
        // Only one watch is held at a time. Notices still queued for the removed watch carry its
        // old number and are dropped in Handle.
        if (watch_ >= 0) inotify_rm_watch(notices_, watch_);
        watch_ = inotify_add_watch(notices_, folder_.c_str(), kFolderEvents);
        watchingFolder_ = watch_ >= 0;
        if (watchingFolder_) return set_.Rescan(LookAtAll());
        // Read here, before the parent loop, whose inotify calls may change errno.
        const bool missing = errno == ENOENT;
        // Walks up until a watch succeeds, stopping at the root or at the relative start ".".
        for (std::string parent = ParentOf(folder_); watch_ < 0; parent = ParentOf(parent)) {
            watch_ = inotify_add_watch(notices_, parent.c_str(), kParentEvents);
            if (parent == "/" || parent == ".") break;
        }
        // The folder may have appeared before the parent was watched.
        if (missing && access(folder_.c_str(), F_OK) == 0) return Arm();
        // Not watching the folder means no entries, so every known device is reported as Left.
        return set_.Rescan({});
    }

    std::vector<DeviceEvent> ReadNotices() {
        std::vector<DeviceEvent> events;
        alignas(inotify_event) std::array<char, 8192> buffer;
        for (;;) {
            const ssize_t got = read(notices_, buffer.data(), buffer.size());
            // The descriptor is nonblocking, so this loop ends once the queue is empty or a read
            // fails.
            if (got <= 0) return events;
            for (ssize_t offset = 0; offset < got;) {
                const auto* notice = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
                // Each record is the fixed header followed by len bytes of padded name.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
                std::vector<DeviceEvent> more = Handle(*notice);
                events.insert(events.end(), more.begin(), more.end());
            }
        }
    }

    std::vector<DeviceEvent> Handle(const inotify_event& notice) {
        if ((notice.mask & IN_Q_OVERFLOW) != 0) return Arm();  // notices were lost: look at everything
        if (notice.wd != watch_) return {};                     // of a watch given up already
        // While only a parent is watched, any notice there may be a step towards the folder, so
        // re-arming checks again.
        if (!watchingFolder_ || (notice.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) return Arm();
        const std::string name = notice.len > 0 ? std::string(notice.name) : std::string();
        // Hidden names are udev's links on their way into place.
        if (name.empty() || name[0] == '.') return {};
        // The full path is the key, matching the key that LookAt and LookAtAll give.
        return set_.Update(folder_ + "/" + name, LookAt(name));
    }

    std::optional<SeenDevice> LookAt(const std::string& name) const {
        const std::string path = folder_ + "/" + name;
        struct stat entry {};
        // The entry no longer exists, so the device is gone.
        if (lstat(path.c_str(), &entry) != 0) return std::nullopt;
        SeenDevice seen{path, path, {}, false, {}};
        struct stat target {};
        if (stat(path.c_str(), &target) != 0) {
            seen.why = "a link to nothing";
        } else if (S_ISCHR(target.st_mode)) {
            seen.serial = true;
            // The device numbers are the identity, so a link re-pointed at another device under
            // the same name leaves and arrives again.
            seen.identity = std::to_string(major(target.st_rdev)) + ":" + std::to_string(minor(target.st_rdev));
        } else {
            seen.why = "not a serial device";
        }
        return seen;
    }

    std::vector<SeenDevice> LookAtAll() const {
        std::vector<SeenDevice> all;
        DIR* folder = opendir(folder_.c_str());
        if (!folder) return all;
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.') continue;
            if (const auto seen = LookAt(entry->d_name)) all.push_back(*seen);
        }
        closedir(folder);
        // Sorted by path, so the first look and every rescan report in a stable order.
        std::sort(all.begin(), all.end(), [](const SeenDevice& a, const SeenDevice& b) { return a.path < b.path; });
        return all;
    }

    std::string folder_;
    int notices_;
    int wake_;
    int watch_ = -1;
    bool watchingFolder_ = false;
    DeviceSet set_;
    std::vector<DeviceEvent> present_;
};

}  // namespace

std::unique_ptr<DeviceWatch> WatchDevices(const std::string& where, std::string& error) {
    struct stat folder {};
    // A missing folder is allowed, and Arm then watches a parent. Only an existing path that is
    // not a folder is refused.
    if (stat(where.c_str(), &folder) == 0 && !S_ISDIR(folder.st_mode)) {
        error = "not a folder";
        return nullptr;
    }
    const int notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (notices < 0 || wake < 0) {
        error = std::strerror(errno);
        // Whichever descriptor did open is closed when the other fails.
        if (notices >= 0) close(notices);
        if (wake >= 0) close(wake);
        return nullptr;
    }
    return std::make_unique<LinuxDeviceWatch>(where, notices, wake);
}

}  // namespace qr5820
