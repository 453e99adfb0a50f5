/*
 * Flattens payments and the documents they were applied to into one work table, for payables or
 * receivables, by date or by party. A kind selects a definition of table and field names, the
 * query that lists the payments and the layout of the work table. Filling walks the payments,
 * narrows the application lines to each one and writes a row per application. The field names in
 * definition, query and layout must agree, because values are copied by name.
 */
#include "reports/payments/apply_details.h"

#include "engine/query/dataset/tessel_table.h"
#include "platform/core/variant.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// Indexed by the numeric value of the kind, so the rows must stand in the order of the enum. The
// by-date rows leave the party's number and id fields empty, and ByDate is tested before either is
// used.
const TApplyDetailDef kDefs[] = {
    {true, true, "APPHD.DB", "Apphd_ID", "APPDT.DB", "APPHD_ID", "RECEHD.DB", "Recehd_ID", "Vend_Name", "",
     "", "Paid_Date"},
    {false, true, "ARPHD.DB", "Arphd_ID", "ARPDT.DB", "ARPHD_ID", "INVOHD.DB", "Invohd_ID", "Cust_Name", "",
     "", "Paid_Date"},
    {true, false, "APPHD.DB", "Apphd_ID", "APPDT.DB", "APPHD_ID", "RECEHD.DB", "Recehd_ID", "Vend_Name",
     "Vend_No", "Vend_Id", "Vend_Id"},
    {false, false, "ARPHD.DB", "Arphd_ID", "ARPDT.DB", "ARPHD_ID", "INVOHD.DB", "Invohd_ID", "Cust_Name",
     "Cust_No", "Cust_Id", "Cust_Id"},
};

// A null source leaves the target field unset, so it stays distinct from a stored 0 or an empty
// text.
void Copy(TDataSet& From, const char* FromField, TDataSet& To, const char* ToField) {
  TField* source = From.FieldByName(FromField);
  if (!source->IsNull()) To.FieldByName(ToField)->SetAsVariant(source->AsVariant());
}

}  // namespace

const TApplyDetailDef& ufApplyDetailDef(TApplyDetailKind Kind) { return kDefs[static_cast<int>(Kind)]; }

// Each query selects the payment key and the header fields that upFillApplyDetail copies by name;
// dropping a column here would break the fill. The Order By matters too, as rows are written in
// the order the payments are read.
std::vector<std::string> ufApplyDetailSQL(TApplyDetailKind Kind) {
  switch (Kind) {
    case TApplyDetailKind::PayableByDate:
      return {"Select Paid_Date, Ref_No, Paid_Type, Cash_Amt, Check_Amt, ",
              "Adj_Amt, Balance, Tran_Type, Apphd_ID, Vend_Name, Paid_Amt ", "From Apphd",
              "Order By Paid_Date, Vend_Name, Ref_No "};
    case TApplyDetailKind::ReceivableByDate:
      return {"Select Paid_Date, Ref_No, Paid_Type,Check_Amt, ",
              "Cash_Amt, Adj_Amt, Balance, Arphd_ID, Cust_Name, Paid_Amt ", "From Arphd",
              "Order By Paid_Date, Cust_Name,  Ref_No"};
    case TApplyDetailKind::PayableByVendor:
      return {"Select Apphd.Paid_Date, Apphd.Ref_No, Apphd.Paid_Type, Apphd.Cash_Amt, Apphd.Check_Amt, ",
              "Apphd.Adj_Amt, Apphd.Vend_Name, Apphd.Balance, Vendor.Vend_No, Apphd.Vend_ID, ",
              "Apphd.Tran_Type, Apphd.Apphd_ID, Apphd.Paid_Amt", "From Apphd, Vendor",
              "Where ( Apphd.Vend_ID =  Vendor.Vend_ID )", "Order By Apphd.Vend_Name, Apphd.Vend_ID"};
    case TApplyDetailKind::ReceivableByCustomer:
      return {"Select Arphd.Paid_Date, Arphd.Ref_No, Arphd.Paid_Type, Arphd.Check_Amt, ",
              "Arphd.Cash_Amt, Arphd.Adj_Amt, Arphd.Balance, Arphd.Paid_No, Customer.Cust_No, ",
              "Arphd.Tran_Type, Arphd.Arphd_ID, Arphd.Cust_Name,Arphd.Cust_ID, Arphd.Paid_Amt",
              "From Arphd, Customer", "Where ( Arphd.Cust_ID =  Customer.Cust_ID )",
              "Order By Arphd.Cust_Name, Arphd.Cust_ID"};
  }
  // Reached only by a value outside the four kinds; the result is then an empty query.
  return {};
}

// The party's id and number are added for the by-party kinds alone. Appl_Disc has no field of that
// name in the sources: it receives the application line's Adj_Amt.
TWorkTableDef ufApplyDetailWorkDef(TApplyDetailKind Kind) {
  const TApplyDetailDef& def = ufApplyDetailDef(Kind);
  TWorkTableDef work;
  work.Fields.push_back({"Paid_Date", ftDateTime, 0});
  if (!def.ByDate) work.Fields.push_back({def.IdField, ftString, 6});
  work.Fields.push_back({def.NameField, ftString, 30});
  if (!def.ByDate) work.Fields.push_back({def.NoField, ftString, 6});
  work.Fields.push_back({"Ref_No", ftString, 10});
  work.Fields.push_back({"Cash_Amt", ftCurrency, 0});
  work.Fields.push_back({"Check_Amt", ftCurrency, 0});
  work.Fields.push_back({"Adj_Amt", ftCurrency, 0});
  work.Fields.push_back({def.DocumentKey, ftString, 6});
  work.Fields.push_back({"Tran_Type", ftString, 20});
  work.Fields.push_back({"Appl_Amt", ftCurrency, 0});
  work.Fields.push_back({"Appl_Disc", ftCurrency, 0});
  work.Fields.push_back({"Balance", ftCurrency, 0});
  work.Fields.push_back({"Paid_Type", ftString, 20});
  work.Fields.push_back({"Paid_Amt", ftCurrency, 0});
  return work;
}

// The payment and its first application share a row, and each further application gets a row
// without the payment's amounts. A payment of 100 applied to three documents gives three rows with
// Paid_Amt on the first alone, so adding up the column counts it once. A payment without
// applications still gets its one row.
void upFillApplyDetail(TApplyDetailKind Kind, TDataSet& Headers, TTesselTable& Lines, TDataSet& Work) {
  const TApplyDetailDef& def = ufApplyDetailDef(Kind);
  // The application line's own fields: its document, type and amounts.
  const auto copyLine = [&] {
    Copy(Lines, def.DocumentKey, Work, def.DocumentKey);
    Copy(Lines, "Tran_Type", Work, "Tran_Type");
    Copy(Lines, "Appl_Amt", Work, "Appl_Amt");
    // Stored under another name because Adj_Amt in the work table already holds the payment's own
    // adjustment.
    Copy(Lines, "Adj_Amt", Work, "Appl_Disc");
  };
  Headers.First();
  while (!Headers.Eof()) {
    const std::string id = Headers.FieldByName(def.HeaderKey)->AsString();
    // Equal bounds narrow the lines to this payment. The range applies to the table's current
    // index, which must therefore begin with the payment key.
    Lines.SetRange({Variant(id)}, {Variant(id)});
    Lines.First();
    Work.Append();
    for (const char* field : {"Paid_Date", "Ref_No", "Cash_Amt", "Check_Amt", "Adj_Amt", "Balance",
                              "Paid_Type", "Paid_Amt"}) {
      Copy(Headers, field, Work, field);
    }
    Copy(Headers, def.NameField, Work, def.NameField);
    if (!def.ByDate) {
      Copy(Headers, def.NoField, Work, def.NoField);
      Copy(Headers, def.Payable ? "Vend_ID" : "Cust_ID", Work, def.IdField);
    }
    // Steps past the first application once it is copied, so that the loop below starts at the
    // second.
    if (!Lines.Eof()) {
      copyLine();
      Lines.Next();
    }
    Work.Post();
    for (; !Lines.Eof(); Lines.Next()) {
      Work.Append();
      copyLine();
      Copy(Headers, def.NameField, Work, def.NameField);
      if (def.ByDate) {
        // Later rows repeat the payment's date and name so that they stay with it, but take their
        // reference number from the application line.
        Copy(Headers, "Paid_Date", Work, "Paid_Date");
        Copy(Lines, "Ref_No", Work, "Ref_No");
      } else if (def.Payable) {
        // The vendor's id keeps the row in its payment's group.
        Copy(Headers, "Vend_ID", Work, def.IdField);
      } else {
        Copy(Lines, "Cust_ID", Work, def.IdField);
      }
      Work.Post();
    }
    Headers.Next();
  }
  // Lifts the last payment's range, so the caller gets the table back with its rows no longer
  // narrowed.
  Lines.CancelRange();
}

// An empty id, as on a payment row without an application, or one that is not found gives an empty
// result. FindKey searches the current index, so Documents must be ordered by its id.
TAppliedDocument ufAppliedDocument(TTesselTable& Documents, const std::string& Id) {
  if (Id.empty() || !Documents.FindKey({Variant(Id)})) return {};
  return {Documents.FieldByName("INVO_NO")->AsString(), Documents.FieldByName("TRAN_TYPE")->AsString()};
}

}  // namespace norvik
