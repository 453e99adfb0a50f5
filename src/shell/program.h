#pragma once

// The program's start: the splash window, the data module on the start-up
// company, the exception handler, the main window, then the message loop. A
// company that cannot be opened ends the start with its message instead.

#include <string>

#include "shell/data_root.h"

namespace norvik {

struct TShellServices;

struct TProgramOptions {
  TDataRootPlaces Places;
  // Run the message loop until the main window closes; off, the start ends
  // once the main window has shown (tests, screenshots).
  bool RunLoop = true;
  // Paints the shown main window into this PNG file.
  std::string ScreenshotFile;
};

// 0 after a normal end, 1 when the company could not be opened. Needs the
// QApplication and the program's Application.
int RunProgram(const TProgramOptions& Options, TShellServices& Services);

}  // namespace norvik
