#pragma once

// Operating-system helpers: the printer, copies and paper of the next report
// (part pages as paper forms on the report printer), the printer list, the
// computer name, copying and deleting files by mask, opening a document or
// address with the desktop's program, sounds and text extents.
//
// Printers and sounds go through small replaceable interfaces, so tests give
// a fixed printer list and count the sounds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/string_list.h"
#include "platform/ui/ui_types.h"

class QImage;
class QPoint;

namespace norvik {

class TCanvas;
class TImage;

// ---- Printers -------------------------------------------------------------------------

// Result of adding a paper form to a printer.
enum class TAddFormResult : std::uint8_t {
  Added,
  Exists,
  NoPrinter,  // the printer cannot be opened
  AccessDenied,
  NotSupported,
};

// The printers of this workstation and their paper forms.
class TPrinterSystem {
 public:
  virtual ~TPrinterSystem() = default;
  // Installed printers as the list shows them ("Name on Port" or "Name").
  virtual std::vector<std::string> PrinterEntries() = 0;
  // The default printer's name; empty when there is none.
  virtual std::string DefaultPrinter() = 0;
  // Adds a paper form (sizes in tenths of a millimetre) to the printer.
  virtual TAddFormResult AddForm(const std::string& Printer, const std::string& FormName, int Width,
                                 int Height) = 0;
};

// The printer system in use: Qt's printers, unless a test installed another.
TPrinterSystem& PrinterSystem();

// Installs a replacement of one of the system interfaces below (a printer
// system, a sound output) for its lifetime, and puts the previous one back.
template <class T>
class TInstallScope {
 public:
  explicit TInstallScope(T& Replacement) : previous_(Slot()) { Slot() = &Replacement; }
  ~TInstallScope() { Slot() = previous_; }
  TInstallScope(const TInstallScope&) = delete;
  TInstallScope& operator=(const TInstallScope&) = delete;

  // Where the one in use is kept.
  static T*& Slot();

 private:
  T* previous_;
};

template <>
TPrinterSystem*& TInstallScope<TPrinterSystem>::Slot();
using TPrinterSystemScope = TInstallScope<TPrinterSystem>;

// Selects printer, copies and paper size ("1/4-PAGE", "HALF-PAGE",
// "3/4-PAGE", "FULL-PAGE", "DEFAULT", "LETTER"; any case, blanks around
// ignored) on the report printer. A problem is reported, the default printer
// with one copy and full pages is selected, and the result is false.
bool ufSetupPrinter(const std::string& PrinterName, const std::string& PaperSize, int Copies);
// Makes the current printer use letter-width paper of a fraction of the
// letter length: adds the form FormName to it.
void upSetPaperForm(const std::string& FormName, double PageFraction);
// Adds a paper form to the current printer; a form that exists already is
// not an error, any other failure raises "Error: " + the reason.
void upAddPrinterForm(const std::string& FormName, int Width, int Height);
// The entry cut before its first " on " (the port), trimmed.
std::string ufPrinterName(const std::string& PrinterEntry);
// ufPrinterName of every installed printer, in the system's order.
TStringList ufGetPrinterList();

// ---- Workstation, files and shell ------------------------------------------------------

// Name below the data root (gExeDir, a separator added when missing).
std::string ufDataRootFile(const std::string& Name);
// The computer's name; empty when it cannot be had.
std::string ufGetComputerName();

enum class TExistingFile : std::uint8_t { Overwrite, Keep };

// Copies every file of SourceFolder matching Mask into DestinationFolder
// under the same name. Masks use * and ?, without regard to case, and never
// reach outside the folder: a mask with a path separator or ".." matches
// nothing. Failures of single files are not reported.
void upCopyFiles(const std::string& Mask, const std::string& SourceFolder,
                 const std::string& DestinationFolder, TExistingFile Existing);
// Deletes every file of Folder matching Mask (sub-folders stay).
void upDeleteFiles(const std::string& Folder, const std::string& Mask);
// True when RootPath is an existing folder.
bool ufIsValidDrive(const std::string& RootPath);
// Whether a text matches a file mask (exposed for the file helpers' users).
bool MatchesFileMask(const std::string& FileName, const std::string& Mask);

// Opens FileName (a file, a web address or "MailTo:" + an address) with the
// desktop's program for it; an exception is shown with its own text. Nothing
// is run as a command: Parameters and Directory only pass to a program the
// desktop chooses, so they are not used. True when the desktop took it.
bool ufExecuteFile(const std::string& FileName, const std::string& Parameters,
                   const std::string& Directory);

// ---- Sounds -----------------------------------------------------------------------------

enum class TSoundMode : std::uint8_t { Sync, Async };

// Where sounds go: the system beep and wave files.
class TSoundOutput {
 public:
  virtual ~TSoundOutput() = default;
  virtual void Beep() = 0;
  // Plays a wave file; silent where there is no audio device.
  virtual void PlayWave(const std::string& FileName, TSoundMode Mode) = 0;
};

TSoundOutput& SoundOutput();

template <>
TSoundOutput*& TInstallScope<TSoundOutput>::Slot();
using TSoundOutputScope = TInstallScope<TSoundOutput>;

// The information beep.
void upBeep();
// Plays a wave file (names up to 255 characters).
void upPlaySound(const std::string& FileName, TSoundMode Mode);

// ---- Drawing ----------------------------------------------------------------------------

// Draws Bitmap at (X, Y) on a canvas that is painting; pixels of exactly
// TransparentColor leave the canvas as it was.
void upDrawTransparent(TCanvas& Canvas, int X, int Y, const QImage& Bitmap,
                       TColor TransparentColor);
// Fills the image with BackColor and draws the bitmap <data root>bmp/FileName
// (<data root>FileName without a "bmp" folder) on it with upDrawTransparent.
void upPaintImage(TImage* Image, const std::string& FileName, TColor BackColor,
                  TColor TransparentColor);
// (width of Text + "A", height of Text) on Canvas.
QPoint ufTextExtent(const std::string& Text, const TCanvas& Canvas);

}  // namespace norvik
