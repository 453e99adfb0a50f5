/*
 * Lets the user browse the chart of accounts by class, maintain accounts, see their monthly
 * history and keep their budgets. chart_ holds the loaded accounts while shown_ and summaries_
 * hold indexes into it, so a reload must be followed by upFillNavigator before either list is
 * used. Showing an account copies it into edit_, which fills the controls and is the base of what
 * Save writes; currentNo_ remembers the account by number across reloads. filling_ marks changes
 * made by the code, so that handlers do not take them for typing. The beginning balance form and
 * the inquiry receive their request through gDrillDownNo.
 */
#include "ledger/forms/gl_account_form.h"

#include <algorithm>
#include <cmath>

#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "ledger/beginning_balances.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

constexpr const char* kChartCaption = "Chart of Accounts";
constexpr const char* kChartRights = "mnuGlAcct";

// Built anew for each write, so Now is the moment of that write and the user is the one signed in
// at the time.
TChartWriteContext WriteContext() {
  TChartWriteContext context;
  context.Now = Now();
  context.UserId = ProgramSettings().gUserId;
  context.UserName = ProgramSettings().gUserName;
  context.BeginningBalanceText = ufTranslateText("Beginning Balance");
  return context;
}

// Lays out a caption and its control on rows 30 pixels apart, the label 3 pixels lower to line up
// with the text beside it. Row 2, for example, puts the label at 13 + 60 = 73 and the control at
// 70.
template <class T>
T* Field(TForm* Form, TControl* Page, const std::string& Name, const std::string& Caption, int Row, int Width) {
  auto* label = MakeControl<TLabel>(Form, Page, "lbl" + Name, 10, 13 + Row * 30, 140, 18);
  label->SetCaption(Caption);
  return MakeControl<T>(Form, Page, Name, 160, 10 + Row * 30, Width, 22);
}

}  // namespace

// The order matters: the controls are built, then translated, and the chart comes last, since
// upFillNavigator and upShowAccount write straight to the controls. If the first class is empty,
// the form opens with no account shown.
TfrmGlAcct::TfrmGlAcct(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmGlAcct");
  SetCaption(kChartCaption);
  SetHelpContext(1901);
  SetClientWidth(900);
  SetClientHeight(520);
  TPanel* buttons = MakeButtonPanel(this);
  btnNew = AddSideButton(this, buttons, "btnNew", "&New", Handler(this, &TfrmGlAcct::btnNewClick));
  btnSave = AddSideButton(this, buttons, "btnSave", "&Save", Handler(this, &TfrmGlAcct::btnSaveClick));
  btnCancel = AddSideButton(this, buttons, "btnCancel", "&Cancel", Handler(this, &TfrmGlAcct::btnCancelClick));
  btnDelete = AddSideButton(this, buttons, "btnDelete", "D&elete", Handler(this, &TfrmGlAcct::btnDeleteClick));
  btnPrior = AddSideButton(this, buttons, "btnPrior", "Prio&r", Handler(this, &TfrmGlAcct::btnPriorClick));
  btnNext = AddSideButton(this, buttons, "btnNext", "Nex&t", Handler(this, &TfrmGlAcct::btnNextClick));
  btnDetail = AddSideButton(this, buttons, "btnDetail", "&Details", Handler(this, &TfrmGlAcct::btnDetailClick));
  btnHelp = AddSideButton(this, buttons, "btnHelp", "&Help", Handler(this, &TfrmGlAcct::btnHelpClick));
  btnClose = AddSideButton(this, buttons, "btnClose", "Cl&ose", Handler(this, &TfrmGlAcct::btnCloseClick));

  auto* navigator = MakeControl<TPanel>(this, this, "pnlNavigator", 0, 0, 290, 400);
  navigator->SetAlign(alLeft);
  tctGlacct = MakeControl<TComboBox>(this, navigator, "tctGlacct", 0, 0, 290, 24);
  tctGlacct->SetAlign(alTop);
  tctGlacct->SetStyle(csDropDownList);
  // Item n stands for class n + 1; tctGlacctChange and upShowAccountNo convert between the two.
  for (int digit = 1; digit <= 9; ++digit) {
    tctGlacct->Items().Add(ufTranslateText(std::string(ufAccountClassCaption(digit))));
  }
  // Selected before OnChange is attached, so the choice cannot run tctGlacctChange while the other
  // controls do not exist yet.
  tctGlacct->SetItemIndex(0);
  tctGlacct->OnChange = Handler(this, &TfrmGlAcct::tctGlacctChange);
  dbgrdNavigator = MakeControl<TListBox>(this, navigator, "dbgrdNavigator", 0, 24, 290, 370);
  dbgrdNavigator->SetAlign(alClient);
  dbgrdNavigator->OnClick = Handler(this, &TfrmGlAcct::dbgrdNavigatorClick);
  dbgrdNavigator->OnDblClick = Handler(this, &TfrmGlAcct::btnDetailClick);

  pctCust = MakeControl<TPageControl>(this, this, "pctCust", 0, 0, 500, 400);
  pctCust->SetAlign(alClient);
  auto page = [&](const char* Name, const char* Caption) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(Name);
    sheet->SetPageControl(pctCust);
    sheet->SetCaption(Caption);
    return sheet;
  };
  tshGeneral = page("tshGeneral", "General");
  tshHistory = page("tshHistory", "History");
  tshBudget = page("tshBudget", "Budget");
  pctCust->OnChange = Handler(this, &TfrmGlAcct::pctCustChange);

  dblkpSummaryAcc = Field<TComboBox>(this, tshGeneral, "dblkpSummaryAcc", "Summary Account", 0, 280);
  dblkpSummaryAcc->SetStyle(csDropDownList);
  dblkpSummaryAcc->OnChange = Handler(this, &TfrmGlAcct::dblkpSummaryAccChange);
  dbedtGlAcctNo = Field<TEdit>(this, tshGeneral, "dbedtGlAcctNo", "Account No.", 1, 160);
  dbedtGlAcctNo->SetMaxLength(16);
  dbedtACCT_NAME = Field<TEdit>(this, tshGeneral, "dbedtACCT_NAME", "Account Name", 2, 280);
  dbedtACCT_NAME->SetMaxLength(40);
  rgpACCT_FLAG = MakeControl<TRadioGroup>(this, tshGeneral, "rgpACCT_FLAG", 160, 100, 280, 44);
  rgpACCT_FLAG->SetCaption("Account Type");
  rgpACCT_FLAG->SetColumns(2);
  rgpACCT_FLAG->Items().Add("Summary");
  rgpACCT_FLAG->Items().Add("Detail");
  // Display only: ufReadAccount does not read it back, and the value saved is the one carried in
  // edit_.
  chkDEBI_ACCT = MakeControl<TCheckBox>(this, tshGeneral, "chkDEBI_ACCT", 160, 152, 280, 22);
  chkDEBI_ACCT->SetCaption("Debit balance account");
  chkDEBI_ACCT->SetEnabled(false);
  dbedtBAL_ASOF = Field<TcDateEdit>(this, tshGeneral, "dbedtBAL_ASOF", "Balance As Of", 6, 120);
  dbedtBAL_ASOF->SetrDateFormat(ProgramSettings().gDateFormat);
  lblBegBalValue = Field<TLabel>(this, tshGeneral, "lblBegBalValue", "Beginning Balance", 7, 160);
  btnBegBal = MakeControl<TButton>(this, tshGeneral, "btnBegBal", 160, 250, 160, 26,
                                   Handler(this, &TfrmGlAcct::btnBegBalClick));
  btnBegBal->SetCaption("Beginning Balance");

  dbgrdHistory = MakeLineGrid(this, tshHistory, "dbgrdHistory",
                              {{"Year", 50}, {"Month", 50}, {"Beginning", 110}, {"Debit", 110}, {"Credit", 110},
                               {"Ending", 110}});
  // Rows are selected whole because a row is one month, and upSetInquiryDrillDown takes its month
  // from the selected row.
  dbgrdHistory->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goColSizing});
  dbgrdHistory->OnDblClick = Handler(this, &TfrmGlAcct::btnDetailClick);

  auto* budgetTop = MakeControl<TPanel>(this, tshBudget, "pnlBudget", 0, 0, 400, 40);
  budgetTop->SetAlign(alTop);
  auto* annual = MakeControl<TLabel>(this, budgetTop, "lblAnnualBudget", 8, 11, 110, 18);
  annual->SetCaption("Annual Budget");
  edtAnnualBudget = MakeControl<TEdit>(this, budgetTop, "edtAnnualBudget", 120, 8, 120, 22);
  btnAllocate = MakeControl<TButton>(this, budgetTop, "btnAllocate", 250, 6, 90, 26,
                                     Handler(this, &TfrmGlAcct::btnAllocateClick));
  btnAllocate->SetCaption("Allocate");
  grdBudget = MakeLineGrid(this, tshBudget, "grdBudget", {{"Period", 60}, {"Year", 60}, {"Month", 60}, {"Budget", 140}});
  // A header and twelve periods, so the grid row number is also the period number.
  grdBudget->SetRowCount(13);
  grdBudget->OnSelectCell = [](TComponent*, int Col, int, bool& CanSelect) { CanSelect = Col == 3; };
  // Cells filled by the form itself are skipped; otherwise loading a budget could save it again
  // and mark it as changed.
  grdBudget->OnSetEditText = [this](TComponent*, int Col, int Row, const std::string& Value) {
    if (!filling_ && Col == 3) upSetBudgetCell(Row, Value);
  };

  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnActivate = Handler(this, &TfrmGlAcct::FormActivate);
  OnClose = Handler(this, &TfrmGlAcct::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  SetKeyPreview(true);
  upTranslateForm(this);
  // Chosen before an account is shown, as upShowAccount looks at the active page to decide whether
  // history or budget needs filling.
  pctCust->SetActivePage(tshGeneral);
  upReloadChart();
  upFillNavigator();
  if (!shown_.empty()) upShowAccount(shown_.front());
}

// Replaces chart_ and so makes the indexes in shown_ and summaries_ stale. Each caller runs
// upFillNavigator right after it.
void TfrmGlAcct::upReloadChart() {
  chart_ = service_.LoadChart();
}

// Rebuilds the navigator and the summary list for classDigit_. Navigator row k belongs to
// shown_[k] and combo item k to summaries_[k], so items and indexes must be added together and in
// the same order.
void TfrmGlAcct::upFillNavigator() {
  filling_ = true;
  shown_.clear();
  summaries_.clear();
  dbgrdNavigator->Items().Clear();
  dblkpSummaryAcc->Items().Clear();
  for (std::size_t i = 0; i < chart_.size(); ++i) {
    if (ufAccountClass(chart_[i].AcctNo) != classDigit_) continue;
    shown_.push_back(i);
    dbgrdNavigator->Items().Add(ufAcctNoName(chart_[i]));
    if (chart_[i].Summary) {
      summaries_.push_back(i);
      dblkpSummaryAcc->Items().Add(chart_[i].AcctNo + "  " + chart_[i].AcctName);
    }
  }
  filling_ = false;
}

// Looks the account up by number each time, since a reload may move it. The result is npos when
// the number is not in the chart; in add mode it still points to the account shown before New.
std::size_t TfrmGlAcct::CurrentIndex() const { return ufFindAccount(chart_, currentNo_); }

// Index is a position in chart_, not a navigator row. Besides showing the account, this ends add
// mode and overwrites whatever was typed.
void TfrmGlAcct::upShowAccount(std::size_t Index) {
  // Must run before currentNo_ changes: the audit entry takes its account from currentNo_ and its
  // total from budget_, which both still belong to the account being left.
  upAuditBudget();
  addMode_ = false;
  edit_ = chart_[Index];
  currentNo_ = edit_.AcctNo;
  const auto row = std::find(shown_.begin(), shown_.end(), Index);
  if (row != shown_.end()) dbgrdNavigator->SetItemIndex(static_cast<int>(row - shown_.begin()));
  upShowControls();
  // A page that is not in front is left unfilled; pctCustChange fills it when the user turns to
  // it.
  if (pctCust->ActivePage() == tshHistory) upFillHistory();
  if (pctCust->ActivePage() == tshBudget) upFillBudget();
}

void TfrmGlAcct::upShowControls() {
  filling_ = true;
  dbedtGlAcctNo->SetText(edit_.AcctNo);
  dbedtACCT_NAME->SetText(edit_.AcctName);
  rgpACCT_FLAG->SetItemIndex(edit_.Summary ? 0 : 1);
  chkDEBI_ACCT->SetChecked(edit_.DebitNatured);
  // Stays -1, no selection, when no summary account in the class shown matches.
  int summary = -1;
  for (std::size_t i = 0; i < summaries_.size(); ++i) {
    if (chart_[summaries_[i]].AcctNo == edit_.SummAcct) summary = static_cast<int>(i);
  }
  dblkpSummaryAcc->SetItemIndex(summary);
  std::string begBal;
  TDateTime asOf = 0;
  // The beginning balance is read from its own journal each time, not from the chart record.
  // Summary accounts and records being added show none.
  if (!edit_.Summary && !addMode_) {
    const TBegBalJournal journal = TBeginningBalances().ufLoad();
    for (const TBegBalLine& line : journal.Lines) {
      if (line.AcctNo != edit_.AcctNo) continue;
      // A missing side counts as zero. The net is turned round for credit accounts so that their
      // usual balance reads positive: a credit of 500 nets to -500 and is shown as 500.
      const Currency net = line.Debit.value_or(Currency()) - line.Credit.value_or(Currency());
      begBal = ufAmountCellText(edit_.DebitNatured ? net : -net);
      asOf = line.AsOf;
    }
  }
  lblBegBalValue->SetCaption(begBal);
  dbedtBAL_ASOF->upSetDate(asOf);
  filling_ = false;
  upEnableByType();
}

// Derives what can be used from edit_.Summary, addMode_ and the modify right, so it has to run
// after either of the first two changes. The summary account can be picked while adding and is
// fixed afterwards.
void TfrmGlAcct::upEnableByType() {
  const bool detail = !edit_.Summary;
  tshBudget->SetTabVisible(detail && !addMode_);
  dbedtBAL_ASOF->SetEnabled(detail && !addMode_);
  btnBegBal->SetEnabled(detail && !addMode_);
  btnDetail->SetEnabled(detail && !addMode_);
  dblkpSummaryAcc->SetEnabled(addMode_);
  dbedtGlAcctNo->SetEnabled(addMode_ || edit_.Level > 1);
  // Applied to the budget controls here because budget edits are stored as they are made, without
  // passing the rights check in btnSaveClick.
  const bool mayModify = ufHasModifyRight(kChartRights, TRightAdd::ModifyOnly);
  grdBudget->SetEnabled(mayModify);
  edtAnnualBudget->SetReadOnly(!mayModify);
  btnAllocate->SetEnabled(mayModify);
}

// Starts from edit_ so that values not read from a control, such as the summary account and the
// debit nature, survive the save. The result is true in every case; refusals come later from
// upSaveAccount as EChartError.
bool TfrmGlAcct::ufReadAccount(TChartAccount& Account) {
  Account = edit_;
  Account.AcctNo = Trim(dbedtGlAcctNo->Text());
  Account.AcctName = dbedtACCT_NAME->Text();
  Account.Summary = rgpACCT_FLAG->ItemIndex() == 0;
  return true;
}

void TfrmGlAcct::tctGlacctChange(TComponent*) {
  if (filling_) return;
  classDigit_ = tctGlacct->ItemIndex() + 1;
  upFillNavigator();
  if (!shown_.empty()) upShowAccount(shown_.front());
}

void TfrmGlAcct::dbgrdNavigatorClick(TComponent*) {
  const int row = dbgrdNavigator->ItemIndex();
  if (row >= 0 && row < static_cast<int>(shown_.size())) upShowAccount(shown_[static_cast<std::size_t>(row)]);
}

// New, Save, Cancel and Delete act on the account record, so they are off while History or Budget
// is in front. Those two pages are filled on arrival.
void TfrmGlAcct::pctCustChange(TComponent*) {
  const bool general = pctCust->ActivePage() == tshGeneral;
  btnNew->SetEnabled(general);
  btnSave->SetEnabled(general);
  btnCancel->SetEnabled(general);
  btnDelete->SetEnabled(general);
  if (pctCust->ActivePage() == tshHistory) upFillHistory();
  if (pctCust->ActivePage() == tshBudget) upFillBudget();
  SetHelpContext(general ? 1901 : pctCust->ActivePage() == tshHistory ? 1903 : 1904);
}

void TfrmGlAcct::dblkpSummaryAccChange(TComponent*) {
  if (filling_ || !addMode_) return;
  const int index = dblkpSummaryAcc->ItemIndex();
  if (index < 0 || index >= static_cast<int>(summaries_.size())) return;
  edit_ = ufNewSubAccount(chart_[summaries_[static_cast<std::size_t>(index)]]);
  edit_.AcctType = ufTranslateText(std::string(ufAccountClassCaption(classDigit_)));
  // upShowControls writes edit_ over the controls, so the name typed so far is set aside and put
  // back. The account number is not kept: it becomes the one in the new record.
  const std::string name = dbedtACCT_NAME->Text();
  upShowControls();
  dbedtACCT_NAME->SetText(name);
  dblkpSummaryAcc->SetItemIndex(index);
}

void TfrmGlAcct::btnNewClick(TComponent*) {
  if (!ufHasModifyRight(kChartRights, TRightAdd::AlsoAdd)) {
    upTellTranslated("You do not have the access right to add.");
    return;
  }
  if (!service_.ufBeginningBalancesLoaded()) {
    service_.upLoadBeginningBalances(ProgramSettings().gGLCutOffDate, WriteContext());
  }
  // Logs budget edits of the account being left before the form turns to a blank record.
  // currentNo_ stays as it is, so Cancel can return there.
  upAuditBudget();
  addMode_ = true;
  edit_ = TChartAccount{};
  edit_.Level = 2;
  upShowControls();
  // Set after upShowControls, which writes this control too. Save reads the type from here, so a
  // new account is a detail account unless the user changes it.
  rgpACCT_FLAG->SetItemIndex(1);
  pctCust->SetActivePage(tshGeneral);
  if (dblkpSummaryAcc->Showing()) dblkpSummaryAcc->SetFocus();
}

void TfrmGlAcct::btnSaveClick(TComponent*) {
  if (!ufHasModifyRight(kChartRights, addMode_ ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) return;
  TChartAccount account;
  ufReadAccount(account);
  if (addMode_ && account.SummAcct.empty()) {
    upTellTranslated(std::string(kSelectSummaryAccount));
    return;
  }
  const std::size_t index = CurrentIndex();
  // Null for an add, or when the stored account cannot be found; the audit entry below is then
  // logged as Add.
  const TChartAccount* before = addMode_ || index == std::string::npos ? nullptr : &chart_[index];
  // Asked when the number differs, so a new name alone saves without a question. Answering no
  // writes edit_ back to the controls, which drops the other typed changes too.
  if (before != nullptr && before->AcctNo != account.AcctNo &&
      !ufAskTranslated("Change Account No might affect Journal Transaction and GL Reports, Are you sure!")) {
    upShowControls();
    return;
  }
  const TChartWriteContext context = WriteContext();
  try {
    service_.upSaveAccount(account, before, context);
  } catch (const EChartError& refused) {
    // The typed values stay in the controls, so the user can correct them and save again.
    upTellTranslated(refused.what());
    return;
  }
  upLogAudit(ufTranslateText(kChartCaption), before == nullptr ? "Add" : "Edit", "GLCHART.DB", account.GlChartId,
             account.AcctNo, account.AcctName);
  // The saved account may now sit at another index or in another class, so it is found again by
  // number. Showing it also ends add mode.
  upReloadChart();
  upFillNavigator();
  upShowAccountNo(account.AcctNo);
}

// A null Sender skips the question. The account in currentNo_ is shown again from chart_, or the
// first one of the class when it is gone.
void TfrmGlAcct::btnCancelClick(TComponent* Sender) {
  if (Sender != nullptr && !ufAskTranslated("Are you sure you want to cancel?")) return;
  addMode_ = false;
  const std::size_t index = CurrentIndex();
  if (index != std::string::npos) {
    upShowAccount(index);
  } else if (!shown_.empty()) {
    upShowAccount(shown_.front());
  }
}

void TfrmGlAcct::btnDeleteClick(TComponent*) {
  if (!ufHasDeleteRight(kChartRights)) {
    upTellTranslated("You do not have the access right to delete.");
    return;
  }
  const std::size_t index = CurrentIndex();
  if (addMode_ || index == std::string::npos) return;
  const TChartAccount account = chart_[index];
  // Checked before the user is asked, so that nobody confirms a deletion already known to be
  // refused. upDeleteAccount can still throw, and then nothing is logged or reloaded.
  if (std::string refusal = service_.ufDeleteRefusal(account); !refusal.empty()) {
    upTellTranslated(refusal);
    return;
  }
  if (!ufAskTranslated("Are you sure you want to Delete this Record ?")) return;
  try {
    service_.upDeleteAccount(account);
  } catch (const EChartError& refused) {
    upTellTranslated(refused.what());
    return;
  }
  upLogAudit(ufTranslateText(kChartCaption), "Delete", "GLCHART.DB", account.GlChartId, account.AcctNo,
             account.AcctName);
  upReloadChart();
  upFillNavigator();
  if (!shown_.empty()) upShowAccount(shown_.front());
}

void TfrmGlAcct::btnPriorClick(TComponent*) {
  const int row = dbgrdNavigator->ItemIndex();
  if (row > 0) upShowAccount(shown_[static_cast<std::size_t>(row - 1)]);
}

void TfrmGlAcct::btnNextClick(TComponent*) {
  const int row = dbgrdNavigator->ItemIndex();
  // With nothing selected the row is -1, so Next goes to the first account; on the last row it
  // does nothing.
  if (row + 1 < static_cast<int>(shown_.size())) upShowAccount(shown_[static_cast<std::size_t>(row + 1)]);
}

// Turns the navigator to the account's class when needed. The index found stays valid through
// upFillNavigator, which rebuilds the lists but leaves chart_ alone.
bool TfrmGlAcct::upShowAccountNo(const std::string& AcctNo) {
  const std::size_t index = ufFindAccount(chart_, AcctNo);
  if (index == std::string::npos) return false;
  const int digit = ufAccountClass(AcctNo);
  if (digit != classDigit_ && digit >= 1) {
    classDigit_ = digit;
    // Keeps a change event of the combo from running tctGlacctChange, which would show the first
    // account of the class instead. Class 4, for example, is item 3.
    filling_ = true;
    tctGlacct->SetItemIndex(digit - 1);
    filling_ = false;
    upFillNavigator();
  }
  upShowAccount(index);
  return true;
}

void TfrmGlAcct::btnBegBalClick(TComponent*) {
  if (!ufHasModifyRight(kChartRights, TRightAdd::ModifyOnly) || addMode_ || edit_.Summary) return;
  if (!service_.ufBeginningBalancesLoaded()) {
    service_.upLoadBeginningBalances(ProgramSettings().gGLCutOffDate, WriteContext());
  }
  TDateTime asOf = dbedtBAL_ASOF->DateValue();
  if (asOf <= 0) asOf = ProgramSettings().gGLCutOffDate;
  // Whole days are compared, so the time of day does not count: 45000.25 against a cutoff of
  // 45000.75 gives 45000 on both sides and is accepted.
  if (std::floor(asOf) < std::floor(ProgramSettings().gGLCutOffDate)) {
    upTellTranslated("Cannot enter beginning balance before GL cutoff date: " +
                     ufCompanyDateText(ProgramSettings().gGLCutOffDate));
    return;
  }
  // Must be written before the form is opened: TfrmGlBeg looks for the request in its constructor
  // and on activation, and clears it once taken.
  ProgramSettings().gDrillDownNo =
      ufBegBalRequestText({edit_.AcctNo, edit_.DebitNatured, asOf, edit_.GlChartId, edit_.AcctName});
  if (TfrmMain* main = ufMainWindow()) {
    if (TForm* form = main->OpenChildForm("frmGlBeg")) form->Show();
  }
}

void TfrmGlAcct::upFillHistory() {
  const std::size_t index = CurrentIndex();
  history_.clear();
  if (index != std::string::npos) {
    history_ = ufAccountHistory(ufAccountLines(chart_, index), chart_[index].DebitNatured, Date());
  }
  filling_ = true;
  dbgrdHistory->SetRowCount(std::max<int>(2, static_cast<int>(history_.size()) + 1));
  // The newest month first.
  for (std::size_t i = 0; i < history_.size(); ++i) {
    // history_ runs from oldest to newest and is read from the back: with 13 months, grid row 1
    // shows history_[12] and row 13 shows history_[0].
    const THistoryRow& row = history_[history_.size() - 1 - i];
    const int r = static_cast<int>(i) + 1;
    dbgrdHistory->SetCells(0, r, row.YearText);
    dbgrdHistory->SetCells(1, r, row.MonthText);
    dbgrdHistory->SetCells(2, r, ufAmountCellText(row.BegBal));
    dbgrdHistory->SetCells(3, r, ufAmountCellText(row.Debit));
    dbgrdHistory->SetCells(4, r, ufAmountCellText(row.Credit));
    dbgrdHistory->SetCells(5, r, ufAmountCellText(row.EndBal));
  }
  if (dbgrdHistory->Row() < 1) dbgrdHistory->SetRow(1);
  filling_ = false;
}

void TfrmGlAcct::upSetInquiryDrillDown() {
  const std::size_t index = CurrentIndex();
  if (index == std::string::npos) return;
  // Read before upFillHistory rewrites the grid. From the other pages row 1, the newest month, is
  // taken.
  const int shownRow = pctCust->ActivePage() == tshHistory ? std::max(dbgrdHistory->Row(), 1) : 1;
  upFillHistory();
  if (history_.empty()) return;
  // The same mirror as in upFillHistory: row r is history_[size - r], so row 3 of 13 is
  // history_[10].
  const THistoryRow& row = history_[history_.size() - static_cast<std::size_t>(shownRow)];
  ProgramSettings().gDrillDownNo = ufInquiryRequestText({row.YearText, row.MonthText, ufAcctNoName(chart_[index]),
                                                         ufAmountCellText(row.BegBal), ufAmountCellText(row.EndBal),
                                                         chart_[index].AcctNo});
}

// Double clicks on the navigator and the history grid also come here, past the disabled button, so
// add mode and summary accounts are turned away again.
void TfrmGlAcct::btnDetailClick(TComponent*) {
  if (addMode_ || edit_.Summary) return;
  upSetInquiryDrillDown();
  if (TfrmMain* main = ufMainWindow()) {
    if (TForm* form = main->OpenChildForm("frmGlInqu")) form->Show();
  }
}

// Loads the periods of the budget year that today falls in by the fiscal starting month. For a
// summary account the page is left as it was; its tab is hidden anyway.
void TfrmGlAcct::upFillBudget() {
  const std::size_t index = CurrentIndex();
  if (index == std::string::npos || chart_[index].Summary) return;
  const int startMonth = ProgramSettings().gFiscalYearStartingMonth;
  budgetYear_ = ufBudgetYear(Date(), startMonth);
  budget_ = ufLoadBudget(chart_[index].AcctNo, budgetYear_);
  filling_ = true;
  for (int period = 1; period <= 12; ++period) {
    const TPeriodCalendar calendar = ufPeriodToCalendar(period, startMonth, budgetYear_);
    grdBudget->SetCells(0, period, std::to_string(period));
    grdBudget->SetCells(1, period, calendar.Year);
    grdBudget->SetCells(2, period, calendar.Month);
    grdBudget->SetCells(3, period, ufAmountCellText(budget_[static_cast<std::size_t>(period - 1)]));
  }
  edtAnnualBudget->SetText(ufAmountCellText(ufAnnualBudget(budget_)));
  filling_ = false;
}

// Each accepted entry saves the whole set of periods at once and raises budgetChanged_, while the
// audit entry waits for upAuditBudget. Periods outside 1 to 12 are ignored, which covers the
// header row.
void TfrmGlAcct::upSetBudgetCell(int Period, const std::string& Text) {
  const std::size_t index = CurrentIndex();
  if (Period < 1 || Period > 12 || index == std::string::npos) return;
  std::optional<Currency> amount;
  if (!ufReadAmountCell(Text, amount)) {
    upTellTranslated(std::string(kBudgetInvalidInput));
    return;
  }
  // A blank cell gives no amount and is stored as zero.
  budget_[static_cast<std::size_t>(Period - 1)] = amount.value_or(Currency());
  upSaveBudget(chart_[index].AcctNo, budgetYear_, budget_);
  budgetChanged_ = true;
  filling_ = true;
  grdBudget->SetCells(3, Period, ufAmountCellText(budget_[static_cast<std::size_t>(Period - 1)]));
  edtAnnualBudget->SetText(ufAmountCellText(ufAnnualBudget(budget_)));
  filling_ = false;
}

void TfrmGlAcct::btnAllocateClick(TComponent*) {
  const std::size_t index = CurrentIndex();
  std::optional<Currency> annual;
  // Unlike a single budget cell, a blank annual amount is refused, as there is nothing to spread.
  if (index == std::string::npos || !ufReadAmountCell(edtAnnualBudget->Text(), annual) || !annual) {
    upTellTranslated(std::string(kBudgetInvalidInput));
    edtAnnualBudget->SetFocus();
    return;
  }
  budget_ = ufAllocateBudget(*annual, ProgramSettings().gPrintDecimals);
  // Saved before upFillBudget, which loads budget_ from storage again; in the other order the
  // allocation would be overwritten.
  upSaveBudget(chart_[index].AcctNo, budgetYear_, budget_);
  budgetChanged_ = true;
  upFillBudget();
}

// Writes one audit entry for however many budget edits were made since the last call, with the
// annual total as its text. It runs when the form leaves an account, starts a new one or closes.
void TfrmGlAcct::upAuditBudget() {
  if (!budgetChanged_) return;
  budgetChanged_ = false;
  const std::size_t index = CurrentIndex();
  if (index == std::string::npos) return;
  upLogAudit(ufTranslateText(kChartCaption), "Edit", "BUDGET.DB", chart_[index].GlChartId, chart_[index].AcctNo,
             ufAmountCellText(ufAnnualBudget(budget_)));
}

void TfrmGlAcct::FormActivate(TComponent*) {
  // Another form (the beginning balances) may have changed what is shown.
  const std::string shown = currentNo_;
  // A record being added is left alone, since showing an account would end add mode and overwrite
  // the input.
  if (!addMode_) {
    upReloadChart();
    upFillNavigator();
    if (!upShowAccountNo(shown) && !shown_.empty()) upShowAccount(shown_.front());
  }
}

void TfrmGlAcct::FormClose(TComponent*, TCloseAction& Action) {
  // The last chance to log budget edits, as no other account will be shown after this.
  upAuditBudget();
  Action = caFree;
}

// The help context follows the page in front, as pctCustChange sets it.
void TfrmGlAcct::btnHelpClick(TComponent*) { upShowHelp("", HelpContext()); }

void TfrmGlAcct::btnCloseClick(TComponent*) { Close(); }

}  // namespace norvik
