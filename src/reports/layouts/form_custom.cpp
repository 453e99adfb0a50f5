/*
 * Edits one stored form layout at a time and prints it or resets it through the matching CMZ form.
 * The kind selects two parallel lists in SYSRSC.DB: the display names fill the combo, and the
 * chosen position picks the layout name from the other. The rows being edited live in the grid's
 * row object, while the two band heights are held beside it and rejoin their rows when a save
 * runs. Changing the layout, OK, Preview and Test Print go through that save; Cancel and Default
 * drop the pending rows instead.
 */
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
#include "reporting/forms/layout_rows_grid.h"
#include "reports/layouts/cmz_forms.h"
#include "shell/admin_forms.h"
#include "shell/main_window.h"
#include "shell/setup_form.h"

namespace norvik {

namespace {

// The comparison is case-sensitive and relies on upSetFormKind having upper-cased the kind, so
// "iv" arrives here as "IV". An unknown kind gives an empty title.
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
  // Three layouts share the invoice printer and page size; the other four have a pair of their
  // own.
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
    // Both outputs stay untouched, and upPrintForm returns before it sets up a printer.
    return false;
  }
  return true;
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
  upAddLayoutEditorNotes(*this, 470, 67, top);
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
  edtHeader->OnExit = [this](TComponent* Sender) { edtHeaderExit(Sender); };
  edtFooter->OnExit = [this](TComponent* Sender) { edtFooterExit(Sender); };

  auto* buttons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 516, 760, 44);
  buttons->SetAlign(alBottom);
  buttons->SetBevelOuter(bvNone);
  // A panel of its own, aligned right, keeps OK and Cancel at the right edge when the editor is
  // widened; the other three buttons stay at the left.
  auto* closing = MakeControl<TPanel>(this, buttons, "pnlClose", 536, 0, 224, 44);
  closing->SetAlign(alRight);
  closing->SetBevelOuter(bvNone);
  // Button is a reference to the member pointer, so the call fills btnPreview and the rest. Click
  // is copied into the handler because the handler runs long after this lambda has returned.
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
  // Needs the grid to exist already, and must itself exist before upSetFormKind runs: the first
  // layout change already asks it for its form name.
  layout_ = std::make_unique<TLayoutRowsGrid>(*grdLayout);
}

// Defined here, where TLayoutRowsGrid is a complete type; the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
TfrmFormCustom::~TfrmFormCustom() = default;

const std::string& TfrmFormCustom::FormName() const { return layout_->FormName(); }

std::vector<std::string> TfrmFormCustom::KindList(const char* Prefix) const {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  rsc.Open();
  // The kind completes the key: with kind_ "IV" and the prefix "frmFormCustom-FormName-" the row
  // read is "frmFormCustom-FormName-IV". kind_ must therefore be set before this is called.
  return CommaListItems(ufGetRsc(rsc, std::string(Prefix) + kind_, "RscMemo"));
}

void TfrmFormCustom::upSetFormKind(const std::string& Kind) {
  kind_ = UpperCase(Kind);
  SetCaption(ufTranslateText("Customize Form") + " - " + ufTranslateText(KindTitle(kind_)));
  cboFormName->Items().Clear();
  for (const std::string& display : KindList("frmFormCustom-Displays-")) cboFormName->Items().Add(display);
  if (cboFormName->Items().Count() > 0) cboFormName->SetItemIndex(0);
  // Called directly so that the first layout is loaded before the editor is shown.
  cboFormNameChange(cboFormName);
  // As large as the main window's work area below its toolbar.
  if (TfrmMain* main = ufMainWindow()) upPlaceInMainClient(this, *main);
  ShowModal();
}

// ---- Loading and showing ------------------------------------------------------------------------

void TfrmFormCustom::cboFormNameChange(TComponent* /*Sender*/) {
  // Must come before the load, while layout_ still holds the previous layout's rows; loading first
  // would replace them and lose the pending edits.
  upSaveLayout();
  const std::vector<std::string> names = KindList("frmFormCustom-FormName-");
  const int index = cboFormName->ItemIndex();
  // Entries pair by position: item 2 of the displays belongs to item 2 of the form names. With no
  // selection or a shorter name list the name is empty, which upSaveLayout skips and GroupPrinter
  // rejects.
  upLoad(index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : "");
}

void TfrmFormCustom::upLoad(const std::string& FormName) {
  // Bands 1 to 3 are the heights above the grid; the grid lists the fields.
  layout_->Load(FormName, "3");
  // A missing band row and a row without a height both give 0 and a blank edit, so a blank differs
  // on screen from a stored zero.
  const auto height = [this](const char* Section, TEdit* Edit, double& Value) {
    const TFormLayoutRow* row = layout_->SectionRow(Section);
    Value = row != nullptr && row->BandHeight ? *row->BandHeight : 0;
    Edit->SetText(row != nullptr && row->BandHeight ? ufLayoutNumberText(Value, 2) : "");
  };
  height("1", edtHeader, header_);
  height("3", edtFooter, footer_);
}

// ---- Editing ------------------------------------------------------------------------------------

void TfrmFormCustom::edtHeaderExit(TComponent* /*Sender*/) { ufTakeLayoutNumber(*edtHeader, header_); }
void TfrmFormCustom::edtFooterExit(TComponent* /*Sender*/) { ufTakeLayoutNumber(*edtFooter, footer_); }

// ---- Saving -------------------------------------------------------------------------------------

void TfrmFormCustom::upSaveLayout() {
  // Lets callers save unconditionally, also when no layout is loaded or it has no rows.
  if (layout_->FormName().empty() || layout_->Empty()) return;
  // The heights go into the band rows that exist; none is created.
  if (TFormLayoutRow* header = layout_->SectionRow("1")) header->BandHeight = header_;
  if (TFormLayoutRow* footer = layout_->SectionRow("3")) footer->BandHeight = footer_;
  // All or nothing; on failure the edits stay here, pending.
  layout_->Save(SaveOptions);
}

void TfrmFormCustom::btnOKClick(TComponent* /*Sender*/) {
  // Takes both heights again, this time heeding the result: a refused entry leaves the editor open
  // with nothing saved. The footer is not looked at until the header is accepted.
  if (!ufTakeLayoutNumber(*edtHeader, header_) || !ufTakeLayoutNumber(*edtFooter, footer_)) return;
  upSaveLayout();
  // Not reached if the save throws, so the editor then stays open.
  SetModalResult(mrOk);
}

void TfrmFormCustom::btnCancelClick(TComponent* /*Sender*/) {
  // Declining leaves before the drop, with the edits intact.
  if (!ufExitLayoutWithoutSave()) return;
  // Nothing was written since the last save: dropping the edits undoes them.
  layout_->Drop();
  SetModalResult(mrCancel);
}

void TfrmFormCustom::btnDefaultClick(TComponent* /*Sender*/) {
  // A copy, so the name used for the form and the reloads does not depend on what Drop() does.
  const std::string name = layout_->FormName();
  // The edits not yet saved are thrown away; the defaults are written in one
  // transaction, so a failure leaves the stored rows as they were. Either way
  // the editor then shows what is stored.
  layout_->Drop();
  try {
    std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(name, nullptr));
    // A name without a CMZ form writes nothing and is just reloaded.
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
  if (!GroupPrinter(layout_->FormName(), printer, pageSize)) return;
  std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(layout_->FormName(), nullptr));
  if (form == nullptr) return;
  // The printer goes back to full pages also when the run fails.
  struct TFullPageAgain {
    const std::string& Printer;
    // Runs before form and printer are destroyed, as locals go in reverse order, so the reference
    // is still valid. The guard also exists before the page size is set, which covers a failure in
    // that call.
    ~TFullPageAgain() { ufSetupPrinter(Printer, "FULL-PAGE", 1); }
  } again{printer};
  ufSetupPrinter(printer, pageSize, 1);
  Preview ? form->qrpQuickReport->Preview() : form->qrpQuickReport->Print();
}

void TfrmFormCustom::btnPreviewClick(TComponent* /*Sender*/) {
  // The form is placed by the stored rows, so the edits must be saved before it is created, or the
  // preview would show the old layout.
  upSaveLayout();
  upLoad(layout_->FormName());
  upPrintForm(true);
}

void TfrmFormCustom::btnTestPrintClick(TComponent* /*Sender*/) {
  // Same order as the preview: save, reload, then print from the stored rows.
  upSaveLayout();
  upLoad(layout_->FormName());
  upPrintForm(false);
}

void upRegisterFormCustomHook() {
  upSetFormCustomizeHook([](const std::string& Kind) {
    // A new editor for each call. It can live on the stack because upSetFormKind shows it modally
    // and returns once it is closed.
    TfrmFormCustom editor(nullptr);
    editor.upSetFormKind(Kind);
  });
}

}  // namespace norvik
