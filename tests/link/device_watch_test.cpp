// The folder watch as a bench uses it: links that appear and go in a folder, what is no serial device, and a
// folder that does not exist yet or goes away (udev removes /dev/serial with the last adapter).

#include "device_event_print.h"
#include "platform/device_watch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <thread>

namespace qr5820 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DeviceWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/device_watch_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::unique_ptr<DeviceWatch> Watch(const std::string& folder) {
        std::string error;
        auto watch = WatchDevices(folder, error);
        EXPECT_TRUE(watch) << error;
        return watch;
    }

    // The events of Wait() until `count` have come; fewer when nothing more comes within a generous limit.
    static std::vector<DeviceEvent> Collect(DeviceWatch& watch, size_t count) {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread guard([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, 10s, [&] { return finished; })) watch.Interrupt();
        });
        std::vector<DeviceEvent> events;
        while (events.size() < count) {
            const std::vector<DeviceEvent> more = watch.Wait();
            if (more.empty()) break;
            events.insert(events.end(), more.begin(), more.end());
        }
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_one();
        guard.join();
        return events;
    }

    std::string root_;
};

DeviceEvent Arrived(const std::string& path) { return {DeviceChange::Arrived, path, {}}; }
DeviceEvent Left(const std::string& path) { return {DeviceChange::Left, path, {}}; }
DeviceEvent Ignored(const std::string& path, const std::string& why) { return {DeviceChange::Ignored, path, why}; }

TEST_F(DeviceWatchTest, LinksComeAndGoAndWhatIsNoSerialDeviceIsIgnored) {
    const std::string slots = root_ + "/slots";
    fs::create_directory(slots);
    fs::create_symlink("/dev/null", slots + "/present");
    std::ofstream(slots + "/notes.txt") << "not a device\n";
    auto watch = Watch(slots);
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->Present(),
              (std::vector{Ignored(slots + "/notes.txt", "not a serial device"), Arrived(slots + "/present")}));

    // As udev does it: a hidden name first, renamed into place; only the final name is a slot.
    fs::create_symlink("/dev/zero", slots + "/.port1.tmp");
    fs::rename(slots + "/.port1.tmp", slots + "/port1");
    EXPECT_EQ(Collect(*watch, 1), std::vector{Arrived(slots + "/port1")});

    fs::create_symlink(root_ + "/nothing", slots + "/dangling");
    EXPECT_EQ(Collect(*watch, 1), std::vector{Ignored(slots + "/dangling", "a link to nothing")});

    fs::remove(slots + "/port1");
    EXPECT_EQ(Collect(*watch, 1), std::vector{Left(slots + "/port1")});
}

TEST_F(DeviceWatchTest, FolderThatAppearsLaterAndGoesAway) {
    const std::string slots = root_ + "/serial/by-path";
    auto watch = Watch(slots);
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->Present().empty());

    fs::create_directories(slots);
    fs::create_symlink("/dev/null", slots + "/port1");
    EXPECT_EQ(Collect(*watch, 1), std::vector{Arrived(slots + "/port1")});

    // udev removes the folder with the last adapter; the slot leaves, and the folder may come back.
    fs::remove_all(root_ + "/serial");
    EXPECT_EQ(Collect(*watch, 1), std::vector{Left(slots + "/port1")});
    fs::create_directories(slots);
    fs::create_symlink("/dev/zero", slots + "/port2");
    EXPECT_EQ(Collect(*watch, 1), std::vector{Arrived(slots + "/port2")});
}

TEST_F(DeviceWatchTest, InterruptEndsAWaitWithNothing) {
    auto watch = Watch(root_);
    ASSERT_TRUE(watch);
    std::thread interrupter([&] { watch->Interrupt(); });
    EXPECT_TRUE(watch->Wait().empty());
    interrupter.join();
}

TEST_F(DeviceWatchTest, FileInPlaceOfTheFolderIsRefused) {
    std::ofstream(root_ + "/file") << "x";
    std::string error;
    EXPECT_FALSE(WatchDevices(root_ + "/file", error));
    EXPECT_EQ(error, "not a folder");
}

}  // namespace
}  // namespace qr5820
