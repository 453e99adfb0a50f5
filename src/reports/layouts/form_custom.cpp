#include "reports/layouts/form_custom.h"

#include <memory>

#include "common/forms/dictionary.h"
#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/print/quick_report.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "reporting/forms/form_layout.h"
#include "reports/layouts/cmz_forms.h"
#include "shell/admin_forms.h"
#include "shell/main_window.h"
#include "shell/setup_form.h"

namespace norvik {

namespace {

// Grid columns: the caption and section are shown, the others edited.
enum TLayoutColumn { colCaption, colSection, colShow, colRow, colColumn, colFieldWidth, colCount };
constexpr const char* kColumnTitles[colCount] = {"Caption", "Section", "Show", "Row", "Column", "Field Width"};
constexpr int kColumnWidths[colCount] = {240, 60, 60, 80, 80, 100};

std::string KindTitle(const std::string& Kind) {
  if (Kind == "PQ") return "Quotation";
  if (Kind == "PO") return "Purchase Order";
  if (Kind == "IV") return "Invoice";
  if (Kind == "SO") return "Sales Order";
  if (Kind == "VO") return "IRS Invoice";
  return {};
}

// The printer group of a layout: printer and page size settings.
bool GroupPrinter(const std::string& FormName, std::string& Printer, std::string& PageSize) {
  const TProgramSettings& s = ProgramSettings();
  if (FormName == "InvoiceCMZForm" || FormName == "CreditMemoCMZForm" || FormName == "DeliveryOrderCMZForm") {
    Printer = s.gInvoicePrinter, PageSize = s.gInvoicePageSize;
  } else if (FormName == "PurchaseOrderCMZ") {
    Printer = s.gPOPrinter, PageSize = s.gPOPageSize;
  } else if (FormName == "QuotationOrderCMZ") {
    Printer = s.gPQPrinter, PageSize = s.gPQPageSize;
  } else if (FormName == "SaleOrderCMZForm") {
    Printer = s.gSOPrinter, PageSize = s.gSOPageSize;
  } else if (FormName == "IRSInvoiceCMZForm") {
    Printer = s.gVoucherPrinter, PageSize = s.gVoucherPageSize;
  } else {
    return false;
  }
  return true;
}

std::string Fixed2(double Value) {
  return FloatToStrF(Value, TFloatFormat::ffFixed, 15, 2, ProgramSettings().FormatSettings);
}

std::string IntText(const std::optional<int>& Value) { return Value ? std::to_string(*Value) : std::string(); }

// A typed whole number or number; empty text empties the field.
template <typename T>
std::optional<T> Parsed(const std::string& Text, std::optional<T> Old) {
  const std::string text = Trim(Text);
  if (text.empty()) return std::nullopt;
  double value = 0;
  if (!TryStrToFloat(text, value, ProgramSettings().FormatSettings)) return Old;
  return static_cast<T>(value);
}

}  // namespace

TfrmFormCustom::TfrmFormCustom(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmFormCustom");
  SetCaption("Customize Form");
  SetBounds(0, 0, 760, 560);
  // The grid takes what the settings above it and the buttons below leave,
  // so the editor fits the main window's work area at any screen size.
  auto* top = MakeControl<TPanel>(this, this, "pnlTop", 0, 0, 760, 112);
  top->SetAlign(alTop);
  top->SetBevelOuter(bvNone);
  auto* note1 = MakeControl<TLabel>(this, top, "lblNote1", 16, 8, 420, 17);
  note1->SetCaption("This form is designed primarily for a consultant");
  auto* note2 = MakeControl<TLabel>(this, top, "lblNote2", 16, 26, 420, 17);
  note2->SetCaption("to adjust your preprint form !");
  for (TLabel* note : {note1, note2}) {
    TFont font = note->Font();
    font.Color = clRed;
    note->SetFont(font);
  }
  MakeControl<TLabel>(this, top, "lblFormName", 16, 55, 90, 17)->SetCaption("Form Name");
  cboFormName = MakeControl<TComboBox>(this, top, "cboFormName", 110, 52, 240, 21);
  cboFormName->SetStyle(csDropDownList);
  cboFormName->OnChange = [this](TComponent* Sender) { cboFormNameChange(Sender); };
  MakeControl<TLabel>(this, top, "lblHeader", 16, 85, 90, 17)->SetCaption("Page Header");
  edtHeader = MakeControl<TEdit>(this, top, "edtHeader", 110, 82, 70, 21);
  MakeControl<TLabel>(this, top, "lblHeaderInch", 186, 85, 40, 17)->SetCaption("Inch");
  MakeControl<TLabel>(this, top, "lblFooter", 240, 85, 90, 17)->SetCaption("Page Footer");
  edtFooter = MakeControl<TEdit>(this, top, "edtFooter", 334, 82, 70, 21);
  MakeControl<TLabel>(this, top, "lblFooterInch", 410, 85, 40, 17)->SetCaption("Inch");
  MakeControl<TLabel>(this, top, "lblRows", 470, 67, 140, 17)->SetCaption("6 Rows / Inch");
  MakeControl<TLabel>(this, top, "lblColumns", 470, 85, 140, 17)->SetCaption("10 Columns / Inch");
  edtHeader->OnExit = [this](TComponent* Sender) { edtHeaderExit(Sender); };
  edtFooter->OnExit = [this](TComponent* Sender) { edtFooterExit(Sender); };

  auto* buttons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 516, 760, 44);
  buttons->SetAlign(alBottom);
  buttons->SetBevelOuter(bvNone);
  auto* closing = MakeControl<TPanel>(this, buttons, "pnlClose", 536, 0, 224, 44);
  closing->SetAlign(alRight);
  closing->SetBevelOuter(bvNone);
  const auto button = [this](TControl* Parent, TButton*& Button, const char* Name, const char* Caption, int Left,
                             void (TfrmFormCustom::*Click)(TComponent*)) {
    Button = MakeControl<TButton>(this, Parent, Name, Left, 8, 100, 27);
    Button->SetCaption(Caption);
    Button->OnClick = [this, Click](TComponent* Sender) { (this->*Click)(Sender); };
  };
  button(buttons, btnPreview, "btnPreview", "Preview", 16, &TfrmFormCustom::btnPreviewClick);
  button(buttons, btnTestPrint, "btnTestPrint", "Test Print", 124, &TfrmFormCustom::btnTestPrintClick);
  button(buttons, btnDefault, "btnDefault", "Default", 232, &TfrmFormCustom::btnDefaultClick);
  button(closing, btnOK, "btnOK", "OK", 8, &TfrmFormCustom::btnOKClick);
  button(closing, btnCancel, "btnCancel", "Cancel", 116, &TfrmFormCustom::btnCancelClick);

  grdLayout = MakeControl<TStringGrid>(this, this, "grdLayout", 0, 112, 760, 404);
  grdLayout->SetAlign(alClient);
  grdLayout->SetColCount(colCount);
  grdLayout->SetRowCount(2);
  grdLayout->SetFixedCols(0);
  grdLayout->SetFixedRows(1);
  grdLayout->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goColSizing});
  for (int c = 0; c < colCount; ++c) {
    grdLayout->SetCells(c, 0, kColumnTitles[c]);
    grdLayout->SetColWidths(c, kColumnWidths[c]);
  }
}

std::vector<std::string> TfrmFormCustom::KindList(const char* Prefix) const {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  rsc.Open();
  return CommaListItems(ufGetRsc(rsc, std::string(Prefix) + kind_, "RscMemo"));
}

void TfrmFormCustom::upSetFormKind(const std::string& Kind) {
  kind_ = UpperCase(Kind);
  SetCaption(ufTranslateText("Customize Form") + " - " + ufTranslateText(KindTitle(kind_)));
  cboFormName->Items().Clear();
  for (const std::string& display : KindList("frmFormCustom-Displays-")) cboFormName->Items().Add(display);
  if (cboFormName->Items().Count() > 0) cboFormName->SetItemIndex(0);
  cboFormNameChange(cboFormName);
  // As large as the main window's work area below its toolbar.
  if (TfrmMain* main = ufMainWindow()) upPlaceInMainClient(this, *main);
  ShowModal();
}

// ---- Loading and showing ------------------------------------------------------------------------

void TfrmFormCustom::cboFormNameChange(TComponent* /*Sender*/) {
  upSaveLayout();
  const std::vector<std::string> names = KindList("frmFormCustom-FormName-");
  const int index = cboFormName->ItemIndex();
  upLoad(index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : "");
}

void TfrmFormCustom::upLoad(const std::string& FormName) {
  formName_ = FormName;
  rows_ = FormName.empty() ? std::vector<TFormLayoutRow>() : ufLoadFormLayout(FormName);
  const auto height = [this](const char* Section, TEdit* Edit, double& Value) {
    const TFormLayoutRow* row = ufLayoutSectionRow(rows_, Section);
    Value = row != nullptr && row->BandHeight ? *row->BandHeight : 0;
    Edit->SetText(row != nullptr && row->BandHeight ? Fixed2(Value) : "");
  };
  height("1", edtHeader, header_);
  height("3", edtFooter, footer_);
  upShowRows();
}

void TfrmFormCustom::upShowRows() {
  // The field rows with a caption: no band rows, nothing without a caption.
  listed_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TFormLayoutRow& row = rows_[i];
    const std::string section = row.Section ? Trim(*row.Section) : std::string();
    if (section > "3" && row.Caption && !Trim(*row.Caption).empty()) listed_.push_back(i);
  }
  grdLayout->SetRowCount(static_cast<int>(listed_.size()) + 1 < 2 ? 2 : static_cast<int>(listed_.size()) + 1);
  for (int c = 0; c < colCount; ++c) grdLayout->SetCells(c, 1, "");
  for (std::size_t line = 0; line < listed_.size(); ++line) {
    const TFormLayoutRow& row = rows_[listed_[line]];
    const int r = static_cast<int>(line) + 1;
    grdLayout->SetCells(colCaption, r, *row.Caption);
    grdLayout->SetCells(colSection, r, row.Section.value_or(""));
    grdLayout->SetCells(colShow, r, row.Visible.value_or(false) ? "Yes" : "No");
    grdLayout->SetCells(colRow, r, IntText(row.Row));
    grdLayout->SetCells(colColumn, r, IntText(row.Column));
    grdLayout->SetCells(colFieldWidth, r, row.FieldWidth ? Fixed2(*row.FieldWidth) : "");
  }
}

// ---- Editing ------------------------------------------------------------------------------------

bool TfrmFormCustom::TakeHeight(TEdit* Edit, double& Value) {
  const std::string text = Edit->Text();
  double value = 0;
  if (!TryStrToFloat(Trim(text), value, ProgramSettings().FormatSettings)) {
    ShowMessage("'" + text + "'" + ufTranslateText(" is not a valid floating number!"));
    Edit->SetFocus();
    return false;
  }
  Value = value;
  return true;
}

void TfrmFormCustom::edtHeaderExit(TComponent* /*Sender*/) { TakeHeight(edtHeader, header_); }
void TfrmFormCustom::edtFooterExit(TComponent* /*Sender*/) { TakeHeight(edtFooter, footer_); }

void TfrmFormCustom::upTakeGrid() {
  for (std::size_t line = 0; line < listed_.size(); ++line) {
    TFormLayoutRow& row = rows_[listed_[line]];
    const int r = static_cast<int>(line) + 1;
    const std::string show = Trim(grdLayout->Cells(colShow, r));
    row.Visible = SameText(show, "Yes") || SameText(show, "True") || show == "1" || SameText(show, "X");
    row.Row = Parsed<int>(grdLayout->Cells(colRow, r), row.Row);
    row.Column = Parsed<int>(grdLayout->Cells(colColumn, r), row.Column);
    row.FieldWidth = Parsed<double>(grdLayout->Cells(colFieldWidth, r), row.FieldWidth);
  }
}

// ---- Saving -------------------------------------------------------------------------------------

void TfrmFormCustom::upSaveLayout() {
  if (formName_.empty() || rows_.empty()) return;
  upTakeGrid();
  // The heights go into the band rows that exist; none is created.
  for (TFormLayoutRow& row : rows_) {
    const std::string section = row.Section ? Trim(*row.Section) : std::string();
    if (section == "1" && ufLayoutSectionRow(rows_, "1") == &row) row.BandHeight = header_;
    if (section == "3" && ufLayoutSectionRow(rows_, "3") == &row) row.BandHeight = footer_;
  }
  // All or nothing; on failure the edits stay here, pending.
  upSaveFormLayout(rows_, SaveOptions);
}

void TfrmFormCustom::btnOKClick(TComponent* /*Sender*/) {
  if (!TakeHeight(edtHeader, header_) || !TakeHeight(edtFooter, footer_)) return;
  upSaveLayout();
  SetModalResult(mrOk);
}

void TfrmFormCustom::btnCancelClick(TComponent* /*Sender*/) {
  if (MessageDlg(ufTranslateText("Do you want to exit without save?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  // Nothing was written since the last save: dropping the edits undoes them.
  rows_.clear();
  formName_.clear();
  SetModalResult(mrCancel);
}

void TfrmFormCustom::btnDefaultClick(TComponent* /*Sender*/) {
  const std::string name = formName_;
  // The edits not yet saved are thrown away; the defaults are written in one
  // transaction, so a failure leaves the stored rows as they were. Either way
  // the editor then shows what is stored.
  rows_.clear();
  try {
    std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(name, nullptr));
    if (form != nullptr) upCreateDefaultFormLayout(*form, SaveOptions);
  } catch (...) {
    upLoad(name);
    throw;
  }
  upLoad(name);
}

void TfrmFormCustom::upPrintForm(bool Preview) {
  std::string printer;
  std::string pageSize;
  if (!GroupPrinter(formName_, printer, pageSize)) return;
  std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(formName_, nullptr));
  if (form == nullptr) return;
  // The printer goes back to full pages also when the run fails.
  struct TFullPageAgain {
    const std::string& Printer;
    ~TFullPageAgain() { ufSetupPrinter(Printer, "FULL-PAGE", 1); }
  } again{printer};
  ufSetupPrinter(printer, pageSize, 1);
  Preview ? form->qrpQuickReport->Preview() : form->qrpQuickReport->Print();
}

void TfrmFormCustom::btnPreviewClick(TComponent* /*Sender*/) {
  upSaveLayout();
  upLoad(formName_);
  upPrintForm(true);
}

void TfrmFormCustom::btnTestPrintClick(TComponent* /*Sender*/) {
  upSaveLayout();
  upLoad(formName_);
  upPrintForm(false);
}

void upRegisterFormCustomHook() {
  upSetFormCustomizeHook([](const std::string& Kind) {
    TfrmFormCustom editor(nullptr);
    editor.upSetFormKind(Kind);
  });
}

}  // namespace norvik
