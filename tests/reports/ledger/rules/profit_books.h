#pragma once

// The books of the profit report tests, written into a fixture company.
//
// Jobs (JOB.DB): J1 "Job one", J2 "Job two", O'NEIL "Quote job".
// Journal lines with a job:
//   H00001 "SA" 5 Mar 2026, posted from invoice INV-9 of Customer One:
//     4100 Cr 100.00 J1, 5100 Dr 60.00 J1, 1200 Dr 100.00 J1 (never shown)
//     INV-9 lines: WIDGET:Widget 1 x 60.00 (unit cost 40), GADGET:Gadget
//     2 x 20.00 (unit cost 10), rates 1/1
//   H00002 "GL" 10 Mar: 6200 Dr 20.00 J1 ("Office supplies"), and 4100 Cr
//     5.00 without a job
//   H00003 "BL" 12 Mar, posted from bill BL-9 of Vendor One: 6200 Dr 100.00 J2
//   H00004 "GL" 20 Mar: 4300 Cr 15.00 O'NEIL
//
// Documents of the profit by item type, as of 20 Mar 2026:
//   invoice 5 Mar: "I" 2 x 50.00 (unit cost 30), "S" 1 x 40.00, "B" 1 x 999.00
//   credit memo 10 Mar: "I" -1 x -50.00 (unit cost 30)
//   invoice 25 Mar: "I" 1 x 50.00 (unit cost 30)
//   invoice 2 Jan: "N" 1 x 10.00
//   invoice 15 Jun 2025: "I" 1 x 70.00 (unit cost 20)
//   bill 12 Mar with the expense line 6200 "Office Expenses" 20.00

#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test::profit {

inline Currency Cash(std::int64_t Cents) { return Currency::FromRaw(Cents * 100); }
inline TDateTime OnDay(int Month, int DayOfMonth, int Year = 2026) { return EncodeDate(Year, Month, DayOfMonth); }

inline void Job(const std::string& Id, const std::string& No, const std::string& Desc) {
  TDocumentRowsWriter::Row("JOB.DB", {{"JOB_ID", Variant(Id)}, {"JOB_NO", Variant(No)}, {"JOB_DESC", Variant(Desc)}});
}

inline void JournalHeader(const std::string& Id, const std::string& No, const std::string& PostCode, TDateTime Date,
                          const std::string& TypeDesc) {
  TDocumentRowsWriter::Row("JOURHD.DB", {{"JourHd_Id", Variant(Id)},
                                         {"Jour_No", Variant(No)},
                                         {"Jour_Type", Variant("GE")},
                                         {"Jour_Type_Desc", Variant(TypeDesc)},
                                         {"Jour_Date", Variant::FromDate(Date)},
                                         {"Post_Code", Variant(PostCode)}});
}

inline void JobLine(const std::string& HeaderId, const std::string& LineId, const std::string& JourNo,
                    const std::string& AcctNo, TDateTime Date, Currency Debit, Currency Credit, const std::string& JobNo,
                    const std::string& Desc = "") {
  TExtraFields values = {{"JourHd_Id", Variant(HeaderId)}, {"JourDt_Id", Variant(LineId)},
                         {"Jour_No", Variant(JourNo)},     {"Jour_Type", Variant("GE")},
                         {"Jour_Type_Desc", Variant("General Entry")},
                         {"Acct_No", Variant(AcctNo)},     {"Jour_Date", Variant::FromDate(Date)},
                         {"Jour_Desc", Variant(Desc)}};
  if (Debit != Currency()) values.push_back({"Debit_Amt", Variant(Debit)});
  if (Credit != Currency()) values.push_back({"Credit_Amt", Variant(Credit)});
  if (!JobNo.empty()) values.push_back({"Job_No", Variant(JobNo)});
  TDocumentRowsWriter::Row("JOURDT.DB", values);
}

inline TDocLineRow Item(const char* PartNo, const char* Desc, const char* Type, double Qty, std::int64_t ExtCents,
                        double UnitCost) {
  TDocLineRow line;
  line.PartNo = PartNo;
  line.PartDesc = Desc;
  line.PartType = Type;
  line.Qty = Qty;
  line.UnitPrice = Qty == 0 ? 0 : ExtCents / 100.0 / Qty;
  line.ExtPrice = Cash(ExtCents);
  line.UnitCost = UnitCost;
  line.CurId = fixture::kHomeCurrency;
  line.RateFr = 1;
  line.RateTo = 1;
  return line;
}

// The journals and documents of the profit by job.
inline void WriteJobBooks(TDocumentRowsWriter& Writer) {
  Job("J00001", "J1", "Job one");
  Job("J00002", "J2", "Job two");
  Job("J00003", "O'NEIL", "Quote job");
  JournalHeader("H00001", "SJ-1", "SA", OnDay(3, 5), "Sales Journal");
  JobLine("H00001", "L00001", "SJ-1", "4100", OnDay(3, 5), Currency(), Cash(10000), "J1", "Sale");
  JobLine("H00001", "L00002", "SJ-1", "5100", OnDay(3, 5), Cash(6000), Currency(), "J1", "Sale cost");
  JobLine("H00001", "L00003", "SJ-1", "1200", OnDay(3, 5), Cash(10000), Currency(), "J1", "Receivable");
  TDocRowSet invoice;
  invoice.Id = "V00001";
  invoice.No = "INV-9";
  invoice.Date = OnDay(3, 5);
  invoice.PartyName = "Customer One";
  invoice.SubTotal = Cash(10000);
  invoice.Extra = {{"JOURHD_ID", Variant("H00001")}, {"JOB_NO", Variant("J1")}};
  invoice.Lines = {Item("WIDGET", "Widget", "I", 1, 6000, 40), Item("GADGET", "Gadget", "I", 2, 4000, 10)};
  Writer.Document(TDocKind::Sales, invoice);

  JournalHeader("H00002", "GJ-1", "GL", OnDay(3, 10), "General Journal");
  JobLine("H00002", "L00004", "GJ-1", "6200", OnDay(3, 10), Cash(2000), Currency(), "J1", "Office supplies");
  JobLine("H00002", "L00005", "GJ-1", "4100", OnDay(3, 10), Currency(), Cash(500), "", "No job");

  JournalHeader("H00003", "PJ-1", "BL", OnDay(3, 12), "Purchase Journal");
  JobLine("H00003", "L00006", "PJ-1", "6200", OnDay(3, 12), Cash(10000), Currency(), "J2", "Bill");
  TDocRowSet bill;
  bill.Id = "B00001";
  bill.No = "BL-9";
  bill.TranType = "AP EXPENSE";
  bill.Date = OnDay(3, 12);
  bill.PartyName = "Vendor One";
  bill.SubTotal = Cash(10000);
  bill.Extra = {{"JOURHD_ID", Variant("H00003")}};
  Writer.Document(TDocKind::Purchase, bill);

  JournalHeader("H00004", "GJ-2", "GL", OnDay(3, 20), "General Journal");
  JobLine("H00004", "L00007", "GJ-2", "4300", OnDay(3, 20), Currency(), Cash(1500), "O'NEIL", "Quoted job");
}

inline void Invoice(TDocumentRowsWriter& Writer, const char* Id, const char* TranType, TDateTime Date,
                    std::vector<TDocLineRow> Lines) {
  TDocRowSet doc;
  doc.Id = Id;
  doc.No = Id;
  doc.TranType = TranType;
  doc.Date = Date;
  doc.PartyName = "Customer One";
  doc.Lines = std::move(Lines);
  Writer.Document(TDocKind::Sales, doc);
}

inline void Bill(const char* Id, TDateTime Date, const char* AcctNo, const char* Desc, std::int64_t Cents) {
  TDocumentRowsWriter::Row("RECEHD.DB", {{"RECEHD_ID", Variant(Id)},
                                         {"TRAN_TYPE", Variant("AP EXPENSE")},
                                         {"RECE_NO", Variant(Id)},
                                         {"VEND_NAME", Variant("Vendor One")},
                                         {"RECE_DATE", Variant::FromDate(Date)}});
  TDocumentRowsWriter::Row("EXPEDT.DB", {{"EXPEDT_ID", Variant(std::string("E") + (Id + 1))},
                                         {"Recehd_ID", Variant(Id)},
                                         {"Acct_No", Variant(AcctNo)},
                                         {"Acct_Desc", Variant(Desc)},
                                         {"Amount", Variant(Cash(Cents))}});
}

// The documents of the profit by item type.
inline void WriteItemTypeBooks(TDocumentRowsWriter& Writer) {
  Invoice(Writer, "T00001", "INVOICE", OnDay(3, 5),
          {Item("WIDGET", "Widget", "I", 2, 10000, 30), Item("REPAIR", "Repair", "S", 1, 4000, 0),
           Item("BUNDLE", "Bundle", "B", 1, 99900, 0)});
  Invoice(Writer, "T00002", "CREDITMEMO", OnDay(3, 10), {Item("WIDGET", "Widget", "I", -1, -5000, 30)});
  Invoice(Writer, "T00003", "INVOICE", OnDay(3, 25), {Item("WIDGET", "Widget", "I", 1, 5000, 30)});
  Invoice(Writer, "T00004", "INVOICE", OnDay(1, 2), {Item("FREIGHT", "Freight", "N", 1, 1000, 0)});
  Invoice(Writer, "T00005", "INVOICE", OnDay(6, 15, 2025), {Item("WIDGET", "Widget", "I", 1, 7000, 20)});
  Bill("X00001", OnDay(3, 12), "6200", "Office Expenses", 2000);
}

}  // namespace norvik::test::profit
