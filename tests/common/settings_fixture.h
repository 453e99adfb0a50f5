#pragma once

// Tests change the program-wide settings; this fixture puts them back, with
// the installation's code page, after every case.

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "platform/core/code_page.h"

namespace norvik::test {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  ProgramSettingsTest() : saved_(ProgramSettings()), codePage_(CurrentCodePage()) {}
  ~ProgramSettingsTest() override {
    ProgramSettings() = saved_;
    SetCurrentCodePage(codePage_);
  }

  TProgramSettings& Settings() { return ProgramSettings(); }

 private:
  TProgramSettings saved_;
  CodePageId codePage_;
};

}  // namespace norvik::test
