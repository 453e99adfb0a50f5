#pragma once

// Every case of the shell's suite runs inside the program's own Qt
// application (the one whose event dispatch catches exceptions), with the
// program-wide settings and a scripted message answerer put back afterwards.

#include <gtest/gtest.h>

#include <QApplication>

#include "common/program_settings.h"
#include "platform/ui/message_service.h"
#include "shell/exception_handler.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

inline void EnsureShellApplication() {
  static int argc = 1;
  static char name[] = "norvik_shell_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) {
    static TShellApplication* app = new TShellApplication(argc, argv);
    (void)app;
  }
  EnsureTestApplication();
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : saved_(ProgramSettings()) { EnsureShellApplication(); }
  ~ShellTest() override {
    ProcessEvents();
    ProgramSettings() = saved_;
  }
  TProgramSettings& Settings() { return ProgramSettings(); }
  TScriptedAnswerer answers;

 private:
  TProgramSettings saved_;
};

}  // namespace norvik::test
