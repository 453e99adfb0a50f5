#include "graphs/forms/graph_setup_form.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/date_helpers.h"
#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "graphs/forms/graph_display_forms.h"
#include "graphs/graph_computation.h"
#include "graphs/graph_dispatch.h"
#include "graphs/graph_setup_rules.h"
#include "graphs/graph_tables.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/criteria_store.h"
#include "reporting/date_ranges.h"
#include "reporting/forms/scope_callers.h"
#include "reporting/forms/scope_dialogs.h"
#include "reporting/scope_values.h"

namespace norvik {

namespace {

constexpr int kGraphSetupHelp = 1703;

std::string GraphText(std::string_view Text) { return ufTranslateText(Text); }

Variant KeyValue(std::string_view Value) { return Variant(std::string(Value)); }

std::string RowText(TDataSet& Table, std::string_view Field) { return Table.FieldByName(Field)->AsString(); }

// Frees a form when the scope ends, also when showing it raised.
struct TFormRelease {
  TForm* Form;
  ~TFormRelease() {
    if (Form != nullptr) Form->Free();
  }
};

}  // namespace

TfrmgphUS::TfrmgphUS(TComponent* AOwner, std::string GraphKey, std::string CaptionText)
    : TForm(AOwner), graphKey_(std::move(GraphKey)), captionText_(std::move(CaptionText)) {
  SetCaption("Graph Setup");
  BuildControls();
  OnShow = Handler(this, &TfrmgphUS::FormShow);
  OnActivate = Handler(this, &TfrmgphUS::FormActivate);
  OnClose = Handler(this, &TfrmgphUS::FormClose);
  OpenForm();
}

TfrmgphUS::~TfrmgphUS() {
  FreeSlot();
  for (TCTable* table : {tblCriteria, tblRpt}) {
    try {
      table->Close();
    } catch (...) {
      // A table that does not close leaves its copy for the next run's clean-up.
    }
  }
  criteriaCopy_.reset();
}

void TfrmgphUS::BuildControls() {
  SetClientWidth(632);
  SetClientHeight(353);
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, 108, 353);
  pnlButtons->SetAlign(alRight);
  pnlButtons->SetBevelOuter(bvNone);
  pnlButtons->SetCaption("");
  upMakeButtonColumn<TfrmgphUS, TButton>(this, pnlButtons, 10, 12, 88, 34,
                                         {{&btnEdit, "btnEdit", "&Edit", &TfrmgphUS::btnEditClick},
                                          {&btnDefault, "btnDefault", "Default", &TfrmgphUS::btnDefaultClick},
                                          {&btnScreen, "btnScreen", "&Preview", &TfrmgphUS::btnScreenClick},
                                          {&btnHelp, "btnHelp", "Help", &TfrmgphUS::btnHelpClick},
                                          {&btnCancel, "btnCancel", "&Close", &TfrmgphUS::btnCancelClick}});
  btnPrinter = MakeControl<TButton>(this, pnlButtons, "btnPrinter", 10, 300, 88, 27);
  btnPrinter->SetCaption("Printer");
  btnPrinter->Hide();
  btnDefault->Hide();
  // The visible buttons close up over the hidden one.
  int top = 12;
  for (TButton* button : {btnEdit, btnScreen, btnHelp, btnCancel}) {
    button->SetTop(top);
    top += 34;
  }

  RadioGroup1 = MakeControl<TRadioGroup>(this, this, "RadioGroup1", 0, 0, 524, 66);
  RadioGroup1->SetAlign(alTop);
  RadioGroup1->SetCaption("Graph Type");
  RadioGroup1->SetColumns(3);
  for (std::string_view item : kGraphTypeItems) RadioGroup1->Items().Add(std::string(item));
  RadioGroup1->OnClick = Handler(this, &TfrmgphUS::RadioGroup1Click);

  gboRange = MakeControl<TGroupBox>(this, this, "gboRange", 0, 66, 524, 88);
  gboRange->SetCaption("Select Records From Date Range");
  gboRange->SetAlign(alTop);
  cboRange = MakeControl<TComboBox>(this, gboRange, "cboRange", 12, 22, 240, 24);
  cboRange->SetStyle(csDropDownList);
  cboRange->SetDropDownCount(kDateRangeCount);
  cboRange->OnChange = Handler(this, &TfrmgphUS::cboRangeChange);
  // Only the arrow keys move the range.
  cboRange->OnKeyDown = [](TComponent*, Word& Key, TShiftState) {
    if (Key != VK_UP && Key != VK_DOWN) Key = 0;
  };
  cboRange->OnKeyPress = [](TComponent*, char& Key) { Key = 0; };
  chkTag = MakeControl<TCheckBox>(this, gboRange, "chkTag", 270, 24, 140, 22, Handler(this, &TfrmgphUS::chkTagClick));
  chkTag->SetCaption("Customize");
  lblFrom = MakeControl<TLabel>(this, gboRange, "lblFrom", 12, 57, 44, 17);
  lblFrom->SetCaption("From");
  cDEFromDate = MakeControl<TcDateEdit>(this, gboRange, "cDEFromDate", 60, 54, 140, 24);
  cDEFromDate->OnExit = Handler(this, &TfrmgphUS::cDEFromDateExit);
  lblTo = MakeControl<TLabel>(this, gboRange, "lblTo", 226, 57, 30, 17);
  lblTo->SetCaption("To");
  cDEToDate = MakeControl<TcDateEdit>(this, gboRange, "cDEToDate", 262, 54, 140, 24);
  cDEToDate->OnExit = Handler(this, &TfrmgphUS::cDEToDateExit);

  gboCriteria = MakeControl<TGroupBox>(this, this, "gboCriteria", 0, 154, 524, 199);
  gboCriteria->SetCaption("Select Records From");
  gboCriteria->SetAlign(alClient);

  tblCriteria = new TCTable(this);
  tblCriteria->SetName("tblCriteria");
  tblRpt = new TCTable(this);
  tblRpt->SetName("tblRpt");
  Table1 = new TCTable(this);
  Table1->SetName("Table1");
  dsCriteria = new TDataSource(this);
  dsCriteria->SetName("dsCriteria");
  dsCriteria->SetDataSet(tblCriteria);

  DbgrdCriteria = MakeDBControl<TDBGridCell>(this, gboCriteria, "DbgrdCriteria", 8, 22, 508, 170, dsCriteria);
  DbgrdCriteria->SetAlign(alClient);
  DbgrdCriteria->SetTag(11100);
  DbgrdCriteria->rTagField = "RscRange";
  DbgrdCriteria->SetrAllowInsert(false);
  struct TGridColumn {
    const char* Field;
    const char* Title;
    int Width;
    bool ReadOnly;
  };
  for (const TGridColumn& def : {TGridColumn{"RscFieldDesName", "Field", 110, true},
                                 TGridColumn{"RscRange", "All", 40, false},
                                 TGridColumn{"RscFieldDes", "Range", 320, true}}) {
    TColumn* column = DbgrdCriteria->Columns().Add();
    column->SetFieldName(def.Field);
    column->SetTitleCaption(def.Title);
    column->SetWidth(def.Width);
    column->SetReadOnly(def.ReadOnly);
  }
  DbgrdCriteria->OnTagChange = Handler(this, &TfrmgphUS::DbgrdCriteriaTagChange);
}

void TfrmgphUS::OpenForm() {
  TBusyCursor busy;
  upSetDateRange();
  criteriaCopy_ = std::make_unique<TCriteriaCopy>(kGraphTable, graphKey_);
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

  const TGraphTypeRule rule = ufGraphTypeRule(graphKey_);
  typeLocked_ = rule.Locked;
  defaultItem_ = rule.DefaultItem;
  RadioGroup1->SetEnabled(!rule.Disabled);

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

  tblCriteria->SetRange({KeyValue(graphKey_), KeyValue("Criteria")}, {KeyValue(graphKey_), KeyValue("Criteria")});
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

  upTranslateForm(this);
  if (graphKey_ == "PayCheck") btnScreen->SetEnabled(false);
  setRadioBtn();
  const TDateFormat format = ProgramSettings().gDateFormat;
  for (TcDateEdit* edit : {cDEFromDate, cDEToDate}) {
    edit->SetrDateFormat(format);
    edit->Clear();
  }
}

void TfrmgphUS::setRadioBtn() {
  RadioGroup1->SetItemIndex(defaultItem_);
  chartType_ = ufGraphTypeCode(defaultItem_);
}

void TfrmgphUS::RadioGroup1Click(TComponent*) {
  if (typeLocked_ && RadioGroup1->ItemIndex() != defaultItem_) RadioGroup1->SetItemIndex(defaultItem_);
  chartType_ = ufGraphTypeCode(RadioGroup1->ItemIndex());
}

void TfrmgphUS::FormShow(TComponent*) {
  // Inside the main window: at its left edge, the catalog's size rule.
  if (QWidget* area = BoundsWidget()->parentWidget(); area != nullptr && FormStyle() == fsMDIChild) {
    SetBounds(3, 0, 632, 353);
  }
}

void TfrmgphUS::FormActivate(TComponent*) { ApplyPeriodState(); }

void TfrmgphUS::ApplyPeriodState() {
  periodEnabled_ = tblRpt->Active() && tblRpt->FindKey({KeyValue(graphKey_), KeyValue("DATERANGE")}) &&
                   tblRpt->FieldByName("RscDateRange")->AsBoolean();
  if (!periodEnabled_) {
    for (TControl* control :
         std::initializer_list<TControl*>{gboRange, cboRange, chkTag, lblFrom, lblTo, cDEFromDate, cDEToDate}) {
      control->SetEnabled(false);
    }
    return;
  }
  gboRange->SetEnabled(true);
  chkTag->SetEnabled(true);
  lblFrom->SetEnabled(true);
  lblTo->SetEnabled(true);
  const bool custom = chkTag->Checked();
  cboRange->SetEnabled(!custom);
  cDEFromDate->SetEnabled(custom);
  cDEToDate->SetEnabled(custom);
  if (!custom) getDate();
}

void TfrmgphUS::chkTagClick(TComponent*) {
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
  cboRange->SetItemIndex(kTodayDateRange);
  getDate();
}

void TfrmgphUS::cboRangeChange(TComponent*) {
  if (periodEnabled_ && !chkTag->Checked()) getDate();
}

void TfrmgphUS::KeepValidDate(TcDateEdit* Edit) {
  if (!ufIsValidDate(Edit->Text(), ProgramSettings().gDateFormat) && Edit->CanFocus()) Edit->SetFocus();
}

void TfrmgphUS::cDEFromDateExit(TComponent*) { KeepValidDate(cDEFromDate); }

void TfrmgphUS::cDEToDateExit(TComponent*) { KeepValidDate(cDEToDate); }

void TfrmgphUS::upSetDateRange() {
  for (std::string_view name : DateRangeNames()) cboRange->Items().Add(GraphText(name));
}

void TfrmgphUS::getDate() {
  // The named ranges are the report selection's: one routine for both.
  const TDateRange range = ufNamedDateRange(cboRange->ItemIndex());
  const TDateFormat format = ProgramSettings().gDateFormat;
  cDEFromDate->SetText(ufDateToText(format, range.From));
  cDEToDate->SetText(ufDateToText(format, range.To));
  StorePeriod(cDEFromDate->Text() + "," + cDEToDate->Text());
}

void TfrmgphUS::StorePeriod(const std::string& Value) {
  try {
    // The date-range row is looked up as "DateRange": the index ignores case.
    if (!tblRpt->FindKey({KeyValue(graphKey_), KeyValue("DateRange")})) return;
    tblRpt->Edit();
    tblRpt->FieldByName("RscParaMemo")->SetAsString(Value);
    tblRpt->Post();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    MessageDlg(GraphText("DataBase Error! Can not open or edit database."), mtWarning, {mbOK}, 0);
    throw;
  }
}

void TfrmgphUS::writeRscParaMemo() {
  if (closing_) return;
  StorePeriod(cDEFromDate->Text() + "," + cDEToDate->Text());
}

void TfrmgphUS::upsetDefault() {
  if (tblCriteria->IsEmpty()) return;
  const TCriterionValues values = ufGraphCriterionDefault(RowText(*tblCriteria, "RscFieldType"), Date(),
                                                          ProgramSettings().gDateFormat, GraphText);
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscRange")->SetAsBoolean(values.Range);
  tblCriteria->FieldByName("RscParaMemo")->SetAsString(values.ParaMemo);
  tblCriteria->FieldByName("RscFieldDes")->SetAsString(values.FieldDes);
  tblCriteria->FieldByName("RscFieldDesBak")->SetAsString(values.FieldDes);
  if (values.Operator) tblCriteria->FieldByName("RscOperator")->SetAsString(*values.Operator);
  tblCriteria->Post();
}

void TfrmgphUS::btnDefaultClick(TComponent*) { upsetDefault(); }

void TfrmgphUS::DbgrdCriteriaTagChange(TDBGridCell*, bool Value) {
  if (tblCriteria->IsEmpty()) return;
  if (!Value) {
    CriterionNowUnchecked();
    return;
  }
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscFieldDes")->SetAsString("");
  tblCriteria->Post();
}

void TfrmgphUS::CriterionNowUnchecked() {
  upExecuteEdit();
  tblCriteria->Refresh();
  // A cancelled dialog leaves no description: the criterion is "All" again.
  if (Trim(RowText(*tblCriteria, "RscFieldDes")).empty()) {
    tblCriteria->Edit();
    tblCriteria->FieldByName("RscRange")->SetAsBoolean(true);
    tblCriteria->Post();
  }
}

void TfrmgphUS::btnEditClick(TComponent*) {
  if (!tblCriteria->Active() || tblCriteria->IsEmpty()) return;
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscRange")->SetAsBoolean(false);
  tblCriteria->Post();
  CriterionNowUnchecked();
}

void TfrmgphUS::upExecuteEdit() {
  if (tblCriteria->IsEmpty()) return;
  const std::string type = UpperCase(Trim(RowText(*tblCriteria, "RscFieldType")));
  std::unique_ptr<TScopeDialog> dialog;
  if (type == "YEAR" || type == "RANKING" || type == "MONTH" || type == "DAY") {
    dialog = std::make_unique<TfrmFltBool>(nullptr);
  } else if (type == "ASOFDATE" || type == "DATE") {
    dialog = std::make_unique<Tfrmfilterdate>(nullptr);
  } else {
    dialog = std::make_unique<TfilterEditFrm>(nullptr);
  }
  dialog->DoCreate();
  dialog->CallerKind = std::string(kGraphCaller);
  dialog->SetTag(Tag());
  dialog->FieldKind = type;
  dialog->SetLabelText(Trim(RowText(*tblCriteria, "RscFieldDesName")) + " " + GraphText("is"));
  dialog->ShowModal();
}

bool TfrmgphUS::ufCheckRequiredCriteria(std::string& FieldCaption) {
  // Only the first required row decides.
  std::unique_ptr<TCTable> rows = criteriaCopy_->MakeTable("byNameType");
  rows->Open();
  rows->SetRange({KeyValue(graphKey_), KeyValue("Criteria")}, {KeyValue(graphKey_), KeyValue("Criteria")});
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (RowText(*rows, "RscFieldType").find("DEF_") == std::string::npos) continue;
    if (!Trim(RowText(*rows, "RscFieldDes")).empty()) return true;
    FieldCaption = RowText(*rows, "RscFieldDesName");
    return false;
  }
  return true;
}

bool TfrmgphUS::ufCheckEmptyGraphTable(const TGraphTables& Tables) {
  if (!Tables.Empty()) return false;
  ShowMessage(GraphText("No record in the graph"));
  return true;
}

void TfrmgphUS::btnScreenClick(TComponent*) {
  if (tblCriteria->Active()) tblCriteria->CheckBrowseMode();
  writeRscParaMemo();
  std::string missing;
  if (!ufCheckRequiredCriteria(missing)) {
    MessageDlg(GraphText("You need to fill in field ") + missing, mtInformation, {mbOK}, 0);
    return;
  }
  // A key no graph has is refused before anything is computed.
  const TGraphDispatchRow* graph = ufFindGraph(graphKey_);
  std::unique_ptr<TGraphComputation> computation =
      graph != nullptr ? ufMakeGraphComputation(graph->Computation) : nullptr;
  if (computation == nullptr) {
    MessageDlg(GraphText(kUnknownGraphMessage) + graphKey_, mtError, {mbOK}, 0);
    return;
  }
  // The run's tables go on every path out of here.
  TGraphTables tables(graph->Display, computation->Order());
  TGraphRun run;
  run.Key = graphKey_;
  run.Tables = &tables;
  {
    TBusyCursor busy;
    computation->Run(run);
  }
  computation.reset();
  if (ufCheckEmptyGraphTable(tables)) return;
  const TGraphTitles titles{GraphText(graph->TopTitle), GraphText(graph->BottomTitle), GraphText(graph->LeftTitle)};
  TfrmGphTableBase* display = ufMakeGraphDisplay(graph->Display, nullptr, tables, titles, chartType_, run.Loss);
  TFormRelease release{display};
  display->SetTag(Tag());
  display->ShowModal();
}

void TfrmgphUS::btnHelpClick(TComponent*) { upShowHelp("", kGraphSetupHelp); }

void TfrmgphUS::btnCancelClick(TComponent*) { Close(); }

void TfrmgphUS::FormClose(TComponent*, TCloseAction& Action) {
  closing_ = true;
  if (tblCriteria->Active()) tblCriteria->CheckBrowseMode();
  FreeSlot();
  Action = caFree;
}

void TfrmgphUS::FreeSlot() {
  if (!OnSlotFree) return;
  auto release = std::move(OnSlotFree);
  OnSlotFree = nullptr;
  release(*this);
}

}  // namespace norvik
