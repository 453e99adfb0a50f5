/*
 * Fills in the customer side of the shared party rules and looks after the customer's delivery
 * addresses in a second table, shipto_. The base class calls the overrides as a customer is
 * created, posted, deleted or shown; upRecordShown opens shipto_ and narrows it to that customer
 * through shipToId_. The ship-to methods then work on the narrowed table, and a save or delete
 * ends by reading its rows afresh. A row begun by ShipToNew has to reach ShipToSave before another
 * customer is shown, or it is dropped.
 */
#include "masters/customer_service.h"

#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/database.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr TCountry kCustomerCountryChina = 0;

TMasterDef CustomerDef() {
  TMasterDef def;
  def.FormName = "frmCustomer";
  def.Caption = "Customer";
  def.TableName = "CUSTOMER.DB";
  def.IdField = "CUST_ID";
  def.NoField = "CUST_NO";
  def.NoteFields = {"CUST_NAME"};
  def.CounterKey = "cust_id";
  def.SortKeyRscName = "CustomerSortKey";
  def.DefaultSortTitles = "Customer No, Customer Name";
  def.DefaultSortFields = "CUST_NO, CUST_NAME";
  def.EmptyNoMessage = "Customer No. can not be empty!";
  def.DeleteQuestion = "Are you sure you want to delete this record?";
  def.TextLimits = {{"REGION", 6}, {"TERM", 20}, {"SHIP_VIA", 20}, {"CLOSE_DATE", 6}, {"CUST_TYPE", 20}};
  return def;
}

bool ShipToRowEditing(const TDataSet& Table) { return Table.State() == dsEdit || Table.State() == dsInsert; }

}  // namespace

// The edit and insert hooks of the ship-to table both lead to the rights check, so a change begun
// directly in a bound control is checked as well as one begun by ShipToNew.
TCustomerService::TCustomerService(TMasterEnv Env) : TPartyService(CustomerDef(), kCustomerTables, std::move(Env)) {
  shipto_ = MakeTable("SHIPTO.DB", true);
  shipto_->SetIndexName("CUST_ID");
  shipto_->BeforeEdit = [this](TDataSet*) { ShipToBeforeEdit(); };
  shipto_->BeforeInsert = [this](TDataSet*) { ShipToBeforeEdit(); };
}

bool TCustomerService::ufUsesClosingDate(TCountry Country) {
  return Country == kCustomerCountryChina || Country == kCountryTaiwan;
}

std::vector<TPartyService::TListDefault> TCustomerService::ListDefaults() const {
  // One flag picks both the field and its settings list, so CLOSE_DATE is not paired with the
  // carrier list.
  const bool closing = ufUsesClosingDate(ProgramSettings().gCountry);
  return {{"TERM", "ArTerm"},
          {"CUST_TYPE", "CustType"},
          {"REGION", "CustRegion"},
          {closing ? "CLOSE_DATE" : "SHIP_VIA", closing ? "CustClosingDate" : "ArShipVia"}};
}

std::vector<std::pair<const char*, std::string>> TCustomerService::DefaultAccounts() const {
  const TProgramSettings& settings = ProgramSettings();
  return {{"AcctAccountsReceivable", settings.gAcctAccountsReceivable},
          {"AcctNotesReceivable", settings.gAcctNotesReceivable}};
}

void TCustomerService::InitNewRecord() {
  TPartyService::InitNewRecord();
  Table().FieldByName("WHHD_ID")->SetAsString(ProgramSettings().gDefaultWarehouse);
}

void TCustomerService::upBeforePost() {
  TPartyService::upBeforePost();
  // The price level's description as the box shows it.
  TCTable& table = Table();
  const std::string level = Trim(table.FieldByName("PRICE_LEVEL")->AsString());
  const std::vector<std::string> codes = RscList("Price_Id");
  const std::vector<std::string> texts = RscList("Price_Desc");
  std::string description;
  // The two lists are matched by position and the shorter one ends the search: with codes 1, 2, 3
  // and two texts, level 3 gets an empty description. A blank level also clears it, even if the
  // code list holds a blank entry.
  for (std::size_t i = 0; i < codes.size() && i < texts.size(); ++i) {
    if (!level.empty() && codes[i] == level) description = texts[i];
  }
  table.FieldByName("PRICE_DESC")->SetAsString(description);
}

Currency TCustomerService::CreditAvailable(const THistoryFigures& Figures) {
  TCTable& table = Table();
  return ufCustomerCreditAvailable(table.FieldByName("CRED_LIMI")->AsCurrency(),
                                   table.FieldByName("CURR_BAL")->AsCurrency(), Figures.OrdersOpen);
}

// Only the first ship-to line decides: when it is blank all four lines are replaced, and when it
// holds text nothing is copied. A stored customer is refused even while being edited, because its
// state is not dsInsert.
bool TCustomerService::CopyBillToShip() {
  TCTable& table = Table();
  if (table.State() != dsInsert || !Trim(table.FieldByName("SHIP_ADD1")->AsString()).empty()) return false;
  if (!ufHasModifyRight(RightsMenuName(), TRightAdd::AlsoAdd)) return false;
  for (const char* line : {"1", "2", "3", "4"}) {
    table.FieldByName(std::string("SHIP_ADD") + line)
        ->SetAsString(table.FieldByName(std::string("BILL_ADD") + line)->AsString());
  }
  return true;
}

// ---- Ship-to rows -------------------------------------------------------------------------------

void TCustomerService::ShipToBeforeEdit() {
  // The state tested is the customer's, not the ship-to row's. The silent EAbort stops the edit or
  // insert before the row changes.
  const bool inserting = Table().State() == dsInsert;
  if (!ufHasModifyRight(RightsMenuName(), inserting ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) throw EAbort();
}

bool TCustomerService::ShipToModified() {
  return shipto_->Active() && ShipToRowEditing(*shipto_) && shipto_->Modified();
}

bool TCustomerService::ShipToNew() {
  TCTable& table = Table();
  if (!table.Active()) return false;
  // A delivery address belongs to a stored customer: a new one is saved first.
  if (table.State() == dsInsert || table.IsEmpty()) {
    Tell("Please save the customer first.");
    return false;
  }
  if (!ufHasModifyRight(RightsMenuName(), TRightAdd::AlsoAdd)) return false;
  if (!shipto_->Active()) upRecordShown();
  try {
    // Append runs the BeforeInsert hook, whose refusal arrives as EAbort and is turned into a
    // plain false.
    shipto_->Append();
  } catch (const EAbort&) {
    return false;
  }
  shipto_->FieldByName("SHIPTO_ID")->SetAsString(NextKey("SHIPTO_ID"));
  shipto_->FieldByName("CUST_ID")->SetAsString(table.FieldByName("CUST_ID")->AsString());
  return true;
}

void TCustomerService::ShipToAudit(TAuditKind Kind) {
  if (!env_.Audit) return;
  env_.Audit(T(def_.Caption), T(ufAuditKindText(Kind)), "shipto.DB", shipto_->FieldByName("SHIPTO_ID")->AsString(),
             shipto_->FieldByName("SHIPTO_NO")->AsString(), shipto_->FieldByName("SHIPTO_DESC")->AsString());
}

// Returns true as well when nothing is pending, so a caller may use it without asking first. A
// failed write drops the pending row and passes the exception on.
bool TCustomerService::ShipToSave() {
  if (!shipto_->Active() || !ShipToRowEditing(*shipto_)) return true;
  // Read before Post, which takes the row out of its insert or edit state.
  const TAuditKind kind = shipto_->State() == dsInsert ? TAuditKind::Add : TAuditKind::Edit;
  try {
    TDatabaseTransaction transaction(*shipto_->Database());
    shipto_->Post();
    transaction.Commit();
  } catch (...) {
    shipto_->CancelUpdates();
    throw;
  }
  // The audit row and the fresh read follow only after the commit, so a failed save leaves no
  // audit row.
  shipto_->CommitUpdates();
  ShipToAudit(kind);
  ShowShipTo(shipto_->FieldByName("SHIPTO_ID")->AsString());
  return true;
}

bool TCustomerService::ShipToDelete() {
  if (!shipto_->Active() || shipto_->IsEmpty()) return false;
  // A row not yet stored is simply cancelled, with no question, and the answer is false because
  // nothing was deleted.
  if (shipto_->State() == dsInsert) {
    ShipToCancel();
    return false;
  }
  if (!ufHasDeleteRight(RightsMenuName())) {
    Tell("You do not have the access right to delete.");
    return false;
  }
  if (!Ask("Are you sure you want to Delete this Record ?")) return false;
  if (shipto_->State() == dsEdit) shipto_->Cancel();
  ShipToAudit(TAuditKind::Delete);
  try {
    TDatabaseTransaction transaction(*shipto_->Database());
    shipto_->Delete();
    transaction.Commit();
  } catch (...) {
    shipto_->CancelUpdates();
    throw;
  }
  shipto_->CommitUpdates();
  ShowShipTo("");
  return true;
}

void TCustomerService::ShipToCancel() {
  if (!shipto_->Active()) return;
  // The key is kept because cancelling may move the cursor; a row that was never stored is not
  // found again.
  const std::string id = shipto_->IsEmpty() ? "" : shipto_->FieldByName("SHIPTO_ID")->AsString();
  shipto_->CancelUpdates();
  if (!id.empty()) shipto_->Locate("SHIPTO_ID", Variant(id), {});
}

// ---- The customer's delete and record change ----------------------------------------------------

void TCustomerService::upDeleteDependants() {
  // The delivery addresses go with their customer, in the delete's transaction.
  const std::string id = Table().FieldByName("CUST_ID")->AsString();
  // A table of its own leaves the range and position of shipto_ alone.
  TCTable rows(nullptr);
  rows.SetDatabaseName(Table().DatabaseName());
  rows.SetTableName("SHIPTO.DB");
  rows.SetIndexName("CUST_ID");
  rows.Open();
  rows.SetRange({Variant(id)}, {Variant(id)});
  // The keys are collected first because deleting while stepping through the range would move the
  // cursor under the loop.
  std::vector<std::string> keys;
  for (rows.First(); !rows.Eof(); rows.Next()) keys.push_back(rows.FieldByName("SHIPTO_ID")->AsString());
  rows.CancelRange();
  for (const std::string& key : keys) {
    if (rows.Locate("SHIPTO_ID", Variant(key), {})) rows.Delete();
  }
  rows.Close();
}

// With the id forgotten, the next customer shown counts as a change in upRecordShown, which then
// cancels leftover updates.
void TCustomerService::upAfterDelete() { shipToId_.clear(); }

void TCustomerService::upRecordShown() {
  const std::string id = ShownId();
  if (!shipto_->Active()) shipto_->Open();
  // A ship-to row still being typed for the customer left behind is dropped.
  if (ShipToRowEditing(*shipto_) || id != shipToId_) shipto_->CancelUpdates();
  // Set before ShowShipTo, which takes its range from it.
  shipToId_ = id;
  ShowShipTo("");
}

void TCustomerService::ShowShipTo(const std::string& ShipToId) {
  // Read afresh: a range equal to the last one would keep the rows read then.
  shipto_->CancelRange();
  shipto_->Refresh();
  shipto_->SetRange({Variant(shipToId_)}, {Variant(shipToId_)});
  if (!ShipToId.empty()) shipto_->Locate("SHIPTO_ID", Variant(ShipToId), {});
}

}  // namespace norvik
