/*
 * Turns the plain structs of a test into raw table rows: every document, adjustment, build,
 * journal line, budget and party ends up in Row, which appends one record through a table
 * component. No amounts are computed or checked beyond a few defaults, so a test gets the figures
 * it gives. Ids left empty are numbered from counters that run on across calls, with one sequence
 * shared by document lines, build components and journal lines. A header is posted before its
 * lines, and both carry the same header id.
 */
#include "support/document_rows_writer.h"

#include <cstdio>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "support/company_tables.h"

namespace norvik::test {

namespace {

// Table and field names of one document kind, with the differences between the line tables.
// Customer chooses between the CUST_ and VEND_ fields for the party.
struct TKindTables {
  const char* Header;
  const char* Line;
  const char* HeaderId;
  const char* LineId;
  const char* No;
  const char* Date;
  bool Customer;
  bool LineRates;  // the line table carries CUR_ID, RATE_FR and RATE_TO
  bool LineCost;   // the line table carries UNIT_COST
};

// The value of Kind is used directly as the index, without a range check, so the rows must stand
// in the order of TDocKind's values. A kind inserted in the enum needs its row at the same
// position, or the later kinds write to the wrong tables.
const TKindTables& Tables(TDocKind Kind) {
  static const TKindTables kinds[] = {
      {"INVOHD.DB", "INVODT.DB", "INVOHD_ID", "INVODT_ID", "INVO_NO", "INVO_DATE", true, true, true},
      {"RECEHD.DB", "RECEDT.DB", "RECEHD_ID", "RECEDT_ID", "RECE_NO", "RECE_DATE", false, true, false},
      {"SOHD.DB", "SODT.DB", "SOHD_ID", "SODT_ID", "SO_NO", "SO_DATE", true, false, true},
      {"POHD.DB", "PODT.DB", "POHD_ID", "PODT_ID", "PO_NO", "PO_DATE", false, true, false},
      {"SOHDLB.DB", "SODTLB.DB", "SOHD_ID", "SODT_ID", "SO_NO", "SO_DATE", true, false, true},
      {"INVOHDLB.DB", "INVODTLB.DB", "INVOHD_ID", "INVODT_ID", "INVO_NO", "INVO_DATE", true, true, true},
      {"POHDLB.DB", "PODTLB.DB", "POHD_ID", "PODT_ID", "PO_NO", "PO_DATE", false, true, false},
      {"RECEHDLB.DB", "RECEDTLB.DB", "RECEHD_ID", "RECEDT_ID", "RECE_NO", "RECE_DATE", false, true, false},
  };
  return kinds[static_cast<int>(Kind)];
}

// A date of 0 means "not given": the field is set from an empty Variant instead of the calendar
// day that day number 0 stands for.
Variant DateValue(TDateTime Date) { return Date != 0 ? Variant::FromDate(Date) : Variant(); }

// Extra goes behind the standard values, and Row sets fields in list order, so a field named in
// both ends with the caller's value.
void Append(TExtraFields& Values, const TExtraFields& Extra) { Values.insert(Values.end(), Extra.begin(), Extra.end()); }

}  // namespace

// Opens and closes its own table for each row, so the row is posted before the next one starts and
// a reader opening the table afterwards finds it. Field names must exist in Table, as each is
// looked up by name.
void TDocumentRowsWriter::Row(const std::string& Table, const TExtraFields& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

// The counter is raised before use, so the first 'D' id is D00001 and the twelfth D00012. Ids have
// six characters up to 99999. An id supplied by the caller does not advance the counter, so it
// should not look like one that will be generated.
std::string TDocumentRowsWriter::NextId(char Prefix, int& Counter) {
  char id[8];
  std::snprintf(id, sizeof id, "%c%05d", Prefix, ++Counter);
  return id;
}

// Writes the header and then its lines, storing generated ids back into Doc so that the test can
// refer to them later. Passing the same Doc again therefore reuses those ids instead of drawing
// new ones.
std::string TDocumentRowsWriter::Document(TDocKind Kind, TDocRowSet& Doc) {
  const TKindTables& t = Tables(Kind);
  if (Doc.Id.empty()) Doc.Id = NextId('D', headers_);
  const char* partyId = t.Customer ? "CUST_ID" : "VEND_ID";
  // A Total left at zero takes the subtotal: SubTotal 100 with no Total gives TOTAL 100, while
  // Total 105 is kept as 105. A document that really totals zero against a nonzero subtotal has to
  // set TOTAL through Extra.
  TExtraFields header = {{t.HeaderId, Variant(Doc.Id)},
                         {t.No, Variant(Doc.No)},
                         {"TRAN_TYPE", Variant(Doc.TranType)},
                         {t.Date, DateValue(Doc.Date)},
                         {"TRAN_DATE", DateValue(Doc.Date)},
                         {partyId, Variant(Doc.PartyId)},
                         {t.Customer ? "CUST_NAME" : "VEND_NAME", Variant(Doc.PartyName)},
                         {"SUBTOTAL", Variant(Doc.SubTotal)},
                         {"TOTAL", Variant(Doc.Total == Currency() ? Doc.SubTotal : Doc.Total)}};
  // Zero cost, empty sales rep and empty region leave their fields untouched in the new row,
  // rather than storing a zero or an empty text.
  if (Doc.TotalCost != 0) header.push_back({"TOTAL_COST", Variant(Doc.TotalCost)});
  if (!Doc.SaleId.empty()) header.push_back({"SALE_ID", Variant(Doc.SaleId)});
  if (!Doc.Region.empty()) header.push_back({"REGION", Variant(Doc.Region)});
  Append(header, Doc.Extra);
  Row(t.Header, header);
  for (TDocLineRow& line : Doc.Lines) {
    if (line.Id.empty()) line.Id = NextId('L', lines_);
    TExtraFields values = {{t.HeaderId, Variant(Doc.Id)},
                           {t.LineId, Variant(line.Id)},
                           {t.No, Variant(Doc.No)},
                           {t.Date, DateValue(Doc.Date)},
                           {"TRAN_TYPE", Variant(Doc.TranType)},
                           {"TRAN_DATE", DateValue(Doc.Date)},
                           {partyId, Variant(Doc.PartyId)},
                           {"INVENT_ID", Variant(line.InventId)},
                           {"PART_NO", Variant(line.PartNo)},
                           {"PART_DESC", Variant(line.PartDesc)},
                           {"PART_TYPE", Variant(line.PartType)},
                           {"QTY", Variant(line.Qty)},
                           {"UNIT_PRICE", Variant(line.UnitPrice)},
                           {"EXT_PRICE", Variant(line.ExtPrice)},
                           {"WHHD_ID", Variant(line.WhhdId)},
                           {"WH_NO", Variant(line.WhNo)}};
    // A cost given on a purchase-side line is dropped, because LineCost is false for those kinds.
    if (t.LineCost && line.UnitCost != 0) values.push_back({"UNIT_COST", Variant(line.UnitCost)});
    // CUR_ID depends only on the line naming a currency; the rates also need LineRates. A sales
    // order line with CurId set thus gets CUR_ID but no RATE_FR or RATE_TO.
    if (!line.CurId.empty()) {
      values.push_back({"CUR_ID", Variant(line.CurId)});
      if (t.LineRates) {
        values.push_back({"RATE_FR", Variant(line.RateFr)});
        values.push_back({"RATE_TO", Variant(line.RateTo)});
      }
    }
    Append(values, line.Extra);
    Row(t.Line, values);
  }
  return Doc.Id;
}

// Adj is not changed, so a generated id is known only from the return value. TRAN_DATE falls back
// to the adjustment date when no TranDate is given.
std::string TDocumentRowsWriter::Adjustment(const TAdjustmentRow& Adj) {
  const std::string id = Adj.Id.empty() ? NextId('A', others_) : Adj.Id;
  TExtraFields values = {{"ADJ_ID", Variant(id)},
                         {"TRAN_TYPE", Variant(Adj.TranType)},
                         {"ADJ_DATE", DateValue(Adj.AdjDate)},
                         {"TRAN_DATE", DateValue(Adj.TranDate != 0 ? Adj.TranDate : Adj.AdjDate)},
                         {"INVENT_ID", Variant(Adj.InventId)},
                         {"PART_NO", Variant(Adj.PartNo)},
                         {"WHHD_ID", Variant(Adj.WhhdId)},
                         {"WH_NO", Variant(Adj.WhNo)},
                         {"QTY_ADJ", Variant(Adj.Qty)},
                         {"PART_COST", Variant(Adj.PartCost)}};
  // The destination number decides whether both destination fields are written; a ToWhhdId without
  // a ToWhNo is ignored.
  if (!Adj.ToWhNo.empty()) {
    values.push_back({"TO_WHHD_ID", Variant(Adj.ToWhhdId)});
    values.push_back({"TO_WH_NO", Variant(Adj.ToWhNo)});
  }
  Row("ADJUST.DB", values);
  return id;
}

// Draws from the same 'A' sequence as Adjustment, so generated ids never repeat between the two:
// an adjustment A00001 is followed by a build A00002.
std::string TDocumentRowsWriter::Build(const TBuildRow& BuildRow) {
  const std::string id = BuildRow.Id.empty() ? NextId('A', others_) : BuildRow.Id;
  Row("BUILDHD.DB", {{"BUILDHD_ID", Variant(id)},
                     {"TRAN_TYPE", Variant(BuildRow.TranType)},
                     {"DATE", DateValue(BuildRow.Date)},
                     {"TRAN_DATE", DateValue(BuildRow.Date)},
                     {"INVENT_ID", Variant(BuildRow.InventId)},
                     {"PART_NO", Variant(BuildRow.PartNo)},
                     {"WHHD_ID", Variant(BuildRow.WhhdId)},
                     {"WH_NO", Variant(BuildRow.WhNo)},
                     {"QTY_BUILD", Variant(BuildRow.QtyBuild)},
                     {"PART_COST", Variant(BuildRow.PartCost)}});
  // Components take the warehouse, date and type of the build itself, and their ids are always
  // generated. QTY_REQ is stored as given, not multiplied by the quantity built.
  for (const TBuildComponentRow& component : BuildRow.Components) {
    Row("BUILDDT.DB", {{"BUILDDT_ID", Variant(NextId('L', lines_))},
                       {"BUILDHD_ID", Variant(id)},
                       {"TRAN_TYPE", Variant(BuildRow.TranType)},
                       {"DATE", DateValue(BuildRow.Date)},
                       {"INVENT_ID", Variant(component.InventId)},
                       {"PART_NO", Variant(component.PartNo)},
                       {"WHHD_ID", Variant(BuildRow.WhhdId)},
                       {"WH_NO", Variant(BuildRow.WhNo)},
                       {"QTY_REQ", Variant(component.QtyReq)}});
  }
  return id;
}

// Writes one side of an entry, with no journal header and no balance check. A balanced entry of
// 60.00 takes two calls, one with Debit 60.00 and one with Credit 60.00.
void TDocumentRowsWriter::JournalLine(const std::string& AcctNo, TDateTime Date, Currency Debit, Currency Credit) {
  Row("JOURDT.DB", {{"JourDt_Id", Variant(NextId('L', lines_))},
                    {"Acct_No", Variant(AcctNo)},
                    {"Jour_Date", DateValue(Date)},
                    {"Tran_Date", DateValue(Date)},
                    {"Debit_Amt", Variant(Debit)},
                    {"Credit_Amt", Variant(Credit)}});
}

// Appends a row for one account and month; it does not look for an earlier row to replace.
void TDocumentRowsWriter::Budget(const std::string& AcctNo, int Year, int Month, Currency Amount) {
  Row("BUDGET.DB", {{"ACCT_NO", Variant(AcctNo)},
                    {"YEAR", Variant(Year)},
                    {"MONTH", Variant(Month)},
                    {"BUDGET", Variant(Amount)}});
}

// The id is the caller's and is not generated when empty. It has to match the PartyId of the
// documents meant for this customer.
void TDocumentRowsWriter::Customer(const std::string& Id, const std::string& No, const std::string& Name,
                                   const TExtraFields& Extra) {
  TExtraFields values = {{"CUST_ID", Variant(Id)}, {"CUST_NO", Variant(No)}, {"CUST_NAME", Variant(Name)}};
  Append(values, Extra);
  Row("CUSTOMER.DB", values);
}

void TDocumentRowsWriter::Vendor(const std::string& Id, const std::string& No, const std::string& Name,
                                 const TExtraFields& Extra) {
  TExtraFields values = {{"VEND_ID", Variant(Id)}, {"VEND_NO", Variant(No)}, {"VEND_NAME", Variant(Name)}};
  Append(values, Extra);
  Row("VENDOR.DB", values);
}

// Region is stored even when empty, unlike the region of a document header.
void TDocumentRowsWriter::SalesRep(const std::string& Id, const std::string& No, const std::string& Name,
                                   const std::string& Region) {
  Row("SALESMAN.DB",
      {{"SALE_ID", Variant(Id)}, {"SALE_NO", Variant(No)}, {"SALE_NAME", Variant(Name)}, {"REGION", Variant(Region)}});
}

}  // namespace norvik::test
