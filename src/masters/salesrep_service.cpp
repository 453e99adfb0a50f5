/*
 * Defines the sales rep master and totals a rep's documents. ufRepFigures runs AddDocuments once
 * over the sales headers and once over the receiving headers, and both passes add into the same
 * TRepFigures. The service calls it for the record shown, and otherwise fills in a new rep's
 * defaults and rounds the commission rate before posting.
 */
#include "masters/salesrep_service.h"

#include "common/money.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

TMasterDef SalesRepDef() {
  TMasterDef def;
  def.FormName = "frmSalesMan";
  def.Caption = "Sales Rep";
  def.TableName = "SALESMAN.DB";
  def.IdField = "SALE_ID";
  def.NoField = "SALE_NO";
  def.NoteFields = {"SALE_NAME"};
  def.CounterKey = "sale_id";
  def.SortKeyRscName = "SalesManSortKey";
  def.DefaultSortTitles = "ID, Name";
  def.DefaultSortFields = "SALE_NO, SALE_NAME";
  def.EmptyNoMessage = "ID No. can not be empty!";
  def.DeleteQuestion = "Are you sure you want to Delete this Record ?";
  // InitNewRecord cuts the default region to this same length; the two must change together.
  def.TextLimits = {{"REGION", 6}};
  return def;
}

// Adds the documents of one rep in one header table: every row whose rep
// field holds the rep, in whatever order the table keeps them, counted by
// its date against this year and this month.
void AddDocuments(const char* TableName, const char* RepField, const char* DateField, std::string_view RepId,
                  TDateTime Today, bool Sales, TRepFigures& Figures) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(TableName);
  if (!table.Exists()) return;
  table.SetFilter(std::string("(") + RepField + " = " + ufFilterQuote(RepId) + ")");
  table.SetFiltered(true);
  table.Open();
  int year = 0, month = 0, day = 0;
  DecodeDate(Today, year, month, day);
  for (table.First(); !table.Eof(); table.Next()) {
    // Whatever the filter lets through, a row counts only when its rep field equals RepId exactly.
    if (table.FieldByName(RepField)->AsString() != RepId) continue;
    const TField* date = table.FieldByName(DateField);
    // Without a date the document belongs to no period.
    if (date->IsNull()) continue;
    int docYear = 0, docMonth = 0, docDay = 0;
    DecodeDate(date->AsDateTime(), docYear, docMonth, docDay);
    // The year is settled here, so the month test below cannot take March of last year for this
    // March. The loop goes on instead of stopping, because rows of this year may still follow in
    // an unsorted table.
    if (docYear != year) continue;
    const Currency subtotal = table.FieldByName("SUBTOTAL")->AsCurrency();
    // In the home currency; a rate that cannot divide counts at 1.
    const Currency amount = ufConvertMoney(subtotal, table.FieldByName("RATE_FR")->AsFloat(),
                                           table.FieldByName("RATE_TO")->AsFloat(), 4);
    // The sign is read from the subtotal before conversion, and the amount is added with its sign.
    // At a rate of 1, subtotals of 100 and -30 leave Sales at 100 and SalesReturn at -30, so the
    // net is their sum, not their difference.
    const bool positive = subtotal > Currency();
    auto add = [&](TRepPeriod& Period) {
      if (Sales) {
        (positive ? Period.Sales : Period.SalesReturn) += amount;
      } else {
        (positive ? Period.Purchase : Period.PurchaseReturn) += amount;
      }
    };
    // With Today 15 March, a document of 2 March goes into both periods and one of 10 February
    // into Ytd alone.
    add(Figures.Ytd);
    if (docMonth == month) add(Figures.Mtd);
  }
  table.Close();
}

}  // namespace

TRepFigures ufRepFigures(std::string_view SaleId, TDateTime Today) {
  TRepFigures figures;
  if (SaleId.empty()) return figures;
  // Each pass touches its own pair of totals, sales or purchases, so their order does not matter.
  AddDocuments("INVOHD.DB", "SALE_ID", "INVO_DATE", SaleId, Today, true, figures);
  AddDocuments("RECEHD.DB", "PURC_ID", "RECE_DATE", SaleId, Today, false, figures);
  return figures;
}

TSalesRepService::TSalesRepService(TMasterEnv Env) : TMasterService(SalesRepDef(), std::move(Env)) {}

std::vector<std::string> TSalesRepService::ufRegions() {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (!rsc.Exists()) return {};
  std::vector<std::string> regions;
  // Entries that are blank after trimming are dropped, so the first region is a usable default for
  // InitNewRecord.
  for (const std::string& item : CommaListItems(ufGetRsc(rsc, "SalesManRegion", "RscMemo"))) {
    const std::string region = Trim(item);
    if (!region.empty()) regions.push_back(region);
  }
  rsc.Close();
  return regions;
}

TRepFigures TSalesRepService::Figures(TDateTime Today) {
  TCTable& reps = Table();
  // The state is tested before SALE_ID is read, so a rep still being added gets zeros.
  if (!reps.Active() || reps.IsEmpty() || reps.State() == dsInsert) return {};
  return ufRepFigures(reps.FieldByName("SALE_ID")->AsString(), Today);
}

void TSalesRepService::InitNewRecord() {
  TMasterService::InitNewRecord();
  TCTable& reps = Table();
  const std::vector<std::string> regions = ufRegions();
  // "Northwest" is stored as "Northw". With no regions in the list, the field keeps what the base
  // gave it.
  if (!regions.empty()) reps.FieldByName("REGION")->SetAsString(regions.front().substr(0, 6));
  reps.FieldByName("TRAN_DATE")->SetAsDateTime(Now());
  reps.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
}

void TSalesRepService::upBeforePost() {
  // The commission rate is kept to 2 decimals, as it is shown.
  TField* rate = Table().FieldByName("COMM_RATE");
  // A null rate stays null. Halves go away from zero: 5.125 becomes 5.13 and -5.125 becomes -5.13.
  if (!rate->IsNull()) {
    rate->SetAsFloat(
        RoundCurrency(Currency::FromDouble(rate->AsFloat()), 2, TRoundingMode::HalfAwayFromZero).ToDouble());
  }
}

}  // namespace norvik
