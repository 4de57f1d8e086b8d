// A clean process-wide language state for each test: a private HOME (so no developer's
// debug settings file is seen), the locale variables under the test's control and the
// install log in a temporary file.
#pragma once

#include "app/ILog.h"
#include "lang/Language.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLanguageForTesting();
        GetLog()->Init(std::filesystem::path(logPath).wstring());
    }
    // The log must not recreate the removed temporary folder on a later write.
    void TearDown() override { GetLog()->Init(L""); }

    std::string Log() const { return testsupport::ReadFile(logPath); }
    void WriteDebugSettings(const std::string& body) {
        testsupport::WriteFile(home / "Documents/QelDebugConfig.ini", body);
    }

    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv{"HOME", home.Path()};
    testsupport::ScopedEnv configEnv{"XDG_CONFIG_HOME", home / ".config"};
    testsupport::ScopedEnv lcAll{"LC_ALL", ""};
    testsupport::ScopedEnv lcMessages{"LC_MESSAGES", ""};
    testsupport::ScopedEnv lang{"LANG", "en_US.UTF-8"};
    std::string logPath = home / "install.log";
};
