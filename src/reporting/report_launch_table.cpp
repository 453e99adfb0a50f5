/*
 * Holds two lookup tables that turn a report name or a one-character document code into the class
 * name of the report form to launch. A report name goes through ufFindReportEntry to a number,
 * ReportEntry turns the number into an entry, and ufReportEntryClass picks the class; a document
 * code goes through ufFindDocumentCode and ufDocumentClass instead. Both paths end in ChooseClass,
 * which reads the paper setting of the entry's print group from the program settings. The tables
 * are built on first use and stay constant afterwards, so the only changing input is the settings
 * object passed in.
 */
#include "reporting/report_launch_table.h"

#include <array>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <vector>

#include "common/program_settings.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// The position of a key is its report number: the first string is 1 and "Receipt" is 169. The
// order also decides name searches, because the first key contained in the name wins. A key that
// contains another must therefore come first, as "IncomeBudgetStatement" (43) does before
// "IncomeBudget" (44), and "UnshippedPurchaseOrderVendor" (59) before "PurchaseOrder" (92).
// kReportEntryCount must equal the number of strings: one too many does not compile, and one too
// few leaves a null pointer at the end that BuildEntries would turn into a std::string.
constexpr std::array<const char*, kReportEntryCount> kKeys = {"AccountsPayableDetail",
                                                              "APCheckDetail",
                                                              "AccountsRegisterSummary",
                                                              "AccountsRegisterDetail",
                                                              "ARCheckDetail",
                                                              "CashFlowBankAccount",
                                                              "CashFlowCashDate",
                                                              "GLList",
                                                              "PaymentSummarybyVendor",
                                                              "AccountsPayableSummary",
                                                              "AccountsReceivableDetail",
                                                              "AcctsReceivableSumSalesRep",
                                                              "AccountsReceivableSummary",
                                                              "CustomerAgingDetail",
                                                              "CustomerAgingSummary",
                                                              "PAProductVendor",
                                                              "PAProductTypeVendor",
                                                              "PaymentReceiptSumCustomer",
                                                              "ReceivablePayApplyDetCustomer",
                                                              "RecPaymentApplyDetailByDate",
                                                              "PaymentApplyDetailByDate",
                                                              "PaymentApplyDetailByVendor",
                                                              "SAProductCustomer",
                                                              "SAProductTypeCustomer",
                                                              "SARegionDetail",
                                                              "SASalesRepDetail",
                                                              "VendorAgingDetail",
                                                              "VendorAgingSummary",
                                                              "GeneralJournal",
                                                              "CashJournal",
                                                              "GeneralLedger",
                                                              "TrialBalance",
                                                              "ExpenseAnalysisMTD",
                                                              "ExpenseAnalysisYTD",
                                                              "ExpenseAnalysisYearly",
                                                              "ExpenseBudget",
                                                              "IncomeAnalysisMTD",
                                                              "IncomeAnalysisYTD",
                                                              "IncomeAnalysisYearly",
                                                              "IComeStatement",
                                                              "IncomeStatementYTD",
                                                              "IncomeStatementYearly",
                                                              "IncomeBudgetStatement",
                                                              "IncomeBudget",
                                                              "BalanceSheetMTD",
                                                              "BalanceSheetYearlyTD",
                                                              "APCheckAnalysis",
                                                              "ARCheckAnalysis",
                                                              "SASalesRepSummary",
                                                              "ReceivingDetail",
                                                              "SARegionSummary",
                                                              "SACustomerDetail",
                                                              "SACustomerSummary",
                                                              "SalesRepList",
                                                              "CustomerStatement",
                                                              "DebitMemoDetail",
                                                              "InvoiceDetail",
                                                              "CustomerInvoDetail",
                                                              "UnshippedPurchaseOrderVendor",
                                                              "UnshippedPurchaseOrderProduct",
                                                              "CreditMemoDetail",
                                                              "CustomerCredMemoDetail",
                                                              "CustomerList",
                                                              "VendorList",
                                                              "PAVendorDetail",
                                                              "PAVendorSummary",
                                                              "BottomSalesQuantity",
                                                              "BottomSalesValue",
                                                              "GPACustomer",
                                                              "GPAInvoice",
                                                              "GPAProductCustomer",
                                                              "GPAProductDetail",
                                                              "GPAProductSalesRep",
                                                              "GPAProductSummary",
                                                              "GPARCustomer",
                                                              "GPARProduct",
                                                              "GPARSalesRep",
                                                              "GPARegion",
                                                              "GPASalesRep",
                                                              "InventoryAdjustmentDetail",
                                                              "ItemValReport",
                                                              "InventoryList",
                                                              "InventoryPhysicalWorkSheet",
                                                              "InvoiceSummary",
                                                              "ProfitandLoss",
                                                              "YearlyProfitLoss",
                                                              "ProfitLossYTD",
                                                              "CreditMemoForm",
                                                              "DebitMemoForm",
                                                              "DeliveryOrderForm",
                                                              "InvoiceForm",
                                                              "PurchaseOrder",
                                                              "QuotationOrder",
                                                              "ReceivingForm",
                                                              "PARVendor",
                                                              "ReorderAdvice",
                                                              "SARCustomer",
                                                              "SARSalesRep",
                                                              "StockCard",
                                                              "StockStatItem",
                                                              "StockStatusVendor",
                                                              "TopItmQuantity",
                                                              "TopItmValue",
                                                              "TopSalesQuantity",
                                                              "TopSalesValue",
                                                              "YPProduct",
                                                              "YPPT",
                                                              "YPVendor",
                                                              "YSCustomer",
                                                              "YSProduct",
                                                              "YSPT",
                                                              "YSRegion",
                                                              "YSSalesRep",
                                                              "SaleOrderForm",
                                                              "CurrencyList",
                                                              "InventoryQuantityList",
                                                              "MultiLevelPriceList",
                                                              "ShippingReport",
                                                              "WarehouseList",
                                                              "CommissionReport",
                                                              "InventoryTransactionRegister",
                                                              "InventoryLowStockReport",
                                                              "InventoryOverStockReport",
                                                              "QuotationSummaryReport",
                                                              "QuotationDetailReport",
                                                              "SalesOrderSummary",
                                                              "SalesOrderDetail",
                                                              "PartOnOrderReport",
                                                              "BackOrderbyCustomer",
                                                              "BackOrderReport",
                                                              "BackOrderFillReport",
                                                              "BillofMaterialReport",
                                                              "ProfitLossByJobSummaryReport",
                                                              "ProfitLossByJobDetailReport",
                                                              "BorrowForm",
                                                              "ReturnBorrowingForm",
                                                              "LendForm",
                                                              "ReturnLendingForm",
                                                              "BrowStatusDetail",
                                                              "LndingStatusDetail",
                                                              "BorowReturnDetail",
                                                              "LendingRtnDetail",
                                                              "BorrowRtnSchedule",
                                                              "LendReturnSchedule",
                                                              "SummaryCustStatement",
                                                              "APPaymentMethod",
                                                              "ARPaymentMethod",
                                                              "ListCashReceiptJournal",
                                                              "UnpaidBillVendor",
                                                              "OpenInvoiceCustomer",
                                                              "PaymentVoucher",
                                                              "PrintCheckCMZ",
                                                              "CustomerLabelCMZ",
                                                              "VendorLabelCMZ",
                                                              "ShippingLabelCMZ",
                                                              "SOShippingsLabelCMZ",
                                                              "AuditLog",
                                                              "ARDepList",
                                                              "BankReconciliation",
                                                              "WdrawList",
                                                              "JobInComeStatement",
                                                              "SASalesRepRegion",
                                                              "SASalesRepCustomer",
                                                              "SASalesRepProduct",
                                                              "SARegionCustomer",
                                                              "SARegionProduct",
                                                              "SAProduct",
                                                              "PAPrSummary",
                                                              "Receipt",
                                                              "Print1099FormMiscCMZ"};

// Entries whose class is not "T" + key + "Rpt", or that print a document.
struct TSpecialEntry {
  // Must match a string of kKeys exactly, case included. A key that matches none is skipped
  // without any error, and the report then keeps its derived class name.
  const char* Key;
  // Replaces the derived name completely. Some rows differ from it only in case or spelling:
  // "BillofMaterialReport" would give "TBillofMaterialReportRpt", while the row names
  // "TBillOfMaterialReportRpt".
  const char* StandardClass;
  // Empty when there is no customisable twin; ChooseClass then returns StandardClass whatever the
  // paper setting is.
  const char* CustomClass;
  // Key into the map of ufGroupSettings, compared with case. It is empty for rows listed only
  // because of their class name, and several documents may share one group, as CreditMemoForm,
  // DeliveryOrderForm and InvoiceForm share "Invoice".
  const char* Group;
};

// Many of these class names and groups appear again in DocumentCodes, for instance InvoiceForm
// here and code 'I' there. Change both tables together, or the same document opens a different
// form depending on whether it is reached by name or by code.
constexpr TSpecialEntry kSpecial[] = {
    {"CreditMemoForm", "TCreditMemoFormRpt", "TCreditMemoCMZFormRpt", "Invoice"},
    {"DebitMemoForm", "TDebitMemoFormRpt", "", "Receive"},
    {"DeliveryOrderForm", "TDeliveryOrderFormRpt", "TDeliveryOrderCMZFormRpt", "Invoice"},
    {"InvoiceForm", "TInvoiceFormRpt", "TInvoiceCMZFormRpt", "Invoice"},
    {"PurchaseOrder", "TPurchaseOrderRpt", "TPurchaseOrderCMZRpt", "PO"},
    {"QuotationOrder", "TQuotationOrderRpt", "TQuotationOrderCMZRpt", "PQ"},
    {"ReceivingForm", "TReceivingFormRpt", "", "Receive"},
    {"SaleOrderForm", "TSaleOrderFormRpt", "TSaleOrderCMZFormRpt", "SO"},
    {"BillofMaterialReport", "TBillOfMaterialReportRpt", "", ""},
    {"BorrowForm", "TBorrowFormRpt", "", "Borrow"},
    {"ReturnBorrowingForm", "TReturnBorrowingFormRpt", "", "RBorrow"},
    {"LendForm", "TLendFormRpt", "", "Lend"},
    {"ReturnLendingForm", "TReturnLendingFormRpt", "", "RLend"},
    {"UnpaidBillVendor", "TUnpaidBillVendorRPT", "", ""},
    {"WdrawList", "TWdrawalListRpt", "", ""},
};

// Joins kKeys and kSpecial into one entry per key, in key order, so that entry n sits at index n -
// 1. ReportEntry relies on that layout.
std::vector<TReportEntry> BuildEntries() {
  std::vector<TReportEntry> entries;
  entries.reserve(kKeys.size());
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    // A fresh entry for each key, so the custom class and group of a special document cannot carry
    // over to the next key.
    TReportEntry entry;
    entry.Number = static_cast<int>(i) + 1;
    entry.Key = kKeys[i];
    // The default rule, which covers most keys: "GLList" becomes "TGLListRpt". It has to run
    // before the search of kSpecial, whose rows overwrite it.
    entry.StandardClass = "T" + entry.Key + "Rpt";
    // The loop does not stop at a match, so if a key were listed twice the later row would win. A
    // key without a row keeps the derived class and the default custom class and group of
    // TReportEntry.
    for (const TSpecialEntry& special : kSpecial) {
      if (entry.Key != special.Key) continue;
      entry.StandardClass = special.StandardClass;
      entry.CustomClass = special.CustomClass;
      entry.Group = special.Group;
    }
    // Numbers 149, 150 and 159 are UnpaidBillVendor, OpenInvoiceCustomer and BankReconciliation.
    // They are picked by position, so inserting or removing a key ahead of them moves the flag to
    // other reports unless these numbers are adjusted too. New keys put at the end of kKeys leave
    // them alone.
    entry.CaseSensitive = entry.Number == 149 || entry.Number == 150 || entry.Number == 159;
    // Chosen by key and not by number, so reordering kKeys does not affect it. ReceivingForm,
    // entry 94, is the one entry that gets true.
    entry.SetupBeforeCreate = entry.Key == "ReceivingForm";
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Gives access to the one shared table. References to its elements, such as those ReportEntry
// hands out, stay valid because the vector is never changed after it is built.
const std::vector<TReportEntry>& Entries() {
  // A function-local static is initialised once, on the first call, and the language makes that
  // initialisation thread-safe. Later calls cost no rebuild.
  static const std::vector<TReportEntry> entries = BuildEntries();
  return entries;
}

// Each row gives the code, the standard class, the custom twin, a table name, the print group and
// a flag that is set for 'J' and 'K'. The codes are unique, so row order has no effect on a
// lookup. A row may have a group and no twin, as 'T' does: it belongs to "Invoice" but its class
// stays TIRSInvoiceRpt on any paper.
const std::vector<TDocumentCodeEntry>& DocumentCodes() {
  static const std::vector<TDocumentCodeEntry> codes = {
      {'1', "TBinTicketRpt", "", "dbtblBuildHD", "", false},
      {'2', "TPickListRpt", "", "dbtblBuildHD", "", false},
      {'A', "TDepositRpt", "", "dbtblDeposit", "", false},
      {'B', "TReceiptRpt", "", "dbtblArphd", "", false},
      {'C', "TCreditMemoFormRpt", "TCreditMemoCMZFormRpt", "dbtblINVOHD", "Invoice", false},
      {'D', "TDebitMemoFormRpt", "", "dbtblRecehd", "Receive", false},
      {'E', "TDeliveryOrderFormRpt", "TDeliveryOrderCMZFormRpt", "dbtblINVOHD", "Invoice", false},
      {'F', "TBorrowFormRpt", "", "dbtblPohdlb", "Borrow", false},
      {'I', "TInvoiceFormRpt", "TInvoiceCMZFormRpt", "dbtblINVOHD", "Invoice", false},
      {'J', "TCashReceiptJournalRpt", "", "dbtblJourhd", "Journal", true},
      {'K', "TPrintCheckRpt", "", "dbtblApphd", "Check", true},
      {'L', "TLendFormRpt", "", "dbtblSohdlb", "Lend", false},
      {'O', "TSaleOrderFormRpt", "TSaleOrderCMZFormRpt", "dbtblSohd", "SO", false},
      {'P', "TPurchaseOrderRpt", "TPurchaseOrderCMZRpt", "dbtblPohd", "PO", false},
      {'Q', "TQuotationOrderRpt", "TQuotationOrderCMZRpt", "dbtblSohd", "PQ", false},
      {'R', "TReceivingFormRpt", "", "dbtblRecehd", "Receive", false},
      {'T', "TIRSInvoiceRpt", "", "dbtblINVOHD", "Invoice", false},
      {'W', "TWithdrawalRpt", "", "dbtblDeposit", "", false},
      {'X', "TReturnLendingFormRpt", "", "dbtblINVOHDLB", "RLend", false},
      {'Y', "TReturnBorrowingFormRpt", "", "dbtblRecehdlb", "RBorrow", false},
      {'Z', "TPhyInvRecRPT", "", "dbtblPhysCont", "", false},
  };
  return codes;
}

}  // namespace

// Looks for a key anywhere inside the name, so prefixes and suffixes do no harm: "TInvoiceFormRpt"
// contains "InvoiceForm" and gives 91. Returns the entry's number, or 0 when no key occurs, which
// includes an empty name.
int ufFindReportEntry(const std::string& Name) {
  const std::string upper = UpperCase(Name);
  // Runs in number order and stops at the first hit. "SAProductCustomer" contains both its own key
  // (23) and "SAProduct" (167), and gives 23 because that entry is tested earlier.
  for (const TReportEntry& entry : Entries()) {
    // Case-sensitive entries are compared with the name as given, the others with both sides
    // upper-cased. So "glList" finds entry 8, while "bankreconciliation" finds nothing and the
    // result is 0.
    const bool found = entry.CaseSensitive ? Name.find(entry.Key) != std::string::npos
                                           : upper.find(UpperCase(entry.Key)) != std::string::npos;
    if (found) return entry.Number;
  }
  // Zero is free to mean "not found" because numbering starts at 1. Callers must test for it
  // before calling ReportEntry, which throws on 0.
  return 0;
}

// Takes the 1-based number that ufFindReportEntry returns. The reference points into the static
// table, so the caller neither owns nor frees it.
const TReportEntry& ReportEntry(int Number) {
  // Checked before the subtraction below, since a number of 0 would otherwise wrap to a huge
  // unsigned index, and vector's operator[] does no range check.
  if (Number < 1 || Number > kReportEntryCount) throw std::out_of_range("report entry");
  return Entries()[static_cast<std::size_t>(Number - 1)];
}

// Collects the four print settings of a group: printer, page size, number of copies and paper. The
// group name must match exactly, case included.
TGroupSettings ufGroupSettings(const TProgramSettings& S, const std::string& Group) {
  // Built anew from S on each call, so a changed setting takes effect at the next lookup; making
  // this map static would freeze the values of the first call. The values in each row follow the
  // member order of TGroupSettings. A new group name in either table needs a row here, or its
  // paper is never seen as custom.
  const std::map<std::string, TGroupSettings> groups = {
      {"Invoice", {S.gInvoicePrinter, S.gInvoicePageSize, S.gInvoiceNumberOfCopy, S.gInvoicePaper}},
      {"PQ", {S.gPQPrinter, S.gPQPageSize, S.gPQNumberOfCopy, S.gPQPaper}},
      {"PO", {S.gPOPrinter, S.gPOPageSize, S.gPONumberOfCopy, S.gPOPaper}},
      {"SO", {S.gSOPrinter, S.gSOPageSize, S.gSONumberOfCopy, S.gSOPaper}},
      {"Lend", {S.gLendPrinter, S.gLendPageSize, S.gLendNumberOfCopy, S.gLendPaper}},
      {"RLend", {S.gRLendPrinter, S.gRLendPageSize, S.gRLendNumberOfCopy, S.gRLendPaper}},
      {"Borrow", {S.gBorrowPrinter, S.gBorrowPageSize, S.gBorrowNumberOfCopy, S.gBorrowPaper}},
      {"RBorrow", {S.gRBorrowPrinter, S.gRBorrowPageSize, S.gRBorrowNumberOfCopy, S.gRBorrowPaper}},
      {"Receive", {S.gReceivePrinter, S.gReceivePageSize, S.gReceiveNumberOfCopy, S.gReceivePaper}},
      {"Journal", {S.gJournalPrinter, S.gJournalPageSize, S.gJournalNumberOfCopy, S.gJournalPaper}},
      {"Check", {S.gCheckPrinter, S.gCheckPageSize, S.gCheckNumberOfCopy, S.gCheckPaper}},
  };
  const auto found = groups.find(Group);
  // An unknown or empty group is no error: it yields a default-constructed TGroupSettings. The
  // result is a copy, as the map ends with the call.
  return found == groups.end() ? TGroupSettings() : found->second;
}

// Ignores case and surrounding blanks, so " Custom " counts as custom. The whole word must match:
// "Custom A4" and an empty setting both give false.
bool ufCustomPaper(const std::string& Paper) {
  return UpperCase(Trim(Paper)) == "CUSTOM";
}

namespace {

// The customisable twin under "Custom" paper of the group, else the standard
// form. The lending and borrowing documents have no twin, so they print
// their standard form on any paper.
std::string ChooseClass(const std::string& Standard, const std::string& Custom,
                        const std::string& Group, const TProgramSettings& Settings) {
  // The two cheap tests come first, so the settings map is not built for entries without a twin or
  // a group. With "custom" in gInvoicePaper, InvoiceForm gives TInvoiceCMZFormRpt; with "Letter"
  // it falls through to TInvoiceFormRpt.
  if (!Custom.empty() && !Group.empty() && ufCustomPaper(ufGroupSettings(Settings, Group).Paper))
    return Custom;
  return Standard;
}

}  // namespace

// Returns a class name only and creates nothing. Because the paper setting can change between
// calls, ask again for each launch instead of keeping the result.
std::string ufReportEntryClass(const TReportEntry& Entry, const TProgramSettings& Settings) {
  return ChooseClass(Entry.StandardClass, Entry.CustomClass, Entry.Group, Settings);
}

// Compares the character exactly, so 'I' finds the invoice row and 'i' finds none. The pointer
// refers to the static table: it stays valid and must not be deleted.
const TDocumentCodeEntry* ufFindDocumentCode(char Code) {
  for (const TDocumentCodeEntry& entry : DocumentCodes()) {
    if (entry.Code == Code) return &entry;
  }
  // An unlisted code, such as 'G', ends here. Callers must check for null before passing the entry
  // to ufDocumentClass, which takes a reference.
  return nullptr;
}

// Applies the same choice as ufReportEntryClass, so code 'P' and the report PurchaseOrder get the
// same class under the same settings.
std::string ufDocumentClass(const TDocumentCodeEntry& Entry, const TProgramSettings& Settings) {
  return ChooseClass(Entry.StandardClass, Entry.CustomClass, Entry.Group, Settings);
}

}  // namespace norvik
