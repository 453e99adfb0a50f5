#include "reporting/forms/report_select_form.h"

#include <array>
#include <string_view>
#include <utility>

#include "common/date_text.h"
#include "common/date_helpers.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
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
#include "reporting/forms/print_launcher.h"
#include "reporting/forms/scope_callers.h"
#include "reporting/forms/scope_dialogs.h"
#include "reporting/scope_values.h"

namespace norvik {

namespace {

// The order box: with one sort choice or none there is nothing to choose,
// so it drops down no list.
class TOrderComboBox : public TComboBox {
 public:
  using TComboBox::TComboBox;
  void showPopup() override {
    if (Items().Count() > 1) TComboBox::showPopup();
  }
};

}  // namespace

namespace {

std::string SelectText(std::string_view Text) { return ufTranslateText(Text); }

TLabelLayoutEditor& LabelLayoutEditor() {
  static TLabelLayoutEditor editor;
  return editor;
}

// The label, check and 1099 forms: their Preview, and the form kind their
// "&Setup" hands the label layout editor.
struct TLabelForm {
  std::string_view Key;
  bool Preview;
  std::string_view FormKind;
};
constexpr TLabelForm kLabelForms[] = {
    {"CustomerLabelCMZ", true, "CLB"},     {"VendorLabelCMZ", true, "VLB"},
    {"ShippingLabelCMZ", true, "SLB"},     {"SOShippingsLabelCMZ", true, "SOSLB"},
    {"PrintCheckCMZ", false, "PCK"},       {"Print1099FormMiscCMZ", true, "P1099FORM"},
};

constexpr int kHelpFilter = 1701;
constexpr int kHelpLayout = 1702;

Variant KeyText(std::string_view Value) { return Variant(std::string(Value)); }

std::string FieldText(TDataSet& Table, std::string_view Field) { return Table.FieldByName(Field)->AsString(); }

}  // namespace

void RegisterLabelLayoutEditor(TLabelLayoutEditor Editor) { LabelLayoutEditor() = std::move(Editor); }

TUsrSelect::TUsrSelect(TComponent* AOwner, std::string ReportKey, std::string CaptionText)
    : TForm(AOwner), reportKey_(std::move(ReportKey)), captionText_(std::move(CaptionText)) {
  // Several are open at once: the catalog names each by its slot.
  SetCaption("Print Form Setup");
  BuildControls();
  OnShow = Handler(this, &TUsrSelect::FormShow);
  OnActivate = Handler(this, &TUsrSelect::FormActivate);
  OnClose = Handler(this, &TUsrSelect::FormClose);
  OpenForm();
}

TUsrSelect::~TUsrSelect() {
  FreeSlot();
  // The copies go with the form: their tables are closed first so that
  // dropping them deletes the work tables at once.
  for (TCTable* table : {tblCriteria, tblRpt, tblReport}) {
    try {
      table->Close();
    } catch (...) {
      // A table that does not close leaves its copy for the next run's clean-up.
    }
  }
  criteriaCopy_.reset();
  layoutCopy_.reset();
}

void TUsrSelect::BuildControls() {
  SetClientWidth(780);
  SetClientHeight(520);
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, 116, 520);
  pnlButtons->SetAlign(alRight);
  pnlButtons->SetBevelOuter(bvNone);
  upMakeButtonColumn<TUsrSelect, TButton>(this, pnlButtons, 12, 34, 92, 36,
                                          {{&btnEdit, "btnEdit", "&Edit", &TUsrSelect::btnEditClick},
                                           {&btnSetup, "btnSetup", "&Setup", &TUsrSelect::btnSetupClick},
                                           {&btnScreen, "btnScreen", "&Preview", &TUsrSelect::btnScreenClick},
                                           {&btnPrinter, "btnPrinter", "P&rint", &TUsrSelect::btnPrinterClick},
                                           {&btnHelp, "btnHelp", "&Help", &TUsrSelect::btnHelpClick},
                                           {&btnCancel, "btnCancel", "&Close", &TUsrSelect::btnCancelClick}});
  btnSetup->Hide();

  pgcSelect = MakeControl<TPageControl>(this, this, "pgcSelect", 0, 0, 664, 520);
  pgcSelect->SetAlign(alClient);
  tstFilter = new TTabSheet(this);
  tstFilter->SetName("tstFilter");
  tstFilter->SetCaption("Filter");
  tstFilter->SetPageControl(pgcSelect);
  tstLayout = new TTabSheet(this);
  tstLayout->SetName("tstLayout");
  tstLayout->SetCaption("Layout");
  tstLayout->SetPageControl(pgcSelect);
  tstLayout->SetEnabled(false);

  gbxOrder = MakeControl<TGroupBox>(this, tstFilter, "gbxOrder", 0, 0, 650, 58);
  gbxOrder->SetCaption("Order Records By");
  gbxOrder->SetAlign(alTop);
  cboOrder = MakeControl<TOrderComboBox>(this, gbxOrder, "cboOrder", 12, 24, 320, 24);
  cboOrder->SetStyle(csDropDownList);
  cboOrder->OnChange = Handler(this, &TUsrSelect::cboOrderChange);

  gbxRange = MakeControl<TGroupBox>(this, tstFilter, "gbxRange", 0, 58, 650, 92);
  gbxRange->SetCaption("Select Records From Date Range");
  gbxRange->SetAlign(alTop);
  cboRange = MakeControl<TComboBox>(this, gbxRange, "cboRange", 12, 24, 320, 24);
  cboRange->SetStyle(csDropDownList);
  cboRange->SetDropDownCount(kDateRangeCount);
  cboRange->OnChange = Handler(this, &TUsrSelect::cboRangeChange);
  // Only the arrow keys move the range.
  cboRange->OnKeyDown = [](TComponent*, Word& Key, TShiftState) {
    if (Key != VK_UP && Key != VK_DOWN) Key = 0;
  };
  cboRange->OnKeyPress = [](TComponent*, char& Key) { Key = 0; };
  chkTag = MakeControl<TCheckBox>(this, gbxRange, "chkTag", 350, 26, 150, 22,
                                  Handler(this, &TUsrSelect::chkTagClick));
  chkTag->SetCaption("Customize");
  lblFrom = MakeControl<TLabel>(this, gbxRange, "lblFrom", 12, 61, 44, 17);
  lblFrom->SetCaption("From");
  cDEFromDate = MakeControl<TcDateEdit>(this, gbxRange, "cDEFromDate", 60, 58, 140, 24);
  lblTo = MakeControl<TLabel>(this, gbxRange, "lblTo", 226, 61, 30, 17);
  lblTo->SetCaption("To");
  cDEToDate = MakeControl<TcDateEdit>(this, gbxRange, "cDEToDate", 262, 58, 140, 24);

  gbxCriteria = MakeControl<TGroupBox>(this, tstFilter, "gbxCriteria", 0, 150, 650, 330);
  gbxCriteria->SetCaption("Select Records From");
  gbxCriteria->SetAlign(alClient);

  tblCriteria = new TCTable(this);
  tblCriteria->SetName("tblCriteria");
  tblRpt = new TCTable(this);
  tblRpt->SetName("tblRpt");
  tblReport = new TCTable(this);
  tblReport->SetName("tblReport");
  Table1 = new TCTable(this);
  Table1->SetName("Table1");
  dsCriteria = new TDataSource(this);
  dsCriteria->SetName("dsCriteria");
  dsCriteria->SetDataSet(tblCriteria);

  DbgrdCriteria = MakeDBControl<TDBGridCell>(this, gbxCriteria, "DbgrdCriteria", 8, 22, 630, 300, dsCriteria);
  DbgrdCriteria->SetAlign(alClient);
  DbgrdCriteria->rTagField = "RscRange";
  DbgrdCriteria->SetrAllowInsert(false);
  struct TGridColumn {
    const char* Field;
    const char* Title;
    int Width;
    bool ReadOnly;
  };
  for (const TGridColumn& def : {TGridColumn{"RscFieldDesName", "Field", 180, true},
                                 TGridColumn{"RscRange", "All", 40, false},
                                 TGridColumn{"RscFieldDes", "Range", 320, true}}) {
    TColumn* column = DbgrdCriteria->Columns().Add();
    column->SetFieldName(def.Field);
    column->SetTitleCaption(def.Title);
    column->SetWidth(def.Width);
    column->SetReadOnly(def.ReadOnly);
  }
  DbgrdCriteria->OnTagChange = Handler(this, &TUsrSelect::DbgrdCriteriaTagChange);
}

void TUsrSelect::OpenForm() {
  TBusyCursor busy;
  pgcSelect->SetActivePage(tstFilter);
  upSetDateRange();

  criteriaCopy_ = std::make_unique<TCriteriaCopy>(kReportTable, reportKey_);
  layoutCopy_ = std::make_unique<TCriteriaCopy>(norvik::kLayoutTable, reportKey_);
  for (auto [table, copy, index] : {std::tuple{tblCriteria, criteriaCopy_.get(), "byNameType"},
                                    std::tuple{tblRpt, criteriaCopy_.get(), "byNameType"},
                                    std::tuple{tblReport, layoutCopy_.get(), "byForm"}}) {
    table->SetDatabaseName(kIdDatabaseName);
    table->SetTableName(copy->TableName());
    table->SetIndexName(index);
    table->Open();
  }
  Table1->SetDatabaseName(kCompanyDatabase);
  Table1->SetTableName("SYSRSC.DB");
  Table1->SetIndexName("byRscName");
  Table1->Open();

  for (const TLabelForm& form : kLabelForms) {
    if (SameText(form.Key, reportKey_)) {
      btnScreen->SetVisible(form.Preview);
      btnSetup->Show();
      labelFormKind_ = form.FormKind;
    }
  }

  // The buttons close up over the hidden ones.
  int top = 34;
  for (TButton* button : {btnEdit, btnSetup, btnScreen, btnPrinter, btnHelp, btnCancel}) {
    if (!button->Visible()) continue;
    button->SetTop(top);
    top += 36;
  }

  chkTag->SetChecked(false);
  cboRange->SetItemIndex(kDefaultDateRange);

  // Sort choices: pairs of a display text and its field or index.
  std::string choices = ufGetRsc(*Table1, reportKey_ + "Order", "RscMemo");
  while (!choices.empty()) {
    const std::string display = ufGetToken(choices, ',');
    if (display.empty()) break;
    cboOrder->Items().Add(display);
    sortFields_.push_back(ufGetToken(choices, ','));
  }
  cboOrder->SetEnabled(!sortFields_.empty());
  if (!sortFields_.empty()) {
    cboOrder->SetItemIndex(0);
    if (tblRpt->FindKey({KeyText(reportKey_), KeyText("Order")})) {
      tblRpt->Edit();
      tblRpt->FieldByName("RscFieldName")->SetAsString(sortFields_[0]);
      tblRpt->Post();
    }
  }

  // Names of the date ranges from the settings; the ranges keep their
  // positions, and names past the 22nd have no range to name.
  std::string names = ufGetRsc(*Table1, "ReportDate", "RscMemo");
  for (int i = 0; i < kDateRangeCount && !Trim(names).empty(); ++i) {
    cboRange->Items().Put(i, Trim(ufGetNextItem(names, ",")));
  }
  cboRange->SetItemIndex(kDefaultDateRange);

  StorePeriod("");

  tblCriteria->SetRange({KeyText(reportKey_), KeyText("Criteria")}, {KeyText(reportKey_), KeyText("Criteria")});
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
  ResetLayoutRows();

  const TDateFormat format = ProgramSettings().gDateFormat;
  upTranslateForm(this);
  for (TcDateEdit* edit : {cDEFromDate, cDEToDate}) {
    edit->SetrDateFormat(format);
    edit->Clear();
  }
}

void TUsrSelect::ResetLayoutRows() {
  // No column stays hidden and no heading stays changed from an earlier use.
  for (tblReport->First(); !tblReport->Eof(); tblReport->Next()) {
    tblReport->Edit();
    tblReport->FieldByName("Show")->SetAsBoolean(true);
    if (SameText(FieldText(*tblReport, "ComponentType"), "QRPLbl") && FieldText(*tblReport, "choose") == "True") {
      tblReport->FieldByName("CaptionNew")->SetAsString(FieldText(*tblReport, "Caption"));
    }
    tblReport->Post();
  }
}

void TUsrSelect::FormShow(TComponent*) {
  pgcSelect->SetActivePage(tstFilter);
  // Inside the main window: over its work area, less a small margin.
  if (QWidget* area = BoundsWidget()->parentWidget(); area != nullptr && FormStyle() == fsMDIChild) {
    SetBounds(3, 0, std::max(area->width() - 5, 600), std::max(area->height() - 5, 420));
  }
}

void TUsrSelect::FormActivate(TComponent*) { ApplyPeriodState(); }

void TUsrSelect::ApplyPeriodState() {
  periodEnabled_ = tblRpt->Active() && tblRpt->FindKey({KeyText(reportKey_), KeyText("DATERANGE")}) &&
                   tblRpt->FieldByName("RscDateRange")->AsBoolean();
  if (!periodEnabled_) {
    for (TControl* control : std::initializer_list<TControl*>{gbxRange, cboRange, chkTag, lblFrom, lblTo,
                                                              cDEFromDate, cDEToDate}) {
      control->SetEnabled(false);
    }
    return;
  }
  gbxRange->SetEnabled(true);
  chkTag->SetEnabled(true);
  lblFrom->SetEnabled(true);
  lblTo->SetEnabled(true);
  const bool custom = chkTag->Checked();
  cboRange->SetEnabled(!custom);
  cDEFromDate->SetEnabled(custom);
  cDEToDate->SetEnabled(custom);
  if (!custom) getDate();
}

void TUsrSelect::chkTagClick(TComponent*) {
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

void TUsrSelect::cboOrderChange(TComponent*) {
  const int index = cboOrder->ItemIndex();
  if (index < 0 || index >= static_cast<int>(sortFields_.size())) return;
  if (!tblRpt->FindKey({KeyText(reportKey_), KeyText("Order")})) return;
  tblRpt->Edit();
  tblRpt->FieldByName("RscFieldName")->SetAsString(sortFields_[static_cast<std::size_t>(index)]);
  tblRpt->Post();
}

void TUsrSelect::cboRangeChange(TComponent*) {
  if (periodEnabled_ && !chkTag->Checked()) getDate();
}

void TUsrSelect::upSetDateRange() {
  for (std::string_view name : DateRangeNames()) cboRange->Items().Add(SelectText(name));
}

void TUsrSelect::getDate() {
  const TDateRange range = ufNamedDateRange(cboRange->ItemIndex());
  const TDateFormat format = ProgramSettings().gDateFormat;
  cDEFromDate->SetText(ufDateToText(format, range.From));
  cDEToDate->SetText(ufDateToText(format, range.To));
  StorePeriod(cDEFromDate->Text() + "," + cDEToDate->Text());
}

void TUsrSelect::StorePeriod(const std::string& Value) {
  try {
    // The period row is looked up as "DateRange": the index ignores case.
    if (!tblRpt->FindKey({KeyText(reportKey_), KeyText("DateRange")})) return;
    tblRpt->Edit();
    tblRpt->FieldByName("RscParaMemo")->SetAsString(Value);
    tblRpt->Post();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    MessageDlg(SelectText("DataBase Error! Can not open or edit database."), mtWarning, {mbOK}, 0);
    throw;
  }
}

void TUsrSelect::upUpdateDateRange() {
  if (closing_) return;
  StorePeriod(cDEFromDate->Text() + "," + cDEToDate->Text());
}

void TUsrSelect::upsetDefault() {
  if (tblCriteria->IsEmpty()) return;
  const TCriterionValues values =
      ufCriterionDefault(FieldText(*tblCriteria, "RscFieldType"), FieldText(*tblCriteria, "RscFieldDesName"), Date(),
                         ProgramSettings().gDateFormat, SelectText);
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscRange")->SetAsBoolean(values.Range);
  tblCriteria->FieldByName("RscParaMemo")->SetAsString(values.ParaMemo);
  tblCriteria->FieldByName("RscFieldDes")->SetAsString(values.FieldDes);
  tblCriteria->FieldByName("RscFieldDesBak")->SetAsString(values.FieldDes);
  if (values.Operator) tblCriteria->FieldByName("RscOperator")->SetAsString(*values.Operator);
  tblCriteria->Post();
}

void TUsrSelect::DbgrdCriteriaTagChange(TDBGridCell*, bool Value) {
  if (tblCriteria->IsEmpty()) return;
  if (!Value) {
    CriterionNowUnchecked();
    return;
  }
  const std::optional<std::string> all = ufAllValue(FieldText(*tblCriteria, "RscFieldType"));
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscFieldDes")->SetAsString("");
  if (all) tblCriteria->FieldByName("RscParaMemo")->SetAsString(*all);
  tblCriteria->Post();
}

void TUsrSelect::CriterionNowUnchecked() {
  upExecuteEdit();
  tblCriteria->Refresh();
  // A dialog that was cancelled or refused the entry leaves no description:
  // the criterion is "All" again.
  if (Trim(FieldText(*tblCriteria, "RscFieldDes")).empty()) {
    tblCriteria->Edit();
    tblCriteria->FieldByName("RscRange")->SetAsBoolean(true);
    tblCriteria->Post();
  }
}

void TUsrSelect::btnEditClick(TComponent*) {
  if (!tblCriteria->Active() || tblCriteria->IsEmpty()) return;
  tblCriteria->Edit();
  tblCriteria->FieldByName("RscRange")->SetAsBoolean(false);
  tblCriteria->Post();
  CriterionNowUnchecked();
}

void TUsrSelect::upExecuteEdit() {
  if (tblCriteria->IsEmpty()) return;
  const std::string type = UpperCase(Trim(FieldText(*tblCriteria, "RscFieldType")));
  const std::string name = Trim(FieldText(*tblCriteria, "RscFieldDesName"));
  const std::string is = name + " " + SelectText("is") + " ";
  std::unique_ptr<TScopeDialog> dialog;
  std::string label = is;
  if (type == "YEAR" || type == "MONTH" || type == "DAY") {
    dialog = std::make_unique<TfrmFltBool>(nullptr);
  } else if (type == "RANKING" || type == "LEVEL") {
    dialog = std::make_unique<TfrmFltBool>(nullptr);
    label = is + "<= ";
  } else if (type == "BOX1" || type == "BOX2" || type == "BOX7" || type == "BOX8") {
    dialog = std::make_unique<TfrmFltBool>(nullptr);
    label = name + " " + SelectText("threshold") + " " + SelectText("is") + " >= ";
  } else if (type == "BOX12") {
    dialog = std::make_unique<TfrmFltBool>(nullptr);
    label = name + " " + SelectText(" Payer state number") + " ";
  } else if (type == "ASOFDATE" || type == "DATE") {
    dialog = std::make_unique<Tfrmfilterdate>(nullptr);
  } else if (type == "BALANCE") {
    dialog = std::make_unique<TfilterYNFrm>(nullptr);
    label = name;
  } else if (type == "CURRENCY") {
    auto currency = std::make_unique<TfilterYN3Frm>(nullptr);
    currency->SetCheckCaption(name);
    dialog = std::move(currency);
    label.clear();
  } else if (type == "DEPT") {
    dialog = std::make_unique<TfrmFltNumber>(nullptr);
    label = SelectText("Department");
  } else {
    dialog = std::make_unique<TfilterEditFrm>(nullptr);
  }
  dialog->DoCreate();
  dialog->CallerKind = std::string(kReportCaller);
  dialog->SetTag(Tag());
  if (type != "DEPT") dialog->FieldKind = type;
  dialog->SetLabelText(label);
  dialog->ShowModal();
}

void TUsrSelect::btnSetupClick(TComponent*) {
  const TLabelLayoutEditor editor = LabelLayoutEditor();
  if (!editor) {
    ShowMessage(SelectText(kNoLabelEditorMessage));
    return;
  }
  editor(labelFormKind_);
}

void TUsrSelect::btnScreenClick(TComponent*) {
  if (Screen->Cursor() == crHourGlass) return;
  TBusyCursor busy;
  upUpdateDateRange();
  OpenReportByName(reportKey_, true);
}

void TUsrSelect::btnPrinterClick(TComponent*) {
  upUpdateDateRange();
  OpenReportByName(reportKey_, false);
}

void TUsrSelect::btnHelpClick(TComponent*) {
  upShowHelp("", pgcSelect->ActivePage() == tstLayout ? kHelpLayout : kHelpFilter);
}

void TUsrSelect::btnCancelClick(TComponent*) { Close(); }

void TUsrSelect::FormClose(TComponent*, TCloseAction& Action) {
  closing_ = true;
  if (tblCriteria->Active()) tblCriteria->CheckBrowseMode();
  FreeSlot();
  Action = caFree;
}

void TUsrSelect::FreeSlot() {
  if (!OnSlotFree) return;
  auto release = std::move(OnSlotFree);
  OnSlotFree = nullptr;
  release(*this);
}

}  // namespace norvik
