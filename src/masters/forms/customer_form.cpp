/*
 * Builds the customer card and connects it to the customer service, which holds both the customer
 * record and its delivery addresses. The constructor creates the controls of the General, Settings
 * and Ship To pages and gives most of them their fields; FormCreateCustomer then fits them to the
 * company's country and settings, opens the lookup tables and fills the lists. The Ship To page
 * works on a second table with its own edits and buttons, so an address still being edited there
 * is settled when the user leaves the page.
 */
#include "masters/forms/customer_form.h"

#include <QApplication>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

// These codes are compared with gCountry beside the shared kCountryJapan and kCountryTaiwan.
constexpr TCountry kCustomerFormChina = 0;
constexpr TCountry kCustomerFormHongKong = 4;
constexpr TCountry kCustomerFormKorea = 7;

// A lookup table of the company, opened when the form is created.
TCTable* LookupTable(TComponent* Owner, const char* Name, const char* TableName, const char* Index) {
  // The table is only described here and stays closed. FormCreateCustomer opens it after testing
  // that it exists, so the card can be built for a company that lacks the file.
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(TableName);
  table->SetIndexName(Index);
  return table;
}

}  // namespace

TfrmCustomer::TfrmCustomer(TComponent* AOwner)
    : TfrmCustVentMaster(AOwner, "frmCustomer", "Customer", std::make_unique<TCustomerService>(FormEnv()),
                         {"Customer Name", "Customer  No", "Customer  Since", "Last Invoice", "Sales"}) {
  SetHelpContext(1101);
  // This is the service created in the initializer list, seen as its own type for the
  // delivery-address calls. The pointer owns nothing.
  customers_ = dynamic_cast<TCustomerService*>(&Party());
  DrillDownField = "CUST_NO";
  dbedtCustVendorName->SetDataSource(dbscrMasterSource);
  dbedtCustVendorName->SetDataField("CUST_NAME");
  dbedtCustVendNo->SetDataSource(dbscrMasterSource);
  dbedtCustVendNo->SetDataField("CUST_NO");
  dbedtCustVendNo->SetMaxLength(6);
  SetMemoContactFields("CUST_CONT1", "CUST_CONT2", "CUST_PHON1", "CUST_PHON2");

  TTabSheet* gen = tshCustGen;
  // The arrays hold the addresses of the members, so one loop can create the eight edits and
  // assign each to its own name. Each edit is 26 narrower than usual, 150 instead of 176: a
  // composer button starts 2 to the right of its box and is 22 wide, so it still ends inside the
  // column.
  TDBEdit** billTo[] = {&dbedtBILL_ADD1, &dbedtBILL_ADD2, &dbedtBILL_ADD3, &dbedtBILL_ADD4};
  TDBEdit** shipTo[] = {&dbedtSHIP_ADD1, &dbedtSHIP_ADD2, &dbedtSHIP_ADD3, &dbedtSHIP_ADD4};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    *billTo[i] = PartyField<TDBEdit>(gen, "dbedtBILL_ADD" + n, i == 0 ? "Bill To" : "", i, 0, "BILL_ADD" + n,
                                     kPartyControlWidth - 26);
    (*billTo[i])->OnExit = Handler(this, &TfrmCustomer::BillToExit);
    *shipTo[i] = PartyField<TDBEdit>(gen, "dbedtSHIP_ADD" + n, i == 0 ? "Ship To" : "", i, 1, "SHIP_ADD" + n,
                                     kPartyControlWidth - 26);
  }
  // Composer looks its box up among the controls PartyField has placed and gives the button the
  // same row. The box must therefore exist first, or the button would have no row recorded.
  abtnBillTo = Composer<TAddressButton>("abtnBillTo", dbedtBILL_ADD1);
  abtnShipTo = Composer<TAddressButton>("abtnShipTo", dbedtSHIP_ADD1);
  dbedtCUST_PHON1 = PartyField<TDBEdit>(gen, "dbedtCUST_PHON1", "Phone 1", 4, 0, "CUST_PHON1");
  dbedtCUST_PHON2 = PartyField<TDBEdit>(gen, "dbedtCUST_PHON2", "Phone 2", 4, 1, "CUST_PHON2");
  dbedtBILL_FAX = PartyField<TDBEdit>(gen, "dbedtBILL_FAX", "Fax", 5, 0, "BILL_FAX");
  dbedtTAX_NO = PartyField<TDBEdit>(gen, "dbedtTAX_NO", "Tax ID", 5, 1, "TAX_NO");
  dbedtCUST_CONT1 = PartyField<TDBEdit>(gen, "dbedtCUST_CONT1", "Contact 1", 6, 0, "CUST_CONT1", kPartyControlWidth - 26);
  dbedtCUST_CONT2 = PartyField<TDBEdit>(gen, "dbedtCUST_CONT2", "Contact 2", 6, 1, "CUST_CONT2", kPartyControlWidth - 26);
  nbtnCUST_CONT1 = PersonComposer("nbtnCUST_CONT1", dbedtCUST_CONT1);
  nbtnCUST_CONT2 = PersonComposer("nbtnCUST_CONT2", dbedtCUST_CONT2);
  dbedtCUST_EMAIL = PartyField<TDBEdit>(gen, "dbedtCUST_EMAIL", "E-mail", 7, 0, "CUST_EMAIL");
  upBindMail(dbedtCUST_EMAIL);
  dbcboTERM = PartyField<TDBComboBox>(gen, "dbcboTERM", "Terms", 7, 1, "TERM");
  // No field is given here because it depends on the country; FormCreateCustomer binds it to
  // CLOSE_DATE or SHIP_VIA.
  dbcboShipVia = PartyField<TDBComboBox>(gen, "dbcboShipVia", "Ship Via", 8, 0);
  dblcbSalesRep = PartyField<TDBLookupComboBox>(gen, "dblcbSalesRep", "Sales Reps", 8, 1, "SALE_ID");
  dbcboREGION = PartyField<TDBComboBox>(gen, "dbcboREGION", "Region", 9, 0, "REGION");
  dbcboCUST_TYPE = PartyField<TDBComboBox>(gen, "dbcboCUST_TYPE", "Type", 9, 1, "CUST_TYPE");
  dbedtCURR_BAL = PartyField<TDBEdit>(gen, "dbedtCURR_BAL", "Balance", 10, 0, "CURR_BAL");
  dbedtCURR_BAL->SetReadOnly(true);
  dbedtCURR_BAL->SetTabStop(false);
  dbedtCRED_LIMI = PartyField<TDBEdit>(gen, "dbedtCRED_LIMI", "Credit Limit", 10, 1, "CRED_LIMI");
  dbedtCREA_DATE = PartyField<TDBEdit>(gen, "dbedtCREA_DATE", "Create Date", 11, 0, "CREA_DATE");

  // Sheet is a reference to the member pointer, so the new page is stored in the form as well as
  // added to the page control.
  auto page = [this](TTabSheet*& Sheet, const char* Name, const char* Caption) {
    Sheet = new TTabSheet(this);
    Sheet->SetName(Name);
    Sheet->SetCaption(Caption);
    Sheet->SetPageControl(pctCust);
  };
  page(tshSettings, "tshSettings", "Settings");
  page(tshShipTo, "tshShipTo", "Ship To");
  dbcboPRICE_LEVEL = PartyField<TDBComboBox>(tshSettings, "dbcboPRICE_LEVEL", "Price Level", 0, 0, "PRICE_LEVEL");
  dbcboPRICE_LEVEL->SetStyle(csDropDownList);
  dblcbWarehouse = PartyField<TDBLookupComboBox>(tshSettings, "dblcbWarehouse", "Warehouse", 1, 0, "WHHD_ID");
  dblcbCurrency = CurrencyLookup(tshSettings, "dblcbCurrency", 2, 0);
  dbedtDISC_RATE = PartyField<TDBEdit>(tshSettings, "dbedtDISC_RATE", "Discount %", 3, 0, "DISC_RATE");
  // Each lookup needs its table, a data source over it, and the key and list fields. The customer
  // record stores the key, while the list shows the name, or for a warehouse its number and
  // description.
  tblSalesRep_ = LookupTable(this, "tblSalesRep", "SALESMAN.DB", "bySale_Name");
  tblWarehouse_ = LookupTable(this, "tblWarehouse", "WHHD.DB", "byWH_NO");
  srcSalesRep_ = new TDataSource(this);
  srcSalesRep_->SetDataSet(tblSalesRep_);
  srcWarehouse_ = new TDataSource(this);
  srcWarehouse_->SetDataSet(tblWarehouse_);
  dblcbSalesRep->SetListSource(srcSalesRep_);
  dblcbSalesRep->SetKeyField("SALE_ID");
  dblcbSalesRep->SetListField("SALE_NAME");
  dblcbWarehouse->SetListSource(srcWarehouse_);
  dblcbWarehouse->SetKeyField("WHHD_ID");
  dblcbWarehouse->SetListField("WH_NO;WH_DESC");
  // The frame creates both account lookups for either kind of party, so the captions and the
  // fields they write to are set here.
  if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblPlusAccounts"))) label->SetCaption("Accounts Receivable");
  if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblPlusNotes"))) label->SetCaption("Notes Receivable");
  cboPlusAccounts->SetDataSource(dbscrMasterSource);
  cboPlusAccounts->SetDataField("AcctAccountsReceivable");
  cboPlusNotes->SetDataSource(dbscrMasterSource);
  cboPlusNotes->SetDataField("AcctNotesReceivable");

  // The customer's delivery addresses: the list, the row's edits below it, its own buttons.
  srcShipTo = new TDataSource(this);
  srcShipTo->SetName("srcShipTo");
  srcShipTo->SetDataSet(&customers_->ShipTo());
  grdShipTo = MakeDBControl<TDBGrid>(this, tshShipTo, "grdShipTo", 8, 8, 2 * kPartyColumnWidth - 8, 156, srcShipTo);
  grdShipTo->SetOptions({dgColumnResize, dgRowLines, dgAlwaysShowSelection, dgRowSelect, dgTitles});
  grdShipTo->SetReadOnly(true);
  const std::pair<TDBEdit**, std::pair<const char*, const char*>> rows[] = {
      {&dbedtSHIPTO_NO, {"SHIPTO_NO", "Ship To No"}},    {&dbedtSHIPTO_DESC, {"SHIPTO_DESC", "Description"}},
      {&dbedtSHIPTO_ADD1, {"SHIPTO_ADD1", "Address"}},   {&dbedtSHIPTO_ADD2, {"SHIPTO_ADD2", ""}},
      {&dbedtSHIPTO_ADD3, {"SHIPTO_ADD3", ""}},          {&dbedtSHIPTO_ADD4, {"SHIPTO_ADD4", ""}},
      {&dbedtSHIPTO_CONT, {"SHIPTO_CONT", "Contact"}},   {&dbedtSHIPTO_PHONE, {"SHIPTO_PHONE", "Phone"}}};
  // The edits fill two columns from row 6 down: SHIPTO_ADD3 has i = 4 and lands in row 6 + 4 / 2 =
  // 8, column 0, with SHIPTO_ADD4 beside it in column 1. They are bound to srcShipTo afterwards
  // because they edit the address row and not the customer.
  for (int i = 0; i < 8; ++i) {
    const auto& [edit, names] = rows[i];
    *edit = PartyField<TDBEdit>(tshShipTo, std::string("dbedt") + names.first, names.second, 6 + i / 2, i % 2);
    (*edit)->SetDataSource(srcShipTo);
    (*edit)->SetDataField(names.first);
  }
  const std::pair<TButton**, std::pair<const char*, const char*>> buttons[] = {
      {&btnShipToNew, {"btnShipToNew", "&New"}},
      {&btnShipToSave, {"btnShipToSave", "&Save"}},
      {&btnShipToDelete, {"btnShipToDelete", "&Delete"}},
      {&btnShipToCancel, {"btnShipToCancel", "&Cancel"}}};
  for (int i = 0; i < 4; ++i) {
    const auto& [button, names] = buttons[i];
    *button = MakeControl<TButton>(this, tshShipTo, names.first, kPartyCaptionWidth + 8 + i * 96, 10 + 10 * kRowHeight,
                                   90, 27);
    (*button)->SetCaption(names.second);
  }
  btnShipToNew->OnClick = Handler(this, &TfrmCustomer::btnShipToNewClick);
  btnShipToSave->OnClick = Handler(this, &TfrmCustomer::btnShipToSaveClick);
  btnShipToDelete->OnClick = Handler(this, &TfrmCustomer::btnShipToDeleteClick);
  btnShipToCancel->OnClick = Handler(this, &TfrmCustomer::btnShipToCancelClick);

  // A pending delivery address is settled when its page is left.
  pctCust->OnChange = [this](TComponent* Sender) {
    // The active page has already changed when this runs, so lastPage_ is what tells which page
    // was left. It is updated before the frame's own page handling, which must still be called
    // from here.
    if (lastPage_ == tshShipTo && pctCust->ActivePage() != tshShipTo) SettleShipTo();
    lastPage_ = pctCust->ActivePage();
    pctCustChange(Sender);
  };
  // A page missing from this list uses the form's own context, 1101.
  PageHelp = {{tshCustMemo, 1102}, {tshCustHist, 1103}, {tshCustVendorBegBal, 1104}, {tshCustGlAcct, 1115},
              {tshShipTo, 1131},   {tshSettings, 1132},  {tshAging, 1133}};
  OnCreate = Handler(this, &TfrmCustomer::FormCreateCustomer);
}

TfrmCustomer::~TfrmCustomer() {
  // The controls are destroyed after this body has run. Losing focus or changing page during that
  // time would call methods of a form that is already partly gone, so the handlers are removed
  // first. The combos got theirs from upLoadListCombos.
  pctCust->OnChange = nullptr;
  for (TDBEdit* edit : {dbedtBILL_ADD1, dbedtBILL_ADD2, dbedtBILL_ADD3, dbedtBILL_ADD4}) edit->OnExit = nullptr;
  for (TDBComboBox* combo : {dbcboTERM, dbcboShipVia, dbcboREGION, dbcboCUST_TYPE}) combo->OnExit = nullptr;
  Service().OnRecordChanged = nullptr;
}

// Does the part of the set-up that depends on the program settings, once the constructor has made
// the controls.
void TfrmCustomer::FormCreateCustomer(TComponent* Sender) {
  const TProgramSettings& settings = ProgramSettings();
  const TCountry country = settings.gCountry;
  const bool japan = country == kCountryJapan;
  const bool eastAsia = country == kCustomerFormChina || japan || country == kCustomerFormKorea ||
                        country == kCountryTaiwan;
  // Two address lines in China, Japan, Korea and Taiwan, with the composers
  // of names (and, but in China, of addresses).
  if (eastAsia) upCloseRows(tshCustGen, 2, 2);
  // China gets the name composers only; Japan, Korea and Taiwan get the address composers too;
  // elsewhere neither kind is shown.
  upShowComposers({abtnBillTo, abtnShipTo}, {nbtnCUST_CONT1, nbtnCUST_CONT2, nbtnCustVendorName},
                  eastAsia && country != kCustomerFormChina, eastAsia, japan ? 6 : 8);
  // One combo serves two fields. The same flag has to choose its field, its caption and its
  // settings list, or carriers would be offered for a closing date.
  const bool closing = TCustomerService::ufUsesClosingDate(country);
  dbcboShipVia->SetDataSource(dbscrMasterSource);
  dbcboShipVia->SetDataField(closing ? "CLOSE_DATE" : "SHIP_VIA");
  if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblShipVia"))) {
    label->SetCaption(closing ? "Closing Date" : "Ship Via");
  }
  const bool notes = country == kCustomerFormKorea || country == kCountryTaiwan;
  upShowField(cboPlusNotes, notes);
  upShowField(dbcboPRICE_LEVEL, settings.gMultiplePriceLevel);
  upShowField(dblcbCurrency, settings.gMultipleCurrency);

  upLoadListCombos({{dbcboTERM, "ArTerm"},
                    {dbcboShipVia, closing ? "CustClosingDate" : "ArShipVia"},
                    {dbcboREGION, "CustRegion"},
                    {dbcboCUST_TYPE, "CustType"},
                    {dbcboPRICE_LEVEL, "Price_Id"}});
  // A missing table is passed over and its lookup has no open table behind it.
  for (TCTable* table : {tblSalesRep_, tblWarehouse_}) {
    if (table->Exists()) table->Open();
  }
  upSetupShipToGrid();
  // The ship-to page of China, Hong Kong and Taiwan has two address lines.
  if (country == kCustomerFormChina || country == kCustomerFormHongKong || country == kCountryTaiwan) {
    // Row 8 holds SHIPTO_ADD3 and SHIPTO_ADD4. The country test must agree with the one in
    // upSetupShipToGrid, which leaves the same two fields out of the grid.
    upCloseRows(tshShipTo, 8, 1);
  }
  // The frame's creation step prepares its lookup tables, the currencies among them, so the lists
  // are loaded only after it.
  FormCreateParty(Sender);
  for (TDBLookupComboBox* lookup : {dblcbSalesRep, dblcbWarehouse, dblcbCurrency}) lookup->LoadList();
  // Gives the page-change handler a starting page to compare with.
  lastPage_ = pctCust->ActivePage();
}

// Rebuilds the grid's columns from the address fields the country uses, with the company's own
// titles where it has set them.
void TfrmCustomer::upSetupShipToGrid() {
  const TCountry country = ProgramSettings().gCountry;
  const bool twoLines =
      country == kCustomerFormChina || country == kCustomerFormHongKong || country == kCountryTaiwan;
  std::vector<std::pair<const char*, const char*>> fields = {
      {"SHIPTO_NO", "Ship To No"}, {"SHIPTO_DESC", "Description"}, {"SHIPTO_ADD1", "Address 1"},
      {"SHIPTO_ADD2", "Address 2"}};
  if (!twoLines) {
    fields.push_back({"SHIPTO_ADD3", "Address 3"});
    fields.push_back({"SHIPTO_ADD4", "Address 4"});
  }
  fields.push_back({"SHIPTO_CONT", "Contact"});
  fields.push_back({"SHIPTO_PHONE", "Phone"});
  // The captions of the company's settings row, where it has one.
  std::vector<std::string> captions;
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (rsc.Exists()) {
    // Titles are matched by position among the columns shown. With two address lines the fifth
    // title belongs to SHIPTO_CONT, with four it belongs to SHIPTO_ADD3. A missing or empty entry
    // falls back to the translated default.
    for (const std::string& item : CommaListItems(ufGetRsc(rsc, "frmCustomer-grdShipTo-Grid-Displays", "RscMemo"))) {
      captions.push_back(Trim(item));
    }
    rsc.Close();
  }
  grdShipTo->Columns().Clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TColumn* column = grdShipTo->Columns().Add();
    column->SetFieldName(fields[i].first);
    column->SetTitleCaption(i < captions.size() && !captions[i].empty() ? captions[i]
                                                                        : ufTranslateText(fields[i].second));
    // Every column in view: the number narrow, the others sharing the rest.
    const int rest = grdShipTo->Width() - 100;
    // At the constructor's width of 628 the rest is 528: six fields give five columns of 105,
    // eight give seven of 75. The 100 held back covers the number column's 76 and leaves 24 over.
    column->SetWidth(i == 0 ? 76 : rest / static_cast<int>(fields.size() - 1));
    column->SetReadOnly(true);
  }
}

// The frame decides first and the Ship To page then overrides it; in the other order the frame
// could enable the buttons again.
void TfrmCustomer::upEnablePageButtons() {
  TfrmCustVentMaster::upEnablePageButtons();
  if (pctCust->ActivePage() != tshShipTo) return;
  // The delivery addresses have their own buttons.
  for (TButton* button : {btnNext, btnPrior, btnNew, btnSave, btnCancel, btnDelete, btnClose}) {
    button->SetEnabled(false);
  }
}

// Follows a change of the record shown: the frame updates itself, then the service says whether
// this customer's currency may still change.
void TfrmCustomer::dbedtIDChange() {
  TfrmCustVentMaster::dbedtIDChange();
  if (dblcbCurrency == nullptr) return;
  // Documents and receipts keep the customer's currency.
  dblcbCurrency->SetEnabled(Party().ufCurrencyChangeAllowed());
}

void TfrmCustomer::BillToExit(TComponent*) {
  // Moving between the bill-to lines is not leaving them.
  const QWidget* focus = QApplication::focusWidget();
  for (TControl* line : {static_cast<TControl*>(dbedtBILL_ADD1), static_cast<TControl*>(dbedtBILL_ADD2),
                         static_cast<TControl*>(dbedtBILL_ADD3), static_cast<TControl*>(dbedtBILL_ADD4),
                         static_cast<TControl*>(abtnBillTo)}) {
    // The address composer counts as part of the block, so opening it from a half-typed address
    // does not start the copy.
    if (focus != nullptr && focus == line->Widget()) return;
  }
  try {
    // What the edits still hold goes into the fields first.
    TCTable& table = Service().Table();
    // CopyBillToShip works on the record's fields, so text still sitting in an edit would be
    // missed without this. Only a record being inserted needs it. An EAbort from either call ends
    // the copy silently, and the user can move on.
    if (table.State() == dsInsert) table.UpdateRecord();
    customers_->CopyBillToShip();
  } catch (const EAbort&) {
  }
}

// Asks only when the address row has changes; answering no discards them.
void TfrmCustomer::SettleShipTo() {
  if (!customers_->ShipToModified()) return;
  if (ufConfirm(ufTranslateText("Do you want to save this record?"))) {
    customers_->ShipToSave();
  } else {
    customers_->ShipToCancel();
  }
}

void TfrmCustomer::btnShipToNewClick(TComponent*) {
  // The focus moves to the number only when the service reports that a new row was started.
  if (customers_->ShipToNew() && dbedtSHIPTO_NO->CanFocus()) dbedtSHIPTO_NO->SetFocus();
}

void TfrmCustomer::btnShipToSaveClick(TComponent*) {
  TCTable& rows = customers_->ShipTo();
  // Without a row in edit or insert state there is nothing to save. UpdateRecord then moves the
  // edits' text into the fields, and if it aborts, the save is not attempted.
  if (rows.State() != dsEdit && rows.State() != dsInsert) return;
  try {
    rows.UpdateRecord();
  } catch (const EAbort&) {
    return;
  }
  customers_->ShipToSave();
}

void TfrmCustomer::btnShipToDeleteClick(TComponent*) { customers_->ShipToDelete(); }

void TfrmCustomer::btnShipToCancelClick(TComponent*) {
  // The question belongs to the button. SettleShipTo has already asked its own, so it calls
  // ShipToCancel directly.
  if (!ufConfirm(ufTranslateText("Are you sure you want to cancel?"))) return;
  customers_->ShipToCancel();
}

}  // namespace norvik
