#pragma once
// A fixture for tests of document commands and exchange formats: a scratch
// folder that is also the settings folder, fresh application state and a
// scripted user.
#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "doc/AppState.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo::test {

class DocumentTest : public ::testing::Test {
protected:
    oAppState app_;
    void SetUp() override { ReadSettings(app_.settings); }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = tmp_.File(name);
        basetest::WriteBytes(path, content);
        return path;
    }

    basetest::TempDir tmp_;
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", tmp_.Path() + "/config"};
    ScriptedUi ui_;
};

}  // namespace kuvo::test
