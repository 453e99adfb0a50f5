/*
 * Builds the common frame of the accounts-payable payment windows and gives derived forms the
 * helpers they share. The constructor lays out the panels, buttons and grid and creates the vendor
 * and payment tables closed; they are opened on first use. Finding a payment opens or refreshes
 * the payment table, runs the lookup dialog and reads the key from the row the table then stands
 * on. Next and Prior move whatever dataset ActiveSet points to, and the button states follow its
 * Bof and Eof. Mode, HasContent and Modified carry the editing state between the post, cancel and
 * stored-mode helpers.
 */
#include "payments/forms/ap_master_form.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "common/forms/lookup_dialog.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "payments/forms/address_list_box.h"
#include "payments/payment_application.h"
#include "payments/vendor_payment.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// Buttons are made 24 narrower than their panel: 104 - 24 = 80.
constexpr int kApButtonsWidth = 104;

// Display updates of a table held off for a walk, released in every case.
class TApHeldDisplay {
 public:
  // Binding the release to scope means an exception during the walk still turns the display back
  // on.
  explicit TApHeldDisplay(TDataSet& Table) : table_(Table) { table_.DisableControls(); }
  ~TApHeldDisplay() { table_.EnableControls(); }
  // A copy would call EnableControls a second time for a single DisableControls, so copying is
  // barred.
  TApHeldDisplay(const TApHeldDisplay&) = delete;
  TApHeldDisplay& operator=(const TApHeldDisplay&) = delete;

 private:
  // Not owned; the table must outlive the guard.
  TDataSet& table_;
};

// The table is returned closed, so callers check Active before they use it. Owner takes care of
// its lifetime.
TCTable* ApCompanyTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(TableName);
  return table;
}

}  // namespace

// The window becomes an MDI child when the main form is an MDI form, and a normal window
// otherwise. The null tests come first because the form may be built before an application or main
// form exists. FormKeyUp is attached here, but FormCreate and FormShow are not.
TfrmAPMaster::TfrmAPMaster(TComponent* AOwner, const char* Name, const char* Caption)
    : TForm(AOwner, norvik::Application != nullptr && norvik::Application->MainForm() != nullptr &&
                            norvik::Application->MainForm()->FormStyle() == fsMDIForm
                        ? fsMDIChild
                        : fsNormal) {
  SetName(Name);
  SetCaption(Caption);
  SetClientWidth(980);
  SetClientHeight(560);
  // Lets the form receive keys before the focused control does; FormKeyUp depends on it.
  SetKeyPreview(true);
  OnKeyUp = Handler(this, &TfrmAPMaster::FormKeyUp);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, kApButtonsWidth, 560);
  pnlButtons->SetAlign(alRight);
  pnlButtons->SetCaption("");
  upMakeButtonColumn<TfrmAPMaster, TButton>(this, pnlButtons, 12, 10, kApButtonsWidth - 24, 34, {
      {&btnNext, "btnNext", "Nex&t", &TfrmAPMaster::btnNextClick},
      {&btnPrior, "btnPrior", "Prio&r", &TfrmAPMaster::btnPriorClick},
      {&btnFind, "btnFind", "&Find", &TfrmAPMaster::btnFindClick},
      {&btnNew, "btnNew", "&New", &TfrmAPMaster::btnNewClick},
      {&btnSave, "btnSave", "&Save", &TfrmAPMaster::btnSaveClick},
      {&btnCancel, "btnCancel", "&Cancel", &TfrmAPMaster::btnCancelClick},
      {&btnDelete, "btnDelete", "D&elete", &TfrmAPMaster::btnDeleteClick},
  });
  // Tab skips Cancel and Delete, so neither is reached by accident while moving through the
  // fields; mouse and accelerator keys still work.
  btnCancel->SetTabStop(false);
  btnDelete->SetTabStop(false);
  pnlCloseButton = MakeControl<TPanel>(this, pnlButtons, "pnlCloseButton", 0, 440, kApButtonsWidth, 120);
  pnlCloseButton->SetAlign(alBottom);
  pnlCloseButton->SetCaption("");
  upMakeButtonColumn<TfrmAPMaster, TButton>(this, pnlCloseButton, 12, 8, kApButtonsWidth - 24, 34, {
      {&btnPrint, "btnPrint", "&Print", &TfrmAPMaster::btnPrintClick},
      {&btnHelp, "btnHelp", "&Help", &TfrmAPMaster::btnHelpClick},
      {&btnClose, "btnClose", "Cl&ose", &TfrmAPMaster::btnCloseClick},
  });
  // Print starts disabled and none of the button helpers here touch it, so a form that can print
  // has to enable it.
  btnPrint->SetEnabled(false);

  // The starting sizes add up: 980 - 104 leaves 876 across, and header 190, grid 310 and status 60
  // fill the height of 560. Alignment takes over when the window is resized.
  pnlBack = MakeControl<TPanel>(this, this, "pnlBack", 0, 0, 876, 560);
  pnlBack->SetAlign(alClient);
  pnlBack->SetCaption("");
  pnlHeader = MakeControl<TPanel>(this, pnlBack, "pnlHeader", 0, 0, 876, 190);
  pnlHeader->SetAlign(alTop);
  pnlHeader->SetCaption("");
  pnlStatus = MakeControl<TPanel>(this, pnlBack, "pnlStatus", 0, 500, 876, 60);
  pnlStatus->SetAlign(alBottom);
  pnlStatus->SetCaption("");
  pnlGrid = MakeControl<TPanel>(this, pnlBack, "pnlGrid", 0, 190, 876, 310);
  pnlGrid->SetAlign(alClient);
  pnlGrid->SetCaption("");
  grdDetails = MakeControl<TStringGrid>(this, pnlGrid, "grdDetails", 0, 0, 876, 310);
  grdDetails->SetAlign(alClient);
  grdDetails->SetTag(10000);

  lkpDialog = new TDBLookupDialog(this);
  lkpDialog->SetName("lkpDialog");
  lkpDialog->rCaption = "Select a Record";
  lkpDialog->rWidth = 416;
  lkpDialog->rHeight = 285;
  lkpDialog->rPosition = fpCenter;

  tblVendor = ApCompanyTable(this, "tblVendor", "VENDOR.DB");
  tblApphd = ApCompanyTable(this, "tblApphd", "APPHD.DB");
  ActiveSet = tblApphd;
}

TfrmAPMaster::~TfrmAPMaster() = default;

std::string TfrmAPMaster::T(const std::string& English) const { return ufTranslateText(English); }

void TfrmAPMaster::FormCreate(TComponent*) {
  upTranslateForm(this);
  // FormShow sizes the window while this flag is set and does not clear it itself.
  FirstShow = true;
}

void TfrmAPMaster::FormShow(TComponent*) {
  if (!FirstShow) return;
  // The form fills the main window's client area.
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) {
    if (main->MDIArea() != nullptr && FormStyle() == fsMDIChild) {
      const QSize area = main->MDIArea()->size();
      // An area of 200 or less in either direction is ignored and the constructor's size stays. An
      // area of 1000 by 700 gives a window of 995 by 695.
      if (area.width() > 200 && area.height() > 200) SetBounds(0, 0, area.width() - 5, area.height() - 5);
    }
  }
}

// Returns false and leaves Key unchanged when the user chooses nothing. Filter is applied only
// when the table is still closed; on an open table the filter set earlier stays in force.
bool TfrmAPMaster::upFindPayment(const char* Filter, std::string& Key) {
  if (!tblApphd->Active()) {
    tblApphd->SetFilter(Filter);
    tblApphd->SetFiltered(true);
    tblApphd->Open();
  }
  // Brings in payments written since the table was opened, before the dialog lists them.
  tblApphd->Refresh();
  if (!upFind()) return false;
  Key = ufTrimStr(tblApphd->FieldByName("APPHD_ID")->AsString());
  return true;
}

// Puts the form into the state for a payment that is already stored. The vendor can no longer be
// chosen, and HasContent is true to agree with the Mode 1 rule in upCancelEdits and upPostEdits.
void TfrmAPMaster::upStoredMode(TPanel* VendorPanel, TComboBox* VendorName) {
  Mode = 1;
  HasContent = true;
  Modified = false;
  ActiveSet = tblApphd;
  VendorPanel->Widget()->setStyleSheet("QFrame, QLabel { background-color: silver; }");
  VendorName->SetEnabled(false);
}

// The sort compares raw characters, so "Zeta" comes before "acme". List positions therefore do not
// match positions in Vendors; use ufVendorNamed to get from a name back to its row.
void TfrmAPMaster::upListVendorNames(TComboBox* Name, const std::vector<TDocRow>& Vendors) {
  std::vector<std::string> names;
  for (const TDocRow& v : Vendors) names.push_back(ufTrimStr(v.Text("VEND_NAME")));
  std::sort(names.begin(), names.end());
  Name->Items().Assign(names);
}

// Ignores case and trims the stored name, but not Name. When several vendors share a name the last
// one wins; no match gives null. The pointer refers into Vendors and is valid only while that
// vector is unchanged.
const TDocRow* TfrmAPMaster::ufVendorNamed(const std::vector<TDocRow>& Vendors, const std::string& Name) {
  const TDocRow* vendor = nullptr;
  for (const TDocRow& v : Vendors) {
    if (SameText(ufTrimStr(v.Text("VEND_NAME")), Name)) vendor = &v;
  }
  return vendor;
}

bool TfrmAPMaster::ufDeleteAllowed() {
  if (ufHasDeleteRight(RightsName)) return true;
  ufInform(T("You did not have the access right to delete."));
  return false;
}

// Hands the flag back so that the caller can tell in one step whether there is another payment to
// show.
bool TfrmAPMaster::upNoneLeftAfterDelete(bool TableEmpty) {
  upEnableBrowse(TableEmpty);
  if (TableEmpty) ufInform(T("Transaction has no record now... Please add new record."));
  return TableEmpty;
}

void TfrmAPMaster::upEnableBrowse(bool TableEmpty) {
  for (TButton* b : {btnNext, btnPrior, btnFind}) b->SetEnabled(!TableEmpty);
}

// Save, Cancel, Delete and New are enabled even for an empty table; only the browse buttons depend
// on it.
void TfrmAPMaster::upShowRecordButtons(bool TableEmpty) {
  upEnableBrowse(TableEmpty);
  for (TButton* b : {btnSave, btnCancel, btnDelete, btnNew}) b->SetEnabled(true);
}

void TfrmAPMaster::upDisableRecordButtons() {
  for (TButton* b : {btnNew, btnSave, btnCancel, btnNext, btnPrior, btnFind, btnDelete}) b->SetEnabled(false);
}

// Keeps the row between 1, below the heading row, and the last row. With RowCount 5 and row 3, a
// step of 3 gives min(6, 4) = 4 and a step of -5 gives max(-2, 1) = 1.
void TfrmAPMaster::upStepGridRow(TStringGrid* Grid, int Step) {
  Grid->SetRow(Step > 0 ? std::min(Grid->Row() + Step, Grid->RowCount() - 1) : std::max(Grid->Row() + Step, 1));
}

void TfrmAPMaster::upStretchColumn(TStringGrid* Grid, const std::vector<std::string>& Fields, const char* Field) {
  auto* table = qobject_cast<QTableWidget*>(Grid->Widget());
  if (table == nullptr) return;
  for (std::size_t c = 0; c < Fields.size(); ++c) {
    // The position in Fields is used as the grid column, so Fields must be in the grid's column
    // order.
    if (SameText(ufTrimStr(Fields[c]), Field)) {
      table->horizontalHeader()->setSectionResizeMode(static_cast<int>(c), QHeaderView::Stretch);
    }
  }
}

void TfrmAPMaster::upShowVendor(TDBAddress* Address, const std::string& VendId) {
  if (!tblVendor->Active()) tblVendor->Open();
  tblVendor->Refresh();
  // Locate has to move tblVendor to the vendor before the address is refreshed. An empty or
  // unknown id clears the address, so the previous vendor's does not stay on screen.
  if (!VendId.empty() && tblVendor->Locate("VEND_ID", Variant(VendId), {})) {
    Address->upRefresh();
  } else {
    Address->upClear();
  }
}

void TfrmAPMaster::upEnableMoves() {
  if (ActiveSet == nullptr || !ActiveSet->Active()) return;
  btnNext->SetEnabled(!ActiveSet->Eof());
  btnPrior->SetEnabled(!ActiveSet->Bof());
}

void TfrmAPMaster::upNextRecord() {
  if (ActiveSet == nullptr || !ActiveSet->Active()) return;
  ActiveSet->Next();
  // Eof is raised by trying to move past the last row, not by reaching it. With three rows, Next
  // from row 2 lands on row 3 with the button still enabled; one more press raises Eof and
  // disables it.
  if (ActiveSet->Eof()) {
    ActiveSet->Last();
    btnNext->SetEnabled(false);
  } else {
    btnNext->SetEnabled(true);
  }
  btnPrior->SetEnabled(!ActiveSet->Bof());
}

void TfrmAPMaster::upPriorRecord() {
  if (ActiveSet == nullptr || !ActiveSet->Active()) return;
  ActiveSet->Prior();
  // Mirrors upNextRecord: Bof is raised by the attempt to go above the first row.
  if (ActiveSet->Bof()) {
    ActiveSet->First();
    btnPrior->SetEnabled(false);
  } else {
    btnPrior->SetEnabled(true);
  }
  btnNext->SetEnabled(!ActiveSet->Eof());
}

// Name is the prefix of the settings keys, so "Apphd" reads "Apphd-Grid-Fields" and so on. Fields,
// labels and widths correspond by position, as the five entries in each default show; keep them in
// step when changing one.
void TfrmAPMaster::upPrepareFind(const std::string& Name) {
  // A company without the settings rows sees the payments by voucher number.
  auto list = [&](const char* Suffix, const char* Default) {
    const std::string text = ufSettingsMemo(Name + Suffix);
    return ufTrimStr(text).empty() ? std::string(Default) : text;
  };
  lkpDialog->strFields = list("-Grid-Fields", "Apphd_ID, Vend_Name, Paid_Date, Paid_Amt, Ref_No");
  lkpDialog->strFieldDisplays = list("-Grid-Labels", "Voucher No., Vendor, Date, Amount, Ref No.");
  lkpDialog->strFieldWidths = list("-Grid-Widths", "10, 30, 11, 12, 10");
  lkpDialog->strIndexes = list("-Index-Fields", "Apphd_ID");
  lkpDialog->strIndexDisplays = list("-Index-Labels", "Voucher No.");
  lkpDialog->SetrLanguage(ProgramSettings().gLanguage);
  lkpDialog->SetrDateFormat(ProgramSettings().gDateFormat);
  lkpDialog->SetrDataSet(tblApphd);
  lkpDialog->upPrepareDialog();
  // Stops upFind from preparing the dialog again. A form that wants another settings prefix must
  // call upPrepareFind before its first find.
  FindPrepared = true;
}

bool TfrmAPMaster::upFind() {
  ActiveSet = tblApphd;
  if (!FindPrepared) upPrepareFind("Apphd");
  const bool chosen = lkpDialog->ufExecute();
  // Runs after a cancelled dialog too, so the buttons match the row the table stands on either
  // way.
  upEnableMoves();
  return chosen;
}

void TfrmAPMaster::upEnterAsTab(char& Key) {
  // Enter is left to the grid while it has the focus.
  if (ActiveControl() == grdDetails) return;
  // The namespace qualifier selects the free function; without it this method would call itself.
  norvik::upEnterAsTab(this, Key);
}

// Drops pending edits in the payment table and, if given, the detail table; DetailSet may be null.
// Datasets not in a write mode are skipped. Modes other than 0 and 1 keep their HasContent.
void TfrmAPMaster::upCancelEdits(TDataSet* DetailSet) {
  for (TDataSet* set : {static_cast<TDataSet*>(tblApphd), DetailSet}) {
    if (set != nullptr && set->Active() && dsWriteModes.Contains(set->State())) set->Cancel();
  }
  if (Mode == 0 || Mode == 1) HasContent = Mode == 1;
  Modified = false;
}

// Posts the header before the detail rows. If a Post throws, the lines after the loop are not
// reached, so Modified keeps its value.
void TfrmAPMaster::upPostEdits(TDataSet* DetailSet) {
  for (TDataSet* set : {static_cast<TDataSet*>(tblApphd), DetailSet}) {
    if (set != nullptr && set->Active() && dsWriteModes.Contains(set->State())) set->Post();
  }
  if (Mode == 0 || Mode == 1) HasContent = Mode == 1;
  Modified = false;
}

void TfrmAPMaster::FormKeyUp(TComponent*, Word& Key, TShiftState) {
  if (TfrmMain* main = ufMainWindow()) main->upCoachKeyUp(Key);
}

void TfrmAPMaster::upDeleteAllRows(TDataSet& Table) {
  TApHeldDisplay held(Table);
  // Returning to the first row after every deletion means the loop does not rely on where Delete
  // leaves the cursor. Only rows visible under the current filter or range are removed.
  for (Table.First(); !Table.IsEmpty(); Table.First()) Table.Delete();
}

// Counts by walking the rows, so a filter or range is respected. The cursor is left at the end,
// unlike in ufSumField.
int TfrmAPMaster::ufCountRecords(TDataSet& Table) {
  TApHeldDisplay held(Table);
  int count = 0;
  for (Table.First(); !Table.Eof(); Table.Next()) ++count;
  return count;
}

Currency TfrmAPMaster::ufSumField(const std::string& FieldName, TDataSet* Table) {
  if (Table == nullptr || FieldName.empty()) return 0;
  // Posting first puts a value still being edited into the sum and settles the row before the walk
  // moves away from it.
  if (Table->State() == dsEdit || Table->State() == dsInsert) Table->Post();
  TApHeldDisplay held(*Table);
  const TBookmark mark = Table->GetBookmark();
  Currency sum = 0;
  for (Table->First(); !Table->Eof(); Table->Next()) sum += Table->FieldByName(FieldName)->AsCurrency();
  // Returns to the row the user was on; an empty table has no row to return to.
  if (!Table->IsEmpty()) Table->GotoBookmark(mark);
  return sum;
}

void TfrmAPMaster::upSetRange(TCTable& Table, const std::string& IndexName, const std::string& FromValue,
                              const std::string& ToValue) {
  try {
    // The index comes first because the range values are matched against its key fields. A failure
    // is reported to the user and not passed on to the caller.
    Table.SetIndexName(IndexName);
    Table.SetRange({Variant(FromValue)}, {Variant(ToValue)});
  } catch (const std::exception&) {
    ufInform("For Developer only, upSetRange Error...");
  }
}

void TfrmAPMaster::upSetRange2(TCTable& Table, const std::string& IndexName, const std::string& From1,
                               const std::string& To1, const std::string& From2, const std::string& To2) {
  try {
    Table.SetIndexName(IndexName);
    // The parameters come as from/to per key field, while SetRange wants all lower bounds and then
    // all upper bounds. Arguments "V1", "V1", "A", "M" become the range from (V1, A) to (V1, M).
    Table.SetRange({Variant(From1), Variant(From2)}, {Variant(To1), Variant(To2)});
  } catch (const std::exception&) {
    ufInform("For Developer only, upSetRange Error...");
  }
}

std::string TfrmAPMaster::ufMoneyText(Currency Value) { return norvik::ufMoneyText(Value); }

Currency TfrmAPMaster::ufTextToNumber(const std::string& Text) {
  std::string message;
  // The converted value is returned even when a message was shown, so callers cannot tell a
  // rejected text from the result.
  const Currency value = norvik::ufTextToNumber(Text, &message);
  if (!message.empty()) ufInform(message);
  return value;
}

std::vector<std::string> TfrmAPMaster::upLoadRscList(const std::string& RscName) {
  std::vector<std::string> items;
  for (const std::string& item : ufListItems(ufSettingsMemo(RscName))) {
    // Entries that are blank after trimming are dropped; the others keep their order.
    const std::string trimmed = ufTrimStr(item);
    if (!trimmed.empty()) items.push_back(trimmed);
  }
  return items;
}

std::string TfrmAPMaster::ufGetPaidType(TDataSet& Table) {
  try {
    TDocRow header;
    for (const char* field : {"PAID_TYPE", "CHECK_AMT", "CASH_AMT"}) {
      // Works on the table's current row. A field the table does not have is left out of the
      // header instead of raising an error.
      if (TField* f = Table.FindField(field)) header.Set(field, f->AsVariant());
    }
    return norvik::ufGetPaidType(header, ProgramSettings().gLanguage == Taiwanese,
                                 [](const std::string& English) { return ufTranslateText(English); });
  } catch (const std::exception&) {
    ufInform("For Developer only, ufGetPaidType error...");
    return {};
  }
}

void TfrmAPMaster::btnNextClick(TComponent*) { upNextRecord(); }
void TfrmAPMaster::btnPriorClick(TComponent*) { upPriorRecord(); }
void TfrmAPMaster::btnFindClick(TComponent*) { upFind(); }
// In the base, Save and Cancel only bring the Next and Prior buttons up to date; writing or
// undoing a payment belongs in the derived form's override.
void TfrmAPMaster::btnSaveClick(TComponent*) { upEnableMoves(); }
void TfrmAPMaster::btnCancelClick(TComponent*) { upEnableMoves(); }
void TfrmAPMaster::btnCloseClick(TComponent*) { Close(); }

}  // namespace norvik
