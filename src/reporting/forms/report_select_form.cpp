/*
 * Builds the selection window in code, fills it from the private row copies and writes the user's
 * choices back to them. The constructor runs BuildControls before OpenForm, because opening uses
 * the controls and the layout table made there. After that the order box writes the sort field,
 * the scope dialogs write the criteria, and Preview and Print store the typed period before they
 * open the report by its key. The destructor gives the slot back before it takes the layout copy
 * apart.
 */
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

// Gives the translation a plain function form, so that ufCriterionDefault can take it as an
// argument.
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
// Keys are matched without regard to case. A report that is not listed keeps its Preview button
// and gets no Setup button; PrintCheckCMZ is the one entry without a preview.
constexpr TLabelForm kLabelForms[] = {
    {"CustomerLabelCMZ", true, "CLB"},     {"VendorLabelCMZ", true, "VLB"},
    {"ShippingLabelCMZ", true, "SLB"},     {"SOShippingsLabelCMZ", true, "SOSLB"},
    {"PrintCheckCMZ", false, "PCK"},       {"Print1099FormMiscCMZ", true, "P1099FORM"},
};

constexpr int kHelpFilter = 1701;
constexpr int kHelpLayout = 1702;

std::string FieldText(TDataSet& Table, std::string_view Field) { return Table.FieldByName(Field)->AsString(); }

}  // namespace

void RegisterLabelLayoutEditor(TLabelLayoutEditor Editor) { LabelLayoutEditor() = std::move(Editor); }

TUsrSelect::TUsrSelect(TComponent* AOwner, std::string ReportKey, std::string CaptionText)
    : TCriteriaSetupForm(AOwner, std::move(ReportKey), std::move(CaptionText)) {
  // Several are open at once: the catalog names each by its slot.
  SetCaption("Print Form Setup");
  BuildControls();
  OnShow = Handler(this, &TUsrSelect::FormShow);
  OpenForm();
}

// The slot is released here and not left to the base destructor, where the virtual call would no
// longer reach this class's FreeSlot. The handler also receives the form while its own members
// still exist.
TUsrSelect::~TUsrSelect() {
  FreeSlot();
  // The layout copy goes with the form, its table closed first so that
  // dropping it deletes the work table at once; the criteria copy goes after.
  try {
    // An exception that left a destructor would end the program, so a failing close is caught
    // here.
    tblReport->Close();
  } catch (...) {
    // A table that does not close leaves its copy for the next run's clean-up.
  }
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
  // OpenForm shows it again for the forms listed in kLabelForms.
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
  upBuildRangeBox(gbxRange, {24, 320, 350, 150, 58});

  // Takes the space that the two top-aligned boxes above leave free, so it grows with the window.
  gbxCriteria = MakeControl<TGroupBox>(this, tstFilter, "gbxCriteria", 0, 150, 650, 330);
  gbxCriteria->SetCaption("Select Records From");
  gbxCriteria->SetAlign(alClient);

  upBuildCriteriaGrid(gbxCriteria, 630, 300, 180);
  tblReport = new TCTable(this);
  tblReport->SetName("tblReport");
}

void TUsrSelect::OpenForm() {
  TBusyCursor busy;
  pgcSelect->SetActivePage(tstFilter);
  upSetDateRange();

  upOpenCriteriaTables(kReportTable);
  // The copy must exist before the table is opened, since the table takes its name from it.
  layoutCopy_ = std::make_unique<TCriteriaCopy>(norvik::kLayoutTable, ReportKey());
  tblReport->SetDatabaseName(kIdDatabaseName);
  tblReport->SetTableName(layoutCopy_->TableName());
  tblReport->SetIndexName("byForm");
  tblReport->Open();

  for (const TLabelForm& form : kLabelForms) {
    if (SameText(form.Key, ReportKey())) {
      btnScreen->SetVisible(form.Preview);
      btnSetup->Show();
      labelFormKind_ = form.FormKind;
    }
  }

  // The buttons close up over the hidden ones.
  int top = 34;
  // A report outside kLabelForms has Setup hidden, which puts Edit at 34, Preview at 70, Print at
  // 106, Help at 142 and Close at 178. For PrintCheckCMZ Setup moves to 70 and Print follows at
  // 106.
  for (TButton* button : {btnEdit, btnSetup, btnScreen, btnPrinter, btnHelp, btnCancel}) {
    if (!button->Visible()) continue;
    button->SetTop(top);
    top += 36;
  }

  // Sort choices: pairs of a display text and its field or index.
  std::string choices = ufGetRsc(*Table1, ReportKey() + "Order", "RscMemo");
  // Each pass takes two tokens off the front. The text "Name,NAME,City,byCITY" fills the box with
  // Name and City and sortFields_ with NAME and byCITY. The two lists must stay parallel, because
  // cboOrderChange uses the box index to find the field. An empty display text ends the list
  // early.
  while (!choices.empty()) {
    const std::string display = ufGetToken(choices, ',');
    if (display.empty()) break;
    cboOrder->Items().Add(display);
    sortFields_.push_back(ufGetToken(choices, ','));
  }
  cboOrder->SetEnabled(!sortFields_.empty());
  if (!sortFields_.empty()) {
    cboOrder->SetItemIndex(0);
    // The first choice is stored at once, so the row agrees with the box even if the user never
    // touches it. Without an Order row the box still shows the choices, but nothing is stored.
    if (tblRpt->FindKey({KeyText(ReportKey()), KeyText("Order")})) {
      tblRpt->Edit();
      tblRpt->FieldByName("RscFieldName")->SetAsString(sortFields_[0]);
      tblRpt->Post();
    }
  }

  upResetCriteria();
  ResetLayoutRows();

  upTranslateForm(this);
  upClearDateEdits();
}

// Walks the whole layout copy and posts each row before moving on. Only this form's private rows
// change, not the shared definitions.
void TUsrSelect::ResetLayoutRows() {
  // No column stays hidden and no heading stays changed from an earlier use.
  for (tblReport->First(); !tblReport->Eof(); tblReport->Next()) {
    tblReport->Edit();
    tblReport->FieldByName("Show")->SetAsBoolean(true);
    // Headings are restored only for label rows marked as choosable. The component type matches in
    // any case, the mark only as the exact text "True".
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
    // A work area of 1000 by 700 gives a form of 995 by 695. The lower limits of 600 by 420 win in
    // a small main window, so the form can then be larger than the area it lies in.
    SetBounds(3, 0, std::max(area->width() - 5, 600), std::max(area->height() - 5, 420));
  }
}

void TUsrSelect::cboOrderChange(TComponent*) {
  const int index = cboOrder->ItemIndex();
  // The box reports a negative index when nothing is selected, and that must not reach the vector.
  if (index < 0 || index >= static_cast<int>(sortFields_.size())) return;
  if (!tblRpt->FindKey({KeyText(ReportKey()), KeyText("Order")})) return;
  tblRpt->Edit();
  tblRpt->FieldByName("RscFieldName")->SetAsString(sortFields_[static_cast<std::size_t>(index)]);
  tblRpt->Post();
}

void TUsrSelect::upUpdateDateRange() { upStoreTypedPeriod(); }

// The default depends on the current criteria row, so the grid has to stand on the row that is
// being reset.
TCriterionValues TUsrSelect::ufCurrentDefault() const {
  return ufCriterionDefault(ufCriteriaText("RscFieldType"), ufCriteriaText("RscFieldDesName"), Date(),
                            ProgramSettings().gDateFormat, SelectText);
}

std::optional<std::string> TUsrSelect::ufAllParameter(std::string_view FieldType) const {
  return ufAllValue(FieldType);
}

// The field type of the current criteria row picks the dialog and the label above its input. A
// type that is not listed gets the general operator dialog. The dialogs have no owner; the
// unique_ptr frees them when this routine ends, also after an exception.
void TUsrSelect::upExecuteEdit() {
  if (tblCriteria->IsEmpty()) return;
  // Trimmed and put in upper case, since the comparisons below are exact.
  const std::string type = UpperCase(Trim(ufCriteriaText("RscFieldType")));
  const std::string name = Trim(ufCriteriaText("RscFieldDesName"));
  const std::string is = name + " " + SelectText("is") + " ";
  std::unique_ptr<TScopeDialog> dialog;
  std::string label = is;
  if (type == "YEAR" || type == "MONTH" || type == "DAY") {
    dialog = std::make_unique<TfrmFltBool>(nullptr);
  } else if (type == "RANKING" || type == "LEVEL") {
    dialog = std::make_unique<TfrmFltBool>(nullptr);
    // A criterion named "Level" is labelled "Level is <= ", which tells the user that the number
    // is an upper limit.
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
    // The name goes on the check box itself, so the label text is left empty; this dialog hides
    // its label.
    currency->SetCheckCaption(name);
    dialog = std::move(currency);
    label.clear();
  } else if (type == "DEPT") {
    dialog = std::make_unique<TfrmFltNumber>(nullptr);
    label = SelectText("Department");
  } else {
    dialog = std::make_unique<TfilterEditFrm>(nullptr);
  }
  // The type travels along as the kind, which the dialogs with free input use to check it. The
  // department dialog reads no kind and gets none.
  upShowScopeDialog(*dialog, kReportCaller, type != "DEPT" ? std::optional<std::string>(type) : std::nullopt, label);
}

void TUsrSelect::btnSetupClick(TComponent*) {
  // A copy keeps the editor callable even if its registration changes while it is open.
  const TLabelLayoutEditor editor = LabelLayoutEditor();
  if (!editor) {
    ShowMessage(SelectText(kNoLabelEditorMessage));
    return;
  }
  editor(labelFormKind_);
}

void TUsrSelect::btnScreenClick(TComponent*) {
  // The busy cursor also serves as a guard: a click that arrives while it shows does not start
  // another preview.
  if (Screen->Cursor() == crHourGlass) return;
  TBusyCursor busy;
  // Has to come before the report opens, because the report reads its period from the stored rows
  // and not from the edits.
  upUpdateDateRange();
  OpenReportByName(ReportKey(), true);
}

void TUsrSelect::btnPrinterClick(TComponent*) {
  upUpdateDateRange();
  OpenReportByName(ReportKey(), false);
}

void TUsrSelect::btnHelpClick(TComponent*) {
  // The help topic follows the page that is in front.
  upShowHelp("", pgcSelect->ActivePage() == tstLayout ? kHelpLayout : kHelpFilter);
}

void TUsrSelect::btnCancelClick(TComponent*) { Close(); }

// Can be reached more than once as the form goes. The handler is moved out and cleared before the
// call, so it runs at most once, even if it leads back here.
void TUsrSelect::FreeSlot() {
  if (!OnSlotFree) return;
  auto release = std::move(OnSlotFree);
  // A moved-from std::function has an unspecified content, so it is emptied explicitly for the
  // check above.
  OnSlotFree = nullptr;
  release(*this);
}

}  // namespace norvik
