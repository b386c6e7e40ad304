// A scratch folder for the running test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testfolder {

// A fresh, empty folder below the system temp folder, named after `tag`, this process and the running test,
// so that tests running side by side never share one. The caller removes it.
inline std::filesystem::path FreshTestFolder(const std::string& tag) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (tag + "-" + std::to_string(::getpid()) + "-" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testfolder
