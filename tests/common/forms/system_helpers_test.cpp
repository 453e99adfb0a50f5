// Printer set-up over a fixed printer list, part pages through the report
// layer, copying and deleting by mask, shell open and sounds.

#include "common/forms/system_helpers.h"

#include <QDesktopServices>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>

#include "forms_fixture.h"
#include "platform/core/exceptions.h"
#include "platform/print/bands.h"
#include "platform/print/page_model.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "recording_sound.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

struct AddedForm {
  std::string printer;
  std::string name;
  int width;
  int height;
};

class FakePrinters : public TPrinterSystem {
 public:
  FakePrinters() : scope_(*this) {}
  std::vector<std::string> PrinterEntries() override {
    return {"Laser on LPT1:", "Receipt on USB001", " Plain "};
  }
  std::string DefaultPrinter() override { return "Laser"; }
  TAddFormResult AddForm(const std::string& Printer, const std::string& FormName, int Width,
                         int Height) override {
    if (failure != TAddFormResult::Added) return failure;
    for (const AddedForm& form : added) {
      if (form.printer == Printer && form.name == FormName) return TAddFormResult::Exists;
    }
    added.push_back({Printer, FormName, Width, Height});
    return TAddFormResult::Added;
  }
  std::vector<AddedForm> added;
  TAddFormResult failure = TAddFormResult::Added;

 private:
  TPrinterSystemScope scope_;
};

class SystemHelpersTest : public FormsTest {
 protected:
  SystemHelpersTest() : savedPrinter_(QRPrinter()) {}
  ~SystemHelpersTest() override { QRPrinter() = savedPrinter_; }
  FakePrinters printers;

 private:
  TQRPrinterSettings savedPrinter_;
};

const std::string kReset = "\r\rReset to the default printer.";

TEST_F(SystemHelpersTest, SetupPrinterSelectsOrFallsBackToTheDefaultPrinter) {
  struct Case {
    std::string printer;
    std::string paper;
    int copies;
    std::string message;  // empty: success
    std::string selected;
    int selectedCopies;
    double fraction;
  };
  const Case cases[] = {
      {"receipt", " half-page ", 2, "", "Receipt", 2, 0.5},
      {"Plain", "3/4-Page", 1, "", "Plain", 1, 0.75},
      {"Laser", "letter", 3, "", "Laser", 3, 1.0},
      {"", "FULL-PAGE", 1, "Printer name parameter is empty...", "Laser", 1, 1.0},
      {"Nope", "FULL-PAGE", 1, "Printer name is not valid...", "Laser", 1, 1.0},
      {"Plain", "FULL-PAGE", 0, "Number of copies is not valid...", "Laser", 1, 1.0},
      {"Plain", "a5", 2, "Paper size: [ A5 ] is not defined yet...", "Laser", 1, 1.0},
      {"Plain", "  ", 2, "Paper size parameter is empty...", "Laser", 1, 1.0},
  };
  for (const Case& c : cases) {
    QRPrinter() = {"Receipt", 5, 0.25};
    answers.Clear();
    EXPECT_EQ(ufSetupPrinter(c.printer, c.paper, c.copies), c.message.empty()) << c.printer;
    EXPECT_EQ(QRPrinter().PrinterName, c.selected) << c.printer;
    EXPECT_EQ(QRPrinter().Copies, c.selectedCopies) << c.printer;
    EXPECT_EQ(QRPrinter().PageFraction, c.fraction) << c.printer;
    const std::vector<std::string> expected =
        c.message.empty() ? std::vector<std::string>{} : std::vector{c.message + kReset};
    EXPECT_EQ(answers.Texts(), expected) << c.printer;
  }
  // Part pages add their paper forms: letter width, the fraction of 11 inches.
  ASSERT_EQ(printers.added.size(), 2u);
  EXPECT_EQ(printers.added[0].name, "HalfPage");
  EXPECT_EQ(printers.added[0].printer, "Receipt");
  EXPECT_EQ(printers.added[0].width, 2159);
  EXPECT_EQ(printers.added[0].height, 1397);
  EXPECT_EQ(printers.added[1].name, "ThreeQuarterPage");
  EXPECT_EQ(printers.added[1].height, 2096);
}

TEST_F(SystemHelpersTest, PaperFormFailuresAndAFormThatExists) {
  QRPrinter().PrinterName = "Laser";
  upSetPaperForm("OneQuarterPage", 0.25);
  upSetPaperForm("OneQuarterPage", 0.25);  // exists already: silent
  ASSERT_EQ(printers.added.size(), 1u);
  EXPECT_EQ(printers.added[0].height, 698);

  printers.failure = TAddFormResult::AccessDenied;
  try {
    upAddPrinterForm("Other", 2159, 698);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Error: Access is denied");
  }
  printers.failure = TAddFormResult::NoPrinter;
  EXPECT_THROW(upAddPrinterForm("Other", 2159, 698), Exception);

  // A failure while the part page is set up resets to the default printer.
  EXPECT_FALSE(ufSetupPrinter("Plain", "1/4-PAGE", 2));
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"[ Plain ] is not a valid printer..." + kReset});
  EXPECT_EQ(QRPrinter().PrinterName, "Laser");
  EXPECT_EQ(QRPrinter().PageFraction, 1.0);
}

TEST_F(SystemHelpersTest, QuarterPagePrintsThroughTheReportLayerOnItsPartPage) {
  ASSERT_TRUE(ufSetupPrinter("Laser", "1/4-PAGE", 1));
  TComponent form(nullptr);
  auto* report = new TQuickReport(&form);
  auto* band = new TQRBand(&form, report, rbTitle);
  band->SetName("qrbTitle");
  band->SetHeight(40);
  auto* label = new TQRLabel(&form, band);
  label->SetName("qrlTitle");
  label->SetCaption("Delivery note");
  ASSERT_TRUE(report->Prepare());
  const TPageModel& pages = *report->PageModel();
  ASSERT_EQ(pages.PageCount(), 1);
  // 698 tenths of a millimetre high, 8.5 inches wide, in report pixels.
  EXPECT_DOUBLE_EQ(pages.Page(1).Height, 698 * 96.0 / 254.0);
  EXPECT_DOUBLE_EQ(pages.Page(1).Width, kPartPageWidth);
  EXPECT_NE(pages.Dump().find("\"Delivery note\""), std::string::npos) << pages.Dump();
}

TEST_F(SystemHelpersTest, PrinterNamesAndTheList) {
  for (const auto& [entry, name] : std::map<std::string, std::string>{{"Laser on LPT1:", "Laser"},
                                                                      {"  Plain  ", "Plain"},
                                                                      {"Canon on on X", "Canon"},
                                                                      {"Moon", "Moon"}}) {
    EXPECT_EQ(ufPrinterName(entry), name) << entry;
  }
  const TStringList list = ufGetPrinterList();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), "Laser");
  EXPECT_EQ(list.Strings(2), "Plain");
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

TEST_F(SystemHelpersTest, CopyAndDeleteByMaskStayInTheirFolder) {
  TempDir dir;
  fs::create_directories(dir.path() / "src" / "sub.txt");
  fs::create_directories(dir.path() / "dst");
  WriteFile(dir.path() / "src" / "a.TXT", "a");
  WriteFile(dir.path() / "src" / "b.txt", "b");
  WriteFile(dir.path() / "src" / "c.doc", "c");
  WriteFile(dir.path() / "outside.txt", "o");
  WriteFile(dir.path() / "dst" / "b.txt", "old");
  const std::string src = dir.file("src") + "/";
  const std::string dst = dir.file("dst") + "\\";

  upCopyFiles("*.txt", src, dst, TExistingFile::Keep);
  EXPECT_EQ(FileBytes(dir.path() / "dst" / "a.TXT"), "a");
  EXPECT_EQ(FileBytes(dir.path() / "dst" / "b.txt"), "old");
  EXPECT_FALSE(fs::exists(dir.path() / "dst" / "c.doc"));
  EXPECT_FALSE(fs::exists(dir.path() / "dst" / "sub.txt"));
  upCopyFiles("B.TXT", src, dst, TExistingFile::Overwrite);
  EXPECT_EQ(FileBytes(dir.path() / "dst" / "b.txt"), "b");
  upCopyFiles("../*.txt", src, dst, TExistingFile::Overwrite);
  EXPECT_FALSE(fs::exists(dir.path() / "dst" / "outside.txt"));

  for (const char* escaping : {"../outside.txt", "..\\outside.txt", "/*.txt"}) {
    upDeleteFiles(src, escaping);
    EXPECT_TRUE(fs::exists(dir.path() / "outside.txt")) << escaping;
  }
  upDeleteFiles(src, "*.txt");
  EXPECT_FALSE(fs::exists(dir.path() / "src" / "a.TXT"));
  EXPECT_FALSE(fs::exists(dir.path() / "src" / "b.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "src" / "c.doc"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "src" / "sub.txt"));
  upDeleteFiles(src, "*.*");
  EXPECT_FALSE(fs::exists(dir.path() / "src" / "c.doc"));

  EXPECT_TRUE(ufIsValidDrive(dir.file("src")));
  EXPECT_FALSE(ufIsValidDrive(dir.file("none")));
}

TEST_F(SystemHelpersTest, FileMasks) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  for (const Case& c :
       {Case{"a.txt", "*.*", true}, Case{"README", "*.*", true}, Case{"a.txt", "?.TXT", true},
        Case{"ab.txt", "?.txt", false}, Case{"inv2024.db", "inv*.DB", true},
        Case{"inv.dbk", "inv*.db", false}, Case{"x", "", false}}) {
    EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
  }
}

TEST_F(SystemHelpersTest, TransparentPixelsLeaveTheCanvasAsItWas) {
  QImage bitmap(2, 1, QImage::Format_RGB32);
  bitmap.setPixel(0, 0, qRgb(255, 255, 255));  // the transparent colour
  bitmap.setPixel(1, 0, qRgb(0, 0, 255));
  QImage target(3, 1, QImage::Format_RGB32);
  target.fill(qRgb(0, 255, 0));
  QPainter painter(&target);
  TCanvas canvas;
  canvas.Attach(&painter);
  upDrawTransparent(canvas, 1, 0, bitmap, clWhite);
  canvas.Attach(nullptr);
  painter.end();
  EXPECT_EQ(target.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(2, 0), qRgb(0, 0, 255));

  // The picture comes from the "bmp" folder, found without regard to case.
  TempDir root;
  Settings().gExeDir = root.path().string();
  fs::create_directories(root.path() / "Bmp");
  ASSERT_TRUE(bitmap.save(QString::fromStdString(root.file("Bmp/Coach.bmp")), "BMP"));
  TForm* form = new TForm(nullptr);
  auto* image = MakeControl<TImage>(form, form, "imgCoach", 0, 0, 3, 2);
  upPaintImage(image, "Coach.bmp", clRed, clWhite);
  const QImage painted = image->pixmap().toImage();
  EXPECT_EQ(painted.pixel(0, 0), qRgb(255, 0, 0));  // back colour shows through
  EXPECT_EQ(painted.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(painted.pixel(0, 1), qRgb(255, 0, 0));
  form->Free();
}

class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(SystemHelpersTest, ShellOpenHandsAddressesToTheDesktop) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("mailto", &recorder, "open");
  EXPECT_TRUE(ufExecuteFile("MailTo:ann@example.com", "", ""));
  QDesktopServices::unsetUrlHandler("mailto");
  ASSERT_EQ(recorder.urls.size(), 1u);
  EXPECT_EQ(recorder.urls[0].scheme(), "mailto");
  EXPECT_EQ(recorder.urls[0].path(), "ann@example.com");
}

TEST_F(SystemHelpersTest, SoundsGoToTheSoundOutput) {
  {
    RecordingSound sound;
    upBeep();
    upPlaySound("/x/Ding.wav", TSoundMode::Async);
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(sound.waves, std::vector<std::string>{"/x/Ding.wav"});
  }
  // Without the file (or an audio device) the real output stays silent.
  upPlaySound("/nonexistent/Ding.wav", TSoundMode::Sync);
  EXPECT_FALSE(ufGetComputerName().empty());
}

}  // namespace
}  // namespace norvik::test

#include "system_helpers_test.moc"
