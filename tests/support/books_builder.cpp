/*
 * Fills a fixture company with a small, fixed set of books for early 2026, and appends single
 * documents, payments and other rows for report tests. The builder's constructor pins the number
 * formats, writes the settings, posts the journals through the journal writer and then adds
 * history, master, document and payment rows. Those other rows go straight into their tables
 * without any posting, so they agree with the journals only because their amounts were chosen to
 * match. Rows refer to each other by literal ids such as I00001, so a changed id or amount has to
 * be followed through every function that repeats it.
 */
#include "support/books_builder.h"

#include <utility>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal.h"
#include "ledger/journal_writer.h"
#include "platform/core/conversions.h"
#include "platform/core/currency.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik::test {

namespace {

using TRowValues = std::vector<std::pair<std::string, Variant>>;

// Month and day come first, and the year may be left out because nearly all of the books lie in
// 2026.
Variant Day(int Month, int DayOfMonth, int Year = 2026) {
  return Variant::FromDate(EncodeDate(Year, Month, DayOfMonth));
}

// Takes whole cents. Currency keeps four decimals in its raw value, hence the factor 100: 10500
// cents become raw 1050000, which is 105.00.
Variant Money(std::int64_t Cents) { return Variant(Currency::FromRaw(Cents * 100)); }

// Appends one row through a table component of the company database.
void AddRow(const std::string& Table, const TRowValues& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

// Takes cents like Money(), so 10500 is a debit of 105.00. Cr() below is its credit counterpart.
TJournalLine Dr(const char* Acct, std::int64_t Cents) {
  return {Acct, TJournalSide::Debit, Currency::FromRaw(Cents * 100), {}, {}};
}
TJournalLine Cr(const char* Acct, std::int64_t Cents) {
  return {Acct, TJournalSide::Credit, Currency::FromRaw(Cents * 100), {}, {}};
}

// Uses one date as both the journal and the transaction date. The id and number are left at their
// defaults, and callers get the id from the writer's result.
TJournal Journal(TDateTime Date, std::string Note, std::vector<TJournalLine> Lines) {
  TJournal journal;
  journal.PostCode = std::string(kPostCodeHand);
  journal.Note = std::move(Note);
  journal.JourDate = Date;
  journal.TranDate = Date;
  journal.Lines = std::move(Lines);
  return journal;
}

// Fixes the formats that amounts are shown in, so expected texts do not depend on the machine's
// locale. The settings belong to the whole program and are not put back afterwards.
void PinLocale() {
  TProgramSettings& settings = ProgramSettings();
  settings.FormatSettings.ThousandSeparator = ',';
  settings.FormatSettings.DecimalSeparator = '.';
  settings.FormatSettings.CurrencyDecimals = 2;
  settings.FormatSettings.CurrencyString.clear();
  settings.FormatSettings.CurrencyFormat = 0;
  settings.FormatSettings.NegCurrFormat = 1;
  settings.gPrintDecimals = 2;
  // Only fills in a missing starting month. A value of 1 or more that was set earlier is kept.
  if (settings.gFiscalYearStartingMonth < 1) settings.gFiscalYearStartingMonth = 1;
}

void WriteSettings() {
  TCTable rsc(nullptr);
  upOpenCompanyTable(rsc, "SYSRSC.DB");
  upSetRsc(rsc, "AR_TRAN_TYPE", "RscMemo", books::kArTranTypes);
  upSetRsc(rsc, "ReportCheckStatus", "RscMemo", books::kCheckStatuses);
  // The date is stored as the text of its whole day number. The cast drops any time of day.
  upSetRsc(rsc, "LastYearEndCloseDate", "RscData",
           IntToStr(static_cast<std::int64_t>(books::LastYearEndCloseDate())));
  upSetRsc(rsc, "FiscalYearStartingMonth", "RscData", "1");
  rsc.Close();
}

// Last year's lines that the year-end close moved to history.
void WriteHistory() {
  // A balanced entry of 250.00, cash against sales, dated before the year-end close. JourHd_Id
  // H00001 ties both lines to this header, and each line fills only its own side and leaves the
  // other amount unset.
  AddRow("JOURHIHD.DB", {{"JourHd_Id", "H00001"}, {"Jour_No", "H-1"}, {"Jour_Type", "GE"},
                         {"Jour_Date", Day(6, 30, 2025)}, {"Note", "Last year's sale"}});
  AddRow("JOURHIDT.DB", {{"JourHd_Id", "H00001"}, {"JourDt_Id", "H00001"}, {"Jour_No", "H-1"},
                         {"Jour_Type", "GE"}, {"Acct_No", "1110"}, {"Acct_Name", "Cash on Hand"},
                         {"Jour_Date", Day(6, 30, 2025)}, {"Debit_Amt", Money(25000)}});
  AddRow("JOURHIDT.DB", {{"JourHd_Id", "H00001"}, {"JourDt_Id", "H00002"}, {"Jour_No", "H-1"},
                         {"Jour_Type", "GE"}, {"Acct_No", "4100"}, {"Acct_Name", "Sales"},
                         {"Jour_Date", Day(6, 30, 2025)}, {"Credit_Amt", Money(25000)}});
}

// The zero line that no writer would keep: 6200 on 10 Mar, in J4's journal.
void WriteZeroLine(const std::string& JourHdId) {
  // Its date, 10 March, differs from that of the journal it is put into, which is dated 15 March.
  // A report that takes the date from the line therefore places it differently from one that takes
  // it from the header.
  TCTable lines(nullptr);
  upOpenCompanyTable(lines, "JOURDT.DB");
  TJournalLineRow row;
  row.JourDtId = "Z00001";
  row.JourHdId = JourHdId;
  row.JourType = std::string(kJourTypeGeneral);
  row.JourDate = EncodeDate(2026, 3, 10);
  row.TranDate = row.JourDate;
  row.AcctNo = "6200";
  row.AcctName = "Office Expenses";
  // Marks the debit as present although it is zero, which makes this a line with a debit of 0.00
  // and not one without a debit.
  row.HasDebit = true;
  row.Debit = Currency();
  row.JourDesc = "Zero line";
  upAppendJournalLine(lines, row);
  lines.Close();
}

void WriteMasters(const std::string& CustId, const std::string& VendId) {
  // The invoice in WriteDocuments refers to this salesman and to the ship-to address below by
  // their ids.
  AddRow("SALESMAN.DB", {{"Sale_ID", "S00001"}, {"Sale_No", "S1"}, {"Sale_Name", "Sam Seller"}});
  AddRow("SHIPTO.DB", {{"ShipTo_ID", "T00001"}, {"ShipTo_Desc", "Main dock"}});
  AddRow("JOB.DB", {{"Job_ID", "J00001"}, {"Job_No", "JOB1"}, {"Job_Desc", "First job"}});
  // Budgets 120.00 for sales in March, against 100.00 posted, and the next row 50.00 for office
  // expenses in April, against 40.00 posted. Each budget thus differs from its actual amount.
  AddRow("BUDGET.DB", {{"Acct_No", "4100"}, {"Year", 2026}, {"Month", 3}, {"BUDGET", Money(12000)}});
  AddRow("BUDGET.DB", {{"Acct_No", "6200"}, {"Year", 2026}, {"Month", 4}, {"BUDGET", Money(5000)}});
  (void)CustId;
  (void)VendId;
}

// Writes headers and lines that belong together through their header ids. CustId, VendId and
// ItemId must be ids that the fixture company already has, as nothing here creates them.
void WriteDocuments(const std::string& CustId, const std::string& VendId, const std::string& ItemId) {
  const Variant cust(CustId), vend(VendId), item(ItemId);
  // 100.00 plus 5 percent tax is 105.00, the amount of the journal for INV-1. The balance of 45.00
  // is already reduced by the receipt of 60.00 that WritePayments adds, because these rows are not
  // posted and nothing lowers it later.
  AddRow("INVOHD.DB", {{"INVOHD_ID", "I00001"}, {"TRAN_TYPE", "INVOICE"}, {"INVO_NO", books::kInvoiceNo},
                       {"CUST_ID", cust}, {"CUST_NAME", "Customer One"}, {"SALE_ID", "S00001"},
                       {"SHIPTO_ID", "T00001"}, {"INVO_DATE", Day(3, 1)}, {"DUE_DATE", Day(3, 31)},
                       {"SUBTOTAL", Money(10000)}, {"TAX_TOTAL", Money(500)}, {"TOTAL", Money(10500)},
                       {"BALANCE", Money(4500)}, {"TAX_RATE", 5.0}});
  // The quantity is a fraction on purpose of the arithmetic: 2.5 at 40.00 gives the 100.00 of the
  // header's subtotal.
  AddRow("INVODT.DB", {{"INVOHD_ID", "I00001"}, {"INVODT_ID", "D00001"}, {"INVO_NO", books::kInvoiceNo},
                       {"INVENT_ID", item}, {"PART_NO", fixture::kStockItem}, {"PART_DESC", "Widget"},
                       {"Part_Type", "I"}, {"QTY", 2.5}, {"UNIT_PRICE", 40.0}, {"EXT_PRICE", Money(10000)}});
  AddRow("SOHD.DB", {{"SOHD_ID", "O00001"}, {"TRAN_TYPE", "SO"}, {"SO_NO", "SO-1"}, {"SO_DATE", Day(2, 20)},
                     {"CUST_ID", cust}, {"CUST_NAME", "Customer One"}, {"TOTAL", Money(10500)}});
  // Shipped in full, 2.5 of 2.5, so nothing of this order is open.
  AddRow("SODT.DB", {{"SOHD_ID", "O00001"}, {"SODT_ID", "D00001"}, {"INVENT_ID", item},
                     {"PART_NO", fixture::kStockItem}, {"QTY", 2.5}, {"QTY_SHIP", 2.5},
                     {"UNIT_PRICE", 40.0}, {"EXT_PRICE", Money(10000)}});
  // Goods received for 60.00, from one line of 3 at 20.00, with nothing left to pay.
  AddRow("RECEHD.DB", {{"RECEHD_ID", "R00001"}, {"TRAN_TYPE", "RECEIVE"}, {"RECE_NO", "RC-1"},
                       {"VEND_ID", vend}, {"VEND_NAME", "Vendor One"}, {"RECE_DATE", Day(2, 15)},
                       {"TOTAL", Money(6000)}, {"BALANCE", Money(0)}});
  AddRow("RECEDT.DB", {{"RECEHD_ID", "R00001"}, {"RECEDT_ID", "D00001"}, {"PART_NO", fixture::kStockItem},
                       {"QTY", 3.0}, {"UNIT_PRICE", 20.0}, {"EXT_PRICE", Money(6000)}});
  // An expense bill instead of received goods, so its detail goes into EXPEDT.DB and names an
  // account, not a part. Its 40.00 match the journal for office supplies, and its balance is zero
  // because WritePayments adds the payment in full.
  AddRow("RECEHD.DB", {{"RECEHD_ID", "R00002"}, {"TRAN_TYPE", "AP EXPENSE"}, {"RECE_NO", "BL-1"},
                       {"VEND_ID", vend}, {"VEND_NAME", "Vendor One"}, {"RECE_DATE", Day(4, 1)},
                       {"A1099_Type", "1"}, {"TOTAL", Money(4000)}, {"BALANCE", Money(0)}});
  AddRow("EXPEDT.DB", {{"EXPEDT_ID", "E00001"}, {"Recehd_ID", "R00002"}, {"Acct_No", "6200"},
                       {"Acct_Desc", "Office Expenses"}, {"Amount", Money(4000)}});
  AddRow("POHD.DB", {{"POHD_ID", "P00001"}, {"TRAN_TYPE", "PO"}, {"PO_NO", "PO-1"}, {"PO_DATE", Day(2, 1)},
                     {"VEND_ID", vend}, {"VEND_NAME", "Vendor One"}, {"TOTAL", Money(6000)}});
  // Ordered 5 and received 3, the quantity on the receiving line above, so 2 remain open.
  AddRow("PODT.DB", {{"POHD_ID", "P00001"}, {"PODT_ID", "D00001"}, {"INVENT_ID", item},
                     {"PART_NO", fixture::kStockItem}, {"QTY", 5.0}, {"QTY_RECE", 3.0},
                     {"UNIT_PRICE", 20.0}, {"EXT_PRICE", Money(10000)}});
  // The four lending pairs: lend, return of lent goods, borrow, return of borrowed goods.
  struct TLending {
    const char* Header;
    const char* Lines;
    const char* Key;
    const char* Type;
  } const lendings[] = {{"SOHDLB.DB", "SODTLB.DB", "SOHD_ID", "LEND"},
                        {"INVOHDLB.DB", "INVODTLB.DB", "INVOHD_ID", "RLEND"},
                        {"POHDLB.DB", "PODTLB.DB", "POHD_ID", "BORROW"},
                        {"RECEHDLB.DB", "RECEDTLB.DB", "RECEHD_ID", "RBORROW"}};
  for (const TLending& lending : lendings) {
    AddRow(lending.Header, {{lending.Key, "L00001"}, {"TRAN_TYPE", lending.Type}});
    // Derives the line table's key from the header's by replacing the last five characters:
    // SOHD_ID loses HD_ID and becomes SODT_ID, and INVOHD_ID becomes INVODT_ID. A header key that
    // does not end in HD_ID would give a wrong field name.
    const std::string lineKey = std::string(lending.Key).substr(0, std::string(lending.Key).size() - 5) + "DT_ID";
    // The line repeats the header's key value, which links the two. The same ids serve all four
    // pairs because each pair has tables of its own.
    AddRow(lending.Lines, {{lending.Key, "L00001"}, {lineKey, "D00001"}, {"PART_NO", fixture::kStockItem},
                           {"QTY", 1.0}, {"CUR_ID", fixture::kHomeCurrency}});
  }
}

// Adds the money side of the documents. Invoice I00001 and bill R00002 are referred to by the ids
// that WriteDocuments gives them.
void WritePayments(const std::string& CustId, const std::string& VendId) {
  const Variant cust(CustId), vend(VendId);
  // A cash receipt of 60.00 that is applied in full, so its own balance is zero.
  AddRow("ARPHD.DB", {{"ARPHD_ID", "A00001"}, {"CUST_ID", cust}, {"CUST_NAME", "Customer One"},
                      {"REF_NO", "RCP-1"}, {"PAID_TYPE", "Cash"}, {"TRAN_TYPE", "Payment"},
                      {"PAID_DATE", Day(3, 31)}, {"PAID_AMT", Money(6000)}, {"CASH_AMT", Money(6000)},
                      {"APPLIED", Money(6000)}, {"BALANCE", Money(0)}, {"ACCT_NO", "1110"}});
  // Applies the 60.00 to invoice I00001: 105.00 - 60.00 leaves the 45.00 stored as the invoice's
  // balance.
  AddRow("ARPDT.DB", {{"ARPDT_ID", "A00001"}, {"ARPHD_ID", "A00001"}, {"INVOHD_ID", "I00001"},
                      {"CUST_ID", cust}, {"INVO_NO", books::kInvoiceNo}, {"REF_NO", "RCP-1"},
                      {"TRAN_TYPE", "Payment"}, {"TRAN_DATE", Day(3, 31)}, {"APPL_AMT", Money(6000)}});
  // The check's number, 1000, is its REF_NO and comes back in the line below and in APBATCH.DB.
  // All three must change together.
  AddRow("APPHD.DB", {{"APPHD_ID", "P00001"}, {"VEND_ID", vend}, {"VEND_NAME", "Vendor One"},
                      {"PAY_NAME", "Vendor One"}, {"REF_NO", "1000"}, {"PAID_TYPE", "Check"},
                      {"TRAN_TYPE", "Payment"}, {"PAID_DATE", Day(4, 1)}, {"PAID_AMT", Money(4000)},
                      {"CHECK_AMT", Money(4000)}, {"APPLIED", Money(4000)}, {"BALANCE", Money(0)},
                      {"ACCT_NO", "1110"}, {"BANK_NO", "B1"}, {"PRINTED", "Y"}});
  AddRow("APPDT.DB", {{"APPDT_ID", "P00001"}, {"APPHD_ID", "P00001"}, {"RECEHD_ID", "R00002"},
                      {"VEND_ID", vend}, {"INVO_NO", "BL-1"}, {"REF_NO", "1000"}, {"TRAN_TYPE", "Payment"},
                      {"TRAN_DATE", Day(4, 1)}, {"PAID_DATE", Day(4, 1)}, {"APPL_AMT", Money(4000)}});
  // Opens with 500.00 on 1 January. The check batches, the deposits and the reconciliation point
  // to this account by K00001.
  AddRow("BANK.DB", {{"BANK_ID", "K00001"}, {"BANK_NO", "B1"}, {"BANK_NAME", "First Bank"},
                     {"BANK_ACCT_NAME", "Operating"}, {"BANK_ACCT_NO", "123-456"}, {"ACCT_NO", "1120"},
                     {"Check_No", books::kNextCheckNo}, {"BEG_BAL", Money(50000)},
                     {"BAL_ASOF", Day(1, 1)}});
  // A received check of 20.00 that was cashed five days after its date, while the check in
  // APBATCH.DB is still only issued. Reports by status find one of each.
  AddRow("ARBATCH.DB", {{"BAT_ID", "C00001"}, {"Tran_Type", "C"}, {"Check_No", "5001"},
                        {"Status", "Cashed"}, {"Cust_ID", cust}, {"Cust_Name", "Customer One"},
                        {"Bank_Name", "First Bank"}, {"BANK_ID", "K00001"}, {"Check_Date", Day(3, 20)},
                        {"Cash_Date", Day(3, 25)}, {"Last_Update", Day(3, 25)}, {"Check_Amt", Money(2000)}});
  AddRow("APBATCH.DB", {{"BAT_ID", "C00002"}, {"Tran_Type", "C"}, {"Check_No", "1000"},
                        {"Status", "Issued"}, {"Vend_ID", vend}, {"Vend_Name", "Vendor One"},
                        {"Bank_Name", "First Bank"}, {"BANK_ID", "K00001"}, {"Check_Date", Day(4, 1)},
                        {"Cash_Date", Day(4, 10)}, {"Last_Update", Day(4, 1)}, {"Check_Amt", Money(4000)}});
  // Carries the id of the reconciliation below and so counts as reconciled. The withdrawal that
  // follows has no RECON_ID and stays open.
  AddRow("DEPOSIT.DB", {{"DEPOSIT_ID", "W00001"}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "D"},
                        {"TRAN_NO", "DP-1"}, {"DEBIT_ACCT", "1120"}, {"CREDIT_ACCT", "1110"},
                        {"DATE", Day(3, 31)}, {"AMOUNT", Money(3000)}, {"FLAG", "T"}, {"RECON_ID", "N00001"}});
  AddRow("DEPOSIT.DB", {{"DEPOSIT_ID", "W00002"}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "W"},
                        {"TRAN_NO", "WD-1"}, {"DEBIT_ACCT", "6200"}, {"CREDIT_ACCT", "1120"},
                        {"DATE", Day(4, 2)}, {"AMOUNT", Money(1500)}});
  // The opening 500.00 plus the reconciled deposit of 30.00 gives 530.00. The withdrawal of 15.00
  // is dated 2 April, after this statement, and is not part of it.
  AddRow("RECON.DB", {{"RECON_ID", "N00001"}, {"BANK_ID", "K00001"}, {"TRAN_DATE", Day(3, 31)},
                      {"OPEN_BALA", Money(50000)}, {"END_BALA", Money(53000)}});
}

}  // namespace

namespace books {
// The constructor dates the beginning balance journal with the same day as a literal, so a change
// here has to be made there too.
TDateTime LastYearEndCloseDate() { return EncodeDate(2026, 1, 1); }
}  // namespace books

// Sets the clock to 15 April 2026, after the latest date in the books, 10 April. The steps run in
// order: the zero line needs the id of a journal already written.
TBooksBuilder::TBooksBuilder(TFixtureCompany& Company) : clock_(2026, 4, 15) {
  PinLocale();
  WriteSettings();
  TJournalWriter writer;
  TJournal begbal = Journal(EncodeDate(2026, 1, 1), "Beginning Balance",
                            {Dr("1110", 100000), Cr("3100", 100000)});
  // The beginning balance has a fixed id, number and type by which other code can recognise it.
  // They must be set before the array below, which takes a copy.
  begbal.JourHdId = std::string(kBegBalJourHdId);
  begbal.JourNo = std::string(kBegBalJourNo);
  begbal.JourType = std::string(kJourTypeBeginningBalance);
  // Each journal balances, as in 105.00 = 100.00 + 5.00 for the invoice. Together they leave 1110
  // at 1000.00 - 10.00 + 60.00 - 40.00 = 1010.00, and 1200 at 45.00, the open balance of the
  // invoice.
  const TJournal journals[] = {
      begbal,
      Journal(EncodeDate(2026, 3, 1), "Invoice INV-1",
              {Dr("1200", 10500), Cr("4100", 10000), Cr("2200", 500)}),
      Journal(EncodeDate(2026, 3, 1), "Cost of INV-1", {Dr("5100", 6000), Cr("1300", 6000)}),
      Journal(EncodeDate(2026, 3, 15), "Income tax", {Dr("9100", 1000), Cr("1110", 1000)}),
      Journal(EncodeDate(2026, 3, 31), "Receipt RCP-1", {Dr("1110", 6000), Cr("1200", 6000)}),
      Journal(EncodeDate(2026, 4, 1), "Office supplies", {Dr("6200", 4000), Cr("1110", 4000)}),
  };
  // Keeps the ids in the order of the array, so a journal inserted in the middle shifts the
  // positions of those after it.
  for (const TJournal& journal : journals) journalIds_.push_back(writer.Write(journal).JourHdId);
  // Position 3 is the income tax journal, as the beginning balance takes position 0.
  WriteZeroLine(journalIds_[3]);
  WriteHistory();
  WriteMasters(Company.CustomerId(), Company.VendorId());
  WriteDocuments(Company.CustomerId(), Company.VendorId(), Company.ItemId(fixture::kStockItem));
  WritePayments(Company.CustomerId(), Company.VendorId());
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The settings table and the history header table are written by the builder but are
// not listed.
const std::vector<std::string>& BooksTables() {
  static const std::vector<std::string> tables = {
      "CUSTOMER.DB", "VENDOR.DB",   "SALESMAN.DB", "SHIPTO.DB",   "INVENTOR.DB", "ASMDT.DB",
      "JOB.DB",      "CUR.DB",      "GLCHART.DB",  "JOURHD.DB",   "JOURDT.DB",   "JOURHIDT.DB",
      "BUDGET.DB",   "INVOHD.DB",   "INVODT.DB",   "SOHD.DB",     "SODT.DB",     "RECEHD.DB",
      "RECEDT.DB",   "POHD.DB",     "PODT.DB",     "SOHDLB.DB",   "SODTLB.DB",   "INVOHDLB.DB",
      "INVODTLB.DB", "POHDLB.DB",   "PODTLB.DB",   "RECEHDLB.DB", "RECEDTLB.DB", "EXPEDT.DB",
      "ARPHD.DB",    "ARPDT.DB",    "APPHD.DB",    "APPDT.DB",    "ARBATCH.DB",  "APBATCH.DB",
      "BANK.DB",     "DEPOSIT.DB",  "RECON.DB"};
  return tables;
}

// Counts through a new component without a filter of its own, so filters on the data module's
// tables do not change the result.
int ufRowCount(const std::string& Table) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  const int count = table.RecordCount();
  table.Close();
  return count;
}

}  // namespace norvik::test

// ---- Receivable and payable documents of the report tests -------------------------------

namespace norvik::test {

namespace {

// A date of zero or below becomes an empty value, so a document without a due date gets an empty
// field and not the calendar's day zero.
Variant DateValue(TDateTime Date) { return Date > 0 ? Variant::FromDate(Date) : Variant(); }

}  // namespace

void upAddReportCustomer(const std::string& Id, const std::string& No, const std::string& Name,
                         const std::string& SaleId) {
  // The salesman is added only when one is given, which leaves the field unset instead of storing
  // an empty text.
  TRowValues values = {{"CUST_ID", Id}, {"CUST_NO", No}, {"CUST_NAME", Name}};
  if (!SaleId.empty()) values.push_back({"SALE_ID", SaleId});
  AddRow("CUSTOMER.DB", values);
}

void upAddReportVendor(const std::string& Id, const std::string& No, const std::string& Name) {
  AddRow("VENDOR.DB", {{"VEND_ID", Id}, {"VEND_NO", No}, {"VEND_NAME", Name}});
}

// Writes the header only, with each amount as given. TOTAL is not worked out from subtotal,
// discount, charges and tax, so the caller must keep them in agreement.
void upAddReportInvoice(const TReportDocument& Document) {
  AddRow("INVOHD.DB", {{"INVOHD_ID", Document.Id}, {"CUST_ID", Document.PartyId},
                       {"CUST_NAME", Document.PartyName}, {"INVO_NO", Document.InvoNo},
                       {"TRAN_TYPE", Document.TranType}, {"INVO_DATE", DateValue(Document.Date)},
                       {"DUE_DATE", DateValue(Document.DueDate)}, {"TOTAL", Variant(Document.Total)},
                       {"BALANCE", Variant(Document.Balance)}, {"SUBTOTAL", Variant(Document.Subtotal)},
                       {"DISC_AMT", Variant(Document.Discount)}, {"CHAR_AMT", Variant(Document.Charges)},
                       {"TAX_TOTAL", Variant(Document.Tax)}});
}

// The payable counterpart of the invoice: it also stores the receiving number, but
// Document.Charges is not written, so a total that includes charges has to allow for that.
void upAddReportReceiving(const TReportDocument& Document) {
  AddRow("RECEHD.DB", {{"RECEHD_ID", Document.Id}, {"VEND_ID", Document.PartyId},
                       {"VEND_NAME", Document.PartyName}, {"INVO_NO", Document.InvoNo},
                       {"RECE_NO", Document.ReceNo}, {"TRAN_TYPE", Document.TranType},
                       {"RECE_DATE", DateValue(Document.Date)}, {"DUE_DATE", DateValue(Document.DueDate)},
                       {"TOTAL", Variant(Document.Total)}, {"BALANCE", Variant(Document.Balance)},
                       {"SUBTOTAL", Variant(Document.Subtotal)}, {"DISC_AMT", Variant(Document.Discount)},
                       {"TAX_TOTAL", Variant(Document.Tax)}});
}

// The balance is worked out here as what was paid but not applied: 100.00 paid with 60.00 applied
// leaves 40.00. Invoices are not touched, so their balances must be given already reduced.
void upAddReportReceipt(const TReportPayment& Payment) {
  AddRow("ARPHD.DB", {{"ARPHD_ID", Payment.Id}, {"CUST_ID", Payment.PartyId}, {"REF_NO", Payment.RefNo},
                      {"PAID_DATE", DateValue(Payment.Date)}, {"PAID_AMT", Variant(Payment.Paid)},
                      {"APPLIED", Variant(Payment.Applied)}, {"BALANCE", Variant(Payment.Paid - Payment.Applied)}});
}

// Does the same for a payment to a vendor, with PartyId taken as the vendor's id.
void upAddReportPayment(const TReportPayment& Payment) {
  AddRow("APPHD.DB", {{"APPHD_ID", Payment.Id}, {"VEND_ID", Payment.PartyId}, {"REF_NO", Payment.RefNo},
                      {"PAID_DATE", DateValue(Payment.Date)}, {"PAID_AMT", Variant(Payment.Paid)},
                      {"APPLIED", Variant(Payment.Applied)}, {"BALANCE", Variant(Payment.Paid - Payment.Applied)}});
}

// Links a receipt to an invoice, so PaymentId must be the receipt's id and DocumentId the
// invoice's. Nothing is checked or carried over: neither the receipt's APPLIED nor the invoice's
// BALANCE changes.
void upAddReportReceiptLine(const TReportApplication& Line) {
  AddRow("ARPDT.DB", {{"ARPDT_ID", Line.Id}, {"ARPHD_ID", Line.PaymentId}, {"INVOHD_ID", Line.DocumentId},
                      {"CUST_ID", Line.PartyId}, {"INVO_NO", Line.InvoNo}, {"REF_NO", Line.RefNo},
                      {"TRAN_TYPE", Line.TranType}, {"TRAN_DATE", DateValue(Line.TranDate)},
                      {"PAID_DATE", DateValue(Line.PaidDate)}, {"APPL_AMT", Variant(Line.Applied)},
                      {"ADJ_AMT", Variant(Line.Adjusted)}});
}

// Here DocumentId is the id of a receiving or bill in RECEHD.DB, and PaymentId that of a payment
// in APPHD.DB. The applied and adjusted amounts go into separate fields, as for receipts.
void upAddReportPaymentLine(const TReportApplication& Line) {
  AddRow("APPDT.DB", {{"APPDT_ID", Line.Id}, {"APPHD_ID", Line.PaymentId}, {"RECEHD_ID", Line.DocumentId},
                      {"VEND_ID", Line.PartyId}, {"INVO_NO", Line.InvoNo}, {"REF_NO", Line.RefNo},
                      {"TRAN_TYPE", Line.TranType}, {"TRAN_DATE", DateValue(Line.TranDate)},
                      {"PAID_DATE", DateValue(Line.PaidDate)}, {"APPL_AMT", Variant(Line.Applied)},
                      {"ADJ_AMT", Variant(Line.Adjusted)}});
}

}  // namespace norvik::test

// ---- Any row of a company table ----------------------------------------------------------

namespace norvik::test {

// Gives tests in other files the use of AddRow, which is local to this one, for tables without a
// function of their own. The caller supplies the keys and links.
void upAddReportRow(const std::string& Table, const std::vector<std::pair<std::string, Variant>>& Values) {
  AddRow(Table, Values);
}

}  // namespace norvik::test
