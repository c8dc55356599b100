#pragma once
// history_test_helper run as a second process (see history_test_helper.cpp for what it does).

#include <string>
#include <vector>

namespace qr5820::test {

class HelperProcess {
public:
    explicit HelperProcess(const std::vector<std::string>& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Waits for it to end; its standard output so far is in output().
    void Wait();
    int pid() const { return pid_; }
    bool exitedWith(int status) const;
    bool killedBy(int signal) const;
    const std::string& output() const { return output_; }

private:
    int pid_ = -1;
    int outputFd_ = -1;
    int status_ = -1;
    std::string output_;
};

}  // namespace qr5820::test
