/*
 * Lets the user set chart type, period and criteria for one graph and previews it. OpenForm opens
 * the criteria tables and applies the graph's type rule; from then on chartType_ holds the code of
 * the selected type until the display receives it. btnScreenClick is the main path: it stores open
 * edits, checks the required criterion, finds and runs the computation, and shows the filled
 * tables in a modal display form. FreeSlot tells the owner of the slot, once, that this window is
 * going.
 */
#include "graphs/forms/graph_setup_form.h"

#include <QHeaderView>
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
  // Null is allowed and means there is nothing to free.
  TForm* Form;
  ~TFormRelease() {
    if (Form != nullptr) Form->Free();
  }
};

}  // namespace

TfrmgphUS::TfrmgphUS(TComponent* AOwner, std::string GraphKey, std::string CaptionText)
    : TCriteriaSetupForm(AOwner, std::move(GraphKey), std::move(CaptionText)) {
  SetCaption("Graph Setup");
  // Has to run before OpenForm, which sets the state of the radio group and the Preview button
  // made here.
  BuildControls();
  OnShow = Handler(this, &TfrmgphUS::FormShow);
  OpenForm();
}

TfrmgphUS::~TfrmgphUS() { FreeSlot(); }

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
  // Enter previews, Esc closes, as in the other dialogs.
  btnScreen->SetDefault(true);
  btnCancel->SetCancel(true);
  // The visible buttons close up over the hidden one.
  int top = 12;
  // btnDefault is hidden and left out of the list, so the four others get the tops 12, 46, 80 and
  // 114 without a gap.
  for (TButton* button : {btnEdit, btnScreen, btnHelp, btnCancel}) {
    button->SetTop(top);
    top += 34;
  }

  RadioGroup1 = MakeControl<TRadioGroup>(this, this, "RadioGroup1", 0, 0, 524, 66);
  RadioGroup1->SetAlign(alTop);
  RadioGroup1->SetCaption("Graph Type");
  RadioGroup1->SetColumns(3);
  // The position of an item is what ufGraphTypeCode later turns into a chart type, so the order of
  // kGraphTypeItems has a meaning.
  for (std::string_view item : kGraphTypeItems) RadioGroup1->Items().Add(std::string(item));
  RadioGroup1->OnClick = Handler(this, &TfrmgphUS::RadioGroup1Click);

  gboRange = MakeControl<TGroupBox>(this, this, "gboRange", 0, 66, 524, 88);
  gboRange->SetCaption("Select Records From Date Range");
  gboRange->SetAlign(alTop);
  upBuildRangeBox(gboRange, {22, 240, 270, 140, 54});
  cDEFromDate->OnExit = Handler(this, &TfrmgphUS::cDEFromDateExit);
  cDEToDate->OnExit = Handler(this, &TfrmgphUS::cDEToDateExit);

  gboCriteria = MakeControl<TGroupBox>(this, this, "gboCriteria", 0, 154, 524, 199);
  gboCriteria->SetCaption("Select Records From");
  gboCriteria->SetAlign(alClient);

  upBuildCriteriaGrid(gboCriteria, 508, 170, 110);
  DbgrdCriteria->SetTag(11100);
}

void TfrmgphUS::OpenForm() {
  TBusyCursor busy;
  upSetDateRange();
  upOpenCriteriaTables(kGraphTable);

  const TGraphTypeRule rule = ufGraphTypeRule(GraphKey());
  // Locked and Disabled differ: a locked group still takes clicks, which RadioGroup1Click undoes,
  // while a disabled one takes none.
  typeLocked_ = rule.Locked;
  defaultItem_ = rule.DefaultItem;
  RadioGroup1->SetEnabled(!rule.Disabled);

  upResetCriteria();

  upTranslateForm(this);
  if (GraphKey() == "PayCheck") btnScreen->SetEnabled(false);
  // Needs defaultItem_, so it can only follow the reading of the rule above.
  setRadioBtn();
  upClearDateEdits();
}

void TfrmgphUS::setRadioBtn() {
  RadioGroup1->SetItemIndex(defaultItem_);
  // Set here as well as in the click handler, so the code is right whether or not a change of
  // ItemIndex fires OnClick.
  chartType_ = ufGraphTypeCode(defaultItem_);
}

void TfrmgphUS::RadioGroup1Click(TComponent*) {
  // With a locked type the default is put back before the code is read, so chartType_ keeps the
  // default's code. Should this assignment fire OnClick again, the nested call finds both indexes
  // equal and goes no deeper.
  if (typeLocked_ && RadioGroup1->ItemIndex() != defaultItem_) RadioGroup1->SetItemIndex(defaultItem_);
  chartType_ = ufGraphTypeCode(RadioGroup1->ItemIndex());
}

void TfrmgphUS::FormShow(TComponent*) {
  QWidget* area = BoundsWidget()->parentWidget();
  // Size and place are worked out only for a child window inside a workspace; any other keeps the
  // bounds it has.
  if (area == nullptr || FormStyle() != fsMDIChild) return;
  // Tall enough for every criterion row, as far as the workspace allows; the
  // grid scrolls the rest.
  const int rows = tblCriteria->Active() ? tblCriteria->RecordCount() : 0;
  const int needed = rows * DbgrdCriteria->DefaultRowHeight() + DbgrdCriteria->horizontalHeader()->sizeHint().height() +
                     2 * DbgrdCriteria->frameWidth();
  const int width = std::min(Width(), area->width());
  // The window grows by what the grid lacks. If the rows need 266 and the grid has 170, the height
  // rises by 96; a grid that is tall enough gives a negative difference, which becomes 0. The
  // workspace height caps the sum.
  const int height = std::min(Height() + std::max(needed - DbgrdCriteria->Height(), 0), area->height());
  // Centred on the main window as the other dialogs open, whole inside the
  // workspace.
  QPoint centre = area->rect().center();
  if (TForm* main = Application->MainForm(); main != nullptr && main != this) {
    // The main window's frame is measured in screen coordinates, while SetBounds works in those of
    // the workspace, hence the mapping.
    centre = area->mapFromGlobal(main->BoundsWidget()->window()->frameGeometry().center());
  }
  // The upper bound cannot fall below 0, which std::clamp requires, because width was capped at
  // the workspace width. In a workspace 1000 wide, a window of 632 centred on 500 starts at 500 -
  // 315 = 185; centred on 100 it would start at -215 and is moved to 0.
  const int left = std::clamp(centre.x() - (width - 1) / 2, 0, area->width() - width);
  const int top = std::clamp(centre.y() - (height - 1) / 2, 0, area->height() - height);
  SetBounds(left, top, width, height);
}

void TfrmgphUS::KeepValidDate(TcDateEdit* Edit) {
  // An invalid date brings the focus back to its edit as the user leaves it, unless the edit
  // cannot take the focus at the moment.
  if (!ufIsValidDate(Edit->Text(), ProgramSettings().gDateFormat) && Edit->CanFocus()) Edit->SetFocus();
}

void TfrmgphUS::cDEFromDateExit(TComponent*) { KeepValidDate(cDEFromDate); }

void TfrmgphUS::cDEToDateExit(TComponent*) { KeepValidDate(cDEToDate); }

void TfrmgphUS::writeRscParaMemo() { upStoreTypedPeriod(); }

TCriterionValues TfrmgphUS::ufCurrentDefault() const {
  return ufGraphCriterionDefault(ufCriteriaText("RscFieldType"), Date(), ProgramSettings().gDateFormat, GraphText);
}

void TfrmgphUS::btnDefaultClick(TComponent*) { upsetDefault(); }

void TfrmgphUS::upExecuteEdit() {
  if (tblCriteria->IsEmpty()) return;
  // Trimmed and in upper case, so that "Year " picks the same dialog as "YEAR". A type that no
  // branch names gets TfilterEditFrm.
  const std::string type = UpperCase(Trim(ufCriteriaText("RscFieldType")));
  std::unique_ptr<TScopeDialog> dialog;
  if (type == "YEAR" || type == "RANKING" || type == "MONTH" || type == "DAY") {
    // The dialogs have no owner; the unique_ptr deletes them, also when showing one raises an
    // exception.
    dialog = std::make_unique<TfrmFltBool>(nullptr);
  } else if (type == "ASOFDATE" || type == "DATE") {
    dialog = std::make_unique<Tfrmfilterdate>(nullptr);
  } else {
    dialog = std::make_unique<TfilterEditFrm>(nullptr);
  }
  upShowScopeDialog(*dialog, kGraphCaller, type, Trim(ufCriteriaText("RscFieldDesName")) + " " + GraphText("is"));
}

bool TfrmgphUS::ufCheckRequiredCriteria(std::string& FieldCaption) {
  // Only the first required row decides.
  std::unique_ptr<TCTable> rows = CriteriaCopy().MakeTable("byNameType");
  rows->Open();
  // Start and end are the same pair, which narrows the rows to the "Criteria" entries of this
  // graph.
  rows->SetRange({KeyValue(GraphKey()), KeyValue("Criteria")}, {KeyValue(GraphKey()), KeyValue("Criteria")});
  for (rows->First(); !rows->Eof(); rows->Next()) {
    // DEF_ anywhere in the type marks a criterion that must be filled; rows without it are passed
    // over. If no row has it, the check succeeds.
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
  // Settles a row still being edited before the criteria are read. The call needs an open table,
  // hence the test. Together with the typed period below, this must come before the required check
  // and the run.
  if (tblCriteria->Active()) tblCriteria->CheckBrowseMode();
  writeRscParaMemo();
  std::string missing;
  if (!ufCheckRequiredCriteria(missing)) {
    MessageDlg(GraphText("You need to fill in field ") + missing, mtInformation, {mbOK}, 0);
    return;
  }
  // A key no graph has is refused before anything is computed.
  const TGraphDispatchRow* graph = ufFindGraph(GraphKey());
  // An unknown key and a computation that could not be made both end as null, so the one test
  // below covers both.
  std::unique_ptr<TGraphComputation> computation =
      graph != nullptr ? ufMakeGraphComputation(graph->Computation) : nullptr;
  if (computation == nullptr) {
    MessageDlg(GraphText(kUnknownGraphMessage) + GraphKey(), mtError, {mbOK}, 0);
    return;
  }
  // The run's tables go on every path out of here.
  TGraphTables tables(graph->Display, computation->Order());
  TGraphRun run;
  run.Key = GraphKey();
  run.Tables = &tables;
  {
    // The inner block ends the busy cursor before a message or the display appears.
    TBusyCursor busy;
    computation->Run(run);
  }
  // The computation goes before the display opens the tables; what the display needs from the run
  // is left in tables and run.
  computation.reset();
  if (ufCheckEmptyGraphTable(tables)) return;
  const TGraphTitles titles{GraphText(graph->TopTitle), GraphText(graph->BottomTitle), GraphText(graph->LeftTitle)};
  TfrmGphTableBase* display = ufMakeGraphDisplay(graph->Display, nullptr, tables, titles, chartType_, run.Loss);
  // Declared after tables and so destroyed before it: the display's destructor still uses its
  // reference to them. The display was made without an owner, so nothing else is set to free it if
  // ShowModal raises.
  TFormRelease release{display};
  display->SetTag(Tag());
  display->ShowModal();
}

void TfrmgphUS::btnHelpClick(TComponent*) { upShowHelp("", kGraphSetupHelp); }

void TfrmgphUS::btnCancelClick(TComponent*) { Close(); }

void TfrmgphUS::FreeSlot() {
  if (!OnSlotFree) return;
  auto release = std::move(OnSlotFree);
  // Cleared before the call, so the callback runs once even if it leads back here or the
  // destructor calls again later. The explicit null is needed because a moved-from std::function
  // need not be empty, and the local copy stays alive while it runs.
  OnSlotFree = nullptr;
  release(*this);
}

}  // namespace norvik
