/*
 * Builds the vendor card by filling the shared customer and vendor form with a vendor service,
 * vendor captions and fields bound to the vendor record. The constructor creates every control
 * whatever the country; the create handler then hides or closes up what the country and currency
 * settings do not use, loads the lists and runs the shared start-up. After that, record changes
 * and leaving the credit limit box keep the available credit current.
 */
#include "masters/forms/vendor_form.h"

#include "common/program_settings.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

constexpr TCountry kVendorFormChina = 0;
constexpr TCountry kVendorFormKorea = 7;

}  // namespace

// FormEnv is static, so it can be called for the base's arguments before any part of the form
// exists. The new service passes to the base as a unique_ptr.
TfrmVendor::TfrmVendor(TComponent* AOwner)
    : TfrmCustVentMaster(AOwner, "frmVendor", "Vendor", std::make_unique<TVendorService>(FormEnv()),
                         {"Vendor Name", "Vendor No", "Vendor  Since", "Last Purchase/Expense", "Purchase/Expense"}) {
  SetHelpContext(1201);
  // A typed view of the service the base now holds. upShowCreditAvailable uses it without a null
  // test, so the service given to the base has to be a TVendorService.
  vendors_ = dynamic_cast<TVendorService*>(&Party());
  DrillDownField = "VEND_NO";
  dbedtCustVendorName->SetDataSource(dbscrMasterSource);
  dbedtCustVendorName->SetDataField("VEND_NAME");
  dbedtCustVendNo->SetDataSource(dbscrMasterSource);
  dbedtCustVendNo->SetDataField("VEND_NO");
  dbedtCustVendNo->SetMaxLength(16);
  SetMemoContactFields("VEND_CONT1", "VEND_CONT2", "VEND_PHON1", "VEND_PHON2");
  // A vendor's history has no statement date and no credit figures.
  for (TEdit* figure : {edtHistStatDate, edtHistCreditLimit, edtHistCreditAvailable}) upShowField(figure, false);

  TTabSheet* gen = tshCustGen;
  // Addresses of the members, so that the loop can assign them. For i = 1 it makes dbedtVEND_ADD2
  // on row 1, bound to VEND_ADD2 and without a caption; only the first line is captioned.
  TDBEdit** address[] = {&dbedtVEND_ADD1, &dbedtVEND_ADD2, &dbedtVEND_ADD3, &dbedtVEND_ADD4};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    *address[i] = PartyField<TDBEdit>(gen, "dbedtVEND_ADD" + n, i == 0 ? "Address" : "", i, 0, "VEND_ADD" + n,
                                      kPartyControlWidth - 26);
  }
  abtnVEND_ADD1 = Composer<TAddressButton>("abtnVEND_ADD1", dbedtVEND_ADD1);
  dbedtVEND_PHON1 = PartyField<TDBEdit>(gen, "dbedtVEND_PHON1", "Phone 1", 0, 1, "VEND_PHON1");
  dbedtVEND_PHON2 = PartyField<TDBEdit>(gen, "dbedtVEND_PHON2", "Phone 2", 1, 1, "VEND_PHON2");
  dbedtVEND_CONT1 = PartyField<TDBEdit>(gen, "dbedtVEND_CONT1", "Contact 1", 4, 0, "VEND_CONT1", kPartyControlWidth - 26);
  dbedtVEND_FAX = PartyField<TDBEdit>(gen, "dbedtVEND_FAX", "Fax", 4, 1, "VEND_FAX");
  dbedtVEND_CONT2 = PartyField<TDBEdit>(gen, "dbedtVEND_CONT2", "Contact 2", 5, 0, "VEND_CONT2", kPartyControlWidth - 26);
  dbedtVEND_EMAIL = PartyField<TDBEdit>(gen, "dbedtVEND_EMAIL", "E-mail", 5, 1, "VEND_EMAIL");
  upBindMail(dbedtVEND_EMAIL);
  nbtnVEND_CONT1 = PersonComposer("nbtnVEND_CONT1", dbedtVEND_CONT1);
  nbtnVEND_CONT2 = PersonComposer("nbtnVEND_CONT2", dbedtVEND_CONT2);
  dbedtDISC_RATE = PartyField<TDBEdit>(gen, "dbedtDISC_RATE", "Discount %", 6, 0, "DISC_RATE");
  dbedtFEDERAL_ID = PartyField<TDBEdit>(gen, "dbedtFEDERAL_ID", "Fed ID/SSN", 6, 1, "FEDERAL_ID");
  dbcboA1099_TYPE = PartyField<TDBComboBox>(gen, "dbcboA1099_TYPE", "1099 Type", 7, 1, "A1099_TYPE");
  dbedtCREA_DATE = PartyField<TDBEdit>(gen, "dbedtCREA_DATE", "Create Date", 7, 0, "CREA_DATE");
  dbcboVEND_TYPE = PartyField<TDBComboBox>(gen, "dbcboVEND_TYPE", "Type", 8, 0, "VEND_TYPE");
  dblcbPurchaseRep = PartyField<TDBLookupComboBox>(gen, "dblcbPurchaseRep", "Purchase Reps", 8, 1, "PURC_ID");
  dbcboTERM = PartyField<TDBComboBox>(gen, "dbcboTERM", "Terms", 9, 0, "TERM");
  dbedtCRED_LIMI = PartyField<TDBEdit>(gen, "dbedtCRED_LIMI", "Credit Limit", 9, 1, "CRED_LIMI");
  // A limit typed by the user shows in the available credit on leaving the box, without waiting
  // for a record change.
  dbedtCRED_LIMI->OnExit = [this](TComponent*) { upShowCreditAvailable(); };
  edtCreditAvailable = Figure(gen, "edtCreditAvailable", "Credit Available", 10, 0);
  dbedtCURR_BAL = PartyField<TDBEdit>(gen, "dbedtCURR_BAL", "Balance", 10, 1, "CURR_BAL");
  dbedtCURR_BAL->SetReadOnly(true);
  dbedtCURR_BAL->SetTabStop(false);
  dblcbCurrency = CurrencyLookup(gen, "dblcbCurrency", 11, 0);
  // The purchase rep list has a table of its own, only set up here and opened in FormCreateVendor.
  // The user sees SALE_NAME, in the order of the name index, while SALE_ID is the key matched with
  // the vendor's PURC_ID.
  tblPurchaseRep_ = new TCTable(this);
  tblPurchaseRep_->SetName("tblPurchaseRep");
  tblPurchaseRep_->SetDatabaseName("Norvikdbase");
  tblPurchaseRep_->SetTableName("SALESMAN.DB");
  tblPurchaseRep_->SetIndexName("bySale_Name");
  srcPurchaseRep_ = new TDataSource(this);
  srcPurchaseRep_->SetDataSet(tblPurchaseRep_);
  dblcbPurchaseRep->SetListSource(srcPurchaseRep_);
  dblcbPurchaseRep->SetKeyField("SALE_ID");
  dblcbPurchaseRep->SetListField("SALE_NAME");

  if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblPlusAccounts"))) label->SetCaption("Accounts Payable");
  if (auto* label = dynamic_cast<TLabel*>(FindComponent("lblPlusNotes"))) label->SetCaption("Notes Payable");
  cboPlusAccounts->SetDataSource(dbscrMasterSource);
  cboPlusAccounts->SetDataField("AcctAccountsPayable");
  cboPlusNotes->SetDataSource(dbscrMasterSource);
  cboPlusNotes->SetDataField("AcctNotesPayable");
  PageHelp = {{tshCustMemo, 1202}, {tshCustHist, 1203}, {tshCustVendorBegBal, 1204}, {tshCustGlAcct, 1210},
              {tshAging, 1231}};
  OnCreate = Handler(this, &TfrmVendor::FormCreateVendor);
}

// The base destructors run after this body. A handler fired during them would reach a form whose
// vendor part is already gone, so the handlers are detached first, while the controls and the
// service still exist.
TfrmVendor::~TfrmVendor() {
  dbedtCRED_LIMI->OnExit = nullptr;
  for (TDBComboBox* combo : {dbcboTERM, dbcboVEND_TYPE, dbcboA1099_TYPE}) combo->OnExit = nullptr;
  Service().OnRecordChanged = nullptr;
}

void TfrmVendor::FormCreateVendor(TComponent* Sender) {
  const TProgramSettings& settings = ProgramSettings();
  const TCountry country = settings.gCountry;
  const bool japan = country == kCountryJapan;
  const bool korea = country == kVendorFormKorea;
  const bool taiwan = country == kCountryTaiwan;
  const bool eastAsia = country == kVendorFormChina || japan || korea || taiwan;
  // Of the fields placed by the constructor, rows 2 and 3 hold just the third and fourth address
  // lines; the second column is empty there.
  if (eastAsia) upCloseRows(tshCustGen, 2, 2);
  // The address flag leaves out country 0, the person flag does not: country 0 passes false and
  // true, country 7 passes true and true, and a country outside the four passes false for both.
  upShowComposers({abtnVEND_ADD1}, {nbtnVEND_CONT1, nbtnVEND_CONT2, nbtnCustVendorName},
                  eastAsia && country != kVendorFormChina, eastAsia, japan ? 6 : 8);
  const bool notes = korea || taiwan;
  upShowField(cboPlusNotes, notes);
  // Taiwan has no federal id and no 1099 forms.
  upShowField(dbedtFEDERAL_ID, !taiwan);
  upShowField(dbcboA1099_TYPE, !taiwan);
  upShowField(dblcbCurrency, settings.gMultipleCurrency);

  upLoadListCombos({{dbcboTERM, "ApTerm"}, {dbcboVEND_TYPE, "VendType"}, {dbcboA1099_TYPE, "Vend1099TypeId"}});
  // A missing SALESMAN table is passed over rather than opened, so the card can still start
  // without it.
  if (tblPurchaseRep_->Exists()) tblPurchaseRep_->Open();
  FormCreateParty(Sender);
  // Comes after the table is opened above, because the rep list is read through it.
  for (TDBLookupComboBox* lookup : {dblcbPurchaseRep, dblcbCurrency}) lookup->LoadList();
}

void TfrmVendor::dbedtIDChange() {
  TfrmCustVentMaster::dbedtIDChange();
  // The constructor makes edtCreditAvailable and sets vendors_ before it makes this lookup, so
  // once the lookup is there the calls below have what they need.
  if (dblcbCurrency == nullptr) return;
  // Asked again on each record change, since the answer comes from the service and may differ
  // between vendors.
  dblcbCurrency->SetEnabled(Party().ufCurrencyChangeAllowed());
  upShowCreditAvailable();
}

void TfrmVendor::upShowCreditAvailable() {
  const std::optional<Currency> available = vendors_->CreditAvailable();
  // No value gives an empty box, which keeps "no figure" apart from an available credit of zero.
  edtCreditAvailable->SetText(available ? MoneyText(*available) : "");
}

}  // namespace norvik
