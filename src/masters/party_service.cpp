/*
 * Adds to the master-file base the rules shared by customers and vendors, taking table and field
 * names from side_ so that the same code serves both. The currency rule works through hooks:
 * opening the table puts a check on the CUR_ID field, and validating that field runs it. Cancel
 * and that check share undoing_. Derived classes supply lists, accounts and a message through
 * virtual functions, which InitNewRecord and ufDeleteRefusal call.
 */
#include "masters/party_service.h"

#include <cmath>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// A row of the company table with the party's id and a posting flag of "0"
// or "2". The cursor lives for the call only.
bool HasPendingRow(const char* TableName, const char* IdField, const std::string& Id) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(TableName);
  if (!table.Exists()) return false;
  table.Open();
  bool found = false;
  for (const char* flag : {"0", "2"}) {
    // Id and flag must match in the same row. Once a row is found, the || skips the search for the
    // second flag.
    found = found || table.Locate(std::string(IdField) + ";POST_FLAG",
                                  VarArrayOf({Variant(Id), Variant(std::string(flag))}), {});
  }
  table.Close();
  return found;
}

}  // namespace

// side_ is a reference, not a copy, so the tables passed in must outlive the service.
TPartyService::TPartyService(TMasterDef Def, const TPartyTables& Side, TMasterEnv Env)
    : TMasterService(std::move(Def), std::move(Env)), side_(Side) {
  // The fields are made anew with every opening: the base's guards first.
  auto opened = Table().AfterOpen;
  // Setting AfterOpen replaces the handler already there, so that one is kept in the lambda and
  // called from it.
  Table().AfterOpen = [this, opened](TDataSet* DataSet) {
    if (opened) opened(DataSet);
    GuardCurrency();
  };
}

std::vector<std::string> TPartyService::RscList(const std::string& RscName) {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  std::vector<std::string> items;
  if (!rsc.Exists()) return items;
  for (const std::string& item : CommaListItems(ufGetRsc(rsc, RscName, "RscMemo"))) {
    const std::string trimmed = Trim(item);
    if (!trimmed.empty()) items.push_back(trimmed);
  }
  rsc.Close();
  return items;
}

std::string TPartyService::ShownId() {
  TCTable& table = Table();
  if (!table.Active() || table.IsEmpty()) return "";
  // A record still being added counts as none shown, so History returns zero figures for it.
  if (table.State() == dsInsert) return "";
  return table.FieldByName(side_.IdField)->AsString();
}

bool TPartyService::ufHasPendingTransactions(const std::string& Id) {
  if (Id.empty()) return false;
  for (const char* table : {side_.Documents, side_.Payments, side_.Batches}) {
    if (HasPendingRow(table, side_.IdField, Id)) return true;
  }
  return false;
}

bool TPartyService::ufHasTransactions(const std::string& Id) {
  if (Id.empty()) return false;
  for (const char* table : {side_.Documents, side_.Payments, side_.Batches}) {
    if (ufTransactionExist(table, side_.IdField, Id)) return true;
  }
  return false;
}

bool TPartyService::ufCurrencyChangeAllowed() {
  TCTable& table = Table();
  if (!table.Active() || table.State() == dsInsert || table.IsEmpty()) return true;
  // A balance of either sign settles the matter before the transaction tables have to be searched.
  if (table.FieldByName("CURR_BAL")->AsCurrency() != Currency()) return false;
  return !ufHasTransactions(table.FieldByName(side_.IdField)->AsString());
}

void TPartyService::GuardCurrency() {
  TField* field = Table().FindField("CUR_ID");
  if (field == nullptr) return;
  field->OnValidate = [this](TField*) {
    // Documents and payments carry the party's currency: it stays with them.
    if (!undoing_ && Table().State() == dsEdit && !ufCurrencyChangeAllowed()) {
      Tell("Can not change, because transaction exist!");
      throw EAbort();
    }
  };
}

void TPartyService::Cancel() {
  // Undoing puts the stored values back through the fields: no guard refuses them.
  undoing_ = true;
  // The destructor clears the flag even when the base Cancel throws; otherwise the currency check
  // would stay off for later edits.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{undoing_};
  TMasterService::Cancel();
}

THistoryFigures TPartyService::History(TDateTime Today) { return ufPartyHistory(side_, ShownId(), Today); }

TAgingFigures TPartyService::Aging(TDateTime Today, TCountry Country) {
  return ufPartyAging(side_, ShownId(), Today, Country);
}

bool TPartyService::ClearNote() {
  TCTable& table = Table();
  if (!table.Active() || table.IsEmpty()) return false;
  if (!Ask("Are you sure to delete all the Note ?")) return false;
  // The question comes first, so a "no" leaves the record out of edit mode. If Edit is aborted,
  // the note is not touched.
  try {
    table.Edit();
  } catch (const EAbort&) {
    return false;
  }
  table.FieldByName("NOTE")->SetAsString("");
  return true;
}

void TPartyService::InitNewRecord() {
  TMasterService::InitNewRecord();
  TCTable& table = Table();
  const TProgramSettings& settings = ProgramSettings();
  // The clock is read once, so both dates agree even when the record is begun around midnight.
  const TDateTime now = Now();
  table.FieldByName("CREA_DATE")->SetAsDateTime(DateOf(now));
  table.FieldByName("TRAN_DATE")->SetAsDateTime(DateOf(now));
  table.FieldByName("CURR_BAL")->SetAsCurrency(Currency());
  table.FieldByName("USER_ID")->SetAsString(settings.gUserId);
  table.FieldByName("INACTIVE")->SetAsBoolean(false);
  if (settings.gMultipleCurrency) table.FieldByName("CUR_ID")->SetAsString(settings.gHomeCurrency);
  for (const TListDefault& list : ListDefaults()) {
    const std::vector<std::string> items = RscList(list.RscName);
    // A missing or empty list leaves the field as the base set it.
    if (!items.empty()) table.FieldByName(list.Field)->SetAsString(items.front());
  }
  for (const auto& [field, account] : DefaultAccounts()) table.FieldByName(field)->SetAsString(account);
}

std::string TPartyService::ufDeleteRefusal() {
  TCTable& table = Table();
  // The balance is tested first, so its message wins when pending rows exist too. An empty result
  // lets the delete go on. Posted rows alone do not refuse it, although they do block a change of
  // currency.
  if (table.FieldByName("CURR_BAL")->AsCurrency() != Currency()) return T(OpenBalanceMessage());
  if (ufHasPendingTransactions(table.FieldByName(side_.IdField)->AsString())) {
    return T("Cannot delete this record, because pending transaction exist");
  }
  return "";
}

void TPartyService::upBeforePost() {
  // The discount is kept as the two decimals it is shown with.
  TField* discount = Table().FieldByName("DISC_RATE");
  // 7.126 becomes 712.6, then 713, then 7.13. A null rate stays null rather than turning into 0.
  if (!discount->IsNull()) discount->SetAsFloat(std::round(discount->AsFloat() * 100) / 100);
}

}  // namespace norvik
