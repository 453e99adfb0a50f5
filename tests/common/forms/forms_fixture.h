#pragma once

// Tests of the shared utilities' Qt parts change the program-wide settings and
// the dictionary; this fixture gives each case the application objects, a
// scripted message answerer, and puts settings and code page back afterwards.

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "platform/core/code_page.h"
#include "platform/ui/message_service.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

class FormsTest : public ::testing::Test {
 protected:
  FormsTest() : saved_(ProgramSettings()), codePage_(CurrentCodePage()) { EnsureTestApplication(); }
  ~FormsTest() override {
    ProcessEvents();
    ProgramSettings() = saved_;
    SetCurrentCodePage(codePage_);
  }

  TProgramSettings& Settings() { return ProgramSettings(); }
  TScriptedAnswerer answers;

 private:
  TProgramSettings saved_;
  CodePageId codePage_;
};

}  // namespace norvik::test
