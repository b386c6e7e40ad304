// A scratch folder for the running test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace testfolder {

// A fresh, empty folder below the system temp folder, named after `tag`, this process and the running test,
// so that tests running side by side never share one. The caller removes it.
inline std::filesystem::path FreshTestFolder(const std::string& tag) {
    // A parameterised test's name has a '/' before its case: one folder, not a folder in a folder that
    // removing the inner one would leave behind.
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testfolder
