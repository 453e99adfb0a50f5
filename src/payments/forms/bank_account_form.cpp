/*
 * Edits bank accounts on top of the master file form: names, address and GL account on the general
 * page, beginning and ending balance on the history page. The constructor builds the controls and
 * FormCreateBank then fits them to the program's country and opens the GL accounts. The ending
 * balance is not a field of the record but is worked out by the bank service; balanceStale_ notes
 * that the record has changed since it was last shown.
 */
#include "payments/forms/bank_account_form.h"

#include <QApplication>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/date_edit.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "reporting/code_tables.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {
constexpr TCountry kBankFormChina = 0;
constexpr TCountry kBankFormKorea = 7;
}  // namespace

TfrmBankAccount::TfrmBankAccount(TComponent* AOwner) : TfrmMasterFile(AOwner, "frmBankAccount", "Bank Account") {
  SetHelpContext(2001);
  MemoHelpContext = 2002;
  HistoryHelpContext = 2003;
  auto service = std::make_unique<TBankAccountService>(FormEnv());
  // The pointer is taken before the move, which leaves service empty. AttachService receives the
  // ownership, so banks_ is only borrowed and must not be deleted here.
  banks_ = service.get();
  AttachService(std::move(service));
  SetMemoField("NOTE");
  SetMemoContactFields("CONTACT", "", "PHONE", "");
  AskBeforeCancel = true;
  CheckNumberOnExit = true;
  DrillDownField = "BANK_NO";

  TTabSheet* gen = tshCustGen;
  const int wide = kColumnWidth + kControlWidth;
  dbedtBankName = AddField<TDBEdit>(gen, "dbedtBankName", "Bank Name", 0, 0, "BANK_NAME", wide - 30);
  dbedtBankNo = AddField<TDBEdit>(gen, "dbedtBankNo", "Bank No", 1, 0, "BANK_NO", 120);
  dbedtBankNo->SetMaxLength(6);
  NumberControl = dbedtBankNo;
  uebedtBankAcctName =
      AddField<TDBEdit>(gen, "uebedtBankAcctName", "Bank Account Name", 2, 0, "BANK_ACCT_NAME", wide - 30);
  udbedtBankAcctNo = AddField<TDBEdit>(gen, "udbedtBankAcctNo", "Bank Account No", 3, 0, "BANK_ACCT_NO");
  dbPlusGLAcct = AddField<TDBLookupComboBox>(gen, "dbPlusGLAcct", "GL Account No", 3, 1, "ACCT_NO");
  udbedtGenPhone = AddField<TDBEdit>(gen, "udbedtGenPhone", "Phone", 4, 1, "PHONE");
  udbedtGenContact = AddField<TDBEdit>(gen, "udbedtGenContact", "Contact", 4, 0, "CONTACT", kControlWidth - 30);
  TDBEdit** address[] = {&dbedtAdd1, &dbedtAdd2, &dbedtAdd3, &dbedtAdd4};
  // The four lines take rows 5 to 8 and only the first has a caption: i = 2 makes dbedtAdd3 in row
  // 7 for the field ADD3.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    *address[i] = AddField<TDBEdit>(gen, "dbedtAdd" + n, i == 0 ? "Address" : "", 5 + i, 0, "ADD" + n, wide - 30);
  }

  btnBankName = BesideComposer<TNameButton>("btnBankName", dbedtBankName);
  btnBankName->rKeyName_1 = "Banks";
  btnBankName->rKeyName_2 = "Bank Format";
  btnBankName->rTitle = "Bank Name Entry";
  btnBankName->rHelpIndex = 2602;
  btnGenNameContact = PersonNameButton("btnGenNameContact", udbedtGenContact);
  btnGenNameContact->rHelpIndex = 1614;
  btnAddress = BesideComposer<TAddressButton>("btnAddress", dbedtAdd1);

  // The bank's name is kept on the Memo page too, below the memo's contacts.
  udbedtMemBankName = new TDBEdit(this);
  udbedtMemBankName->SetName("udbedtMemBankName");
  udbedtMemBankName->SetVisible(false);
  udbedtMemBankName->SetDataSource(dbscrMasterSource);
  udbedtMemBankName->SetDataField("BANK_NAME");

  tblGlchart_ = new TCTable(this);
  tblGlchart_->SetName("tblGlchart");
  tblGlchart_->SetDatabaseName("Norvikdbase");
  tblGlchart_->SetTableName("GLCHART.DB");
  tblGlchart_->SetIndexName("byACCT_NO");
  // Only accounts flagged 'D' can be picked. The table is merely set up here; FormCreateBank opens
  // it.
  tblGlchart_->SetFilter("(ACCT_FLAG = 'D')");
  tblGlchart_->SetFiltered(true);
  srcGlchart_ = new TDataSource(this);
  srcGlchart_->SetDataSet(tblGlchart_);
  dbPlusGLAcct->SetListSource(srcGlchart_);
  dbPlusGLAcct->SetKeyField("ACCT_NO");
  // The drop-down shows number and name, while ACCT_NO alone is the key.
  dbPlusGLAcct->SetListField("ACCT_NO;ACCT_NAME");
  dbPlusGLAcct->SetDropDownCount(6);

  UseHistoryPage();
  TTabSheet* hist = tshCustHist;
  udbedtBegBal = AddField<TDBEdit>(hist, "udbedtBegBal", "Beginning Balance", 0, 0, "BEG_BAL", 120);
  dbedtBegBalAsOf = AddField<TDBDateEdit>(hist, "dbedtBegBalAsOf", "As of", 0, 1, "BAL_ASOF", 120);
  dbedtBegBalAsOf->SetrDateFormat(ProgramSettings().gDateFormat);
  dbedtBegBalAsOf->OnExit = Handler(this, &TfrmBankAccount::dbedtBegBalAsOfExit);
  // The empty field name leaves both ending balance labels without a table field;
  // upShowEndingBalance writes their captions.
  lblEndBalDisplay = AddField<TLabel>(hist, "EndBal", "Ending Balance", 1, 0, "", 120);
  lblEndBalDisplay->SetName("lblEndBalDisplay");
  lblEndBalAsOfDisplay = AddField<TLabel>(hist, "EndBalAsOf", "As of", 1, 1, "", 120);
  lblEndBalAsOfDisplay->SetName("lblEndBalAsOfDisplay");

  // Delete goes through this form's handler first, which checks the page and refreshes the balance
  // before handing over to the base.
  btnDelete->OnClick = Handler(this, &TfrmBankAccount::btnDeleteBankClick);
  OnCreate = Handler(this, &TfrmBankAccount::FormCreateBank);
}

// The handlers point into this object, so they are detached while it is still whole; an event
// raised during the base's destruction would otherwise call into a part already gone.
TfrmBankAccount::~TfrmBankAccount() {
  btnDelete->OnClick = nullptr;
  dbedtBegBalAsOf->OnExit = nullptr;
  Service().OnRecordChanged = nullptr;
}

void TfrmBankAccount::FormCreateBank(TComponent* Sender) {
  // China composes names only; Japan, Korea and Taiwan names and addresses,
  // with two address lines; other countries neither.
  const TCountry country = ProgramSettings().gCountry;
  const bool composesAddress = country == kCountryJapan || country == kBankFormKorea || country == kCountryTaiwan;
  const bool composesNames = composesAddress || country == kBankFormChina;
  for (TNameButton* button : {btnBankName, btnGenNameContact}) button->SetVisible(composesNames);
  btnAddress->SetVisible(composesAddress);
  const int rows = country == kCountryJapan ? 6 : 8;
  btnAddress->rButtonsTop = rows;
  btnAddress->rButtonsBottom = rows;
  // This tests names, not addresses, so China also gets two address lines although its address
  // button is hidden.
  if (composesNames) {
    dbedtAdd3->SetVisible(false);
    dbedtAdd4->SetVisible(false);
  }
  // The composer buttons get their address table from the main window's data module; under a main
  // form of another type they are left without it.
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
    for (TNameButton* button : {btnBankName, btnGenNameContact}) button->rDataSet = main->DataModule().tblAddress;
    btnAddress->rDataSet = main->DataModule().tblAddress;
  }
  upLoadCheckStatusCodes();
  // The table is opened before LoadList fills the drop-down from it. The base's FormCreate comes
  // last, when the controls are ready for the country.
  if (tblGlchart_->Exists()) tblGlchart_->Open();
  dbPlusGLAcct->LoadList();
  TfrmMasterFile::FormCreate(Sender);
}

void TfrmBankAccount::dbedtIDChange() {
  TfrmMasterFile::dbedtIDChange();
  // A balance worked out for the previous record no longer counts; it is computed again when the
  // history is shown or before a deletion from the general page.
  balanceStale_ = true;
}

void TfrmBankAccount::upShowHistory() { upShowEndingBalance(); }

void TfrmBankAccount::upShowEndingBalance() {
  endingBalance_ = banks_->ufEndingBalance();
  balanceStale_ = false;
  lblEndBalDisplay->SetCaption(ufHistoryMoneyText(endingBalance_));
  // The balance is shown as of today's date, in the program's date format.
  lblEndBalAsOfDisplay->SetCaption(ufDateToText(ProgramSettings().gDateFormat, Date()));
}

bool TfrmBankAccount::ufBankNoInvalid() { return banks_->ufNumberInvalid(); }

void TfrmBankAccount::dbedtBegBalAsOfExit(TComponent*) {
  // When the focus went to Cancel the entry is being given up, so the user is not held back by a
  // question about it.
  if (QApplication::focusWidget() == btnCancel->Widget()) return;
  TCTable& table = Service().Table();
  if (!table.Active()) return;
  // An empty or zero balance needs no date. A balance of 250.00 without one brings the message and
  // puts the focus back on the date.
  const bool hasBalance = !table.FieldByName("BEG_BAL")->IsNull() && table.FieldByName("BEG_BAL")->AsCurrency() != 0;
  if (hasBalance && table.FieldByName("BAL_ASOF")->IsNull()) {
    ufInform(ufTranslateText("Please input As of Date for beginning balance!"));
    if (dbedtBegBalAsOf->CanFocus()) dbedtBegBalAsOf->SetFocus();
  }
}

void TfrmBankAccount::btnNewClick(TComponent* Sender) {
  TfrmMasterFile::btnNewClick(Sender);
  // Page and focus change only for a real click that did lead to add mode; a call from code or a
  // refused New leaves them as they are.
  if (Sender == nullptr || !Service().AddMode()) return;
  pctCust->SetActivePage(tshCustGen);
  if (dbedtBankName->CanFocus()) dbedtBankName->SetFocus();
}

void TfrmBankAccount::btnDeleteBankClick(TComponent* Sender) {
  if (pctCust->ActivePage() == tshCustHist) return;
  // Away from the Memo page, a stale ending balance is brought up to date before the base handles
  // the deletion.
  if (pctCust->ActivePage() != tshCustMemo && balanceStale_) upShowEndingBalance();
  TfrmMasterFile::btnDeleteClick(Sender);
}

}  // namespace norvik
