// The printing controls of the setup dialog's document pages: printer,
// paper, page size, copies, remarks, letterhead and the bar-code switch.

#include <utility>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/settings_lists.h"
#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/setup_form.h"

namespace norvik {

namespace {

// Left edge of the printing column on each document page; the other positions are offsets from it.
// The packing list box on the invoice page starts at 8 and is 255 wide, so it ends at 263 and just
// clears this column.
constexpr int kLeft = 270;

// Kept as a function-local static so that it is constructed on first use, which lets another
// library register its hook during start-up in whatever order the modules are initialized.
TFormCustomizeHook& FormCustomizeHook() {
  static TFormCustomizeHook hook;
  return hook;
}

// The layout editor's kind of a document page.
std::string CustomizeKind(std::string_view Prefix) { return Prefix == "Invoice" ? "IV" : std::string(Prefix); }

// Codes such as "Yes" or "LetterHead" are compared exactly, so stray blanks around a stored value
// have to go first. Remarks are read with ufGetRsc directly instead and keep their blanks.
std::string RowText(TCTable& Rsc, const std::string& Key, std::string_view Field) {
  return Trim(ufGetRsc(Rsc, Key, Field));
}

}  // namespace

// Replaces whatever hook was set before. The buttons look the hook up at the moment of the click,
// but whether they are enabled is decided in PaperClick, so a hook set later shows only after the
// next paper choice or load.
void upSetFormCustomizeHook(TFormCustomizeHook Hook) { FormCustomizeHook() = std::move(Hook); }

// Makes one TPrintControls per entry of PrintDocuments(), in the same order. Loading, collecting
// and the click handlers all pair the two lists by index, so this has to run once, before any of
// them. Controls a document lacks stay null, and the other methods test for that.
void TfrmSetup::BuildPrintingControls() {
  const std::vector<TPrintDocument>& documents = PrintDocuments();
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const TPrintDocument& doc = documents[d];
    const std::string p(doc.Prefix);
    TTabSheet* page = Page(doc.Page);
    TPrintControls c;
    // Running vertical position. For a four-paper document it goes 8 for the printer, 36 for the
    // paper and page size groups, 142 for the copies, 170 for the first remark, 248 for Customize
    // after three remarks, and 278 for the bar-code box.
    int top = 8;
    auto* printerLabel = MakeControl<TLabel>(this, page, "lbl" + p + "Printer", kLeft, top + 3, 60, 17);
    printerLabel->SetCaption("Printer");
    c.Printer = MakeControl<TComboBox>(this, page, p + "Printer", kLeft + 65, top, 270, 21);
    c.Printer->SetStyle(csDropDownList);
    top += 28;
    const bool four = doc.Paper == TPaperChoices::Four;
    c.Paper = MakeControl<TRadioGroup>(this, page, p + "Paper", kLeft, top, 165, four ? 100 : 60);
    c.Paper->SetCaption("Paper");
    c.Paper->Items().Assign(four ? std::vector<std::string>{"PrePrint", "Blank", "Letter Head", "Custom"}
                                 : std::vector<std::string>{"PrePrint", "Blank"});
    // The handlers capture the index and not a reference to c, which is a local copy that ends
    // with this pass of the loop.
    c.Paper->OnClick = [this, d](TComponent*) { PaperClick(static_cast<int>(d)); };
    c.PageSize = MakeControl<TRadioGroup>(this, page, p + "PageSize", kLeft + 170, top, 165, 80);
    c.PageSize->SetCaption("Page Size");
    c.PageSize->Items().Assign({"1/2 Page", "3/4 Page", "Full Page"});
    c.PageSize->OnClick = [this, d](TComponent*) { PageSizeClick(static_cast<int>(d)); };
    // The taller of the two groups plus a gap of 6: the paper group is 100 high with four choices,
    // otherwise the page size group with its 80 decides.
    top += four ? 106 : 86;
    auto* copiesLabel =
        MakeControl<TLabel>(this, page, "lbl" + p + "NumberOfCopy", kLeft, top + 3, 100, 17);
    copiesLabel->SetCaption("Number of Copy");
    c.Copies = MakeControl<TEdit>(this, page, p + "NumberOfCopy", kLeft + 105, top, 50, 21);
    c.Copies->OnChange = [this, d](TComponent*) { CopiesChange(static_cast<int>(d)); };
    if (doc.LetterHead) {
      c.LetterHeadHeight =
          MakeControl<TEdit>(this, page, p + "LetterHeadHeight", kLeft + 170, top, 60, 21);
      c.LetterHeadHeightUnit =
          MakeControl<TComboBox>(this, page, p + "LetterHeadHeightUnit", kLeft + 235, top, 60, 21);
      c.LetterHeadHeightUnit->SetStyle(csDropDownList);
      c.LetterHeadHeightUnit->Items().Assign({"in", "cm"});
      // The sales order's height is typed into a fixed pattern of one digit,
      // the point and one digit, a blank showing as 0.
      if (p == "SO") {
        c.LetterHeadHeight->SetEditMask("#.#;1;0");
      } else {
        // The edit's own pointer is captured, since c does not outlive the loop pass. The reset
        // value "1" is also what upLoadPrinting shows for an empty row.
        TEdit* height = c.LetterHeadHeight;
        height->OnChange = [this, height](TComponent*) {
          upCheckTypedNumber(height, TTypedNumber::Rate, "1");
        };
      }
    }
    top += 28;
    for (int r = 0; r < doc.Remarks; ++r) {
      c.Remarks[r] = MakeControl<TEdit>(this, page, p + "Remark" + std::to_string(r + 1), kLeft,
                                        top, 335, 21);
      c.Remarks[r]->SetMaxLength(60);
      top += 26;
    }
    if (doc.Customize) {
      c.Customize = MakeControl<TButton>(this, page, "btn" + p + "Customize", kLeft, top, 90, 25);
      c.Customize->SetCaption("Customize...");
      const std::string kind = CustomizeKind(doc.Prefix);
      c.Customize->OnClick = [kind](TComponent*) {
        // Calling an empty std::function throws, so the hook is tested again here although
        // PaperClick disables the button without one.
        if (FormCustomizeHook()) FormCustomizeHook()(kind);
      };
      top += 30;
    }
    if (!doc.BarCodeKey.empty()) {
      c.BarCode = MakeControl<TCheckBox>(this, page, "chk" + std::string(doc.BarCodeKey), kLeft,
                                         top, 200, 21);
      c.BarCode->SetCaption("Use Barcode Scanner");
    }
    PrintControls.push_back(c);
  }
  // These remarks belong to the invoice page but not to its TPrintControls; they have their own
  // "DORemark1" to "DORemark3" rows, which the load and collect methods handle after the
  // documents.
  TTabSheet* invoice = Page("tsInvoice");
  auto* packing = MakeControl<TGroupBox>(this, invoice, "grbDORemark", 8, 250, 255, 100);
  packing->SetCaption("Packing List Remark");
  for (int r = 0; r < 3; ++r) {
    DORemark[r] = MakeControl<TEdit>(this, packing, "DORemark" + std::to_string(r + 1), 8,
                                     20 + r * 26, 240, 21);
    DORemark[r]->SetMaxLength(60);
  }
}

// Turns the stored codes into control states through the rules functions, which give a defined
// choice for an empty or unknown code. The controls must exist already, as PrintControls is
// indexed by document.
void TfrmSetup::upLoadPrinting() {
  const TStringList printers = ufGetPrinterList();
  std::vector<std::string> printerNames;
  for (int i = 0; i < printers.Count(); ++i) printerNames.push_back(printers[i]);
  // The quotation's unit list comes from its settings row and serves the
  // purchase order and invoice too; the sales order keeps "in" and "cm".
  std::vector<std::string> units;
  for (const std::string& unit : CommaListItems(ufGetRsc(*tblRsc, "LetterHeadHeightUnit", "RscMemo"))) {
    units.push_back(Trim(unit));
  }
  const std::vector<TPrintDocument>& documents = PrintDocuments();
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const std::string p(documents[d].Prefix);
    TPrintControls& c = PrintControls[d];
    c.Printer->Items().Assign(printerNames);
    // The list is filled first so that the stored name can be matched with an entry; with no entry
    // selected, upCollectPrintingRows writes an empty name.
    c.Printer->SetCaption(RowText(*tblRsc, p + "Printer", "RscMemo"));
    c.PageSize->SetItemIndex(ufPageSizeItem(RowText(*tblRsc, p + "PageSize", "RscData")));
    c.Paper->SetItemIndex(ufPaperItem(documents[d].Paper, RowText(*tblRsc, p + "Paper", "RscData")));
    const std::string copies = RowText(*tblRsc, p + "NumberOfCopy", "RscData");
    // An empty or non-numeric row shows 1, and numbers are brought into 1 to 100: "0" shows 1 and
    // "250" shows 100.
    c.Copies->SetText(ufCopiesValue(copies) ? std::to_string(*ufCopiesValue(copies)) : "1");
    for (int r = 0; r < documents[d].Remarks; ++r) {
      c.Remarks[r]->SetText(ufGetRsc(*tblRsc, p + "Remark" + std::to_string(r + 1), "RscMemo"));
    }
    if (c.LetterHeadHeightUnit != nullptr) {
      // The unit is loaded and saved by position, entry 0 being "in" and any other "cm", so a list
      // taken from the settings row has to keep inches first.
      if (!units.empty() && p != "SO") c.LetterHeadHeightUnit->Items().Assign(units);
      c.LetterHeadHeightUnit->SetItemIndex(
          ufLetterHeadUnitItem(RowText(*tblRsc, p + "LetterHeadHeightUnit", "RscData")));
      const std::string height = RowText(*tblRsc, p + "LetterHeadHeight", "RscData");
      c.LetterHeadHeight->SetText(height.empty() ? "1" : height);
    }
    if (c.BarCode != nullptr) {
      c.BarCode->SetChecked(RowText(*tblRsc, std::string(documents[d].BarCodeKey), "RscData") == "Yes");
    }
    // Brings the letterhead and Customize controls in line with the loaded paper. Its question
    // about the company name is held back while the form is not visible.
    PaperClick(static_cast<int>(d));
  }
  for (int r = 0; r < 3; ++r) {
    DORemark[r]->SetText(ufGetRsc(*tblRsc, "DORemark" + std::to_string(r + 1), "RscMemo"));
  }
}

// The counterpart of upLoadPrinting: it only reads the controls and appends rows. Nothing is
// validated here; upCheckSettingRows refuses bad values before the first row is written.
void TfrmSetup::upCollectPrintingRows(std::vector<TSettingRow>& Rows) const {
  const std::vector<TPrintDocument>& documents = PrintDocuments();
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const std::string p(documents[d].Prefix);
    const TPrintControls& c = PrintControls[d];
    Rows.push_back({p + "Printer", "RscMemo", c.Printer->ItemIndex() < 0 ? "" : c.Printer->Caption()});
    Rows.push_back({p + "PageSize", "RscData", ufPageSizeCode(c.PageSize->ItemIndex())});
    Rows.push_back({p + "Paper", "RscData", ufPaperCode(documents[d].Paper, c.Paper->ItemIndex())});
    // Written as typed, not clamped as on loading, so a typed "250" reaches upCheckSettingRows and
    // is refused there.
    Rows.push_back({p + "NumberOfCopy", "RscData", Trim(c.Copies->Text())});
    for (int r = 0; r < documents[d].Remarks; ++r) {
      Rows.push_back({p + "Remark" + std::to_string(r + 1), "RscMemo", c.Remarks[r]->Text()});
    }
    // Both rows are collected even while another paper has these controls disabled, so the height
    // must be a valid number for every paper choice.
    if (c.LetterHeadHeight != nullptr) {
      Rows.push_back({p + "LetterHeadHeightUnit", "RscData",
                      ufLetterHeadUnitCode(c.LetterHeadHeightUnit->ItemIndex())});
      // A masked height is stored as shown: its blanks show as zeros, so
      // "0.0" is the number 0, not the masked text " . ".
      const std::string height = c.LetterHeadHeight->EditMask().empty()
                                     ? c.LetterHeadHeight->Text()
                                     : c.LetterHeadHeight->EditText();
      Rows.push_back({p + "LetterHeadHeight", "RscData", Trim(height)});
    }
  }
  for (int r = 0; r < 3; ++r) {
    Rows.push_back({"DORemark" + std::to_string(r + 1), "RscMemo", DORemark[r]->Text()});
  }
  for (std::size_t d = 0; d < documents.size(); ++d) {
    if (PrintControls[d].BarCode == nullptr) continue;
    Rows.push_back({std::string(documents[d].BarCodeKey), "RscData",
                    PrintControls[d].BarCode->Checked() ? "Yes" : "No"});
  }
}

// Items 2 and 3 exist only where four papers are offered; the other documents have neither
// letterhead controls nor a Customize button, which the null tests cover. Without a selection the
// item is -1 and both stay disabled.
void TfrmSetup::PaperClick(int Document) {
  const TPrintDocument& doc = PrintDocuments()[static_cast<std::size_t>(Document)];
  TPrintControls& c = PrintControls[static_cast<std::size_t>(Document)];
  const int item = c.Paper->ItemIndex();
  if (c.LetterHeadHeight != nullptr) {
    c.LetterHeadHeight->SetEnabled(item == 2);
    c.LetterHeadHeightUnit->SetEnabled(item == 2);
  }
  // Customize opens the layout editor while the paper is "Custom".
  if (c.Customize != nullptr) c.Customize->SetEnabled(item == 3 && FormCustomizeHook() != nullptr);
  // The answer takes effect at once, as printing the company name on preprinted
  // forms is a property of the forms in the printer, not of this dialog.
  if (doc.Prefix == "Invoice" && item == 0 && Visible()) {
    // No collected row carries "Imprint", so the answer is stored here. The program setting is
    // changed along with the row to keep the running program and the database in agreement.
    const bool imprint = ufConfirm(ufTranslateText("Do you want to print the company name on the preprint form?"));
    upSetRsc(*tblRsc, "Imprint", "RscData", imprint ? "Yes" : "No");
    ProgramSettings().gImprint = imprint;
  }
}

// Cancel selects the full page, not the size chosen before. Item 2 leaves at the first test, so a
// click event raised by that change does not ask again.
void TfrmSetup::PageSizeClick(int Document) {
  TRadioGroup* size = PrintControls[static_cast<std::size_t>(Document)].PageSize;
  if (!Visible() || size->ItemIndex() == 2) return;
  if (MessageDlg(ufTranslateText("This page setting is for dot-matrix printer only."), mtWarning,
                 {mbYes, mbCancel}, 0) == mrCancel) {
    size->SetItemIndex(2);
  }
}

// Looks at the characters only, at each change of the text; the range of 1 to 100 is left to the
// check on OK. The replacement "1" passes the test itself, so a change event it raises ends at
// once.
void TfrmSetup::CopiesChange(int Document) {
  TEdit* copies = PrintControls[static_cast<std::size_t>(Document)].Copies;
  if (ufIsDigits(copies->Text())) return;
  ufInform(ufTranslateText("Please enter a number."));
  copies->SetText("1");
}

}  // namespace norvik
