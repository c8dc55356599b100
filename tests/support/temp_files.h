#pragma once
// Scratch files of a test run, and reading them back.

#include <string>
#include <vector>

namespace qr5820::test {

// A fresh file name in this test process's own temporary folder.
std::string TempPath(const std::string& name);
// The file's lines, as written so far.
std::vector<std::string> ReadLines(const std::string& path);
// The whole file as bytes.
std::vector<unsigned char> ReadBytes(const std::string& path);

}  // namespace qr5820::test
