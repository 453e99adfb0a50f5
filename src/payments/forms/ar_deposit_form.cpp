/*
 * Lets the user gather customer receipts into a bank deposit by ticking them in a grid, and
 * browse, find, change and delete stored deposits. The deposit on screen is held in open_; edits
 * go to store_, which accepts or refuses them, and a refusal redraws the controls from open_.
 * Moving on, finding another deposit or closing first passes through upWriteDeposit, and the move
 * is dropped when that gives false. While showing_ is set, the change handlers ignore texts the
 * form itself puts into the controls.
 */
#include "payments/forms/ar_deposit_form.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/lookup_dialog.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "payments/forms/tick_grid.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/core/conversions.h"
#include "platform/ui/containers.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

constexpr int kARDepLeftCaption = 12;
constexpr int kARDepLeftControl = 120;
constexpr int kARDepRightCaption = 450;
constexpr int kARDepRightControl = 560;
// Header row n starts at 14 + n * kARDepRowStep, so row 2 sits at 14 + 64 = 78; the panel height
// of 14 + 96 + 8 = 118 leaves room for three rows.
constexpr int kARDepRowStep = 32;

// The store gets its translation from here, so its messages come back already in the user's
// language and are shown without another translation.
TDocumentStoreEnv ARDepositStoreEnv() {
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

// The table is returned closed, so the caller can still set a filter before opening it.
TCTable* CompanyTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(TableName);
  return table;
}

}  // namespace

// Builds the controls, then wires their handlers, and only then loads data, because upStartNew
// ends in upShow, which touches nearly every control made here.
TfrmARDep::TfrmARDep(TComponent* AOwner) : TForm(AOwner, fsMDIChild), store_(ARDepositStoreEnv()) {
  SetName("frmARDep");
  SetCaption("Make AR Deposits");
  SetClientWidth(900);
  SetClientHeight(520);

  pnlButtons = MakeButtonPanel(this);
  btnNext = AddSideButton(this, pnlButtons, "btnNext", "Nex&t", Handler(this, &TfrmARDep::btnNextClick));
  btnPrior = AddSideButton(this, pnlButtons, "btnPrior", "P&rior", Handler(this, &TfrmARDep::btnPriorClick));
  btnFind = AddSideButton(this, pnlButtons, "btnFind", "&Find", Handler(this, &TfrmARDep::btnFindClick));
  btnNew = AddSideButton(this, pnlButtons, "btnNew", "&New", Handler(this, &TfrmARDep::btnNewClick));
  btnSave = AddSideButton(this, pnlButtons, "btnSave", "&Save", Handler(this, &TfrmARDep::btnSaveClick));
  btnCancel = AddSideButton(this, pnlButtons, "btnCancel", "&Cancel", Handler(this, &TfrmARDep::btnCancelClick));
  btnDelete = AddSideButton(this, pnlButtons, "btnDelete", "D&elete", Handler(this, &TfrmARDep::btnDeleteClick));
  // Print and Help have no action.
  btnPrint = AddSideButton(this, pnlButtons, "btnPrint", "&Print", nullptr);
  btnHelp = AddSideButton(this, pnlButtons, "btnHelp", "&Help", nullptr);
  btnClose = AddSideButton(this, pnlButtons, "btnClose", "Cl&ose", Handler(this, &TfrmARDep::btnCloseClick));

  pnlHeader = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 800, 14 + 3 * kARDepRowStep + 8);
  pnlHeader->SetAlign(alTop);
  auto caption = [this](const char* Name, const char* Text, int Left, int Row) {
    auto* label = MakeControl<TLabel>(this, pnlHeader, Name, Left, 14 + Row * kARDepRowStep + 3, 104, 18);
    label->SetCaption(Text);
    return label;
  };
  lblTranNo = caption("lblTranNo", "Deposit No.", kARDepLeftCaption, 0);
  dbedtTranNo = MakeControl<TEdit>(this, pnlHeader, "dbedtTranNo", kARDepLeftControl, 14, 140, 24);
  dbedtTranNo->SetReadOnly(true);
  dbedtTranNo->SetTabStop(false);
  lblDate = caption("lblDate", "Deposit Date", kARDepLeftCaption, 1);
  dbedtDate = MakeControl<TcDateEdit>(this, pnlHeader, "dbedtDate", kARDepLeftControl, 14 + kARDepRowStep, 140, 24);
  dbedtDate->SetrDateFormat(ProgramSettings().gDateFormat);
  lblBank = caption("lblBank", "Deposit To", kARDepLeftCaption, 2);
  dblkpcbopBank = MakeControl<TComboBox>(this, pnlHeader, "dblkpcbopBank", kARDepLeftControl, 14 + 2 * kARDepRowStep, 300, 24);
  dblkpcbopBank->SetStyle(csDropDownList);
  lblStaff = caption("lblStaff", "Staff", kARDepRightCaption, 0);
  dblkpcbopStaff = MakeControl<TComboBox>(this, pnlHeader, "dblkpcbopStaff", kARDepRightControl, 14, 220, 24);
  dblkpcbopStaff->SetStyle(csDropDownList);
  lblAmount = caption("lblAmount", "Deposit Total", kARDepRightCaption, 1);
  dbedtAmount = MakeControl<TEdit>(this, pnlHeader, "dbedtAmount", kARDepRightControl, 14 + kARDepRowStep, 140, 24);
  dbedtAmount->SetReadOnly(true);
  dbedtAmount->SetTabStop(false);
  lblNote = caption("lblNote", "Note", kARDepRightCaption, 2);
  dbedtNote = MakeControl<TEdit>(this, pnlHeader, "dbedtNote", kARDepRightControl, 14 + 2 * kARDepRowStep, 220, 24);
  dbedtNote->SetMaxLength(40);

  // Seven columns, but upShowGrid supplies a tick and six texts per row: the first column carries
  // the tick. The order here must match the order of the texts there.
  dbgrdARPHD = MakeTickGrid(this, this, "dbgrdARPHD",
                            {{"Deposit", 60},
                             {"Reference", 100},
                             {"Date", 90},
                             {"Company Name", 220},
                             {"Pay by", 100},
                             {"Amount", 100},
                             {"Note", 180}});
  dbgrdARPHD->SetTag(11100);
  dbgrdARPHD->OnTick = [this](int Row, bool Ticked) { dbgrdARPHDTagChange(Row, Ticked); };
  dbgrdARPHD->OnExit = Handler(this, &TfrmARDep::dbgrdARPHDExit);
  // ARow counts the title row, so ARow 3 is receipt 2 and the title gives -1, which clears the
  // note. Rows past the last receipt are ignored. showing_ keeps the new text from being written
  // back as if the user had typed it.
  dbgrdARPHD->OnSelectCell = [this](TComponent*, int, int ARow, bool&) {
    const int row = ARow - 1;
    if (row >= static_cast<int>(open_.Receipts.size())) return;
    showing_ = true;
    dbedtNote->SetText(row < 0 ? std::string() : open_.Receipts[static_cast<std::size_t>(row)].Row.Text("NOTE"));
    showing_ = false;
  };

  // The list position is the position in bankIds_; no selection gives an empty id. On a refusal
  // upShow puts the box back to the bank open_ still holds.
  dblkpcbopBank->OnChange = [this](TComponent*) {
    if (showing_) return;
    const int index = dblkpcbopBank->ItemIndex();
    const std::string bank =
        index < 0 || index >= static_cast<int>(bankIds_.size()) ? std::string() : bankIds_[static_cast<std::size_t>(index)];
    if (TStoreResult refused = store_.SetBank(open_, bank); !refused) {
      upTellRefusal(refused);
      upShow();
      return;
    }
    upEnableButtons();
  };
  dblkpcbopBank->OnExit = Handler(this, &TfrmARDep::dblkpcbopBankExit);
  // Staff is stored by its name as listed, not by an id, which is why upShow finds it again by
  // text.
  dblkpcbopStaff->OnChange = [this](TComponent*) {
    if (showing_) return;
    const std::string staff = dblkpcbopStaff->ItemIndex() < 0 ? std::string() : dblkpcbopStaff->Text();
    if (TStoreResult refused = store_.SetStaff(open_, staff); !refused) {
      upTellRefusal(refused);
      upShow();
      return;
    }
    upEnableButtons();
  };
  dblkpcbopStaff->OnExit = Handler(this, &TfrmARDep::dblkpcbopStaffExit);
  dbedtDate->OnChange = [this](TComponent*) {
    if (showing_) return;
    if (TStoreResult refused = store_.SetDate(open_, dbedtDate->DateValue()); !refused) {
      upTellRefusal(refused);
      upShow();
      return;
    }
    upEnableButtons();
  };
  // The note belongs to the receipt on the grid's current row, not to the deposit. The grid is
  // refilled afterwards so that its Note column follows the typing.
  dbedtNote->OnChange = [this](TComponent*) {
    const int row = dbgrdARPHD->ufCurrentRow();
    if (showing_ || row < 0) return;
    if (TStoreResult refused = store_.SetReceiptNote(open_, static_cast<std::size_t>(row), dbedtNote->Text());
        !refused) {
      upTellRefusal(refused);
      upShow();
      return;
    }
    upShowGrid();
    upEnableButtons();
  };

  tblFind = CompanyTable(this, "tblFind", "DEPOSIT.DB");
  dblkpDialog = new TDBLookupDialog(this);
  dblkpDialog->SetName("dblkpDialog");
  dblkpDialog->rCaption = "Select a Record";
  dblkpDialog->strFields = "Tran_No, Amount, Date";
  dblkpDialog->strFieldDisplays = "Deposit No, Amount, Date";
  dblkpDialog->strIndexes = "byTran_No";
  dblkpDialog->strIndexDisplays = "Deposit No";

  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnClose = Handler(this, &TfrmARDep::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  // With key preview the form sees each key before the focused control does, which the
  // Enter-as-Tab handling above depends on.
  SetKeyPreview(true);

  upTranslateForm(this);
  // The lists must be filled before upStartNew, since upShow looks up the deposit's bank and staff
  // in them. A failure to offer receipts is reported, but the form still opens.
  upLoadLists();
  if (TStoreResult offered = store_.upOfferReceipts(); !offered) ufInform(offered.Message);
  upStartNew();
}

// Members such as open_ and store_ are destroyed right after this body, before the TForm base. An
// event raised while the controls are torn down would otherwise run a handler on members that no
// longer exist.
TfrmARDep::~TfrmARDep() {
  dbgrdARPHD->OnTick = nullptr;
  dbgrdARPHD->OnExit = nullptr;
  dbgrdARPHD->OnSelectCell = nullptr;
  for (TComboBox* combo : {dblkpcbopBank, dblkpcbopStaff}) {
    combo->OnChange = nullptr;
    combo->OnExit = nullptr;
  }
  dbedtDate->OnChange = nullptr;
  dbedtNote->OnChange = nullptr;
}

// Each bank adds one id and one list item in the same pass, so item i and bankIds_[i] are the same
// bank. Sorting or filtering just one of them would store the wrong bank. A table that does not
// exist leaves its list empty.
void TfrmARDep::upLoadLists() {
  bankIds_.clear();
  dblkpcbopBank->Items().Clear();
  TCTable banks(nullptr);
  banks.SetDatabaseName("Norvikdbase");
  banks.SetTableName("BANK.DB");
  if (banks.Exists()) {
    banks.Open();
    for (banks.First(); !banks.Eof(); banks.Next()) {
      bankIds_.push_back(banks.FieldByName("BANK_ID")->AsString());
      // Trim removes the blanks left at the ends when a part is empty: a bank with only the name
      // "First" is listed as "First", without the separators after it.
      dblkpcbopBank->Items().Add(Trim(banks.FieldByName("BANK_NAME")->AsString() + "  " +
                                      banks.FieldByName("BANK_ACCT_NAME")->AsString() + "  " +
                                      banks.FieldByName("BANK_ACCT_NO")->AsString()));
    }
    banks.Close();
  }
  dblkpcbopStaff->Items().Clear();
  TCTable staff(nullptr);
  staff.SetDatabaseName("Norvikdbase");
  staff.SetTableName("SALESMAN.DB");
  if (staff.Exists()) {
    staff.SetIndexName("bySALE_NAME");
    staff.Open();
    for (staff.First(); !staff.Eof(); staff.Next()) dblkpcbopStaff->Items().Add(staff.FieldByName("SALE_NAME")->AsString());
    staff.Close();
  }
}

// Refills the whole grid in the order of open_.Receipts, so grid row r is receipt r; the tick and
// note handlers index the receipts on that basis. showing_ is false on return, whatever it was
// before, so callers must raise it again if they still need it.
void TfrmARDep::upShowGrid() {
  std::vector<std::pair<bool, std::vector<std::string>>> rows;
  rows.reserve(open_.Receipts.size());
  for (const TDepositReceipt& receipt : open_.Receipts) {
    const TDocRow& row = receipt.Row;
    rows.push_back({receipt.Ticked,
                    {row.Text("REF_NO"), ufDateToText(ProgramSettings().gDateFormat, row.Date("TRAN_DATE")),
                     row.Text("CUST_NAME"), row.Text("PAID_TYPE"), ufAmountCellText(receipt.Amount()),
                     row.Text("NOTE")}});
  }
  showing_ = true;
  dbgrdARPHD->upFill(rows);
  showing_ = false;
}

// Redraws everything from open_, which also undoes an edit the store refused. The flag is lowered
// before upShowGrid, which sets and clears it itself, and raised again for the note.
void TfrmARDep::upShow() {
  showing_ = true;
  const TDocRow& row = open_.Row;
  dbedtTranNo->SetText(open_.Number());
  // floor drops the time of day, so 45000.75 is shown as day 45000; a row without a date passes 0.
  dbedtDate->upSetDate(row.Has("DATE") ? std::floor(row.Date("DATE")) : 0);
  const auto bank = std::find(bankIds_.begin(), bankIds_.end(), row.Text("BANK_ID"));
  // A bank id missing from the list selects nothing (-1); the third id in bankIds_ selects item 2.
  dblkpcbopBank->SetItemIndex(bank == bankIds_.end() ? -1 : static_cast<int>(bank - bankIds_.begin()));
  dblkpcbopStaff->SetItemIndex(dblkpcbopStaff->Items().IndexOf(row.Text("STAFF")));
  dbedtAmount->SetText(ufAmountCellText(open_.Total()));
  showing_ = false;
  upShowGrid();
  // Read after the grid is filled, because the refill may change which row is current. A negative
  // row means there is no receipt whose note could be shown.
  const int current = dbgrdARPHD->ufCurrentRow();
  showing_ = true;
  dbedtNote->SetText(current < 0 ? std::string()
                                 : open_.Receipts[static_cast<std::size_t>(current)].Row.Text("NOTE"));
  showing_ = false;
  upEnableButtons();
}

// Works from the store's current keys and the state of open_, so it must run after each accepted
// change. Next is on for any stored deposit, even the last one, where the click reports that there
// are no more. New is off only on a new deposit that has not been touched.
void TfrmARDep::upEnableButtons() {
  const std::vector<std::string> keys = store_.ufKeys();
  const auto at = std::find(keys.begin(), keys.end(), open_.Key());
  const bool stored = !open_.IsNew && at != keys.end();
  const bool hasReceipts = !open_.Receipts.empty();
  btnPrior->SetEnabled(!keys.empty());
  btnNext->SetEnabled(stored);
  btnNew->SetEnabled(!open_.IsNew || open_.Changed);
  btnSave->SetEnabled(open_.Changed);
  btnCancel->SetEnabled(open_.Changed);
  btnDelete->SetEnabled(!open_.IsNew);
  btnFind->SetEnabled(true);
  dbgrdARPHD->SetEnabled(hasReceipts);
  dbedtNote->SetEnabled(hasReceipts);
}

// The store's own message comes first. Without one, only a missing right is explained, worded by
// whether the deposit is new; other refusals pass silently.
void TfrmARDep::upTellRefusal(const TStoreResult& Refused) {
  if (!Refused.Message.empty()) {
    ufInform(Refused.Message);
  } else if (Refused.Refusal == TStoreRefusal::NoRight) {
    upTellTranslated(open_.IsNew ? "You do not have the access right to add." : "You do not have the access right to modify.");
  }
}

void TfrmARDep::upStartNew() {
  TOpenARDeposit fresh;
  if (store_.NewDeposit(fresh)) {
    open_ = std::move(fresh);
  } else {
    // Without the add right the last deposit shows.
    const std::vector<std::string> keys = store_.ufKeys();
    // With no stored deposit, or when the last one cannot be loaded, an empty deposit replaces
    // whatever fresh holds. Its empty key is what other methods test for.
    if (keys.empty() || !store_.Load(keys.back(), fresh)) fresh = TOpenARDeposit{};
    open_ = std::move(fresh);
  }
  upShow();
}

// Loads into a local first, so a failed load leaves open_ and the screen as they were.
void TfrmARDep::upShowKey(const std::string& Key) {
  TOpenARDeposit loaded;
  if (TStoreResult found = store_.Load(Key, loaded); !found) {
    ufInform(found.Message);
    return;
  }
  open_ = std::move(loaded);
  upShow();
}

// Call this after upWriteDeposit has given true and before open_ is replaced: the store needs the
// old deposit to cancel it. An empty key means there is nothing to give up.
void TfrmARDep::upLeaveUntouchedNew() {
  if (open_.IsNew && !open_.Key().empty()) store_.Cancel(open_);
}

// True means the caller may leave the deposit, either because nothing had changed or because it
// was written. False means it must stay. A missing bank is caught before the store is asked, and
// focus goes to the bank box.
bool TfrmARDep::upWriteDeposit() {
  if (!open_.Changed) return true;
  if (open_.BankMissing()) {
    upTellTranslated(kBankMissingMessage);
    if (dblkpcbopBank->CanFocus()) dblkpcbopBank->SetFocus();
    return false;
  }
  const TStoreResult written = store_.Write(open_);
  if (!written) {
    upTellRefusal(written);
    // When the write fails for a reason other than rights, the user is offered to drop the
    // changes. Whatever the answer, the result is false, so the move that led here does not
    // happen.
    if (written.Refusal != TStoreRefusal::NoRight) btnCancelClick(nullptr);
    return false;
  }
  upShow();
  return true;
}

void TfrmARDep::btnNextClick(TComponent*) {
  if (!upWriteDeposit()) return;
  // The keys are read after the write, so a deposit just stored is already among them.
  const std::vector<std::string> keys = store_.ufKeys();
  const auto at = std::find(keys.begin(), keys.end(), open_.Key());
  // The test for end() must come before at + 1, as stepping past end() is invalid. With keys 5, 6,
  // 7, deposit 6 leads to 7, and 7 reports that there are no more.
  if (open_.IsNew || at == keys.end() || at + 1 == keys.end()) {
    ufInform("No more Record found");
    btnNext->SetEnabled(false);
    return;
  }
  upShowKey(*(at + 1));
}

void TfrmARDep::btnPriorClick(TComponent*) {
  if (!upWriteDeposit()) return;
  const std::vector<std::string> keys = store_.ufKeys();
  const auto at = std::find(keys.begin(), keys.end(), open_.Key());
  if (keys.empty() || (at == keys.begin() && !open_.IsNew)) {
    ufInform("No more Record Found");
    btnPrior->SetEnabled(false);
    return;
  }
  // With keys 5, 6, 7, deposit 7 leads to 6, while a new deposit, or one no longer in the list,
  // leads to the last key, 7. Deposit 5 was turned away above, so at - 1 stays within the list.
  const std::string previous = open_.IsNew || at == keys.end() ? keys.back() : *(at - 1);
  upLeaveUntouchedNew();
  upShowKey(previous);
}

// Saving is a step to the next deposit: upWriteDeposit stores the changes, then the following
// deposit is shown or the user is told there is none.
void TfrmARDep::btnSaveClick(TComponent* Sender) { btnNextClick(Sender); }

void TfrmARDep::btnNewClick(TComponent*) {
  // A deposit lacking its bank cannot be written, so the user is asked whether to cancel it
  // instead.
  if (open_.BankMissing()) {
    btnCancelClick(nullptr);
    return;
  }
  if (!upWriteDeposit()) return;
  upLeaveUntouchedNew();
  TOpenARDeposit fresh;
  if (TStoreResult made = store_.NewDeposit(fresh); !made) {
    upTellRefusal(made);
    // If the deposit left behind has no key any more, there is nothing to go on showing, and
    // upStartNew falls back to the last stored one.
    if (open_.Key().empty()) upStartNew();
    return;
  }
  open_ = std::move(fresh);
  upShow();
}

// cancelDone_ tells dblkpcbopBankExit whether the user agreed, so it is cleared before the
// question and set only past it.
void TfrmARDep::btnCancelClick(TComponent*) {
  cancelDone_ = false;
  if (!ufConfirm(ufTranslateText("Would you like to Cancel All Change?"))) {
    if (dbgrdARPHD->CanFocus()) dbgrdARPHD->SetFocus();
    return;
  }
  // Noted before store_.Cancel works on open_. A cancelled new deposit is followed by a fresh one;
  // a stored one is shown again.
  const bool wasNew = open_.IsNew;
  if (TStoreResult cancelled = store_.Cancel(open_); !cancelled) ufInform(cancelled.Message);
  cancelDone_ = true;
  if (wasNew || open_.Key().empty()) {
    upStartNew();
  } else {
    upShow();
  }
}

void TfrmARDep::btnDeleteClick(TComponent*) {
  // The store is asked first, so the user is not made to confirm a delete that would be refused.
  if (TStoreResult refused = store_.CheckDelete(open_); !refused) {
    if (!refused.Message.empty()) ufInform(refused.Message);
    btnDelete->SetEnabled(false);
    return;
  }
  if (MessageDlg(ufTranslateText("Are You sure to Delete this Record ?"), mtInformation, {mbYes, mbNo}, 0) != mrYes) {
    btnNew->SetEnabled(true);
    return;
  }
  if (TStoreResult deleted = store_.Delete(open_); !deleted) {
    ufInform(deleted.Message);
    return;
  }
  upStartNew();
}

void TfrmARDep::btnFindClick(TComponent*) {
  // Closed and reopened on each search, so the filter applies and the list is read afresh.
  tblFind->Close();
  tblFind->SetFilter("(IsAR = 'A') and (FLAG = 'F')");
  tblFind->SetFiltered(true);
  tblFind->Open();
  dblkpDialog->SetrDataSet(tblFind);
  dblkpDialog->SetrLanguage(ProgramSettings().gLanguage);
  dblkpDialog->SetrDateFormat(ProgramSettings().gDateFormat);
  if (!dblkpDialog->ufExecute()) return;
  const std::string key = tblFind->FieldByName("DEPOSIT_ID")->AsString();
  // Choosing the deposit already open does nothing, not even a write. For another one, pending
  // changes must be written first, or the choice is dropped.
  if (key == open_.Key() || !upWriteDeposit()) return;
  upLeaveUntouchedNew();
  upShowKey(key);
}

void TfrmARDep::btnCloseClick(TComponent*) { Close(); }

void TfrmARDep::dbgrdARPHDTagChange(int Row, bool Ticked) {
  if (Row < 0) return;
  // On a refusal the grid is refilled from open_, which takes back the tick the user just made.
  // Otherwise only the grid, the total and the buttons need refreshing.
  if (TStoreResult ticked = store_.Tick(open_, static_cast<std::size_t>(Row), Ticked); !ticked) {
    upTellRefusal(ticked);
    upShowGrid();
    return;
  }
  upShowGrid();
  showing_ = true;
  dbedtAmount->SetText(ufAmountCellText(open_.Total()));
  showing_ = false;
  upEnableButtons();
}

void TfrmARDep::dbgrdARPHDExit(TComponent*) {
  if (dblkpcbopBank->CanFocus()) dblkpcbopBank->SetFocus();
}

// While the bank is missing, focus is brought back to the bank box. The exception is a move to the
// Cancel button: the cancel question is asked at once, and focus may leave if the user agrees.
void TfrmARDep::dblkpcbopBankExit(TComponent*) {
  if (!open_.BankMissing()) return;
  if (QApplication::focusWidget() == btnCancel->Widget()) {
    btnCancelClick(nullptr);
    if (cancelDone_) return;
  } else {
    ufInform(kBankMissingMessage);
  }
  if (dblkpcbopBank->CanFocus()) dblkpcbopBank->SetFocus();
}

// Save becomes available even if nothing changed; it then writes nothing and just moves on.
void TfrmARDep::dblkpcbopStaffExit(TComponent*) { btnSave->SetEnabled(true); }

void TfrmARDep::FormClose(TComponent*, TCloseAction& Action) {
  if (!upWriteDeposit()) {
    // caNone keeps the form open, so changes that could not be written are not lost by closing.
    Action = caNone;
    return;
  }
  // An untouched new deposit leaves no row and gives its number back.
  upLeaveUntouchedNew();
  Action = caFree;
}

}  // namespace norvik
