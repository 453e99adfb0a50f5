/*
 * Fits the shared party rules to vendors. The constructor hands TPartyService the vendor
 * definition and kVendorTables, and the overrides supply the lists and accounts that the base
 * reads while it fills a new record.
 */
#include "masters/vendor_service.h"

#include "common/program_settings.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

TMasterDef VendorDef() {
  TMasterDef def;
  def.FormName = "frmVendor";
  def.Caption = "Vendor";
  def.TableName = "VENDOR.DB";
  def.IdField = "VEND_ID";
  def.NoField = "VEND_NO";
  def.NoteFields = {"VEND_NAME"};
  def.CounterKey = "vend_id";
  def.SortKeyRscName = "VendorSortKey";
  def.DefaultSortTitles = "Vendor No, Vendor Name";
  def.DefaultSortFields = "VEND_NO, VEND_NAME";
  def.EmptyNoMessage = "Vendor No. can not be empty!";
  def.DeleteQuestion = "Are you sure you want to Delete this Record ?";
  def.TextLimits = {{"VEND_TYPE", 10}, {"TERM", 20}};
  return def;
}

}  // namespace

TVendorService::TVendorService(TMasterEnv Env) : TPartyService(VendorDef(), kVendorTables, std::move(Env)) {}

std::vector<TPartyService::TListDefault> TVendorService::ListDefaults() const {
  // Each pair is a field and the settings list whose first item fills it; the fields are the ones
  // with a text limit in VendorDef.
  return {{"TERM", "ApTerm"}, {"VEND_TYPE", "VendType"}};
}

std::vector<std::pair<const char*, std::string>> TVendorService::DefaultAccounts() const {
  const TProgramSettings& settings = ProgramSettings();
  return {{"AcctAccountsPayable", settings.gAcctAccountsPayable}, {"AcctNotesPayable", settings.gAcctNotesPayable}};
}

void TVendorService::InitNewRecord() {
  // The base runs first, so the value set below is the one that stays.
  TPartyService::InitNewRecord();
  Table().FieldByName("A1099_TYPE")->SetAsString("0");
}

std::optional<Currency> TVendorService::CreditAvailable() {
  TCTable& table = Table();
  // No record and no limit both give none, so a caller cannot tell them apart.
  if (!table.Active() || table.IsEmpty()) return std::nullopt;
  return ufVendorCreditAvailable(table.FieldByName("CRED_LIMI")->AsCurrency(),
                                 table.FieldByName("CURR_BAL")->AsCurrency());
}

}  // namespace norvik
