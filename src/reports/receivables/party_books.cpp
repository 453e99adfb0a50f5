/*
 * Reads the documents, payments and application lines of a customer or vendor into plain structs.
 * A TPartyBooks opens its three tables once and keeps them; each read sets an index range on one
 * of them, copies the rows and lifts the range again. ufPartyTables supplies the names that differ
 * between the two sides, while field names common to both are written out in the readers. The
 * reads share the cursor of the open table, so a visitor must not start another read on the same
 * one.
 */
#include "reports/receivables/party_books.h"

#include <cmath>

#include "engine/query/dataset/program_table.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// The values are matched to the fields of TPartyTables by position, so both lists must keep the
// same order.
constexpr TPartyTables kCustomerTables = {"CUSTOMER.DB", "CUST_ID",    "CUST_NO",   "CUST_NAME",
                                          "CUST_PHON1",  "CUST_CONT1", "byCust_Name", "INVOHD.DB",
                                          "INVOHD_ID",   "INVO_DATE",  "ARPHD.DB",  "ARPHD_ID",
                                          "ARPDT.DB"};
constexpr TPartyTables kVendorTables = {"VENDOR.DB", "VEND_ID",    "VEND_NO",     "VEND_NAME",
                                        "VEND_PHON1", "VEND_CONT1", "byVend_Name", "RECEHD.DB",
                                        "RECEHD_ID", "RECE_DATE",  "APPHD.DB",    "APPHD_ID",
                                        "APPDT.DB"};

// The table has no owner component; the returned pointer alone keeps it alive and frees it.
std::unique_ptr<TCTable> OpenTable(const char* Name) {
  auto table = std::make_unique<TCTable>(nullptr);
  table->SetDatabaseName(kCompanyDatabase);
  table->SetTableName(Name);
  table->Open();
  return table;
}

// Walks the rows of Table whose index field Index equals Key.
template <class Visit>
void ForEachRow(TCTable& Table, const char* Index, std::string_view Key, Visit visit) {
  // The applications table is read by party, by document and by payment, so the index left by the
  // last read may be another one.
  if (Table.IndexName() != Index) Table.SetIndexName(Index);
  const Variant key{std::string(Key)};
  // The same key at both ends leaves just the rows equal to it. With no such row the loop does not
  // run and the caller gets an empty list.
  Table.SetRange({key}, {key});
  for (Table.First(); !Table.Eof(); Table.Next()) visit(Table);
  // Lifted after each walk, so the next read does not start inside an old range.
  Table.CancelRange();
}

Currency Money(TCTable& Table, const char* Field) { return Table.FieldByName(Field)->AsCurrency(); }
std::string Text(TCTable& Table, const char* Field) { return Table.FieldByName(Field)->AsString(); }
TDateTime Day(TCTable& Table, const char* Field) {
  TField* field = Table.FieldByName(Field);
  // A missing date becomes 0, which lies before an ordinary from-date, so an undated document
  // counts towards the previous balance.
  return field->IsNull() ? 0 : field->AsDateTime();
}

}  // namespace

const TPartyTables& ufPartyTables(TPartyKind Kind) {
  return Kind == TPartyKind::Customer ? kCustomerTables : kVendorTables;
}

// The fraction of a TDateTime is its time of day: 45000.75 becomes 45000, and an entry made late
// on the to-date still falls on that day.
TDateTime ufWholeDay(TDateTime Date) { return std::floor(Date); }

TPartyBooks::TPartyBooks(TPartyKind Kind) : kind_(Kind) {
  const TPartyTables& tables = ufPartyTables(Kind);
  documents_ = OpenTable(tables.Documents);
  payments_ = OpenTable(tables.Payments);
  applications_ = OpenTable(tables.Applications);
}

// Defined here, where TCTable is a complete type, as the owning pointers need it to delete the
// tables.
TPartyBooks::~TPartyBooks() = default;

std::vector<TPartyDocument> TPartyBooks::Documents(std::string_view PartyId) {
  const TPartyTables& tables = ufPartyTables(kind_);
  const bool customer = kind_ == TPartyKind::Customer;
  std::vector<TPartyDocument> rows;
  // The id field's name also serves as the name of the index to search, so the table needs an
  // index called the same.
  ForEachRow(*documents_, tables.IdField, PartyId, [&](TCTable& t) {
    TPartyDocument row;
    row.Id = Text(t, tables.DocIdField);
    row.InvoNo = Text(t, "INVO_NO");
    row.TranType = Text(t, "TRAN_TYPE");
    row.PartyName = Text(t, tables.NameField);
    row.Date = Day(t, tables.DocDateField);
    row.Total = Money(t, "TOTAL");
    row.Subtotal = Money(t, "SUBTOTAL");
    row.Discount = Money(t, "DISC_AMT");
    // Read on the customer side only; a vendor document keeps the default amount in Charges.
    if (customer) row.Charges = Money(t, "CHAR_AMT");
    row.Tax = Money(t, "TAX_TOTAL");
    row.Balance = Money(t, "BALANCE");
    rows.push_back(std::move(row));
  });
  return rows;
}

std::vector<TPartyPayment> TPartyBooks::Payments(std::string_view PartyId) {
  const TPartyTables& tables = ufPartyTables(kind_);
  std::vector<TPartyPayment> rows;
  ForEachRow(*payments_, tables.IdField, PartyId, [&](TCTable& t) {
    TPartyPayment row;
    row.Id = Text(t, tables.PayIdField);
    row.RefNo = Text(t, "REF_NO");
    row.TranType = Text(t, "TRAN_TYPE");
    row.Date = Day(t, "PAID_DATE");
    row.Paid = Money(t, "PAID_AMT");
    // This is the stored figure of what the payment has applied up to now, not up to some date.
    row.Applied = Money(t, "APPLIED");
    rows.push_back(std::move(row));
  });
  return rows;
}

namespace {

// Serves the three application lookups, which differ only in the index and the key they pass.
std::vector<TPartyApplication> ReadApplications(TCTable& Table, TPartyKind Kind, const char* Index,
                                                std::string_view Key) {
  const TPartyTables& tables = ufPartyTables(Kind);
  std::vector<TPartyApplication> rows;
  ForEachRow(Table, Index, Key, [&](TCTable& t) {
    TPartyApplication row;
    row.DocumentId = Text(t, tables.DocIdField);
    row.PaymentId = Text(t, tables.PayIdField);
    row.InvoNo = Text(t, "INVO_NO");
    row.RefNo = Text(t, "REF_NO");
    row.TranType = Text(t, "TRAN_TYPE");
    // This date decides whether the line falls before or in a balance period; the paid date is
    // carried beside it and plays no part there.
    row.TranDate = Day(t, "TRAN_DATE");
    row.PaidDate = Day(t, "PAID_DATE");
    row.Applied = Money(t, "APPL_AMT");
    row.Adjusted = Money(t, "ADJ_AMT");
    rows.push_back(std::move(row));
  });
  return rows;
}

}  // namespace

std::vector<TPartyApplication> TPartyBooks::Applications(std::string_view PartyId) {
  return ReadApplications(*applications_, kind_, ufPartyTables(kind_).IdField, PartyId);
}

// Finds the lines by the document's id alone, without naming the party.
std::vector<TPartyApplication> TPartyBooks::ApplicationsOfDocument(std::string_view DocumentId) {
  return ReadApplications(*applications_, kind_, ufPartyTables(kind_).DocIdField, DocumentId);
}

std::vector<TPartyApplication> TPartyBooks::ApplicationsOfPayment(std::string_view PaymentId) {
  return ReadApplications(*applications_, kind_, ufPartyTables(kind_).PayIdField, PaymentId);
}

}  // namespace norvik
