/*
 * Builds the printed page of the snapshot figures, fills it with ready-made texts and sends it to
 * preview or printer. The constructor creates the bands and collects the value labels by name,
 * then puts them in the order given by ufSnapReportLabels(), which ties each label to a text by
 * position. upPrintSnapshot takes a title followed by the label texts, translates the fixed
 * captions around them and releases the form on leaving, so each print needs a newly built form. A
 * file-level pointer gives ufSnapShotReport() the form built last until that form is destroyed.
 */
#include "snapshot/forms/snapshot_report.h"

#include <map>

#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/forms/dictionary.h"
#include "platform/core/conversions.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "snapshot/snapshot_figures.h"

namespace norvik {

namespace {

// Does not own the form. Each new form overwrites it, and it is null before the first is built.
TfrmSnapShotReport* frmSnapShotReport = nullptr;

// One column of a framed block: its caption and the stem of its value
// labels ("qrlbl" + stem + "_D", "_M", "_Y"); YTD-only columns show a value
// in the last row alone.
struct TReportBlockColumn {
  const char* Caption;
  const char* Stem;
  bool YearOnly;
};
// The block lambda takes arrays of exactly six columns and loops to six, so another column means
// changing both. Captions may repeat, as "Open Orders" does, but stems must differ because they
// form the label names.
constexpr TReportBlockColumn kReportOrderColumns[] = {{"Sales Orders", "SO", false},     {"Invoiced", "Invo", false},
                                           {"Open Orders", "OOS", true},      {"Purchase Orders", "PO", false},
                                           {"Purchase Received", "Rece", false}, {"Open Orders", "OOP", true}};
constexpr TReportBlockColumn kReportPartyColumns[] = {{"Sales", "ARSale", false},     {"Payments", "ARPay", false},
                                           {"Total A/R", "ARTotal", true}, {"Purchases", "APPurc", false},
                                           {"Payments", "APPay", false},   {"Total A/P", "APTotal", true}};
constexpr const char* kReportRowCaptions[] = {"Today", "MTD", "YTD"};
constexpr const char* kReportRowSuffixes[] = {"_D", "_M", "_Y"};
// Caption and value label name; the caption's own label gets the same name with "Caption"
// appended.
constexpr std::pair<const char*, const char*> kReportTotals[] = {{"Total Assets", "qrlblTotalAssets"},
                                                           {"Total Liabilities", "qrlblTotalLiabilities"},
                                                           {"Total Equity", "qrlblTotalEquity"},
                                                           {"Total Inventory", "qrlblTotalInventory"},
                                                           {"Total Bank Balance", "qrlblTotalBankBalance"}};

constexpr int kReportRowCaptionWidth = 60;
constexpr int kReportColumnWidth = 116;
constexpr int kReportLineHeight = 20;
constexpr int kReportBlockGap = 16;

}  // namespace

TfrmSnapShotReport* ufSnapShotReport() { return frmSnapShotReport; }

TfrmSnapShotReport::TfrmSnapShotReport(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmSnapShotReport");
  SetCaption("Financial Snapshot Report");
  frmSnapShotReport = this;
  qrSnapShot = new TQuickReport(this);
  qrSnapShot->SetName("qrSnapShot");
  qrSnapShot->SetDisplayPrintDialog(true);
  // Printable width, shared by the frames, the centred title lines and the right-aligned page
  // number.
  const int width = static_cast<int>(qrSnapShot->Page().PaperWidth - qrSnapShot->Page().LeftMargin -
                                     qrSnapShot->Page().RightMargin);

  qrbTitle = AddBand(this, qrSnapShot, "qrbTitle", rbTitle, 64);
  TQRSysData* title = AddSysData(this, qrbTitle, "qrsdReportTitle", qrsReportTitle, "", 0, 6);
  title->SetWidth(width);
  title->SetAlignment(taCenter);
  TFont titleFont = title->Font();
  titleFont.Size = 14;
  titleFont.Style = {fsBold};
  title->SetFont(titleFont);
  TQRLabel* subtitle = AddLabel(this, qrbTitle, "qrlblSubTitle", "Date: ", 0, 34);
  subtitle->SetWidth(width);
  subtitle->SetAlignment(taCenter);
  AddShape(this, qrbTitle, "qrsTitleLine", qrsHorLine, 0, 58, width, 4);
  qrbColumnHeader = AddBand(this, qrSnapShot, "qrbColumnHeader", rbColumnHeader, 4);

  // Three framed blocks laid out as the window lays out its figures.
  const int blockHeight = kReportLineHeight * 4 + 12;
  // Two blocks of 92, two gaps of 16 and a totals frame of 52 give 268, exactly where the totals
  // frame ends (216 + 52). A change to a block or the totals must be made here too.
  qrbDetail = AddBand(this, qrSnapShot, "qrbDetail", rbDetail, blockHeight * 2 + kReportLineHeight * 2 + 12 + kReportBlockGap * 2);
  std::map<std::string, TQRLabel*> values;
  // Registers the label under its name as well as creating it; plain captions are not registered
  // and so can't be filled.
  auto valueLabel = [&](const std::string& Name, int Left, int Top, int Width) {
    TQRLabel* label = AddLabel(this, qrbDetail, Name, "__________", Left, Top);
    label->SetWidth(Width);
    label->SetAlignment(taRightJustify);
    values[Name] = label;
  };
  auto caption = [&](const std::string& Name, const char* Text, int Left, int Top, int Width, TAlignment Align) {
    TQRLabel* label = AddLabel(this, qrbDetail, Name, Text, Left, Top);
    label->SetWidth(Width);
    label->SetAlignment(Align);
    return label;
  };
  auto underline = [](TQRLabel* Label) {
    TFont font = Label->Font();
    font.Style = {fsUnderline};
    Label->SetFont(font);
  };
  auto block = [&](const std::string& Name, const TReportBlockColumn (&Columns)[6], int Top) {
    AddShape(this, qrbDetail, "qrs" + Name, qrsRectangle, 0, Top, width, blockHeight);
    for (int c = 0; c < 6; ++c) {
      // Columns start at 60, 176 and so on up to 640; being 110 wide, the last one ends at 750
      // whatever the paper width.
      const int left = kReportRowCaptionWidth + c * kReportColumnWidth;
      underline(caption("qrlbl" + Name + "Col" + std::to_string(c + 1), Columns[c].Caption, left, Top + 6,
                        kReportColumnWidth - 6, taRightJustify));
    }
    for (int r = 0; r < 3; ++r) {
      const int top = Top + 6 + kReportLineHeight * (r + 1);
      caption("qrlbl" + Name + kReportRowCaptions[r], kReportRowCaptions[r], 6, top, kReportRowCaptionWidth - 8, taLeftJustify);
      for (int c = 0; c < 6; ++c) {
        // A year-only column gets no label in the Today and MTD rows: stem "OOS" yields just
        // "qrlblOOS_Y".
        if (Columns[c].YearOnly && r < 2) continue;
        valueLabel(std::string("qrlbl") + Columns[c].Stem + kReportRowSuffixes[r], kReportRowCaptionWidth + c * kReportColumnWidth, top,
                   kReportColumnWidth - 6);
      }
    }
  };
  block("Orders", kReportOrderColumns, 0);
  block("Parties", kReportPartyColumns, blockHeight + kReportBlockGap);
  const int totalsTop = (blockHeight + kReportBlockGap) * 2;
  AddShape(this, qrbDetail, "qrsTotals", qrsRectangle, 0, totalsTop, width, kReportLineHeight * 2 + 12);
  // Integer division: up to four units at the right edge stay unused.
  const int totalWidth = width / 5;
  for (int i = 0; i < 5; ++i) {
    underline(caption(std::string(kReportTotals[i].second) + "Caption", kReportTotals[i].first, i * totalWidth, totalsTop + 6,
                      totalWidth - 8, taRightJustify));
    valueLabel(kReportTotals[i].second, i * totalWidth, totalsTop + 6 + kReportLineHeight, totalWidth - 8);
  }
  // The subtitle was made outside valueLabel, so it is added by hand to be found by name below.
  values["qrlblSubTitle"] = subtitle;
  // The list's order decides which text each label receives. A listed name without a label makes
  // at() throw, so a mismatch shows up when the form is built.
  for (const char* name : ufSnapReportLabels()) ValueLabels.push_back(values.at(name));

  qrbPageFooter = AddBand(this, qrSnapShot, "qrbPageFooter", rbPageFooter, 28);
  AddShape(this, qrbPageFooter, "qrsFooterLine", qrsHorLine, 0, 0, width, 4);
  TQRSysData* page = AddSysData(this, qrbPageFooter, "qrsdPageNumber", qrsPageNumber, "Page ", 0, 8);
  page->SetWidth(width);
  page->SetAlignment(taRightJustify);

  OnCreate = [this](TComponent* Sender) { FormCreate(Sender); };
  OnDestroy = [this](TComponent* Sender) { FormDestroy(Sender); };
  // Called directly once qrSnapShot exists, since the handler uses it.
  FormCreate(this);
}

TfrmSnapShotReport::~TfrmSnapShotReport() {
  // Clears the pointer only while it still refers to this form, so destroying an older form leaves
  // a newer one reachable.
  if (frmSnapShotReport == this) frmSnapShotReport = nullptr;
}

void TfrmSnapShotReport::FormCreate(TComponent*) { qrSnapShot->SetReportTitle(""); }

void TfrmSnapShotReport::FormDestroy(TComponent*) {
  if (frmSnapShotReport == this) frmSnapShotReport = nullptr;
}

// Lines must hold exactly kSnapPrintLineCount entries; a null or other-sized list gives a message
// and no print. The form is released on that path too, so the caller must not use it after the
// call.
void TfrmSnapShotReport::upPrintSnapshot(const std::string& PrintType, const std::vector<std::string>* Lines) {
  // Freed once the print is done, whatever happened.
  struct TReleaseAfter {
    TfrmSnapShotReport* Form;
    // Running in a destructor covers the early return, the normal end and an exception alike.
    ~TReleaseAfter() { Form->Release(); }
  } releaseAfter{this};
  if (Lines == nullptr || static_cast<int>(Lines->size()) != kSnapPrintLineCount) {
    ufInform(ufTranslateText("There is no data to print!"));
    return;
  }
  qrSnapShot->SetReportTitle((*Lines)[0]);
  // Entry 0 is the title, so label 0 takes entry 1, label 1 entry 2, and so on. The line count
  // must therefore be at least one more than the number of labels.
  for (std::size_t i = 0; i < ValueLabels.size(); ++i) ValueLabels[i]->SetCaption(Trim((*Lines)[i + 1]));
  // The captions translate; the filled texts are the window's already.
  std::vector<std::string> filled;
  // The texts are saved before upTranslateForm works on the whole form and put back afterwards;
  // otherwise a filled text could be translated a second time.
  for (TQRLabel* label : ValueLabels) filled.push_back(label->Caption());
  upTranslateForm(this);
  for (std::size_t i = 0; i < ValueLabels.size(); ++i) ValueLabels[i]->SetCaption(filled[i]);
  // The match is exact and case-sensitive, and any other value ends in a message after the labels
  // are filled.
  if (PrintType == "ptPreview") {
    qrSnapShot->Preview();
  } else if (PrintType == "ptPrinter") {
    qrSnapShot->Print();
  } else {
    ufInform(ufTranslateText("Unknow print type!"));
  }
}

}  // namespace norvik
