/*
 * Provides the shared window for customers and vendors on top of the general master form: header,
 * history, aging, opening balance and account pages, plus helpers to place and hide fields. A
 * record change comes in through dbedtIDChange, which resets the opening balance rows and then
 * refreshes the active page by way of pctCustChange. History and aging figures are read from the
 * party service only when their page is in front. Opening balance rows live in begBal_, and the
 * grid is a picture of them, redrawn after an accepted edit.
 */
#include "masters/forms/cust_vent_master_form.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/settings_lists.h"
#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "masters/forms/inquiry_forms.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/string_grid.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

constexpr int kHeaderHeight = 40;

}  // namespace

// The caller's captions word the fields for a customer or a vendor, while the pages and control
// names stay the same for both. The two lookup tables are only configured here and are opened in
// FormCreateParty.
TfrmCustVentMaster::TfrmCustVentMaster(TComponent* AOwner, const std::string& Name, const std::string& Caption,
                                       std::unique_ptr<TPartyService> Service, const TCaptions& Captions)
    : TfrmMasterFile(AOwner, Name, Caption) {
  // Kept as a plain pointer because the next line hands the ownership to the base form, after
  // which Service is empty.
  party_ = Service.get();
  AttachService(std::move(Service));
  AskBeforeCancel = true;
  SetMemoField("NOTE");

  // The name and number stand above the navigator, the pages and the buttons.
  pnlCustVendHeader = MakeControl<TPanel>(this, this, "pnlCustVendHeader", 0, 0, 2 * kColumnWidth, kHeaderHeight);
  pnlCustVendHeader->SetCaption("");
  pnlCustVendHeader->SetAlign(alTop);
  dbedtCustVendorName = PartyField<TDBEdit>(pnlCustVendHeader, "dbedtCustVendorName", Captions.Name, 0, 0, {},
                                            kPartyControlWidth - 26);
  nbtnCustVendorName = Composer<TNameButton>("nbtnCustVendorName", dbedtCustVendorName);
  nbtnCustVendorName->rKeyName_1 = "Names";
  nbtnCustVendorName->rKeyName_2 = "List Company Names";
  nbtnCustVendorName->rTitle = "Company Name Entry";
  dbedtCustVendNo = PartyField<TDBEdit>(pnlCustVendHeader, "dbedtCustVendNo", Captions.No, 0, 1);
  NumberControl = dbedtCustVendNo;
  dbchkInactive = MakeControl<TDBCheckBox>(this, pnlCustVendHeader, "dbchkInactive", 0, 0, 80, 20);
  dbchkInactive->SetDataSource(dbscrMasterSource);
  dbchkInactive->SetDataField("INACTIVE");
  dbchkInactive->SetCaption("Inactive");
  dbchkInactive->SetVisible(false);

  auto page = [this](TTabSheet*& Sheet, const char* Name, const char* PageCaption) {
    Sheet = new TTabSheet(this);
    Sheet->SetName(Name);
    Sheet->SetCaption(PageCaption);
    Sheet->SetPageControl(pctCust);
  };
  page(tshAging, "tshAging", "Aging");
  page(tshCustVendorBegBal, "tshCustVendorBegBal", "Beginning Balance");
  page(tshCustGlAcct, "tshCustGlAcct", "GL Account");
  // The opening documents of a new party: number, date, open amount, terms.
  begBal_ = std::make_unique<TPartyBeginning>(&Party().Side() == &kVendorTables ? kVendorBegBal : kCustomerBegBal);
  begBal_->Attach(party_->Table());
  grdCVBegBal = MakeControl<TStringGrid>(this, tshCustVendorBegBal, "grdCVBegBal", 8, 8, 2 * kPartyColumnWidth - 8,
                                         8 * kRowHeight);
  grdCVBegBal->SetFixedCols(0);
  grdCVBegBal->SetFixedRows(1);
  grdCVBegBal->SetColCount(4);
  grdCVBegBal->SetRowCount(2);
  grdCVBegBal->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs,
                           goAlwaysShowEditor, goColSizing});
  const char* begBalCaptions[] = {"Invoice No", "Date", "Balance", "Terms"};
  for (int col = 0; col < 4; ++col) {
    grdCVBegBal->SetCells(col, 0, begBalCaptions[col]);
    // The first column gets 20 more than a quarter of two party columns and the other three 14
    // less each, so the four end at least 22 short of that width (20 - 3 * 14) and fit inside the
    // grid, which is only 8 short.
    grdCVBegBal->SetColWidths(col, col == 0 ? 2 * kPartyColumnWidth / 4 + 20 : 2 * kPartyColumnWidth / 4 - 14);
  }
  // The flag keeps text written by upShowBegBalRows from being taken as typing, which would start
  // another redraw.
  grdCVBegBal->OnSetEditText = [this](TComponent*, int Col, int Row, const std::string& Value) {
    if (!showingBegBal_) upSetBegBalCell(Col, Row, Value);
  };
  edtBegBalSubTotal = Figure(tshCustVendorBegBal, "edtBegBalSubTotal", "SubTotal", 9, 0);
  tshCustHist->SetTabVisible(true);

  TTabSheet* hist = tshCustHist;
  edtHistSince = Figure(hist, "edtHistSince", Captions.Since, 0, 0);
  edtHistStatDate = Figure(hist, "edtHistStatDate", "Last Statement Date", 0, 1);
  edtHistLastDocNo = Figure(hist, "edtHistLastDocNo", Captions.LastDoc + " No.", 1, 0);
  edtHistLastDocAmount = Figure(hist, "edtHistLastDocAmount", "Amount", 2, 0);
  edtHistLastDocDate = Figure(hist, "edtHistLastDocDate", "Date", 3, 0);
  edtHistLastPayNo = Figure(hist, "edtHistLastPayNo", "Last Payment No.", 1, 1);
  edtHistLastPayAmount = Figure(hist, "edtHistLastPayAmount", "Amount", 2, 1);
  edtHistLastPayDate = Figure(hist, "edtHistLastPayDate", "Date", 3, 1);
  edtHistSalesMTD = Figure(hist, "edtHistSalesMTD", Captions.Sales + " MTD", 4, 0);
  edtHistSalesYTD = Figure(hist, "edtHistSalesYTD", Captions.Sales + " YTD", 5, 0);
  edtHistOrdersMTD = Figure(hist, "edtHistOrdersMTD", "Orders MTD", 4, 1);
  edtHistOrdersYTD = Figure(hist, "edtHistOrdersYTD", "Orders YTD", 5, 1);
  edtHistOrdersOpen = Figure(hist, "edtHistOrdersOpen", "Orders Open", 6, 1);
  edtHistBalance = Figure(hist, "edtHistBalance", "Current Balance", 6, 0);
  edtHistCreditLimit = Figure(hist, "edtHistCreditLimit", "Credit Limit", 7, 0);
  edtHistCreditAvailable = Figure(hist, "edtHistCreditAvailable", "Credit Available", 7, 1);

  edtAgeCurrent = Figure(tshAging, "edtAgeCurrent", "Current", 0, 0);
  edtAge1To30 = Figure(tshAging, "edtAge1To30", "1-30", 1, 0);
  edtAge31To60 = Figure(tshAging, "edtAge31To60", "31-60", 2, 0);
  edtAge61To90 = Figure(tshAging, "edtAge61To90", "61-90", 3, 0);
  edtAge91Plus = Figure(tshAging, "edtAge91Plus", "91+", 4, 0);
  edtAgeUnapplied = Figure(tshAging, "edtAgeUnapplied", "Unapplied payment", 5, 0);

  // The account lookups list the detail accounts.
  tblGlChart_ = new TCTable(this);
  tblGlChart_->SetName("tblGlChart");
  tblGlChart_->SetDatabaseName("Norvikdbase");
  tblGlChart_->SetTableName("glchart.DB");
  tblGlChart_->SetIndexName("byACCT_NO");
  tblGlChart_->SetFilter("(ACCT_FLAG = 'D')");
  tblGlChart_->SetFiltered(true);
  srcGlChart = new TDataSource(this);
  srcGlChart->SetName("srcGlChart");
  srcGlChart->SetDataSet(tblGlChart_);
  cboPlusAccounts = PartyField<TDBLookupComboBox>(tshCustGlAcct, "cboPlusAccounts", "Accounts", 0, 0);
  cboPlusNotes = PartyField<TDBLookupComboBox>(tshCustGlAcct, "cboPlusNotes", "Notes", 1, 0);
  for (TDBLookupComboBox* lookup : {cboPlusAccounts, cboPlusNotes}) {
    lookup->SetWidth(kPartyControlWidth + 100);
    lookup->SetListSource(srcGlChart);
    lookup->SetKeyField("ACCT_NO");
    lookup->SetListField("ACCT_NO;ACCT_NAME");
  }
  tblCur_ = new TCTable(this);
  tblCur_->SetName("dbtblCur");
  tblCur_->SetDatabaseName("Norvikdbase");
  tblCur_->SetTableName("CUR.DB");
  srcCur = new TDataSource(this);
  srcCur->SetName("srcCur");
  srcCur->SetDataSet(tblCur_);

  dbedtCustVendNo->OnExit = Handler(this, &TfrmCustVentMaster::dbedtCustVendNoExit);
  btnDelete->OnClick = Handler(this, &TfrmCustVentMaster::btnDeleteClick);
  pctCust->OnChange = Handler(this, &TfrmCustVentMaster::pctCustChange);
  OnCreate = Handler(this, &TfrmCustVentMaster::FormCreateParty);
  upAttachPartyInquiries(*this);
}

// Handlers and the table link are cut here because this class's members die before the base form
// frees the controls and the service. A late event would otherwise reach begBal_ after it is gone.
TfrmCustVentMaster::~TfrmCustVentMaster() {
  grdCVBegBal->OnSetEditText = nullptr;
  begBal_->Detach();
  // The controls go with the base form, after this part: no handler of it may run then.
  pctCust->OnChange = nullptr;
  btnDelete->OnClick = nullptr;
  dbedtCustVendNo->OnExit = nullptr;
  Service().OnRecordChanged = nullptr;
}

void TfrmCustVentMaster::FormCreateParty(TComponent* Sender) {
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
    nbtnCustVendorName->rDataSet = main->DataModule().tblAddress;
  }
  // A table that does not exist is skipped, so its absence alone does not stop the form.
  for (TCTable* table : {tblGlChart_, tblCur_}) {
    if (table->Exists()) table->Open();
  }
  for (TDBLookupComboBox* lookup : {cboPlusAccounts, cboPlusNotes}) lookup->LoadList();
  TfrmMasterFile::FormCreate(Sender);
}

TEdit* TfrmCustVentMaster::Figure(TControl* Page, const std::string& Name, const std::string& Caption, int Row,
                                  int Col) {
  TEdit* edit = PartyField<TEdit>(Page, Name, Caption, Row, Col);
  edit->SetReadOnly(true);
  edit->SetTabStop(false);
  return edit;
}

// Hides a block of rows on one page and moves the rows below it up. Closing row 2 with Count 1
// hides row 2 and lifts row 3 and later by one kRowHeight. The stored row numbers do not change,
// so later calls keep counting by the rows as first placed, and closing the same block twice would
// lift the rest twice.
void TfrmCustVentMaster::upCloseRows(TControl* Page, int FirstRow, int Count) {
  for (const TPlaced& placed : placed_) {
    if (placed.Page != Page) continue;
    if (placed.Row >= FirstRow + Count) {
      placed.Control->SetTop(placed.Control->Top() - Count * kRowHeight);
    } else if (placed.Row >= FirstRow) {
      placed.Control->SetVisible(false);
    }
  }
}

// ButtonRows sets both the top and the bottom rows of the address buttons. The buttons get a null
// table when the main form is not a TfrmMain, so they do not hold on to an earlier one.
void TfrmCustVentMaster::upShowComposers(const std::vector<TAddressButton*>& Addresses,
                                         const std::vector<TNameButton*>& Names, bool AddressShown,
                                         bool NamesShown, int ButtonRows) {
  TTesselTable* addressTable = nullptr;
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) addressTable = main->DataModule().tblAddress;
  for (TAddressButton* button : Addresses) {
    button->SetVisible(AddressShown);
    button->rButtonsTop = ButtonRows;
    button->rButtonsBottom = ButtonRows;
    button->rDataSet = addressTable;
  }
  for (TNameButton* button : Names) {
    button->SetVisible(NamesShown);
    button->rDataSet = addressTable;
  }
}

void TfrmCustVentMaster::upLoadListCombos(const std::vector<std::pair<TDBComboBox*, std::string>>& Lists) {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (!rsc.Exists()) return;
  for (const auto& [combo, name] : Lists) {
    upLoadRscDBComboBox(*combo, rsc, name, "RscMemo", false);
    // A fixed drop-down list takes no typed text, so completion and the offer to add a text do not
    // apply to it.
    if (combo->Style() == csDropDownList) continue;
    // Reloaded on drop-down, completed while typed, a new text offered for
    // the list on exit (not one longer than the field holds).
    const TField* field = combo->Field();
    // A field of size 20 gives a limit of 20; with no field or a size of 0 there is no limit.
    const std::size_t maxBytes =
        field != nullptr && field->Size() > 0 ? static_cast<std::size_t>(field->Size()) : std::string::npos;
    BindRscList(combo, name, maxBytes);
  }
  rsc.Close();
}

void TfrmCustVentMaster::upBindMail(TDBEdit* Edit) {
  Edit->OnDblClick = [Edit](TComponent*) {
    // The text is read at the double click and not when the handler is bound, so the address used
    // is the one now in the box; a blank box does nothing.
    const std::string address = Trim(Edit->Text());
    if (!address.empty()) ufExecuteFile("MailTo:" + address, "", "");
  };
}

TNameButton* TfrmCustVentMaster::PersonComposer(const std::string& Name, TControl* Box) {
  return upAsPersonNameButton(Composer<TNameButton>(Name, Box));
}

TDBLookupComboBox* TfrmCustVentMaster::CurrencyLookup(TControl* Page, const std::string& Name, int Row, int Col) {
  auto* lookup = PartyField<TDBLookupComboBox>(Page, Name, "Currency", Row, Col, "CUR_ID");
  lookup->SetListSource(srcCur);
  lookup->SetKeyField("CUR_ID");
  lookup->SetListField("CUR_ID;CUR_DESC");
  return lookup;
}

void TfrmCustVentMaster::upShowField(TControl* Control, bool Shown) {
  Control->SetVisible(Shown);
  const std::string& name = Control->Name();
  // The label is found by name: the prefix up to the first capital is swapped for lbl, so
  // edtHistSince leads to lblHistSince. A name without a capital is used whole, and a label that
  // is not found is skipped.
  const std::size_t upper = name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  if (auto* label = dynamic_cast<TControl*>(FindComponent("lbl" + name.substr(upper == std::string::npos ? 0 : upper)))) {
    label->SetVisible(Shown);
  }
}

int TfrmCustVentMaster::PageHelpContext() const {
  for (const auto& [page, context] : PageHelp) {
    if (page == pctCust->ActivePage()) return context;
  }
  return HelpContext();
}

std::string TfrmCustVentMaster::MoneyText(Currency Value) {
  return CurrToStrF(Value, TFloatFormat::ffNumber, 2, ProgramSettings().FormatSettings);
}

// Zero stands for no date and gives an empty text, not the calendar's day zero.
std::string TfrmCustVentMaster::DateText(TDateTime Value) {
  return Value == 0 ? "" : ufDateToText(ProgramSettings().gDateFormat, Value);
}

// ---- Pages and buttons ---------------------------------------------------------------------------

void TfrmCustVentMaster::upEnablePageButtons() {
  // On pages not named here the buttons stay as the base form set them, so this has to run after
  // the base form's own refresh.
  const TTabSheet* page = pctCust->ActivePage();
  if (page == tshCustHist) {
    for (TButton* button : {btnSave, btnCancel, btnDelete}) button->SetEnabled(false);
  } else if (page == tshCustGlAcct) {
    btnDelete->SetEnabled(false);
  } else if (page == tshCustVendorBegBal) {
    // Delete drops the rows typed, also for a party being added.
    btnDelete->SetEnabled(true);
  }
}

void TfrmCustVentMaster::pctCustChange(TComponent*) {
  // The base version is named outright: this class's own dbedtIDChange calls pctCustChange, and
  // the two would otherwise call each other without end.
  TfrmMasterFile::dbedtIDChange();
  btnClose->SetEnabled(true);
  upEnablePageButtons();
  if (pctCust->ActivePage() == tshCustHist) upShowHistory();
  if (pctCust->ActivePage() == tshAging) upShowAging();
}

void TfrmCustVentMaster::dbedtIDChange() {
  // Nothing can be refreshed until both the service and the pages exist.
  if (party_ == nullptr || tshAging == nullptr) return;
  // Goes first because it may leave the opening balance page, and the page refresh below must see
  // the page that ends up in front.
  upResetBegBal();
  pctCustChange(nullptr);
  TCTable& table = Service().Table();
  const bool record = table.Active() && !table.IsEmpty();
  // The number of a stored party is not typed over.
  const bool adding = Service().AddMode() || (record && table.State() == dsInsert);
  dbedtCustVendNo->SetReadOnly(!adding);
  dbedtCustVendNo->SetTabStop(adding);
}

void TfrmCustVentMaster::dbedtCustVendNoExit(TComponent*) {
  // Going to Cancel or Delete drops the number anyway.
  const QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && (focus == btnCancel->Widget() || focus == btnDelete->Widget())) return;
  TCTable& table = Service().Table();
  if (table.State() != dsInsert && table.State() != dsEdit) return;
  if (!ufHasModifyRight(Service().RightsMenuName(), TRightAdd::AlsoAdd)) return;
  try {
    // Brings the text typed in the box into the field, so the checks below see the number just
    // entered.
    table.UpdateRecord();
  } catch (const EAbort&) {
    return;
  }
  // An empty number is named by the save: the card is often left to type the name first.
  if (Trim(table.FieldByName(Service().Def().NoField)->AsString()).empty()) return;
  // The result is not used, so the focus moves on whatever the check finds.
  Service().ufNumberInvalid();
}

// What Delete means depends on the page in front: it clears the note, drops the typed opening
// rows, or deletes the party. A refusal raised as EAbort ends here without another message.
void TfrmCustVentMaster::btnDeleteClick(TComponent*) {
  try {
    if (pctCust->ActivePage() == tshCustMemo) {
      Party().ClearNote();
      return;
    }
    if (pctCust->ActivePage() == tshCustVendorBegBal) {
      // Delete on this page drops the rows typed, not the party.
      if (!ufConfirm(ufTranslateText(kBegBalDeleteAll))) return;
      begBal_->Rows().clear();
      // The emptied list is applied to the record just as a cell edit is, so the two stay in step.
      begBal_->upApplyToMaster(Service().Table());
      upShowBegBalRows();
      return;
    }
    // Every other page where Delete is offered deletes the party with the
    // General page's guards and question.
    Service().Delete();
  } catch (const EAbort&) {
  }
}

// Runs on a record change, so rows typed for one party do not carry over to the next. Rows already
// written are taken out for the audit before Clear empties the list.
void TfrmCustVentMaster::upResetBegBal() {
  // The rows a committed save wrote get their audit rows.
  const TMasterEnv env = FormEnv();
  for (const TPartyBeginning::TWrittenRow& row : begBal_->upTakeCommitted()) {
    if (env.Audit) {
      env.Audit(ufTranslateText(Caption()), ufTranslateText("Add"), begBal_->Side().Party->Documents, row.HeaderId,
                row.DocNo, row.Note);
    }
  }
  begBal_->Clear();
  upShowBegBalRows();
  TCTable& table = Service().Table();
  const bool allowed = table.Active() && !table.IsEmpty() && ufBegBalPageAllowed(begBal_->Side(), table);
  // The page is left before its tab is hidden, so the form does not stand on a hidden page.
  if (!allowed && pctCust->ActivePage() == tshCustVendorBegBal) pctCust->SetActivePage(tshCustGen);
  tshCustVendorBegBal->SetTabVisible(allowed);
}

void TfrmCustVentMaster::upShowBegBalRows() {
  const std::vector<TBegBalRow>& rows = begBal_->Rows();
  showingBegBal_ = true;
  // One title row, the rows themselves and one blank row for the next entry: 3 documents make 5
  // grid rows. The loop runs one past the last document to blank that final row, which may still
  // hold old text.
  grdCVBegBal->SetRowCount(static_cast<int>(rows.size()) + 2);
  for (std::size_t i = 0; i <= rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const bool row = i < rows.size();
    grdCVBegBal->SetCells(0, r, row ? rows[i].DocNo : "");
    grdCVBegBal->SetCells(1, r, row ? DateText(rows[i].DocDate) : "");
    grdCVBegBal->SetCells(2, r, row ? MoneyText(rows[i].Balance) : "");
    grdCVBegBal->SetCells(3, r, row ? rows[i].Term : "");
  }
  showingBegBal_ = false;
  edtBegBalSubTotal->SetText(MoneyText(begBal_->PendingSum()));
}

void TfrmCustVentMaster::upSetBegBalCell(int Col, int Row, const std::string& Text) {
  std::vector<TBegBalRow>& rows = begBal_->Rows();
  // Grid row 1 is list index 0. With 2 documents, row 3 gives index 2 and starts a new one, while
  // row 4 gives index 3 and is refused. A refused entry is drawn over with the stored values.
  const std::size_t index = static_cast<std::size_t>(std::max(Row - 1, 0));
  // Without the right to change the party the rows stay as they are.
  if (Row < 1 || index > rows.size() || !Service().ufWriteAllowed()) return upShowBegBalRows();
  if (index == rows.size()) {
    // Blank text in the spare row adds nothing, so passing through it leaves no empty document.
    if (Trim(Text).empty()) return;
    TField* term = Service().Table().FindField("TERM");
    // A new document starts with today's date, without a time of day, and the party's own terms
    // when the table has a TERM field.
    begBal_->AddRow(std::floor(Date()), term != nullptr ? term->AsString() : std::string());
  }
  // Taken only now, because adding a row may move the list's storage and leave an earlier
  // reference dangling.
  TBegBalRow& row = rows[index];
  const TProgramSettings& settings = ProgramSettings();
  switch (Col) {
    case 0:
      row.DocNo = Trim(Text);
      break;
    case 1:
      // A text that is no date keeps the row's date.
      if (const TDateTime date = ufDateTextToDate(Trim(Text), settings.gDateFormat); date > 0) row.DocDate = date;
      break;
    case 2: {
      Currency amount;
      // A blank amount means zero, while text that is no number keeps the former balance; the
      // redraw then shows what was stored.
      if (Trim(Text).empty()) {
        row.Balance = Currency();
      } else if (TryStrToCurr(Trim(Text), amount, settings.FormatSettings)) {
        row.Balance = amount;
      }
      break;
    }
    default:
      row.Term = Trim(Text);
      break;
  }
  begBal_->upApplyToMaster(Service().Table());
  upShowBegBalRows();
}

void TfrmCustVentMaster::upShowHistory() {
  TCTable& table = Service().Table();
  // A party still being added has no stored dates, balance or limit to show, so those boxes stay
  // empty or at zero.
  const bool shown = table.Active() && !table.IsEmpty() && !Service().AddMode() && table.State() != dsInsert;
  const THistoryFigures figures = Party().History(Date());
  edtHistSince->SetText(shown ? DateText(table.FieldByName("CREA_DATE")->AsDateTime()) : "");
  TField* statement = table.Active() ? table.FindField("STAT_DATE") : nullptr;
  edtHistStatDate->SetText(shown && statement != nullptr ? DateText(statement->AsDateTime()) : "");
  // Amount and date are blanked when there is no last document, since a zero amount would look
  // like a real one.
  const bool doc = !figures.LastDocNo.empty();
  edtHistLastDocNo->SetText(figures.LastDocNo);
  edtHistLastDocAmount->SetText(doc ? MoneyText(figures.LastDocAmount) : "");
  edtHistLastDocDate->SetText(doc ? DateText(figures.LastDocDate) : "");
  // The payment is recognised by its id, not its number, so a payment without a number still shows
  // its amount and date.
  const bool paid = !figures.LastPaymentId.empty();
  edtHistLastPayNo->SetText(figures.LastPaymentNo);
  edtHistLastPayAmount->SetText(paid ? MoneyText(figures.LastPaymentAmount) : "");
  edtHistLastPayDate->SetText(paid ? DateText(figures.LastPaymentDate) : "");
  edtHistSalesMTD->SetText(MoneyText(figures.SalesMTD));
  edtHistSalesYTD->SetText(MoneyText(figures.SalesYTD));
  edtHistOrdersMTD->SetText(MoneyText(figures.OrdersMTD));
  edtHistOrdersYTD->SetText(MoneyText(figures.OrdersYTD));
  edtHistOrdersOpen->SetText(MoneyText(figures.OrdersOpen));
  const Currency balance = shown ? table.FieldByName("CURR_BAL")->AsCurrency() : Currency();
  const Currency limit = shown ? table.FieldByName("CRED_LIMI")->AsCurrency() : Currency();
  edtHistBalance->SetText(MoneyText(balance));
  edtHistCreditLimit->SetText(MoneyText(limit));
  edtHistCreditAvailable->SetText(MoneyText(ufCustomerCreditAvailable(limit, balance, figures.OrdersOpen)));
}

// The figures are worked out as of today each time the page is refreshed, so they can change from
// one day to the next without any new document.
void TfrmCustVentMaster::upShowAging() {
  const TAgingFigures figures = Party().Aging(Date(), ProgramSettings().gCountry);
  const std::pair<TEdit*, Currency> shown[] = {{edtAgeCurrent, figures.Current},   {edtAge1To30, figures.Days1To30},
                                               {edtAge31To60, figures.Days31To60}, {edtAge61To90, figures.Days61To90},
                                               {edtAge91Plus, figures.Over90},     {edtAgeUnapplied, figures.Unapplied}};
  for (const auto& [edit, amount] : shown) edit->SetText(MoneyText(amount));
}

}  // namespace norvik
