/*
 * Does the workstation work behind the forms: choosing printer, copies and paper, copying and
 * deleting files by mask, handing documents to the desktop, playing sounds and painting bitmaps.
 * Printer and sound calls go through a pointer in an install slot, which holds the built-in Qt
 * version until a scope swaps it. Printer set-up writes into the shared report printer settings
 * step by step, and a part page adds its form to the printer named there, so the name has to be
 * stored first. The mask functions share one folder walk that converts names to program text
 * before matching.
 */
#include "common/forms/system_helpers.h"

#include <unistd.h>

#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/code_page.h"
#include "platform/core/exceptions.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/std_controls.h"

namespace fs = std::filesystem;

namespace norvik {

namespace {

// Qt's printers; paper forms live with the report printer, so they are kept
// here per printer for the run.
class QtPrinterSystem : public TPrinterSystem {
 public:
  std::vector<std::string> PrinterEntries() override {
    std::vector<std::string> entries;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
      entries.push_back(FromQString(name));
    }
    return entries;
  }
  std::string DefaultPrinter() override { return FromQString(QPrinterInfo::defaultPrinterName()); }
  TAddFormResult AddForm(const std::string& Printer, const std::string& FormName, int /*Width*/,
                         int /*Height*/) override {
    // The first call for a printer and form gives Added, a repeat gives Exists. The sizes are not
    // kept, and the printer name is not checked.
    return forms_[Printer].insert(FormName).second ? TAddFormResult::Added : TAddFormResult::Exists;
  }

 private:
  std::map<std::string, std::set<std::string>> forms_;
};

class QtSoundOutput : public TSoundOutput {
 public:
  void Beep() override { QApplication::beep(); }
  // Wave files play through the sound server's player when the machine has an
  // audio device; elsewhere they stay silent.
  void PlayWave(const std::string& FileName, TSoundMode Mode) override {
    const QString file = ToQString(FileName);
    if (!QFileInfo(file).isFile() || !fs::exists("/dev/snd")) return;
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (player.isEmpty()) return;
    const QStringList arguments{QStringLiteral("-q"), file};
    // Async returns at once and leaves the player running; Sync holds the calling thread until it
    // ends. The file is a separate argument, so blanks need no quotes.
    if (Mode == TSoundMode::Async) {
      QProcess::startDetached(player, arguments);
    } else {
      QProcess::execute(player, arguments);
    }
  }
};

// A part page: the paper size word, its form name and its fraction.
struct PartPage {
  const char* paperSize;
  const char* formName;
  // Share of the letter length; it must not be 0, which ufSetupPrinter reads as no match.
  double fraction;
};
constexpr PartPage kPartPages[] = {
    {"1/4-PAGE", "OneQuarterPage", 0.25},
    {"HALF-PAGE", "HalfPage", 0.5},
    {"3/4-PAGE", "ThreeQuarterPage", 0.75},
};

const char* const kResetNotice = "\r\rReset to the default printer.";

// Reports the problem and falls back to the default printer, one copy and
// full pages.
bool ResetToDefaultPrinter(const std::string& problem) {
  ShowMessage(problem + kResetNotice);
  TQRPrinterSettings& printer = QRPrinter();
  printer.PrinterName = PrinterSystem().DefaultPrinter();
  printer.Copies = 1;
  printer.PageFraction = 1.0;
  return false;
}

// Folder texts may end with "/" or "\"; both separate.
fs::path FolderPath(const std::string& folder) {
  // Converted before the replacement: in UTF-8 no byte of a longer character equals a backslash,
  // while in some code pages a second byte can.
  std::string text = CodePageToUtf8(folder);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return fs::path(text);
}

bool MaskStaysInFolder(const std::string& mask) {
  return mask.find('/') == std::string::npos && mask.find('\\') == std::string::npos &&
         mask.find("..") == std::string::npos;
}

// tolower is undefined for negative values other than EOF, and a code-page letter above 127 is
// negative where char is signed, hence the cast.
char Fold(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Matches byte by byte through recursion: a star tries every length from none to the whole rest, a
// question mark takes exactly one byte. "ab.txt" against "*.t?t" fails with 0 and 1 bytes skipped
// and succeeds with 2, when ".txt" meets ".t?t".
bool Matches(std::string_view name, std::string_view mask) {
  if (mask.empty()) return name.empty();
  if (mask.front() == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (Matches(name.substr(skip), mask.substr(1))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (mask.front() != '?' && Fold(mask.front()) != Fold(name.front())) return false;
  return Matches(name.substr(1), mask.substr(1));
}

// Calls visit with every entry directly in folder and its name as program text.
template <class Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
  // With the error_code forms a missing or unreadable folder gives no entries instead of an
  // exception, and a failing step ends the walk early.
  std::error_code error;
  for (fs::directory_iterator it(FolderPath(folder), error), end; !error && it != end;
       it.increment(error)) {
    visit(*it, Utf8ToCodePage(it->path().filename().string()));
  }
}

// The regular files directly in folder whose names match the mask.
std::vector<fs::path> MatchingFiles(const std::string& folder, const std::string& mask) {
  // Paths are gathered first and used after the walk, so copying or deleting does not change a
  // folder while it is being read.
  std::vector<fs::path> files;
  if (!MaskStaysInFolder(mask)) return files;
  ForEachEntry(folder, [&](const fs::directory_entry& entry, const std::string& name) {
    std::error_code error;
    if (entry.is_regular_file(error) && MatchesFileMask(name, mask)) files.push_back(entry.path());
  });
  return files;
}

// The name of the sub-folder of folder called name, found without regard to
// case; empty when there is none.
std::string FolderNamed(const std::string& folder, const std::string& name) {
  std::string found;
  ForEachEntry(folder, [&](const fs::directory_entry& entry, const std::string& entryName) {
    std::error_code error;
    if (found.empty() && entry.is_directory(error) &&
        UpperCaseText(entryName) == UpperCaseText(name)) {
      found = entryName;
    }
  });
  return found;
}

}  // namespace

// Hands out the pointer by reference so a scope can read the old one and store the new one. The
// local statics are built on first use, so start-up code elsewhere can call this too. Nested
// scopes must end in reverse order, as each puts back the pointer it found.
template <>
TPrinterSystem*& TInstallScope<TPrinterSystem>::Slot() {
  static QtPrinterSystem qtPrinters;
  static TPrinterSystem* installed = &qtPrinters;
  return installed;
}

template <>
TSoundOutput*& TInstallScope<TSoundOutput>::Slot() {
  static QtSoundOutput qtSound;
  static TSoundOutput* installed = &qtSound;
  return installed;
}

TPrinterSystem& PrinterSystem() {
  return *TInstallScope<TPrinterSystem>::Slot();
}

// Settings are stored as each check passes. A failed check, or a std::exception from the calls,
// ends in ResetToDefaultPrinter, which overwrites name, copies and fraction, so no half-made
// choice stays.
bool ufSetupPrinter(const std::string& PrinterName, const std::string& PaperSize, int Copies) {
  try {
    if (PrinterName.empty()) return ResetToDefaultPrinter("Printer name parameter is empty...");
    const TStringList printers = ufGetPrinterList();
    const int index = printers.IndexOf(PrinterName);
    if (index < 0) return ResetToDefaultPrinter("Printer name is not valid...");
    TQRPrinterSettings& printer = QRPrinter();
    printer.PrinterName = printers.Strings(index);
    if (Copies < 1) return ResetToDefaultPrinter("Number of copies is not valid...");
    printer.Copies = Copies;

    const std::string paper = UpperCaseText(ufTrimStr(PaperSize));
    double fraction = 0;
    for (const PartPage& part : kPartPages) {
      if (paper != part.paperSize) continue;
      // The form goes to the printer stored above, so PrinterName must be set before this loop. "
      // half-page " becomes "HALF-PAGE", adds HalfPage and leaves fraction at 0.5.
      upSetPaperForm(part.formName, part.fraction);
      fraction = part.fraction;
    }
    if (paper == "FULL-PAGE" || paper == "DEFAULT" || paper == "LETTER") fraction = 1.0;
    // Tested before the unknown-size check, since an empty text also leaves fraction at 0 and
    // would get that message instead.
    if (paper.empty()) return ResetToDefaultPrinter("Paper size parameter is empty...");
    if (fraction == 0) {
      return ResetToDefaultPrinter("Paper size: [ " + paper + " ] is not defined yet...");
    }
    printer.PageFraction = fraction;
    return true;
  } catch (const std::exception&) {
    return ResetToDefaultPrinter("[ " + PrinterName + " ] is not a valid printer...");
  }
}

void upSetPaperForm(const std::string& FormName, double PageFraction) {
  // Tenths of a millimetre: fraction x 11 inches, half to even; 8.5 inches wide.
  const auto length = static_cast<int>(std::nearbyint(PageFraction * 11.0 * 254.0));
  upAddPrinterForm(FormName, 2159, length);
}

void upAddPrinterForm(const std::string& FormName, int Width, int Height) {
  std::string printer = QRPrinter().PrinterName;
  if (printer.empty()) printer = PrinterSystem().DefaultPrinter();
  switch (PrinterSystem().AddForm(printer, FormName, Width, Height)) {
    case TAddFormResult::Added:
    case TAddFormResult::Exists:
      return;
    case TAddFormResult::NoPrinter:
      throw Exception("Failed to open printer!");
    case TAddFormResult::AccessDenied:
      throw Exception("Error: Access is denied");
    case TAddFormResult::NotSupported:
      throw Exception("Error: This function is not supported on this system");
  }
  throw Exception("Error: Unknown error!");
}

std::string ufPrinterName(const std::string& PrinterEntry) {
  const std::size_t on = PrinterEntry.find(" on ");
  return ufTrimStr(on == std::string::npos ? PrinterEntry : PrinterEntry.substr(0, on));
}

TStringList ufGetPrinterList() {
  TStringList list;
  for (const std::string& entry : PrinterSystem().PrinterEntries()) list.Add(ufPrinterName(entry));
  return list;
}

std::string ufDataRootFile(const std::string& Name) {
  std::string root = ProgramSettings().gExeDir;
  if (!root.empty() && root.back() != '/') root += '/';
  return root + Name;
}

std::string ufGetComputerName() {
  // The zeroed array and the byte held back keep the text terminated even when gethostname cuts a
  // long name without an end mark.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

bool MatchesFileMask(const std::string& FileName, const std::string& Mask) {
  // "*.*" takes names without an extension too, as the file search did.
  if (Mask == "*.*") return true;
  return Matches(FileName, Mask);
}

void upCopyFiles(const std::string& Mask, const std::string& SourceFolder,
                 const std::string& DestinationFolder, TExistingFile Existing) {
  const fs::path destination = FolderPath(DestinationFolder);
  const auto option = Existing == TExistingFile::Keep ? fs::copy_options::skip_existing
                                                      : fs::copy_options::overwrite_existing;
  for (const fs::path& file : MatchingFiles(SourceFolder, Mask)) {
    std::error_code error;
    // The error is per file and dropped, so one failure does not stop the rest. A missing
    // destination folder is not created, and then nothing is copied.
    fs::copy_file(file, destination / file.filename(), option, error);
  }
}

void upDeleteFiles(const std::string& Folder, const std::string& Mask) {
  for (const fs::path& file : MatchingFiles(Folder, Mask)) {
    std::error_code error;
    fs::remove(file, error);
  }
}

bool ufIsValidDrive(const std::string& RootPath) {
  std::error_code error;
  return fs::is_directory(FolderPath(RootPath), error);
}

bool ufExecuteFile(const std::string& FileName, const std::string& /*Parameters*/,
                   const std::string& /*Directory*/) {
  try {
    // fromUserInput turns an absolute path into a file address and a bare host name into a web
    // address, so one argument serves both.
    const QUrl url = QUrl::fromUserInput(ToQString(FileName.substr(0, 255)));
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
  } catch (const std::exception& e) {
    MessageDlg(e.what(), mtError, {mbOK}, 0);
    return false;
  }
}

TSoundOutput& SoundOutput() {
  return *TInstallScope<TSoundOutput>::Slot();
}

void upBeep() {
  SoundOutput().Beep();
}

void upPlaySound(const std::string& FileName, TSoundMode Mode) {
  SoundOutput().PlayWave(FileName.substr(0, 255), Mode);
}

void upDrawTransparent(TCanvas& Canvas, int X, int Y, const QImage& Bitmap,
                       TColor TransparentColor) {
  QPainter* painter = Canvas.Painter();
  // upPaintImage relies on this: a bitmap that did not load leaves just the background.
  if (painter == nullptr || Bitmap.isNull()) return;
  QPixmap pixmap = QPixmap::fromImage(Bitmap);
  // Pixels of the given colour become holes in the mask. The comparison has no tolerance, so a
  // shade one step off is still drawn.
  pixmap.setMask(QBitmap::fromImage(
      Bitmap.createMaskFromColor(ToQColor(TransparentColor).rgb(), Qt::MaskInColor)));
  painter->drawPixmap(X, Y, pixmap);
}

void upPaintImage(TImage* Image, const std::string& FileName, TColor BackColor,
                  TColor TransparentColor) {
  const std::string folder = FolderNamed(ufDataRootFile(""), "bmp");
  const QImage bitmap(ToQString(folder.empty() ? ufDataRootFile(FileName)
                                               : ufDataRootFile(folder + "/" + FileName)));
  // At least 1 x 1, since a zero size gives a null image that no painter can open.
  QImage picture(std::max(1, Image->Width()), std::max(1, Image->Height()), QImage::Format_RGB32);
  picture.fill(ToQColor(BackColor));
  QPainter painter(&picture);
  TCanvas canvas;
  canvas.Attach(&painter);
  upDrawTransparent(canvas, 0, 0, bitmap, TransparentColor);
  // The canvas lets go of the painter before it ends, and the painter ends before the picture is
  // converted.
  canvas.Attach(nullptr);
  painter.end();
  Image->setPixmap(QPixmap::fromImage(picture));
}

QPoint ufTextExtent(const std::string& Text, const TCanvas& Canvas) {
  return {Canvas.TextWidth(Text + "A"), Canvas.TextHeight(Text)};
}

}  // namespace norvik
