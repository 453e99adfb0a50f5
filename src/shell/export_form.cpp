/*
 * Runs the export dialog on top of the field picker: the user picks a table and fields, may build
 * a filter, previews the result and writes the file. The filter text lives in edtCriterial until
 * Preview puts it on tblImport, and the export then reads tblImport in whatever state it is. The
 * file itself is written by the free function upExportTextFile, to which the form hands the open
 * table, the program settings and, for the chart of accounts, a balance calculator over two more
 * tables.
 */
#include "shell/export_form.h"

#include <memory>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/company_switch.h"
#include "shell/data_module.h"
#include "shell/export_table.h"
#include "shell/scope_form.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

// The criteria dialog's field kind of a field type; empty with the message
// for types it cannot filter.
std::string ScopeFieldKind(int TypeCode, std::string& Refusal) {
  // The text and number codes agree with ufExportColumnKind, except that 16 is written as quoted
  // text there but cannot be filtered here. A refused field can still be picked for export.
  switch (TypeCode) {
    case 1: case 9: case 10: case 11:
      return "STRING";
    case 2: case 3: case 6: case 7: case 14:
      return "NUMBER";
    case 5: case 16:
      Refusal = "Memo and Boolean type were not supported";
      return {};
    default:
      Refusal = "Unsupported type";
      return {};
  }
}

}  // namespace

TfrmExport::TfrmExport(TComponent* AOwner) : TfrmFieldPicker(AOwner, "frmExport", "Table Export") {
  lblFrom->SetCaption("Enter file name:");
  lblTo->SetCaption("Table to be Exported :");
  lblCriterial = MakeControl<TLabel>(this, this, "lblCriterial", 220, 316, 40, 16);
  lblCriterial->SetCaption("Filter");
  edtCriterial = MakeControl<TEdit>(this, this, "edtCriterial", 262, 316, 290, 21);
  btnExport = MakeControl<TButton>(this, pnlButtons, "btnExport", 8, 12, 75, 25,
                                   Handler(this, &TfrmExport::btnExportClick));
  btnExport->SetCaption("&Export");
  btnExport->SetEnabled(false);
  btnCriterial = MakeControl<TButton>(this, pnlButtons, "btnCriterial", 100, 12, 75, 25,
                                      Handler(this, &TfrmExport::btnCriterialClick));
  btnCriterial->SetCaption("&Criteria");
  btnPreview = MakeControl<TButton>(this, pnlButtons, "btnPreview", 192, 12, 75, 25,
                                    Handler(this, &TfrmExport::btnPreviewClick));
  btnPreview->SetCaption("&Preview");
  btnClose = MakeControl<TButton>(this, pnlButtons, "btnClose", 284, 12, 75, 25,
                                  Handler(this, &TfrmExport::btnCloseClick));
  btnClose->SetCaption("Cl&ose");
  tblJourDt = NewTable(this, "tblJourDt", kCompanyDatabase, "Jourdt.db");
  // Both tables stand on the account number index because TChartBalance looks accounts up by
  // number and reads journal lines in account order.
  tblJourDt->SetIndexName("byACCT_NO");
  tblGlChart = NewTable(this, "tblGlChart", kCompanyDatabase, "Glchart.db");
  tblGlChart->SetIndexName("byACCT_NO");
  tblFields->SetReadOnly(true);
  OnCreate = Handler(this, &TfrmExport::FormCreate);
  OnClose = Handler(this, &TfrmExport::FormClose);
}

std::string TfrmExport::ufTableOfItem(int Index) const {
  // at() raises for an index outside the list instead of reading past it.
  return std::string(ExportTargets().at(static_cast<std::size_t>(Index)).TableName);
}

void TfrmExport::FormCreate(TComponent*) {
  upTranslateForm(this);
  // Items are added in the order of ExportTargets, since ufTableOfItem uses the combo's index to
  // look up the table name.
  for (const TExportTarget& target : ExportTargets()) cboTo->Items().Add(ufTranslateText(target.Text));
  // Choosing a table starts without the previous table's filter.
  const TNotifyEvent pick = cboTo->OnChange;
  // The handler already set is kept and called last, so it finds the table closed and without a
  // filter.
  cboTo->OnChange = [this, pick](TComponent* Sender) {
    tblImport->Close();
    tblImport->SetFilter("");
    tblImport->SetFiltered(false);
    pick(Sender);
  };
  tblFields->Open();
}

void TfrmExport::FormClose(TComponent*, TCloseAction& Action) { Action = caFree; }

void TfrmExport::btnCloseClick(TComponent*) { Close(); }

// Drops the filter from the table and the text from the edit box together, so a refused filter
// does not come back with the next open. The table is left closed.
void TfrmExport::ClearFilter() {
  tblImport->Close();
  tblImport->SetFilter("");
  tblImport->SetFiltered(false);
  edtCriterial->Clear();
}

void TfrmExport::btnCriterialClick(TComponent*) {
  // While the preview grid is showing, the button only hides it; the next click goes on to the
  // criteria dialog.
  if (dbgrdImport->Visible()) {
    dbgrdImport->SetVisible(false);
    return;
  }
  const int index = strlstSelFieldDesc->ItemIndex();
  // The index is negative when nothing is selected. If there are picked fields, the first is
  // selected, so clicking again works without another choice.
  if (index < 0 || index >= static_cast<int>(SelectedNames.size())) {
    ShowMessage(ufTranslateText("Please Select Field"));
    if (!SelectedNames.empty()) strlstSelFieldDesc->SetItemIndex(0);
    return;
  }
  // The field's data type is read from the table, which has to be open for that.
  if (!tblImport->Active()) tblImport->Open();
  const std::string name = SelectedNames[static_cast<std::size_t>(index)];
  std::string refusal;
  const std::string kind = ScopeFieldKind(static_cast<int>(tblImport->FieldByName(name)->DataType()), refusal);
  if (kind.empty()) {
    ShowMessage(ufTranslateText(refusal));
    return;
  }
  // The dialog is owned here and freed on every way out, after its criteria have been read.
  std::unique_ptr<TfrmScope> scope(new TfrmScope(Application));
  scope->DoCreate();
  scope->lblFieldCaption->SetCaption(name);
  scope->FieldKind = kind;
  scope->ShowModal();
  // No criteria means there is nothing to add, and the filter text stays as it was.
  if (scope->Criteria.empty()) return;
  const std::string text = edtCriterial->Caption();
  edtCriterial->SetCaption(text.empty() ? scope->Criteria : text + " and " + scope->Criteria);
}

void TfrmExport::btnPreviewClick(TComponent*) {
  // The table is closed first so that the open below runs with the new filter. This is the only
  // place where the text of the edit box reaches the table: text changed after a preview has no
  // effect on the export until the next preview.
  tblImport->Close();
  try {
    // A typed filter only reads; a wrong one is refused by the open.
    tblImport->SetFilter(edtCriterial->Caption());
    tblImport->SetFiltered(true);
    tblImport->Open();
  } catch (const std::exception&) {
    ShowMessage(ufTranslateText("Invalid Filter"));
    ClearFilter();
    return;
  }
  // The columns are rebuilt from the current picks each time, so fields added or removed since the
  // last preview show up correctly.
  dbgrdImport->Columns().Clear();
  for (const std::string& name : SelectedNames) {
    TColumn* column = dbgrdImport->Columns().Add();
    column->SetFieldName(name);
    column->SetTitleCaption(name);
  }
  dbgrdImport->SetVisible(true);
  dbgrdImport->SetFocus();
}

void TfrmExport::btnExportClick(TComponent*) {
  dbgrdImport->SetVisible(false);
  TBusyCursor busy;
  if (EdtFrom->Caption().empty()) {
    ufInform(ufTranslateText("Please Enter Export File Name."));
    EdtFrom->SetFocus();
    return;
  }
  const int written = upExportTextFile(SelectedNames, EdtFrom->Caption());
  // A negative count means the table could not be opened, so no success message follows. Zero is a
  // valid result and is reported.
  if (written < 0) return;
  ufInform(ufTranslateText("The export is finished.") + "\r\n" + ufTranslateText("Records exported:") + " " +
           std::to_string(written) + "\r\n" + ufTranslateText("File:") + " " + EdtFrom->Caption());
}

int TfrmExport::upExportTextFile(const std::vector<std::string>& Names, const std::string& FileName) {
  try {
    // Only the open is covered by this try. Errors from writing the file pass on to the caller as
    // exceptions.
    if (!tblImport->Active()) tblImport->Open();
  } catch (const std::exception&) {
    // The filter the table was given cannot be applied: it goes.
    ClearFilter();
    return -1;
  }
  TExportOptions options;
  options.Country = ProgramSettings().gCountry;
  options.Decimals = ProgramSettings().gDecimal;
  // Matches part of the name in upper case, so GlChart.DB is recognised whatever its letter case.
  const bool chart = UpperCase(tableName_).find("GLCHART") != std::string::npos;
  std::unique_ptr<TChartBalance> balance;
  if (chart) {
    tblGlChart->Open();
    tblJourDt->Open();
    // options keeps only a plain pointer to the calculator, so balance has to outlive the export
    // call below.
    balance = std::make_unique<TChartBalance>(*tblGlChart, *tblJourDt);
    options.Balance = balance.get();
  }
  // Closes the two chart tables when the method ends, also when the export raises. For other
  // tables they were not opened here and are left alone.
  struct TCloseChart {
    TfrmExport& Form;
    bool Opened;
    ~TCloseChart() {
      if (!Opened) return;
      Form.tblGlChart->Close();
      Form.tblJourDt->Close();
    }
  } closeChart{*this, chart};
  // The qualifier is needed: inside the class the plain name finds the member of the same name,
  // which takes other arguments.
  return norvik::upExportTextFile(*tblImport, Names, FileName, options);
}

}  // namespace norvik
