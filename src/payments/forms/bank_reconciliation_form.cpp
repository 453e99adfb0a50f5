/*
 * Builds the reconciliation window in code and keeps open_, a single TOpenReconciliation, in step
 * with what is typed and ticked. Choosing an account fills open_ through store_.Open; from then on
 * the change handlers write into open_, those for amounts and ticks redraw the totals from it, and
 * ufSave hands it to the store. Text that does not parse is passed over quietly while it is being
 * typed and reported when the box is left. showing_ is raised while the code itself fills
 * controls, so their change handlers do not write back. upResetForm returns the window to its
 * empty state after a save or a cancel, and just before an account is loaded.
 */
#include "payments/forms/bank_reconciliation_form.h"

#include <QApplication>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "payments/forms/tick_grid.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

// Left edges and row height shared by the top and bottom panels. A control on row n of the top
// panel sits at 14 + n * 32, so the three rows start at 14, 46 and 78.
constexpr int kReconRowStep = 32;
constexpr int kReconLeftCaption = 12;
constexpr int kReconLeftControl = 180;
constexpr int kEntryCaption = 440;
constexpr int kEntryAmount = 545;
constexpr int kEntryAccount = 640;
constexpr int kEntryDate = 795;
// The width of one column of totals: caption, amount and count.
constexpr int kTotalsStep = 330;

// Both tables are indexed by TReconEntryKind cast to a number, so their order must stay service
// charge, interest, adjustment, as in EntryEdit and EntryAccount.
constexpr const char* kEntryCaptions[kReconEntries] = {"Service Charge", "Interest Earned", "Adjustment"};
constexpr const char* kEntryInvalid[kReconEntries] = {"Service Charge : Invalid Currency!",
                                                      "Interest Earned : Invalid Currency!",
                                                      "Adjustment Amount : Invalid Currency!"};

// Gives the store the form's own translator. ufSave relies on this when it compares a refusal from
// the store with a text it translates itself.
TDocumentStoreEnv ReconStoreEnv() {
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

// Takes an optional so that a missing amount can be passed on as missing; a plain Currency
// converts to it implicitly, which is how upShowTotals passes its sums.
std::string MoneyShown(const std::optional<Currency>& Amount) { return ufAmountCellText(Amount); }

}  // namespace

// Controls are created first, then the handlers are attached, and the lists are loaded and the
// form reset last, since upResetForm touches nearly every control and so needs all of them to
// exist.
TfrmAcctRec::TfrmAcctRec(TComponent* AOwner) : TForm(AOwner, fsMDIChild), store_(ReconStoreEnv()) {
  SetName("frmAcctRec");
  SetCaption("Bank Reconciliation");
  SetClientWidth(1000);
  SetClientHeight(560);

  pnlButtons = MakeButtonPanel(this);
  btnMarkAll = AddSideButton(this, pnlButtons, "btnMarkAll", "&Mark All", Handler(this, &TfrmAcctRec::btnMarkAllClick));
  btnUnMarkAll =
      AddSideButton(this, pnlButtons, "btnUnMarkAll", "&UnMark All", Handler(this, &TfrmAcctRec::btnUnMarkAllClick));
  btnSave = AddSideButton(this, pnlButtons, "btnSave", "&Save", Handler(this, &TfrmAcctRec::btnSaveClick));
  btnCancel = AddSideButton(this, pnlButtons, "btnCancel", "&Cancel", Handler(this, &TfrmAcctRec::btnCancelClick));
  btnClose = AddSideButton(this, pnlButtons, "btnClose", "Cl&ose", Handler(this, &TfrmAcctRec::btnCloseClick));
  btnHelp = AddSideButton(this, pnlButtons, "btnHelp", "&Help", Handler(this, &TfrmAcctRec::btnHelpClick));

  // Tall enough for three rows: 14 + 3 * 32 + 6 gives 116.
  pnlTop = MakeControl<TPanel>(this, this, "pnlTop", 0, 0, 900, 14 + 3 * kReconRowStep + 6);
  pnlTop->SetAlign(alTop);
  // The label is put 3 pixels lower than the row so that its text lines up with the 24 pixel high
  // box beside it.
  auto caption = [this](TControl* Parent, const char* Name, const char* Text, int Left, int Top, int Width) {
    auto* label = MakeControl<TLabel>(this, Parent, Name, Left, Top + 3, Width, 18);
    label->SetCaption(Text);
    return label;
  };
  auto amount = [this](TControl* Parent, const char* Name, int Left, int Top, int Width) {
    return MakeControl<TEdit>(this, Parent, Name, Left, Top, Width, 24);
  };
  lblBank = caption(pnlTop, "lblBank", "Account To Reconcile", kReconLeftCaption, 14, 160);
  dblkpcboBank = MakeControl<TComboBox>(this, pnlTop, "dblkpcboBank", kReconLeftControl, 14, 240, 24);
  dblkpcboBank->SetStyle(csDropDownList);
  lblOpenBal = caption(pnlTop, "lblOpenBal", "Opening Balance", kReconLeftCaption, 14 + kReconRowStep, 160);
  uEdtOpenBal = amount(pnlTop, "uEdtOpenBal", kReconLeftControl, 14 + kReconRowStep, 120);
  lblStEndBal = caption(pnlTop, "lblStEndBal", "Statement Ending Balance", kReconLeftCaption, 14 + 2 * kReconRowStep, 160);
  uEdtStEndBal = amount(pnlTop, "uEdtStEndBal", kReconLeftControl, 14 + 2 * kReconRowStep, 120);

  const char* amountNames[kReconEntries] = {"uEdtServChrg", "uEdtIntrstEarn", "uEdtAdjust"};
  const char* accountNames[kReconEntries] = {"dblkpServChrg", "dblkpIntrstEarn", "dblkpDiff"};
  const char* dateNames[kReconEntries] = {"cdtmDate1", "cdtmDate2", "cdtmDate3"};
  const char* labelNames[kReconEntries] = {"lblServChrg", "lblIntrstEarn", "lblAdjust"};
  // The controls are built by index and then also given their named members below. The arrays are
  // local, so handlers that run later reach the controls through EntryEdit, EntryAccount and Grid
  // instead.
  std::array<TEdit*, kReconEntries> amounts{};
  std::array<TComboBox*, kReconEntries> accounts{};
  std::array<TcDateEdit*, kReconEntries> dates{};
  for (std::size_t e = 0; e < kReconEntries; ++e) {
    const int top = 14 + static_cast<int>(e) * kReconRowStep;
    lblEntries[e] = caption(pnlTop, labelNames[e], kEntryCaptions[e], kEntryCaption, top, 100);
    amounts[e] = amount(pnlTop, amountNames[e], kEntryAmount, top, 90);
    accounts[e] = MakeControl<TComboBox>(this, pnlTop, accountNames[e], kEntryAccount, top, 150, 24);
    accounts[e]->SetStyle(csDropDownList);
    dates[e] = MakeControl<TcDateEdit>(this, pnlTop, dateNames[e], kEntryDate, top, 105, 24);
    dates[e]->SetrDateFormat(ProgramSettings().gDateFormat);
  }
  uEdtServChrg = amounts[0];
  uEdtIntrstEarn = amounts[1];
  uEdtAdjust = amounts[2];
  dblkpServChrg = accounts[0];
  dblkpIntrstEarn = accounts[1];
  dblkpDiff = accounts[2];
  cdtmDate1 = dates[0];
  cdtmDate2 = dates[1];
  cdtmDate3 = dates[2];

  pnlTotals = MakeControl<TPanel>(this, this, "pnlTotals", 0, 0, 900, 14 + 2 * kReconRowStep + 4);
  pnlTotals->SetAlign(alBottom);
  // Lays out a caption and its box by column and row. Column 1, row 1 puts the caption at 12 + 330
  // = 342 and the box at 342 + 178 = 520, both at 10 + 32 = 42 from the top.
  auto total = [&](const char* LabelName, const char* Text, const char* EditName, int Column, int Row) {
    caption(pnlTotals, LabelName, Text, kReconLeftCaption + Column * kTotalsStep, 10 + Row * kReconRowStep, 175);
    auto* edit =
        amount(pnlTotals, EditName, kReconLeftCaption + Column * kTotalsStep + 178, 10 + Row * kReconRowStep, 100);
    // The totals are results, so they cannot be typed into and the Tab key passes them by.
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
    return edit;
  };
  // The count sits right of the total's box, on the first row, and stays hidden until upShowTotals
  // has a count above 0 to show.
  auto count = [&](const char* Name, int Column) {
    auto* label = MakeControl<TLabel>(this, pnlTotals, Name, kReconLeftCaption + Column * kTotalsStep + 282, 13, 34, 18);
    label->SetVisible(false);
    return label;
  };
  uEdtClearDep = total("lblClearDepCaption", "Cleared Deposits", "uEdtClearDep", 0, 0);
  lblClearDep = count("lblClearDep", 0);
  uEdtNonAPWdrw = total("lblNonAPWdrwCaption", "Cleared Withdrawals", "uEdtNonAPWdrw", 1, 0);
  lblNonAPWdrw = count("lblNonAPWdrw", 1);
  uEdtClearPay = total("lblClearPayCaption", "Cleared Payments", "uEdtClearPay", 2, 0);
  lblClearPay = count("lblClearPay", 2);
  uEdtClearBal = total("lblClearBal", "Cleared Balance", "uEdtClearBal", 0, 1);
  uEdtEndBal = total("lblEndBal", "Statement Ending Balance", "uEdtEndBal", 1, 1);
  uEdtDiff = total("lblDiff", "Discrepancy", "uEdtDiff", 2, 1);

  tbnAcctRecon = MakeControl<TPageControl>(this, this, "tbnAcctRecon", 0, 0, 900, 300);
  tbnAcctRecon->SetAlign(alClient);
  struct TTabDef {
    const char* Sheet;
    const char* Caption;
    const char* Grid;
    std::vector<std::pair<std::string, int>> Columns;
  };
  // The order of the tabs must match TReconList, because the index is cast to it below and
  // ShownList casts the active page back. The five columns after Clear must keep the order in
  // which upFillGrid writes its cells.
  const TTabDef tabDefs[kReconLists] = {
      {"tshDeposit", "Deposit and Other Credits", "dbgrdDepandCrdt",
       {{"Clear", 50}, {"Reference", 100}, {"Date", 90}, {"Staff", 160}, {"Amount", 110}, {"Note", 240}}},
      {"tshNonAPWdrw", "Non AP Withdraws", "dbgrdNonAPWdrw",
       {{"Clear", 50}, {"Reference", 100}, {"Date", 90}, {"Staff", 160}, {"Amount", 110}, {"Note", 240}}},
      {"tshPayments", "Payments", "dbgrdChkandPay",
       {{"Clear", 50}, {"Reference", 100}, {"Date", 90}, {"Amount", 110}, {"Payee", 200}, {"Note", 200}}},
      {"tshReceipts", "Recipts", "dbgrdChecks",
       {{"Clear", 50}, {"Reference", 100}, {"Date", 90}, {"Amount", 110}, {"Payer", 200}, {"Note", 200}}},
  };
  std::array<TTickGrid*, kReconLists> grids{};
  for (std::size_t l = 0; l < kReconLists; ++l) {
    tabs[l] = new TTabSheet(this);
    tabs[l]->SetName(tabDefs[l].Sheet);
    tabs[l]->SetPageControl(tbnAcctRecon);
    tabs[l]->SetCaption(tabDefs[l].Caption);
    grids[l] = MakeTickGrid(this, tabs[l], tabDefs[l].Grid, tabDefs[l].Columns);
    // A copy of the list's value is captured, not the loop counter, so each grid goes on reporting
    // its own list after the loop has ended.
    const auto list = static_cast<TReconList>(l);
    grids[l]->OnTick = [this, list](int Row, bool Ticked) { upTickChange(list, Row, Ticked); };
  }
  dbgrdDepandCrdt = grids[0];
  dbgrdNonAPWdrw = grids[1];
  dbgrdChkandPay = grids[2];
  dbgrdChecks = grids[3];
  tbnAcctRecon->SetActivePage(tabs[0]);
  tbnAcctRecon->OnChange = Handler(this, &TfrmAcctRec::tbnAcctReconChange);

  // Opens the account as soon as it is picked, without waiting for the box to be left. The checks
  // keep it from running while the form sets the box itself or once an account is open.
  dblkpcboBank->OnChange = [this](TComponent* Sender) {
    if (!showing_ && !open_.Chosen() && dblkpcboBank->ItemIndex() >= 0) dblkpcboBankExit(Sender);
  };
  dblkpcboBank->OnExit = Handler(this, &TfrmAcctRec::dblkpcboBankExit);
  // Keeps the discrepancy current with each keystroke. Text that does not parse yet, such as a
  // half-typed amount, leaves the last good value in open_; uEdtOpenBalExit is where it gets
  // reported.
  uEdtOpenBal->OnChange = [this](TComponent*) {
    if (showing_ || open_.OpeningFixed) return;
    std::optional<Currency> value;
    if (!ufReadAmountCell(uEdtOpenBal->Text(), value)) return;
    open_.Opening = value;
    upComputeDiscrepancy();
  };
  uEdtOpenBal->OnExit = Handler(this, &TfrmAcctRec::uEdtOpenBalExit);
  // Works like the opening balance, but a readable change also enables Save once an account is
  // chosen. This brings Save back after ufSave has switched it off over a discrepancy.
  uEdtStEndBal->OnChange = [this](TComponent*) {
    if (showing_) return;
    std::optional<Currency> value;
    if (!ufReadAmountCell(uEdtStEndBal->Text(), value)) return;
    open_.StatementEnd = value;
    upComputeDiscrepancy();
    btnSave->SetEnabled(open_.Chosen());
  };
  uEdtStEndBal->OnExit = Handler(this, &TfrmAcctRec::uEdtStEndBalExit);
  // One set of handlers serves all three entries, with the kind captured by value to tell them
  // apart.
  for (std::size_t e = 0; e < kReconEntries; ++e) {
    const auto kind = static_cast<TReconEntryKind>(e);
    amounts[e]->OnChange = [this, kind](TComponent*) { upEntryChanged(kind); };
    amounts[e]->OnExit = [this, kind](TComponent*) { upEntryExit(kind); };
    accounts[e]->OnChange = [this, kind](TComponent*) { upEntryAccountChanged(kind); };
    dates[e]->OnChange = [this, kind](TComponent*) { upEntryDateChanged(kind); };
  }

  // An adjustment is typed only while there is a discrepancy to explain.
  uEdtAdjust->OnEnter = [this](TComponent*) {
    // The box is locked only when a discrepancy is known and equals zero. With no discrepancy
    // worked out yet the optional is empty and the box stays open for typing.
    const std::optional<Currency> discrepancy = open_.Totals().Discrepancy;
    uEdtAdjust->SetReadOnly(discrepancy && *discrepancy == Currency());
  };

  SetHelpContext(2204);
  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnClose = Handler(this, &TfrmAcctRec::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  // Key preview lets the form see a key before the focused control does, which the Enter-as-Tab
  // handler above depends on.
  SetKeyPreview(true);

  // The interest line is not used in Chile; receipts are not reconciled in
  // country 15.
  if (ProgramSettings().gLanguage == CastellanoChile) {
    for (TControl* control : std::initializer_list<TControl*>{lblEntries[1], uEdtIntrstEarn, dblkpIntrstEarn, cdtmDate2}) {
      control->SetVisible(false);
    }
  }
  // The tab is hidden rather than left out, so the receipts grid still exists and the code that
  // loops over all the lists needs no special case.
  tabs[3]->SetTabVisible(ProgramSettings().gCountry != kCountryUSA);
  upTranslateForm(this);
  upLoadLists();
  upResetForm();
}

// The controls are not deleted here, while open_ and store_ are gone as soon as this destructor
// ends. Clearing the handlers that capture this keeps a late change or exit event, for example
// from a control losing the focus, from reaching destroyed members.
TfrmAcctRec::~TfrmAcctRec() {
  for (TEdit* edit : {uEdtOpenBal, uEdtStEndBal, uEdtServChrg, uEdtIntrstEarn, uEdtAdjust}) {
    edit->OnChange = nullptr;
    edit->OnExit = nullptr;
  }
  uEdtAdjust->OnEnter = nullptr;
  for (TComboBox* combo : {dblkpcboBank, dblkpServChrg, dblkpIntrstEarn, dblkpDiff}) {
    combo->OnChange = nullptr;
    combo->OnExit = nullptr;
  }
  for (TcDateEdit* date : {cdtmDate1, cdtmDate2, cdtmDate3}) date->OnChange = nullptr;
  for (TTickGrid* grid : {dbgrdDepandCrdt, dbgrdNonAPWdrw, dbgrdChkandPay, dbgrdChecks}) grid->OnTick = nullptr;
  tbnAcctRecon->OnChange = nullptr;
}

// The array order repeats the TReconEntryKind values; a new kind needs its control added here and
// in EntryAccount, and its date box in upEntryDateChanged.
TEdit* TfrmAcctRec::EntryEdit(TReconEntryKind Kind) const {
  const std::array<TEdit*, kReconEntries> edits{uEdtServChrg, uEdtIntrstEarn, uEdtAdjust};
  return edits[static_cast<std::size_t>(Kind)];
}

TComboBox* TfrmAcctRec::EntryAccount(TReconEntryKind Kind) const {
  const std::array<TComboBox*, kReconEntries> boxes{dblkpServChrg, dblkpIntrstEarn, dblkpDiff};
  return boxes[static_cast<std::size_t>(Kind)];
}

TTickGrid* TfrmAcctRec::Grid(TReconList List) const {
  const std::array<TTickGrid*, kReconLists> grids{dbgrdDepandCrdt, dbgrdNonAPWdrw, dbgrdChkandPay, dbgrdChecks};
  return grids[static_cast<std::size_t>(List)];
}

// With no active page the index is negative, and the first list is used so that the cast stays
// within TReconList.
TReconList TfrmAcctRec::ShownList() const {
  const int index = tbnAcctRecon->ActivePageIndex();
  return static_cast<TReconList>(index < 0 ? 0 : index);
}

// Fills the account box and the three ledger account boxes. A table that does not exist leaves its
// boxes empty instead of being opened.
void TfrmAcctRec::upLoadLists() {
  dblkpcboBank->Items().Clear();
  TCTable banks(nullptr);
  banks.SetDatabaseName("Norvikdbase");
  banks.SetTableName("BANK.DB");
  if (banks.Exists()) {
    banks.SetIndexName("byBANK_NO");
    banks.Open();
    for (banks.First(); !banks.Eof(); banks.Next()) {
      // The two blanks after the bank number are a separator that dblkpcboBankExit cuts at, so the
      // format here and the parsing there must change together.
      dblkpcboBank->Items().Add(Trim(Trim(banks.FieldByName("BANK_NO")->AsString()) + "  " +
                                     Trim(banks.FieldByName("BANK_NAME")->AsString()) + "  " +
                                     Trim(banks.FieldByName("BANK_ACCT_NAME")->AsString())));
    }
    banks.Close();
  }
  // accountNos_ runs parallel to the items of the three ledger boxes: item i in any of them stands
  // for accountNos_[i]. They are cleared together and filled in the same pass.
  accountNos_.clear();
  for (TComboBox* box : {dblkpServChrg, dblkpIntrstEarn, dblkpDiff}) box->Items().Clear();
  TCTable chart(nullptr);
  chart.SetDatabaseName("Norvikdbase");
  chart.SetTableName("GLCHART.DB");
  if (chart.Exists()) {
    chart.SetIndexName("byACCT_NO");
    chart.Open();
    for (chart.First(); !chart.Eof(); chart.Next()) {
      // Rows with another flag are skipped before either the number or the items are added, which
      // keeps the indexes aligned.
      if (chart.FieldByName("ACCT_FLAG")->AsString() != "D") continue;
      const std::string no = chart.FieldByName("ACCT_NO")->AsString();
      accountNos_.push_back(no);
      for (TComboBox* box : {dblkpServChrg, dblkpIntrstEarn, dblkpDiff}) {
        box->Items().Add(no + "  " + chart.FieldByName("ACCT_NAME")->AsString());
      }
    }
    chart.Close();
  }
}

// Returns to the state with no account open. It ends by lowering showing_, so a caller that goes
// on filling controls has to raise it again, as dblkpcboBankExit does.
void TfrmAcctRec::upResetForm() {
  showing_ = true;
  // Replacing the whole object drops ticks, amounts and entries in one step; whatever was not
  // saved is gone.
  open_ = TOpenReconciliation{};
  dblkpcboBank->SetItemIndex(-1);
  dblkpcboBank->SetEnabled(true);
  for (std::size_t e = 0; e < kReconEntries; ++e) {
    const auto kind = static_cast<TReconEntryKind>(e);
    EntryAccount(kind)->SetItemIndex(-1);
    EntryAccount(kind)->SetEnabled(false);
    EntryEdit(kind)->SetText("");
  }
  // The floor leaves a whole day number, without any time of day.
  for (TcDateEdit* date : {cdtmDate1, cdtmDate2, cdtmDate3}) date->upSetDate(std::floor(Date()));
  for (std::size_t l = 0; l < kReconLists; ++l) {
    Grid(static_cast<TReconList>(l))->upFill({});
    Grid(static_cast<TReconList>(l))->SetEnabled(false);
  }
  for (TButton* button : {btnMarkAll, btnUnMarkAll, btnSave, btnCancel}) button->SetEnabled(false);
  for (TEdit* edit : {uEdtOpenBal, uEdtStEndBal, uEdtClearDep, uEdtNonAPWdrw, uEdtClearPay, uEdtClearBal, uEdtEndBal,
                      uEdtDiff}) {
    edit->SetText("");
  }
  // The opening balance stays locked until an account is open and its OpeningFixed flag says
  // whether it may be typed.
  uEdtOpenBal->SetReadOnly(true);
  for (TLabel* label : {lblClearDep, lblNonAPWdrw, lblClearPay}) {
    label->SetCaption("");
    label->SetVisible(false);
  }
  showing_ = false;
}

// Rebuilds the whole grid from open_, so the ticks shown are the ones held there. Payments and
// receipts share one layout with the amount before the name; the other two lists put the staff
// before the amount. Both layouts give five cells, matching the five columns after Clear.
void TfrmAcctRec::upFillGrid(TReconList List) {
  std::vector<std::pair<bool, std::vector<std::string>>> rows;
  const bool money = List == TReconList::Payments || List == TReconList::Receipts;
  const TDateFormat format = ProgramSettings().gDateFormat;
  for (const TReconRow& r : open_.List(List)) {
    const TDocRow& row = r.Row;
    const std::string amount = ufAmountCellText(ufReconAmount(List, row));
    if (money) {
      rows.push_back({r.Ticked,
                      {row.Text("REF_NO"), ufDateToText(format, row.Date("PAID_DATE")), amount,
                       row.Text(List == TReconList::Payments ? "VEND_NAME" : "CUST_NAME"), row.Text("NOTE")}});
    } else {
      rows.push_back({r.Ticked,
                      {row.Text("TRAN_NO"), ufDateToText(format, row.Date("DATE")), row.Text("STAFF"), amount,
                       row.Text("NOTE")}});
    }
  }
  Grid(List)->upFill(rows);
}

// Opens the chosen account. It is reached both from picking an item and from leaving the box, so
// the first check turns the second call into nothing once the account is open.
void TfrmAcctRec::dblkpcboBankExit(TComponent*) {
  if (open_.Chosen()) return;
  const int index = dblkpcboBank->ItemIndex();
  if (index < 0) {
    // Leaving the box by way of the Close button closes the form; otherwise the message below
    // would pull the focus back and the user could not get out without choosing an account.
    if (QApplication::focusWidget() == btnClose->Widget()) {
      Close();
      return;
    }
    upTellTranslated("Please select the Account to Reconcile First");
    if (dblkpcboBank->CanFocus()) dblkpcboBank->SetFocus();
    return;
  }
  const std::string text = dblkpcboBank->Items().Strings(index);
  // Cuts the bank number off the item's text: "1001  First Bank  Main" gives "1001". Without two
  // blanks in a row, find returns npos and the whole text is taken.
  const std::string bankNo = text.substr(0, text.find("  "));
  // The store fills a local object, so a refused open leaves open_ and the form untouched.
  TOpenReconciliation opened;
  if (TStoreResult found = store_.Open(bankNo, ProgramSettings().gCountry, opened); !found) {
    ufInform(found.Message);
    return;
  }
  // The reset must come before open_ is assigned, as it would wipe the newly loaded data, and
  // showing_ must be raised after it, because the reset lowers it.
  upResetForm();
  showing_ = true;
  open_ = std::move(opened);
  dblkpcboBank->SetItemIndex(index);
  // The account is fixed from here until the next reset, so the rows in open_ cannot end up under
  // another bank.
  dblkpcboBank->SetEnabled(false);
  uEdtOpenBal->SetText(open_.Opening ? MoneyShown(open_.Opening) : std::string());
  uEdtOpenBal->SetReadOnly(open_.OpeningFixed);
  // All three boxes show the date of the first entry. showing_ is still raised, so nothing is
  // written back to the entries.
  for (TcDateEdit* date : {cdtmDate1, cdtmDate2, cdtmDate3}) date->upSetDate(open_.Entries[0].Date);
  showing_ = false;
  for (std::size_t l = 0; l < kReconLists; ++l) {
    const auto list = static_cast<TReconList>(l);
    upFillGrid(list);
    Grid(list)->SetEnabled(!open_.List(list).empty());
  }
  // Save is left disabled: opening an account changes nothing, and the first tick, statement
  // balance or entry amount enables it.
  btnCancel->SetEnabled(true);
  btnMarkAll->SetEnabled(true);
  upShowTotals();
  if (uEdtServChrg->CanFocus()) uEdtServChrg->SetFocus();
}

// Checks the text again on leaving, this time with a message and the focus sent back. A fixed
// opening balance, or a form with no account open, is left alone.
void TfrmAcctRec::uEdtOpenBalExit(TComponent*) {
  if (open_.OpeningFixed || !open_.Chosen()) return;
  std::optional<Currency> value;
  if (!ufReadAmountCell(uEdtOpenBal->Text(), value)) {
    ufInform(ufTranslateText("Opening Balance : Invalid Currency!"));
    if (uEdtOpenBal->CanFocus()) uEdtOpenBal->SetFocus();
    return;
  }
  open_.Opening = value;
  upComputeDiscrepancy();
}

// The focus goes back to the box when the text cannot be read, and open_ keeps its last readable
// value.
void TfrmAcctRec::uEdtStEndBalExit(TComponent*) {
  std::optional<Currency> value;
  if (!ufReadAmountCell(uEdtStEndBal->Text(), value)) {
    ufInform(ufTranslateText("Statement Ending Balance : Invalid Currency!"));
    if (uEdtStEndBal->CanFocus()) uEdtStEndBal->SetFocus();
    return;
  }
  open_.StatementEnd = value;
  upComputeDiscrepancy();
}

// Follows the amount while it is typed and ties the account box to it: an account can be picked
// only while there is an amount to post and a bank account is open.
void TfrmAcctRec::upEntryChanged(TReconEntryKind Kind) {
  if (showing_) return;
  TReconEntry& entry = open_.Entry(Kind);
  TComboBox* account = EntryAccount(Kind);
  std::optional<Currency> value;
  if (!ufReadAmountCell(EntryEdit(Kind)->Text(), value)) return;
  entry.Amount = value;
  if (!value) {
    // An emptied amount takes its ledger account with it. The box is cleared under showing_
    // because the account in open_ has already been cleared here.
    entry.Account.clear();
    showing_ = true;
    account->SetItemIndex(-1);
    showing_ = false;
    account->SetEnabled(false);
  } else {
    account->SetEnabled(open_.Chosen());
    btnSave->SetEnabled(open_.Chosen());
    btnCancel->SetEnabled(open_.Chosen());
  }
  upComputeDiscrepancy();
}

// Refuses in two steps: first text that is not an amount, then an amount that ufReconEntryRefusal
// does not accept for this kind. An empty box skips the second step and is stored as no amount.
void TfrmAcctRec::upEntryExit(TReconEntryKind Kind) {
  const std::size_t e = static_cast<std::size_t>(Kind);
  TEdit* edit = EntryEdit(Kind);
  std::optional<Currency> value;
  if (!ufReadAmountCell(edit->Text(), value)) {
    ufInform(ufTranslateText(kEntryInvalid[e]));
    if (edit->CanFocus()) edit->SetFocus();
    return;
  }
  if (value) {
    if (const std::string refusal = ufReconEntryRefusal(Kind, *value); !refusal.empty()) {
      ufInform(ufTranslateText(refusal));
      if (edit->CanFocus()) edit->SetFocus();
      return;
    }
  }
  open_.Entry(Kind).Amount = value;
  upComputeDiscrepancy();
  // An accepted amount leads straight on to its ledger account; after an empty one the focus goes
  // where the user sent it.
  if (value && EntryAccount(Kind)->CanFocus()) EntryAccount(Kind)->SetFocus();
}

void TfrmAcctRec::upEntryAccountChanged(TReconEntryKind Kind) {
  if (showing_) return;
  const int index = EntryAccount(Kind)->ItemIndex();
  // Translates the item's position into an account number. No selection, or a position outside
  // accountNos_, gives an empty account.
  open_.Entry(Kind).Account =
      index < 0 || index >= static_cast<int>(accountNos_.size()) ? std::string() : accountNos_[static_cast<std::size_t>(index)];
}

void TfrmAcctRec::upEntryDateChanged(TReconEntryKind Kind) {
  if (showing_) return;
  const std::array<TcDateEdit*, kReconEntries> dates{cdtmDate1, cdtmDate2, cdtmDate3};
  open_.Entry(Kind).Date = dates[static_cast<std::size_t>(Kind)]->DateValue();
}

// Works everything out afresh from open_. A total with a count of 0 is shown blank, not as a zero
// amount, and its count is hidden.
void TfrmAcctRec::upShowTotals() {
  const TReconTotals totals = open_.Totals();
  auto show = [](TEdit* Edit, TLabel* Count, Currency Sum, int N) {
    Edit->SetText(N > 0 ? MoneyShown(Sum) : std::string());
    Count->SetCaption(N > 0 ? std::to_string(N) : std::string());
    Count->SetVisible(N > 0);
  };
  show(uEdtClearDep, lblClearDep, totals.Deposits, totals.DepositCount);
  show(uEdtNonAPWdrw, lblNonAPWdrw, totals.Withdrawals, totals.WithdrawalCount);
  show(uEdtClearPay, lblClearPay, totals.Payments, totals.PaymentCount);
  uEdtClearBal->SetText(open_.Chosen() ? MoneyShown(totals.ClearedBalance) : std::string());
  uEdtEndBal->SetText(MoneyShown(open_.StatementEnd));
  uEdtDiff->SetText(MoneyShown(totals.Discrepancy));
}

// Nothing is stored: the discrepancy comes from Totals() each time, so redrawing the totals is all
// that is needed after a change to open_.
void TfrmAcctRec::upComputeDiscrepancy() { upShowTotals(); }

// Row is used directly as the index into the list in open_; a negative one means no row and is
// ignored. The tick goes through the store, which may refuse it, and the grid is then refilled
// from the result.
void TfrmAcctRec::upTickChange(TReconList List, int Row, bool Ticked) {
  if (Row < 0) return;
  if (TStoreResult ticked = store_.Tick(open_, List, static_cast<std::size_t>(Row), Ticked); !ticked) {
    upTellTranslated("You do not have the access right to modify.");
    return;
  }
  upFillGrid(List);
  for (TButton* button : {btnSave, btnMarkAll, btnCancel}) button->SetEnabled(true);
  if (Ticked) btnUnMarkAll->SetEnabled(true);
  upComputeDiscrepancy();
}

// Marks the list on the tab shown and no other. Its buttons then swap: with everything ticked
// there is nothing left to mark, but something to unmark.
void TfrmAcctRec::btnMarkAllClick(TComponent*) { 
  const TReconList list = ShownList();
  if (TStoreResult marked = store_.MarkAll(open_, list, true); !marked) {
    upTellTranslated("You do not have the access right to modify.");
    return;
  }
  upFillGrid(list);
  Grid(list)->SetRow(Grid(list)->RowCount() - 1);
  btnSave->SetEnabled(true);
  btnUnMarkAll->SetEnabled(true);
  btnMarkAll->SetEnabled(false);
  upComputeDiscrepancy();
}

// The counterpart of btnMarkAllClick, again for the shown tab alone. Save is enabled here too,
// since taking ticks away is also a change.
void TfrmAcctRec::btnUnMarkAllClick(TComponent*) {
  const TReconList list = ShownList();
  if (TStoreResult marked = store_.MarkAll(open_, list, false); !marked) {
    upTellTranslated("You do not have the access right to modify.");
    return;
  }
  upFillGrid(list);
  // Row 1 exists only when the grid has more than one row, hence the check before moving there.
  if (Grid(list)->RowCount() > 1) Grid(list)->SetRow(1);
  btnMarkAll->SetEnabled(true);
  btnSave->SetEnabled(true);
  btnUnMarkAll->SetEnabled(false);
  upComputeDiscrepancy();
}

// UnMark All needs just one ticked row in the shown list, so the loop can stop at the first one it
// meets.
void TfrmAcctRec::upEnableMarkButtons() {
  const std::vector<TReconRow>& rows = open_.List(ShownList());
  if (rows.empty()) return;
  bool ticked = false;
  bool untickedFirst = false;
  for (const TReconRow& row : rows) {
    if (row.Ticked) {
      ticked = true;
      break;
    }
    untickedFirst = true;
  }
  btnUnMarkAll->SetEnabled(ticked);
  btnMarkAll->SetEnabled(untickedFirst);
}

// The mark buttons are shared by the four tabs, so they are set again for the list now shown. With
// no account open there is nothing to show, and the focus goes back to the account box.
void TfrmAcctRec::tbnAcctReconChange(TComponent*) {
  if (!open_.Chosen()) {
    if (dblkpcboBank->CanFocus()) dblkpcboBank->SetFocus();
    return;
  }
  upEnableMarkButtons();
  for (std::size_t l = 0; l < kReconLists; ++l) {
    TTickGrid* grid = Grid(static_cast<TReconList>(l));
    if (grid->RowCount() > 1) grid->SetRow(1);
  }
}

// Leaves the checks to the store. On success the form is reset, ready for the next account; on
// refusal open_ is kept so the user can correct it. FormClose uses the result to decide whether
// the window may go.
bool TfrmAcctRec::ufSave() {
  const TStoreResult saved = store_.Save(open_);
  if (!saved) {
    ufInform(saved.Message);
    // Save stays off after this refusal until a tick, the statement balance or an entry amount
    // changes. The refusal is recognised by its translated text, so both sides must use the same
    // translation.
    if (saved.Message == ufTranslateText(kDiscrepancyNotZero)) btnSave->SetEnabled(false);
    return false;
  }
  upResetForm();
  if (dblkpcboBank->CanFocus()) dblkpcboBank->SetFocus();
  return true;
}

void TfrmAcctRec::btnSaveClick(TComponent*) { ufSave(); }

// A null Sender skips the question, which lets code cancel without asking. The reset alone is
// enough, because ticks and amounts live in open_ until they are saved.
void TfrmAcctRec::btnCancelClick(TComponent* Sender) {
  if (Sender != nullptr && !ufConfirm(ufTranslateText("Would you like to Cancel All Change?"))) return;
  upResetForm();
  if (dblkpcboBank->CanFocus()) dblkpcboBank->SetFocus();
}

// Only asks the form to close; the question about unsaved work is put by FormClose, so it also
// comes up when the window is closed another way.
void TfrmAcctRec::btnCloseClick(TComponent*) { Close(); }

void TfrmAcctRec::btnHelpClick(TComponent*) { upShowHelp("", HelpContext()); }

// The form is freed on closing unless there is unsaved work and the user wants to stay.
void TfrmAcctRec::FormClose(TComponent*, TCloseAction& Action) {
  Action = caFree;
  if (!open_.Chosen() || !open_.HasWork()) return;
  // Unsaved ticks and amounts: save, give them up, or stay.
  const int answer = MessageDlg(ufTranslateText("Do you want to save this reconciliation?"), mtConfirmation,
                                mbYesNoCancel, 0);
  // ufSave runs only after a Yes, thanks to the short-circuit. Cancel, or a Yes whose save is
  // refused, keeps the window open; No lets it close and the work is lost.
  if (answer == mrCancel || (answer == mrYes && !ufSave())) Action = caNone;
}

}  // namespace norvik
