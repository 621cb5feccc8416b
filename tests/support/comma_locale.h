// A German process locale for LC_NUMERIC, whose decimal separator is a comma, for the tests that
// show numbers are read and written in the C locale whatever the process says. Where the system
// has no de_DE.UTF-8 installed, localedef makes one in the test's own folder.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/environment.h"
#include "tests/support/test_folders.h"

class CommaLocale {
  public:
    CommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        set_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || MakeAndSet();
        // The C library's own conversion now stops at a point.
        set_ = set_ && std::strtod("2.5", nullptr) == 2.0;
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when no German locale could be had (the test should then skip).
    bool InForce() const { return set_; }

  private:
    static bool MakeAndSet() {
        const std::filesystem::path folder = ProcessFolders().Root() / "locales";
        std::filesystem::create_directories(folder);
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        const int made = std::system(command.c_str());
        SetEnvironment("LOCPATH", folder.string());
        const bool set = made == 0 && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        UnsetEnvironment("LOCPATH");
        return set;
    }

    std::string previous_;
    bool set_ = false;
};
