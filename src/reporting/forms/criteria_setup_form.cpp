/*
 * Runs the selection window of one report: a period box and a grid of criteria, both edited in a
 * work copy of the criteria table. Two tables are open on that copy, tblCriteria for the grid and
 * tblRpt for the period row, so looking up the period leaves the grid's row alone. The build
 * methods must create the controls and tables before upOpenCriteriaTables opens them and
 * upResetCriteria writes the defaults; each activation then applies the period state. Unticking
 * "All" in the grid and the edit button share one path, which ticks it again when no selection
 * results.
 */
#include "reporting/forms/criteria_setup_form.h"

#include <exception>
#include <initializer_list>
#include <utility>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/criteria_store.h"
#include "reporting/date_ranges.h"
#include "reporting/forms/scope_dialogs.h"

namespace norvik {

TCriteriaSetupForm::TCriteriaSetupForm(TComponent* AOwner, std::string Key, std::string CaptionText)
    : TForm(AOwner), key_(std::move(Key)), captionText_(std::move(CaptionText)) {
  OnActivate = Handler(this, &TCriteriaSetupForm::FormActivate);
  OnClose = Handler(this, &TCriteriaSetupForm::FormClose);
}

TCriteriaSetupForm::~TCriteriaSetupForm() {
  // The copy goes with the window: its tables are closed first so that
  // dropping it deletes the work table at once.
  for (TCTable* table : {tblCriteria, tblRpt}) {
    if (table == nullptr) continue;
    try {
      table->Close();
    } catch (...) {
      // A table that does not close leaves its copy for the next run's clean-up.
    }
  }
  // The table objects are owned by the form and still exist here, so it is the Close above that
  // lets go of the copy. Table1 reads the settings and need not be closed first.
  criteriaCopy_.reset();
}

void TCriteriaSetupForm::upBuildRangeBox(TGroupBox* Box, const TRangeBoxLayout& Layout) {
  rangeBox_ = Box;
  cboRange = MakeControl<TComboBox>(this, Box, "cboRange", 12, Layout.ComboTop, Layout.ComboWidth, 24);
  cboRange->SetStyle(csDropDownList);
  cboRange->SetDropDownCount(kDateRangeCount);
  cboRange->OnChange = Handler(this, &TCriteriaSetupForm::cboRangeChange);
  // Only the arrow keys move the range; Enter and Esc go on to the window's
  // default and cancel buttons.
  cboRange->OnKeyDown = [](TComponent*, Word& Key, TShiftState) {
    if (Key != VK_UP && Key != VK_DOWN && Key != VK_RETURN && Key != VK_ESCAPE) Key = 0;
  };
  // Typed characters arrive here separately; a drop-down list would jump to the entry that starts
  // with them.
  cboRange->OnKeyPress = [](TComponent*, char& Key) {
    if (Key != '\r' && Key != '\x1b') Key = 0;
  };
  chkTag = MakeControl<TCheckBox>(this, Box, "chkTag", Layout.CheckLeft, Layout.ComboTop + 2, Layout.CheckWidth, 22,
                                  Handler(this, &TCriteriaSetupForm::chkTagClick));
  chkTag->SetCaption("Customize");
  lblFrom = MakeControl<TLabel>(this, Box, "lblFrom", 12, Layout.DatesTop + 3, 44, 17);
  lblFrom->SetCaption("From");
  cDEFromDate = MakeControl<TcDateEdit>(this, Box, "cDEFromDate", 60, Layout.DatesTop, 140, 24);
  lblTo = MakeControl<TLabel>(this, Box, "lblTo", 226, Layout.DatesTop + 3, 30, 17);
  lblTo->SetCaption("To");
  cDEToDate = MakeControl<TcDateEdit>(this, Box, "cDEToDate", 262, Layout.DatesTop, 140, 24);
}

void TCriteriaSetupForm::upBuildCriteriaGrid(TGroupBox* Box, int Width, int Height, int FieldWidth) {
  tblCriteria = new TCTable(this);
  tblCriteria->SetName("tblCriteria");
  tblRpt = new TCTable(this);
  tblRpt->SetName("tblRpt");
  Table1 = new TCTable(this);
  Table1->SetName("Table1");
  dsCriteria = new TDataSource(this);
  dsCriteria->SetName("dsCriteria");
  dsCriteria->SetDataSet(tblCriteria);

  DbgrdCriteria = MakeDBControl<TDBGridCell>(this, Box, "DbgrdCriteria", 8, 22, Width, Height, dsCriteria);
  DbgrdCriteria->SetAlign(alClient);
  DbgrdCriteria->rTagField = "RscRange";
  DbgrdCriteria->SetrAllowInsert(false);
  struct TGridColumn {
    const char* Field;
    const char* Title;
    int Width;
    bool ReadOnly;
  };
  for (const TGridColumn& def : {TGridColumn{"RscFieldDesName", "Field", FieldWidth, true},
                                 TGridColumn{"RscRange", "All", 40, false},
                                 TGridColumn{"RscFieldDes", "Range", 320, true}}) {
    TColumn* column = DbgrdCriteria->Columns().Add();
    column->SetFieldName(def.Field);
    column->SetTitleCaption(def.Title);
    column->SetWidth(def.Width);
    column->SetReadOnly(def.ReadOnly);
  }
  DbgrdCriteria->OnTagChange = Handler(this, &TCriteriaSetupForm::DbgrdCriteriaTagChange);
}

// Needs the tables made by upBuildCriteriaGrid. The index is set because the later FindKey and
// SetRange calls search by report key and row name.
void TCriteriaSetupForm::upOpenCriteriaTables(std::string_view Table) {
  criteriaCopy_ = std::make_unique<TCriteriaCopy>(Table, key_);
  for (TCTable* table : {tblCriteria, tblRpt}) {
    table->SetDatabaseName(kIdDatabaseName);
    table->SetTableName(criteriaCopy_->TableName());
    table->SetIndexName("byNameType");
    table->Open();
  }
  Table1->SetDatabaseName(kCompanyDatabase);
  Table1->SetTableName("SYSRSC.DB");
  Table1->SetIndexName("byRscName");
  Table1->Open();
}

// Puts the window back to its starting state. The combo must already hold its entries from
// upSetDateRange, since the settings only rename them.
void TCriteriaSetupForm::upResetCriteria() {
  chkTag->SetChecked(false);
  cboRange->SetItemIndex(kDefaultDateRange);
  // Names of the date ranges from the settings; the ranges keep their
  // positions, and names past the 22nd have no range to name.
  std::string names = ufGetRsc(*Table1, "ReportDate", "RscMemo");
  for (int i = 0; i < kDateRangeCount && !Trim(names).empty(); ++i) {
    cboRange->Items().Put(i, Trim(ufGetNextItem(names, ",")));
  }
  cboRange->SetItemIndex(kDefaultDateRange);
  StorePeriod("");

  // Limits the table, and with it the grid, to this report's criterion rows; otherwise the loop
  // would write defaults into the period row as well.
  tblCriteria->SetRange({KeyText(key_), KeyText("Criteria")}, {KeyText(key_), KeyText("Criteria")});
  tblCriteria->DisableControls();
  try {
    for (tblCriteria->First(); !tblCriteria->Eof(); tblCriteria->Next()) upsetDefault();
  } catch (...) {
    tblCriteria->EnableControls();
    throw;
  }
  tblCriteria->EnableControls();
  SetCaption(captionText_);
  tblCriteria->First();
}

void TCriteriaSetupForm::upClearDateEdits() {
  const TDateFormat format = ProgramSettings().gDateFormat;
  for (TcDateEdit* edit : {cDEFromDate, cDEToDate}) {
    edit->SetrDateFormat(format);
    edit->Clear();
  }
}

// Runs on each activation, so the dates of a named range are worked out again when the user comes
// back to the window; a typed period is left alone.
void TCriteriaSetupForm::FormActivate(TComponent*) { ApplyPeriodState(); }

void TCriteriaSetupForm::ApplyPeriodState() {
  // The order matters: the field may be read only once the table is known to be open and FindKey
  // has put it on the period row. A missing row counts as no period.
  periodEnabled_ = tblRpt->Active() && tblRpt->FindKey({KeyText(key_), KeyText("DATERANGE")}) &&
                   tblRpt->FieldByName("RscDateRange")->AsBoolean();
  if (!periodEnabled_) {
    for (TControl* control :
         std::initializer_list<TControl*>{rangeBox_, cboRange, chkTag, lblFrom, lblTo, cDEFromDate, cDEToDate}) {
      control->SetEnabled(false);
    }
    return;
  }
  rangeBox_->SetEnabled(true);
  chkTag->SetEnabled(true);
  lblFrom->SetEnabled(true);
  lblTo->SetEnabled(true);
  const bool custom = chkTag->Checked();
  cboRange->SetEnabled(!custom);
  cDEFromDate->SetEnabled(custom);
  cDEToDate->SetEnabled(custom);
  if (!custom) getDate();
}

// Ticking keeps the dates of the named range as a start for typing and stores nothing yet.
// Unticking drops typed dates and goes back to today.
void TCriteriaSetupForm::chkTagClick(TComponent*) {
  if (!periodEnabled_) return;
  if (chkTag->Checked()) {
    cboRange->SetEnabled(false);
    cDEFromDate->SetEnabled(true);
    cDEToDate->SetEnabled(true);
    return;
  }
  cDEFromDate->SetEnabled(false);
  cDEToDate->SetEnabled(false);
  cboRange->SetEnabled(true);
  // Setting the index from code does not raise OnChange, so getDate is called directly.
  cboRange->SetItemIndex(kTodayDateRange);
  getDate();
}

void TCriteriaSetupForm::cboRangeChange(TComponent*) {
  if (periodEnabled_ && !chkTag->Checked()) getDate();
}

// The position in the list is the number ufNamedDateRange gets, so the names must come in its
// order and be added only once.
void TCriteriaSetupForm::upSetDateRange() {
  for (std::string_view name : DateRangeNames()) cboRange->Items().Add(ufTranslateText(name));
}

void TCriteriaSetupForm::getDate() {
  const TDateRange range = ufNamedDateRange(cboRange->ItemIndex());
  const TDateFormat format = ProgramSettings().gDateFormat;
  cDEFromDate->SetText(ufDateToText(format, range.From));
  cDEToDate->SetText(ufDateToText(format, range.To));
  StorePeriod(cDEFromDate->Text() + "," + cDEToDate->Text());
}

void TCriteriaSetupForm::StorePeriod(const std::string& Value) {
  try {
    // The period row is looked up as "DateRange": the index ignores case.
    if (!tblRpt->FindKey({KeyText(key_), KeyText("DateRange")})) return;
    tblRpt->Edit();
    tblRpt->FieldByName("RscParaMemo")->SetAsString(Value);
    tblRpt->Post();
  } catch (const EAbort&) {
    // EAbort is the silent exception: it passes on without a message, while other failures are
    // reported and then still reach the caller.
    throw;
  } catch (const std::exception&) {
    MessageDlg(ufTranslateText("DataBase Error! Can not open or edit database."), mtWarning, {mbOK}, 0);
    throw;
  }
}

void TCriteriaSetupForm::upStoreTypedPeriod() {
  if (closing_) return;
  StorePeriod(cDEFromDate->Text() + "," + cDEToDate->Text());
}

std::string TCriteriaSetupForm::ufCriteriaText(std::string_view Field) const {
  return tblCriteria->FieldByName(Field)->AsString();
}

// Works on the current row, so the caller must place the cursor first. A default without an
// operator leaves the stored one.
void TCriteriaSetupForm::upsetDefault() {
  if (tblCriteria->IsEmpty()) return;
  const TCriterionValues values = ufCurrentDefault();
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscRange")->SetAsBoolean(values.Range);
  tblCriteria->FieldByName("RscParaMemo")->SetAsString(values.ParaMemo);
  tblCriteria->FieldByName("RscFieldDes")->SetAsString(values.FieldDes);
  tblCriteria->FieldByName("RscFieldDesBak")->SetAsString(values.FieldDes);
  if (values.Operator) tblCriteria->FieldByName("RscOperator")->SetAsString(*values.Operator);
  tblCriteria->Post();
}

// Value is the new state of the "All" tick. Clearing it asks for a selection; setting it empties
// the description and stores the type's all-parameter, or leaves the old parameter if the type has
// none.
void TCriteriaSetupForm::DbgrdCriteriaTagChange(TDBGridCell*, bool Value) {
  if (tblCriteria->IsEmpty()) return;
  if (!Value) {
    CriterionNowUnchecked();
    return;
  }
  const std::optional<std::string> all = ufAllParameter(ufCriteriaText("RscFieldType"));
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscFieldDes")->SetAsString("");
  if (all) tblCriteria->FieldByName("RscParaMemo")->SetAsString(*all);
  tblCriteria->Post();
}

void TCriteriaSetupForm::CriterionNowUnchecked() {
  upExecuteEdit();
  tblCriteria->Refresh();
  // A dialog that was cancelled or refused the entry leaves no description:
  // the criterion is "All" again.
  if (Trim(ufCriteriaText("RscFieldDes")).empty()) {
    tblCriteria->Edit();
    tblCriteria->FieldByName("RscRange")->SetAsBoolean(true);
    tblCriteria->Post();
  }
}

void TCriteriaSetupForm::btnEditClick(TComponent*) {
  if (!tblCriteria->Active() || tblCriteria->IsEmpty()) return;
  // Clears the "All" tick as a click in the grid would, then takes the same path; if no
  // description comes out of it, that path sets the tick again.
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscRange")->SetAsBoolean(false);
  tblCriteria->Post();
  CriterionNowUnchecked();
}

void TCriteriaSetupForm::upShowScopeDialog(TScopeDialog& Dialog, std::string_view Caller,
                                           const std::optional<std::string>& FieldKind, const std::string& Label) {
  // DoCreate comes before the values are set so that the dialog's own set-up cannot overwrite
  // them, and they must be in place before ShowModal, which returns only when the dialog is
  // closed. Without a FieldKind the dialog keeps its own.
  Dialog.DoCreate();
  Dialog.CallerKind = std::string(Caller);
  Dialog.SetTag(Tag());
  if (FieldKind) Dialog.FieldKind = *FieldKind;
  Dialog.SetLabelText(Label);
  Dialog.ShowModal();
}

void TCriteriaSetupForm::FormClose(TComponent*, TCloseAction& Action) {
  // Set before anything else so that upStoreTypedPeriod stores nothing while the window closes.
  closing_ = true;
  // Settles a pending change in the grid while the table is still open; only then is the slot
  // given back and the window freed.
  if (tblCriteria->Active()) tblCriteria->CheckBrowseMode();
  FreeSlot();
  Action = caFree;
}

}  // namespace norvik
