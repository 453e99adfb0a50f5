#pragma once

// The main window of a form test over a company, made when first used, and
// what the form tests do through it: run a menu command and find the form it
// opened, and paint a form into a PNG file named for the screen's size when
// NORVIK_SCREENSHOT_DIR names a folder. Header only: it needs the shell,
// which the support library does not link.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/application.h"
#include "shell/main_window.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

// Main, made over DataModule and Services when still null; maximized to the
// screen when screenshots are taken.
template <class DataModuleType>
TfrmMain& ufTestMainWindow(TfrmMain*& Main, DataModuleType& DataModule, TShellServices& Services) {
  if (Main == nullptr) {
    Application->CreateForm(Main, DataModule, Services);
    if (std::getenv("NORVIK_SCREENSHOT_DIR") != nullptr) {
      Main->SetBounds(0, 0, Screen->Width(), Screen->Height());
      Main->SetWindowState(wsMaximized);
    }
    Main->Show();
    ProcessEvents();
  }
  return *Main;
}

// Frees Main when it was made.
inline void upFreeTestMainWindow(TfrmMain*& Main) {
  if (Main != nullptr) Main->Free();
  Main = nullptr;
  ProcessEvents();
}

// Runs the menu command and gives the child form FormName it opened (null
// when none of that class is open).
template <class Form>
Form* ufOpenFromMenu(TfrmMain& Main, const char* Command, const char* FormName) {
  Main.upButtonClick(Main.MenuItem(Command));
  ProcessEvents();
  return dynamic_cast<Form*>(Main.ChildForm(FormName));
}

// Paints Form's window into <NORVIK_SCREENSHOT_DIR>/<Name>-<width>x<height>.png
// (the screen's size; <Name>.png without WithScreenSize).
inline void upScreenshotForm(TForm* Form, const std::string& Name, bool WithScreenSize = true) {
  const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
  if (folder == nullptr) return;
  std::filesystem::create_directories(folder);
  const std::string size =
      WithScreenSize ? "-" + std::to_string(Screen->Width()) + "x" + std::to_string(Screen->Height()) : "";
  EXPECT_TRUE(SaveScreenshot(Form->BoundsWidget()->window(),
                             (std::filesystem::path(folder) / (Name + size + ".png")).string()));
}

}  // namespace norvik::test
