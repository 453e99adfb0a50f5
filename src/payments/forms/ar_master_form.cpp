/*
 * Runs the record cycle of the tabbed AR payment forms on top of the payment base form. Next and
 * Prior go through upAutoSave and upCommit, then ShowAt picks a key and upShowCurrent loads it; a
 * header that cannot be loaded goes on to upRecover. Mode is 0 for a new header and 1 for a stored
 * one, and headerPending_ lets a new one be saved before it has a payment. DetailActive and
 * GridActive turn Next, Prior and Delete from headers to grid rows. upAutoSave returns no result,
 * so its callers look at Modified() to see whether the save failed.
 */
#include "payments/forms/ar_master_form.h"

#include <algorithm>

#include "common/forms/lookup_dialog.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/main_window.h"

namespace norvik {

TfrmARMaster::TfrmARMaster(TComponent* AOwner, const char* Name, const char* Caption, TPaymentVariant Variant)
    : TfrmMasterForm(AOwner, Name, Caption, Variant) {
  // BatchStore() casts store_ to TArBatchStore without a check, so the batch store has to be in
  // place before anything calls HeaderKeys().
  upSetStoreEnv({});
  // The tabs stand above the header panel.
  tabControl = MakeControl<TPageControl>(this, this, "tabControl", 0, 0, 876, TabHeight + 4);
  tabControl->SetAlign(alTop);
  tabFirst = MakeControl<TTabSheet>(this, tabControl, "tabFirst", 0, 0, 150, 0);
  tabFirst->SetPageControl(tabControl);
  tabFirst->SetCaption("Check Entry");
  tabSecond = MakeControl<TTabSheet>(this, tabControl, "tabSecond", 0, 0, 150, 0);
  tabSecond->SetPageControl(tabControl);
  tabSecond->SetCaption("Payment Apply");
  tabControl->SetActivePageIndex(0);
  tabControl->OnChange = Handler(this, &TfrmARMaster::tabControlChange);
  tabControl->OnChanging = [this](TComponent* Sender, bool& Allow) { tabControlChanging(Sender, Allow); };
  pnlInput->SetTop(TabHeight + 4);
  tabControl->SetTop(-1);

  lblPaid_Date->SetWidth(100);
  dbedtPaid_Date->SetLeft(504);
  lblNote->SetWidth(100);
  dbedtNote->SetLeft(504);
  dbedtNote->SetWidth(360);
  lblPaid_Amt = MakeControl<TLabel>(this, pnlInput, "lblPaid_Amt", 400, 42, 100, 18);
  lblPaid_Amt->SetCaption("Paid Amt");
  dblblPaid_Amt = MakeControl<TLabel>(this, pnlInput, "dblblPaid_Amt", 504, 42, 110, 18);
  dblblPaid_Amt->SetAlignment(taRightJustify);

  grdDetails = MakeControl<TStringGrid>(this, this, "grdDetails", 0, 150, 876, 370);
  grdDetails->SetAlign(alClient);
  grdDetails->SetTag(10000);
  grdDetails->SetFixedCols(0);
  grdDetails->SetFixedRows(1);
  grdDetails->SetVisible(false);
  grdDetails->OnEnter = Handler(this, &TfrmARMaster::grdDetailsEnter);
  grdDetails->OnExit = Handler(this, &TfrmARMaster::grdDetailsExit);
  dblkpCust_Name->OnEnter = [this](TComponent*) { GridSuppressed = false; };
  dbedtNote->OnExit = [this](TComponent*) { upReadControls(); };

  OnCreate = Handler(this, &TfrmARMaster::FormCreate);
  OnShow = Handler(this, &TfrmARMaster::FormShow);
  OnClose = Handler(this, &TfrmARMaster::FormClose);
}

TfrmARMaster::~TfrmARMaster() = default;

// An Env without a translator gets ufTranslateText. The store held so far is destroyed here, so a
// reference taken earlier from BatchStore() must not be used afterwards.
void TfrmARMaster::upSetStoreEnv(TDocumentStoreEnv Env) {
  if (!Env.Translate) Env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  store_ = std::make_unique<TArBatchStore>(std::move(Env));
}

// ---- Life cycle -----------------------------------------------------------------------------------

void TfrmARMaster::FormCreate(TComponent* Sender) {
  TfrmMasterForm::FormCreate(Sender);
  tabControl->SetHeight(ufArTabHeight(ScaleFactor, TabHeight));
  // Until a customer is accepted, tabControlChanging uses this to tell whether there is a stored
  // header to offer.
  TableEmpty = HeaderKeys().empty();
}

void TfrmARMaster::FormShow(TComponent*) {
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) {
    if (main->MDIArea() != nullptr && FormStyle() == fsMDIChild) {
      const QSize area = main->MDIArea()->size();
      // An area of 1000 by 700 gives a form of 995 by 695; one of 200 or less in either direction
      // leaves the size alone.
      if (area.width() > 200 && area.height() > 200) SetBounds(0, 0, area.width() - 5, area.height() - 5);
    }
  }
  if (!FirstShow) return;
  FirstShow = false;
  // From here on the steps run once per form. The tables and the grid's columns come first,
  // because the tab change shows the grid and btnNewClick refreshes its rows.
  upPrepareTables();
  upSetupDetailGrid();
  tabControl->SetActivePageIndex(0);
  tabControlChange(tabControl);
  btnNewClick(nullptr);
}

void TfrmARMaster::FormClose(TComponent*, TCloseAction& Action) {
  // Set before the save, so that whatever upAutoSave calls already sees the form as closing.
  closing_ = true;
  upAutoSave();
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) main->upChildFormClose(Name());
  Action = caFree;
}

// The search by lower_bound and binary_search in CurrentIndex and BrowseKeys relies on these keys
// being sorted.
std::vector<std::string> TfrmARMaster::HeaderKeys() { return BatchStore().KindKeys(ufVariantKind(variant_)); }

// ---- Tabs and grids ---------------------------------------------------------------------------------

void TfrmARMaster::upShowDetailGrid(TStringGrid* Shown, TStringGrid* Hidden) {
  // Both grids fill the same client area, so one is hidden before the other is aligned and shown.
  Hidden->SetVisible(false);
  Shown->SetAlign(alClient);
  Shown->SetVisible(true);
  pnlTotals->SetVisible(Shown == grdInvohd);
  AlignControls();
}

void TfrmARMaster::tabControlChange(TComponent*) {
  const bool apply = tabControl->ActivePageIndex() == 1;
  chkAutoApply->SetVisible(apply);
  if (apply) {
    upShowDetailGrid(grdInvohd, grdDetails);
  } else {
    upShowDetailGrid(grdDetails, grdInvohd);
  }
  // Neither grid counts as active until it is entered, so right after a tab change Next and Prior
  // move between headers.
  DetailActive = false;
  GridActive = false;
}

void TfrmARMaster::tabControlChanging(TComponent*, bool& AllowChange) {
  // The change is refused unless a path below allows it. With no stored header and no accepted
  // customer it is refused silently; with an accepted customer it goes through; otherwise the user
  // may give up the new header for the first stored one.
  AllowChange = false;
  if (TableEmpty && !CustomerValid) return;
  DetailActive = false;
  GridActive = false;
  if (CustomerValid) {
    AllowChange = true;
    return;
  }
  if (MessageDlg(T(TabQuestion()), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) return;
  headerPending_ = false;
  payment_ = TOpenPayment{};
  const std::vector<std::string> keys = HeaderKeys();
  if (keys.empty()) return;
  upShowCurrent(keys.front(), nullptr);
  // Loading the first header may have ended in upRecover, so the tab changes only if a stored
  // header is current now.
  AllowChange = Mode == 1;
}

void TfrmARMaster::grdDetailsEnter(TComponent*) {
  DetailActive = true;
  GridActive = false;
  // Inside the form's own grid the header buttons are off and Delete stays on, since it then
  // removes the current row; grdDetailsExit brings the buttons back through ShowButtons.
  for (TButton* b : {btnNext, btnPrior, btnFind, btnCancel, btnNew, btnSave}) b->SetEnabled(false);
  btnDelete->SetEnabled(true);
}

void TfrmARMaster::grdDetailsExit(TComponent*) {
  TControl* to = ActiveControl();
  // Clicking one of these buttons takes the focus before its handler runs. DetailActive must
  // survive that, or Delete would act on the whole header instead of the row.
  if (to == btnDelete || to == btnNext || to == btnPrior) return;
  DetailActive = false;
  ShowButtons();
}

// Grid row 0 holds the captions, so grid row 3 is the form's row 2 and the caption row gives -1.
int TfrmARMaster::DetailRow() const { return grdDetails->Row() - 1; }

void TfrmARMaster::ShowPaidLabel() { dblblPaid_Amt->SetCaption(MoneyText(Application().PaidTotal())); }

void TfrmARMaster::upRefresh() {
  TfrmMasterForm::upRefresh();
  ShowPaidLabel();
  FillDetails();
}

// ---- Customer ---------------------------------------------------------------------------------------

const TDocRow* TfrmARMaster::ufChosenCustomer() {
  const std::string typed = ufTrimStr(dblkpCust_Name->Text());
  // The result points into customers_, not into a local copy, so it holds only until customers_ is
  // filled again.
  customers_ = Store().TableRows("CUSTOMER.DB");
  for (const TDocRow& c : customers_) {
    if (SameText(ufTrimStr(c.Text("CUST_NAME")), typed)) return &c;
  }
  ufInform(T("This Customer does not exist!") + "\r\r" + T("Click OK button to select another Customer."));
  // The null Sender makes Cancel start over without asking for confirmation.
  btnCancelClick(nullptr);
  return nullptr;
}

const TDocRow* TfrmARMaster::ufCustomerLeft(const char* TabQuestion) {
  if (ActiveControl() == tabControl && !CustomerValid) {
    if (ufConfirm(T(TabQuestion))) {
      const std::vector<std::string> keys = HeaderKeys();
      headerPending_ = false;
      payment_ = TOpenPayment{};
      if (!keys.empty()) upShowCurrent(keys.front(), nullptr);
    } else {
      btnCancelClick(nullptr);
    }
    return nullptr;
  }
  // A stored header, a locked lookup or a payment already started means the customer is settled,
  // so leaving the field again must not start a second payment.
  if (Mode == 1 || !dblkpCust_Name->Enabled() || HasPayment()) return nullptr;
  CustomerTextEmpty = ufTrimStr(dblkpCust_Name->Text()).empty();
  if (CustomerTextEmpty) return nullptr;
  upReadControls();
  const TDocRow* customer = ufChosenCustomer();
  if (customer == nullptr || !upNewForCustomer(customer->Text("CUST_ID"))) return nullptr;
  return customer;
}

void TfrmARMaster::upCustomerAccepted() {
  // CustomerValid opens the way to the other tab and lets upCommit call upPrepareCommit. The
  // disabled lookup makes later calls of ufCustomerLeft return null.
  CustomerValid = true;
  TableEmpty = false;
  dblkpCust_Name->SetEnabled(false);
  upRefresh();
}

void TfrmARMaster::upSetupFieldGrid(const char* TitlesRow, const char* Fields, const char* Titles, const int* Sizes,
                                    std::vector<std::string>& Columns) {
  // The grids' widths are given in characters of the form's font.
  constexpr int kCharWidth = 9;
  std::string titles = ufSettingsMemo(TitlesRow);
  // A blank settings row falls back to Titles. Captions are matched to Fields by position, and a
  // column beyond the last caption shows its field name: with three fields and two captions the
  // third does so. Sizes must have an entry for each field; a size of 10 gives 90 pixels.
  if (ufTrimStr(titles).empty()) titles = Titles;
  Columns = ufListItems(Fields);
  const std::vector<std::string> captions = ufListItems(titles);
  grdDetails->SetColCount(static_cast<int>(Columns.size()));
  for (std::size_t c = 0; c < Columns.size(); ++c) {
    grdDetails->SetCells(static_cast<int>(c), 0, T(c < captions.size() ? captions[c] : Columns[c]));
    grdDetails->SetColWidths(static_cast<int>(c), Sizes[c] * kCharWidth);
  }
  FillDetails();
}

// ---- Saving -----------------------------------------------------------------------------------------

void TfrmARMaster::upAutoSave() {
  // Busy keeps a save from starting inside another operation. With neither a payment nor a pending
  // new header there is nothing to write.
  if (Busy || (!HasPayment() && !headerPending_)) return;
  if (Mode == 1 && (ufInClosedPeriod(payment_.Header.Date("PAID_DATE")) ||
                    !ufHasModifyRight(RightsName, TRightAdd::ModifyOnly))) {
    // Nothing of it may be written: what was changed is given up.
    upCancelAll();
    return;
  }
  // Marked as modified before the commit, so that a refused save leaves the mark standing for the
  // callers that test Modified().
  SetModified(true);
  upCommit();
}

bool TfrmARMaster::upCommit() {
  // While a confirmed deletion runs, a save set off by it must not write the rows being removed;
  // it reports success and does nothing.
  if (DeleteConfirmed) return true;
  upReadControls();
  if (HasPayment() && CustomerValid) {
    try {
      // The derived form moves its rows into the payment here and may throw to refuse. The text is
      // shown and the commit ends before anything is posted.
      upPrepareCommit();
    } catch (const std::exception& error) {
      ufInform(error.what());
      return false;
    }
  }
  // Taken before posting, since Mode may no longer say afterwards that the header was new.
  const bool wasNew = Mode == 0;
  if (!upPostPayment()) return false;
  headerPending_ = false;
  // A new header joins the browsed ones.
  if (wasNew) keys_ = HeaderKeys();
  upShowCustomer(payment_.Header.Text("CUST_ID"));
  upAfterLoad();
  upRefresh();
  return true;
}

void TfrmARMaster::upCancelAll() {
  // Busy is held during the undo, as upAutoSave returns at once while it is set. For a new header
  // only the pending mark is dropped; clearing payment_ is left to the caller.
  upSetBusy(true);
  upCancelPending();
  upSetBusy(false);
  if (Mode == 0) {
    headerPending_ = false;
  } else if (HasPayment()) {
    upAfterLoad();
    upRefresh();
  }
}

// ---- Buttons ----------------------------------------------------------------------------------------

void TfrmARMaster::btnNewClick(TComponent* Sender) {
  if (!ufHasModifyRight(RightsName, TRightAdd::AlsoAdd)) {
    ufInform(T("You do not have the access right to Add."));
    return;
  }
  DetailActive = false;
  GridActive = false;
  upAutoSave();
  // A failed save keeps the header on screen.
  if (HasPayment() && Mode == 0 && Modified()) return;
  TfrmMasterForm::btnNewClick(Sender);
  // Set after the base has started the new header; from now on upAutoSave tries to save it even
  // while HasPayment() is false.
  headerPending_ = true;
  if (tabControl->ActivePageIndex() != 0) {
    tabControl->SetActivePageIndex(0);
    tabControlChange(tabControl);
  }
  upRefresh();
}

void TfrmARMaster::btnSaveClick(TComponent* Sender) {
  if (!ufHasModifyRight(RightsName, TRightAdd::AlsoAdd)) return;
  // Save works by moving on: a new header is saved by starting the next new one, a stored one by
  // going to its successor, and both handlers call upAutoSave on the way.
  if (Mode == 0) {
    btnNewClick(nullptr);
  } else {
    btnNextClick(nullptr);
    if (HasPayment()) upShowCustomer(payment_.Header.Text("CUST_ID"));
  }
  TfrmMasterForm::btnSaveClick(Sender);
}

void TfrmARMaster::btnCancelClick(TComponent* Sender) {
  if (Sender != nullptr && !ufConfirm(T("Do you want to Cancel all change?"))) return;
  upCancelAll();
  if (Mode == 0) {
    // upCancelAll has already cleared headerPending_. With the payment emptied too, the upAutoSave
    // inside btnNewClick finds nothing to save, so the cancelled entry is not written after all.
    payment_ = TOpenPayment{};
    btnNewClick(nullptr);
  } else if (HasPayment()) {
    upShowCurrent(payment_.Key(), Sender);
  }
  SetModified(false);
}

// Without a payment the result is one past the end. A key that is gone gives the place of the next
// greater one: with "10" and "30" left, "20" gives 1, the place of "30".
int TfrmARMaster::CurrentIndex(const std::vector<std::string>& Keys) const {
  if (!HasPayment()) return static_cast<int>(Keys.size());
  auto at = std::lower_bound(Keys.begin(), Keys.end(), payment_.Key());
  return static_cast<int>(at - Keys.begin());
}

const std::vector<std::string>& TfrmARMaster::BrowseKeys() {
  // The list is read again here only if it is empty or lacks the stored header on screen, for
  // example one that was just added.
  if (keys_.empty() || (HasPayment() && Mode == 1 && !std::binary_search(keys_.begin(), keys_.end(), payment_.Key()))) {
    keys_ = HeaderKeys();
  }
  return keys_;
}

void TfrmARMaster::ShowAt(int Index, TComponent* Sender) {
  // This has to be a copy: upShowCurrent takes the key by reference and assigns keys_ anew before
  // it last uses that key.
  const std::vector<std::string> keys = BrowseKeys();
  TableEmpty = keys.empty();
  if (keys.empty()) return;
  // Out-of-range moves stay at the ends: Prior on the first header asks for -1 and gets 0, Next on
  // the last of five asks for 5 and gets 4.
  upShowCurrent(keys[std::clamp(Index, 0, static_cast<int>(keys.size()) - 1)], Sender);
}

void TfrmARMaster::btnNextClick(TComponent* Sender) {
  if (DetailActive || GridActive) {
    TStringGrid* grid = DetailActive ? grdDetails : grdInvohd;
    grid->SetRow(std::min(grid->Row() + 1, grid->RowCount() - 1));
    return;
  }
  if (Mode == 0) {
    btnNewClick(nullptr);
    return;
  }
  upAutoSave();
  if (Modified()) return;  // the save failed: the header stays on screen
  const std::vector<std::string> keys = BrowseKeys();
  const int index = CurrentIndex(keys);
  // If the header has vanished from the list, index already points at its successor, and adding 1
  // would skip that one.
  const bool stored = HasPayment() && index < static_cast<int>(keys.size()) && keys[index] == payment_.Key();
  ShowAt(stored ? index + 1 : index, Sender != nullptr ? Sender : btnNext);
}

void TfrmARMaster::btnPriorClick(TComponent* Sender) {
  if (DetailActive || GridActive) {
    TStringGrid* grid = DetailActive ? grdDetails : grdInvohd;
    // Row 0 is the caption row, so the move stops at row 1.
    grid->SetRow(std::max(grid->Row() - 1, 1));
    return;
  }
  // Read before the save, which can turn the new header into a stored one. If it is still new, the
  // index is the key count: with five keys ShowAt gets 4, the last. If it was saved, Prior goes to
  // the one before it.
  const bool wasNew = Mode == 0;
  upAutoSave();
  if (HasPayment() && Modified()) return;
  const std::vector<std::string> keys = BrowseKeys();
  if (keys.empty()) return;
  // From a new header Prior shows the last one; from a stored one the one
  // before it.
  const int index = wasNew && Mode == 0 ? static_cast<int>(keys.size()) : CurrentIndex(keys);
  ShowAt(index - 1, Sender != nullptr ? Sender : btnPrior);
}

void TfrmARMaster::btnFindClick(TComponent* Sender) {
  upAutoSave();
  if (HasPayment() && Modified()) return;
  tblArphd->Close();
  // The search table is limited to headers of this form's kind; it is closed while the filter
  // changes and opened again before the search.
  tblArphd->SetFilter(std::string("Bat = '") + ufVariantKind(variant_) + "'");
  tblArphd->SetFiltered(true);
  tblArphd->Open();
  upFindAndShow(Sender);
}

void TfrmARMaster::upShowCurrent(const std::string& Key, TComponent* Sender) {
  std::string refusal;
  if (upShowPayment(Key, refusal)) {
    headerPending_ = false;
    DetailActive = false;
    GridActive = false;
    TableEmpty = false;
    upAfterLoad();
    upRefresh();
    keys_ = HeaderKeys();
    const std::vector<std::string>& keys = keys_;
    // Done after upRefresh with freshly read keys, so the ends of the list are current: Next goes
    // off on the last key, Prior on the first, and both with a single header.
    btnNext->SetEnabled(!keys.empty() && keys.back() != Key);
    btnPrior->SetEnabled(!keys.empty() && keys.front() != Key);
    if (dbedtPaid_Date->CanFocus()) dbedtPaid_Date->SetFocus();
    return;
  }
  upRecover(Key, Sender);
}

void TfrmARMaster::upRecover(const std::string& Key, TComponent* Sender) {
  upCancelAll();
  ufInform(T("Could not edit this record because other changing it...") + "\r" +
           T("Please close that module or select other record."));
  const bool wasNew = Mode == 0;
  std::vector<std::string> keys = HeaderKeys();
  // The refused key is taken out so that no recovery move offers it again.
  keys.erase(std::remove(keys.begin(), keys.end(), Key), keys.end());
  TableEmpty = keys.empty();
  if (keys.empty()) {
    payment_ = TOpenPayment{};
    Mode = 0;
    btnNewClick(nullptr);
    return;
  }
  const int last = static_cast<int>(keys.size()) - 1;
  // The cursor stands where the header was (or on the one that took its place).
  const int place = static_cast<int>(std::lower_bound(keys.begin(), keys.end(), Key) - keys.begin());
  auto ask = [](const std::string& Text) { return MessageDlg(Text, mtConfirmation, mbOKCancel, 0); };
  const std::string atStart = T("The record is at beginning of table") + "  " + T("Go to last record or Cancel?");
  // Stays -1 unless a question is accepted, and then the form closes. Which question comes up
  // depends on the button that led here, on wasNew and on the place in the remaining keys.
  int target = -1;
  if (Sender == btnPrior && wasNew && place <= last && keys.size() > 2) {
    if (ask(T("Go to first record or Cancel?")) == mrOk) target = 0;
  } else if (Sender == btnNext) {
    if (place + 2 > last && ask(T("The record is at the end of table") + "  " + T("Go to First record or Cancel?")) == mrOk) {
      target = 0;
    }
  } else if (place - 2 < 0) {
    if (ask(atStart) == mrOk) target = last;
  } else if (Sender != btnPrior && ask(T("Go to previous record or Cancel?")) != mrCancel) {
    target = place - 2;
  }
  if (target < 0) {
    Close();
    return;
  }
  // The chosen header can be refused as well, which leads back into this method with that key.
  upShowCurrent(keys[target], Sender);
}

void TfrmARMaster::btnDeleteClick(TComponent*) {
  if (!ufHasDeleteRight(RightsName)) {
    ufInform(T("You do not have the access right to delete."));
    return;
  }
  DeleteConfirmed = false;
  if (Mode == 0) {
    ufInform(T("No delete allowed during adding mode..."));
    btnCancelClick(nullptr);
    return;
  }
  if (HasPayment() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) {
    ufInform(T("You can not delete this record.") + "\r" + T("Transaction date is prior to GL closing date."));
    return;
  }
  if (DetailActive) {
    const int row = DetailRow();
    if (row >= 0 && ufConfirm(T(DetailDeleteQuestion()))) {
      // Held during the row's removal and the refresh, so that a commit they might set off writes
      // nothing; it is cleared again on every path.
      DeleteConfirmed = true;
      upDeleteDetail(row);
      SetModified(true);
      upRefresh();
    }
    DeleteConfirmed = false;
    if (grdDetails->CanFocus()) grdDetails->SetFocus();
    return;
  }
  if (GridActive) {
    TfrmMasterForm::btnDeleteClick(nullptr);
    DeleteConfirmed = false;
    ShowPaidLabel();
    return;
  }
  if (!ufConfirm(T("Do you want to delete this transaction?"))) return;
  DeleteConfirmed = true;
  upBeforeDeleteAll();
  // The applied amounts are released while the payment is still there to work on, before the store
  // deletes it.
  upClearApply("All");
  const std::vector<std::string> before = HeaderKeys();
  // Place and customer are noted before the deletion, while payment_ still describes the header.
  const int index = CurrentIndex(before);
  const std::string custId = payment_.Header.Text("CUST_ID");
  const TStoreResult deleted = Store().Delete(payment_);
  DeleteConfirmed = false;
  if (!deleted) {
    ufInform(deleted.Message);
    // The deletion was refused, so what the hook and upClearApply changed in the payment is
    // undone.
    upCancelAll();
    return;
  }
  upShowCustomer(custId);
  keys_ = HeaderKeys();
  const std::vector<std::string> keys = keys_;
  TableEmpty = keys.empty();
  btnNext->SetEnabled(!TableEmpty);
  btnPrior->SetEnabled(!TableEmpty);
  btnFind->SetEnabled(!TableEmpty);
  if (TableEmpty) {
    ufInform(T("Transaction has no record now... Please add new record."));
    Mode = 0;
    btnNewClick(nullptr);
    return;
  }
  // The follower has moved into the deleted place. Deleting index 1 of three shows the former
  // third header; deleting index 2 gives min(2, 1), the new last one.
  ShowAt(std::min(index, static_cast<int>(keys.size()) - 1), nullptr);
}

void TfrmARMaster::btnPrintClick(TComponent*) { btnCancelClick(nullptr); }

void TfrmARMaster::btnHelpClick(TComponent*) {
  upShowHelp("Help/norvik.hlp", HelpContext(tabControl->ActivePageIndex()));
}

}  // namespace norvik
