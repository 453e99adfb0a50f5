/*
 * Fills the settings record in one fixed pass over keyed rows, then from the company's own row. A
 * small reader turns the text of a row into a string, switch, number or date and applies the
 * default, while tables of member pointers tie keys to their copies, so a further document, bar
 * code or account setting is mostly a table entry. The settings must already hold the company id,
 * the country and the number format when a load starts, because the pass relies on them. Values
 * derived from rows, such as the masks, are computed after the rows they depend on.
 */
#include "shell/company_settings.h"

#include <cstdint>
#include <limits>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

using S = TProgramSettings;
using TText = std::string S::*;

// Columns of a settings row. Numbers and dates are read from kData, longer texts such as remarks
// and printers from kMemo, and kBinary serves the password switch alone.
constexpr const char* kData = "RscData";
constexpr const char* kMemo = "RscMemo";
constexpr const char* kBinary = "RscBinary";

// Reads keys by the loader's rules and records malformed whole numbers.
class TReader {
 public:
  TReader(TTesselTable& Table, S& Settings, TSettingsLoadReport& Report)
      : table_(Table), s_(Settings), report_(Report) {}

  // The trimmed text of the row; Default when blank.
  std::string Read(const std::string& Key, const char* Field, const std::string& Default) {
    // Trimming comes before the blank test, so a row of spaces counts as blank and takes the
    // default.
    std::string text = Trim(ufGetRsc(table_, Key, Field));
    return text.empty() ? Default : text;
  }
  void Text(const std::string& Key, const char* Field, std::string& Copy,
            const std::string& Default = "") {
    Copy = Read(Key, Field, Default);
  }
  // Exactly "Yes" turns the copy on. The comparison is case-sensitive, so "yes", "1" and a blank
  // row all give false.
  void Switch(const std::string& Key, bool& Copy, const char* Field = kData) {
    Copy = Read(Key, Field, "") == "Yes";
  }
  // A whole number that must fit T; a text that does not takes the default.
  template <class T>
  void Whole(const std::string& Key, T& Copy, int Default) {
    const std::string text = Read(Key, kData, std::to_string(Default));
    std::int64_t value = 0;
    // Parsing into 64 bits first lets the range check see numbers too large for T. With a 32-bit
    // T, "3000000000" parses but exceeds 2147483647, so it is reported and the default is stored
    // instead of a wrapped value.
    if (TryStrToInt64(text, value) && value >= std::numeric_limits<T>::min() &&
        value <= std::numeric_limits<T>::max()) {
      Copy = static_cast<T>(value);
      return;
    }
    report_.Warnings.push_back(MalformedSettingWarning(Key, text, std::to_string(Default)));
    Copy = static_cast<T>(Default);
  }
  // A day number; a text that is not one gives BadValue.
  void GuardedDate(const std::string& Key, TDateTime& Copy, int Default, int BadValue) {
    // Default covers a blank row and BadValue a malformed one. Unlike Whole, this adds nothing to
    // the report.
    int value = 0;
    Copy = TryStrToInt(Read(Key, kData, std::to_string(Default)), value) ? value : BadValue;
  }
  // The text is parsed with the separators of the settings' own FormatSettings, so those must be
  // in place before the load. As with dates, a malformed text quietly becomes BadValue.
  void GuardedFloat(const std::string& Key, double& Copy, const std::string& Default,
                    double BadValue) {
    double value = 0;
    Copy = TryStrToFloat(Read(Key, kData, Default), value, s_.FormatSettings) ? value : BadValue;
  }

 private:
  TTesselTable& table_;
  // Used just for its FormatSettings; the copies themselves reach the methods by reference.
  S& s_;
  TSettingsLoadReport& report_;
};

// The copies of one document prefix; a null member is a key the prefix lacks.
struct TDocumentCopies {
  // Start of every key of the document, with the rest appended by ReadDocument: "SO" and "No" make
  // "SONo". It must match the stored keys letter for letter.
  const char* Prefix;
  TText No, Printer, Paper, PageSize;
  int S::*Copies;
  // The position gives the key its number, so a null here drops one remark without renumbering the
  // others. Statement has a null third member and reads StatementRemark1 and StatementRemark2.
  TText Remark1, Remark2, Remark3;
  double S::*Height;
  TText Unit;
};

// Prefixes are compared whole, so "Borrow" and "RBorrow" cannot be confused and the order of rows
// is free, except that the first row is what Document returns for an unknown prefix.
constexpr TDocumentCopies kDocuments[] = {
    {"Voucher", nullptr, &S::gVoucherPrinter, &S::gVoucherPaper, &S::gVoucherPageSize,
     &S::gVoucherNumberOfCopy, nullptr, nullptr, nullptr, &S::gVoucherLetterHeadHeight,
     &S::gVoucherLetterHeadHeightUnit},
    {"RBorrow", &S::gRBorrowNo, &S::gRBorrowPrinter, &S::gRBorrowPaper, &S::gRBorrowPageSize,
     &S::gRBorrowNumberOfCopy, &S::gRBorrowRemark1, &S::gRBorrowRemark2, &S::gRBorrowRemark3,
     nullptr, nullptr},
    {"Borrow", &S::gBorrowNo, &S::gBorrowPrinter, &S::gBorrowPaper, &S::gBorrowPageSize,
     &S::gBorrowNumberOfCopy, &S::gBorrowRemark1, &S::gBorrowRemark2, &S::gBorrowRemark3, nullptr,
     nullptr},
    {"RLend", &S::gRLendNo, &S::gRLendPrinter, &S::gRLendPaper, &S::gRLendPageSize,
     &S::gRLendNumberOfCopy, &S::gRLendRemark1, &S::gRLendRemark2, &S::gRLendRemark3, nullptr,
     nullptr},
    {"Lend", &S::gLendNo, &S::gLendPrinter, &S::gLendPaper, &S::gLendPageSize,
     &S::gLendNumberOfCopy, &S::gLendRemark1, &S::gLendRemark2, &S::gLendRemark3, nullptr,
     nullptr},
    {"SO", &S::gSONo, &S::gSOPrinter, &S::gSOPaper, &S::gSOPageSize, &S::gSONumberOfCopy,
     &S::gSORemark1, &S::gSORemark2, &S::gSORemark3, &S::gSOLetterHeadHeight,
     &S::gSOLetterHeadHeightUnit},
    {"PQ", &S::gPQNo, &S::gPQPrinter, &S::gPQPaper, &S::gPQPageSize, &S::gPQNumberOfCopy,
     &S::gPQRemark1, &S::gPQRemark2, &S::gPQRemark3, &S::gPQLetterHeadHeight,
     &S::gPQLetterHeadHeightUnit},
    {"PO", &S::gPONo, &S::gPOPrinter, &S::gPOPaper, &S::gPOPageSize, &S::gPONumberOfCopy,
     &S::gPORemark1, &S::gPORemark2, &S::gPORemark3, &S::gPOLetterHeadHeight,
     &S::gPOLetterHeadHeightUnit},
    {"Invoice", &S::gInvoiceNo, &S::gInvoicePrinter, &S::gInvoicePaper, &S::gInvoicePageSize,
     &S::gInvoiceNumberOfCopy, &S::gInvoiceRemark1, &S::gInvoiceRemark2, &S::gInvoiceRemark3,
     &S::gInvoiceLetterHeadHeight, &S::gInvoiceLetterHeadHeightUnit},
    {"DO", nullptr, nullptr, nullptr, nullptr, nullptr, &S::gDORemark1, &S::gDORemark2,
     &S::gDORemark3, nullptr, nullptr},
    {"Receive", &S::gReceiveNo, &S::gReceivePrinter, &S::gReceivePaper, &S::gReceivePageSize,
     &S::gReceiveNumberOfCopy, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Journal", &S::gJournalNo, &S::gJournalPrinter, &S::gJournalPaper, &S::gJournalPageSize,
     &S::gJournalNumberOfCopy, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Check", nullptr, &S::gCheckPrinter, &S::gCheckPaper, &S::gCheckPageSize,
     &S::gCheckNumberOfCopy, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Statement", nullptr, &S::gStatementPrinter, &S::gStatementPaper, &S::gStatementPageSize,
     &S::gStatementNumberOfCopy, &S::gStatementRemark1, &S::gStatementRemark2, nullptr, nullptr,
     nullptr},
};

// Finds the row by a linear search. Every prefix that LoadCompanySettings passes has a row in the
// table, and a new one needs its row added there first.
const TDocumentCopies& Document(std::string_view Prefix) {
  for (const TDocumentCopies& document : kDocuments) {
    if (Prefix == document.Prefix) return document;
  }
  return kDocuments[0];
}

// Which keys of a document one reading step takes.
enum TDocumentPart : unsigned {
  // Each part is one bit, so parts combine with |: numbering, copies and remarks give 4 + 8 + 16 =
  // 28. dpAll is the sum of the five bits and has to grow with any new part.
  dpLetterHeadUnit = 1,
  dpLetterHeadHeight = 2,
  dpNumbering = 4,  // No, Printer, Paper, PageSize
  dpCopies = 8,
  dpRemarks = 16,
  dpAll = 31,
};

// Reads the chosen parts of one document. A key is read only if its part is asked for and its
// member is not null, so dpAll also suits a document that lacks some keys. Settings must be the
// object the reader was built on, since the reader takes the number format from there.
void ReadDocument(TReader& Reader, S& Settings, std::string_view Prefix, unsigned Parts) {
  const TDocumentCopies& d = Document(Prefix);
  const std::string p(Prefix);
  if ((Parts & dpLetterHeadUnit) && d.Unit)
    Reader.Text(p + "LetterHeadHeightUnit", kData, Settings.*d.Unit, "in");
  // A blank height and a malformed one both give 1, and the unit falls back to "in".
  if ((Parts & dpLetterHeadHeight) && d.Height)
    Reader.GuardedFloat(p + "LetterHeadHeight", Settings.*d.Height, "1", 1);
  if (Parts & dpNumbering) {
    if (d.No) Reader.Text(p + "No", kData, Settings.*d.No);
    if (d.Printer) Reader.Text(p + "Printer", kMemo, Settings.*d.Printer);
    if (d.Paper) Reader.Text(p + "Paper", kData, Settings.*d.Paper);
    if (d.PageSize) Reader.Text(p + "PageSize", kData, Settings.*d.PageSize);
  }
  // The one read in this function that can add a warning.
  if ((Parts & dpCopies) && d.Copies) Reader.Whole(p + "NumberOfCopy", Settings.*d.Copies, 1);
  if (Parts & dpRemarks) {
    const TText remarks[] = {d.Remark1, d.Remark2, d.Remark3};
    for (int i = 0; i < 3; ++i) {
      // Keys count from 1 while the array counts from 0, hence i + 1.
      if (remarks[i]) Reader.Text(p + "Remark" + std::to_string(i + 1), kMemo, Settings.*remarks[i]);
    }
  }
}

struct TNamedSwitch {
  const char* Key;
  bool S::*Copy;
};
// Key and copy pairs for the bar code switches; a missing or blank row leaves its switch off.
constexpr TNamedSwitch kBarCodes[] = {
    {"BarCodeInvoice", &S::gBarCodeInvoice},
    {"BarCodeReceive", &S::gBarCodeReceive},
    {"BarCodeQuotation", &S::gBarCodeQuotation},
    {"BarCodePurchaseOrder", &S::gBarCodePurchaseOrder},
    {"BarCodeSaleOrder", &S::gBarCodeSaleOrder},
    {"BarCodeLend", &S::gBarCodeLend},
    {"BarCodeRLend", &S::gBarCodeRLend},
    {"BarCodeBorrow", &S::gBarCodeBorrow},
    {"BarCodeRBorrow", &S::gBarCodeRBorrow},
};

struct TNamedText {
  const char* Key;
  TText Copy;
};
// Key and copy pairs for the account settings. All are read as plain text with an empty default,
// so a blank row clears an account left from an earlier load.
constexpr TNamedText kAccounts[] = {
    {"AcctCash", &S::gAcctCash},
    {"AcctAccountsReceivable", &S::gAcctAccountsReceivable},
    {"AcctUnDepositedFunds", &S::gAcctUnDepositedFunds},
    {"AcctNotesReceivable", &S::gAcctNotesReceivable},
    {"AcctAccountsPayable", &S::gAcctAccountsPayable},
    {"AcctNotesPayable", &S::gAcctNotesPayable},
    {"AcctInventory", &S::gAcctInventory},
    {"AcctPurchaseReturn", &S::gAcctPurchaseReturn},
    {"AcctSalesReturn", &S::gAcctSalesReturn},
    {"AcctRevenue", &S::gAcctRevenue},
    {"AcctCOGS", &S::gAcctCOGS},
    {"AcctInventoryAdjust", &S::gAcctInventoryAdjust},
    {"AcctPurchaseTax", &S::gAcctPurchaseTax},
    {"AcctSalesTax", &S::gAcctSalesTax},
    {"AcctRetentionTax", &S::gAcctRetentionTax},
    {"AcctPurchaseDiscount", &S::gAcctPurchaseDiscount},
    {"AcctSalesDiscount", &S::gAcctSalesDiscount},
    {"AcctPurchaseCharges", &S::gAcctPurchaseCharges},
    {"AcctSalesCharges", &S::gAcctSalesCharges},
    {"AcctCreditAdjust", &S::gAcctCreditAdjust},
    {"AcctDebitAdjust", &S::gAcctDebitAdjust},
    {"AcctDiscountAdjust", &S::gAcctDiscountAdjust},
    {"AcctFinancialCharges", &S::gAcctFinancialCharges},
    {"AcctDepositBank", &S::gAcctDepositBank},
    {"AcctIssueBank", &S::gAcctIssueBank},
    {"AcctInterestPaid", &S::gAcctInterestPaid},
    {"AcctCurrentEarnings", &S::gAcctCurrentEarnings},
    {"AcctRetainedEarnings", &S::gAcctRetainedEarnings},
    {"AcctInventoryIssue", &S::gAcctInventoryIssue},
    {"AcctInventoryReceipt", &S::gAcctInventoryReceipt},
    {"AcctInventoryPurchaseVariance", &S::gAcctInventoryPurchaseVariance},
    {"AcctExchangeGainLoss", &S::gAcctExchangeGainLoss},
    {"AcctPurchase", &S::gAcctPurchase},
    {"AcctBeginInventory", &S::gAcctBeginInventory},
    {"AcctEndInventory", &S::gAcctEndInventory},
};

// Looks up the company by gCompanyId, which the caller has set. If no row has that id, the name,
// address, phone, fax and currency copies keep the values they had.
void ReadCompanyRow(TTesselTable& Company, S& Settings) {
  Company.Close();
  // The filter is switched off so that it cannot hide the row being looked up.
  Company.SetFiltered(false);
  Company.Open();
  if (Company.FindKey({Variant(Settings.gCompanyId)})) {
    std::string name = Trim(Company.FieldByName("CompanyName")->AsString());
    const TCountry country = Settings.gCountry;
    // These countries carry the registration number in the company name: "Alfa" with roc_no "123"
    // becomes "Alfa 123". Only CompanyName is trimmed, so an empty roc_no leaves a trailing space.
    if (country == kCountryMalaysia || country == 19 || country == kCountryMexico) {
      name += " " + Company.FieldByName("roc_no")->AsString();
    }
    Settings.gCompanyName = name;
    Settings.gCompanyAdd1 = Company.FieldByName("Add1")->AsString();
    Settings.gCompanyAdd2 = Company.FieldByName("Add2")->AsString();
    Settings.gCompanyAdd3 = Company.FieldByName("Add3")->AsString();
    Settings.gCompanyAdd4 = Company.FieldByName("Add4")->AsString();
    Settings.gCompanyPhone = Company.FieldByName("Phone")->AsString();
    Settings.gCompanyFax = Company.FieldByName("Fax")->AsString();
    Settings.gHomeCurrency = Company.FieldByName("Home_Cur_Id")->AsString();
  }
  Company.Close();
  Company.SetFiltered(true);
}

}  // namespace

// Default is the text of the value that is stored instead, so the user can see which number the
// program now works with.
std::string MalformedSettingWarning(const std::string& Key, const std::string& Text,
                                    const std::string& Default) {
  return "The setting \"" + Key + "\" holds \"" + Text +
         "\", which is not a whole number in range; the default " + Default + " is used.";
}

int TaxModeOfCountry(TCountry Country) { return ufTaxModeOfCountry(Country); }

// The order of the reads is also the order of the warnings, so moving a Whole call or a dpCopies
// step changes the report. gCompanyId, gCountry and FormatSettings are inputs that must be set
// beforehand.
TSettingsLoadReport LoadCompanySettings(TTesselTable& SysRsc, TTesselTable& Company, S& s) {
  TSettingsLoadReport report;
  TReader r(SysRsc, s, report);

  r.Switch("Imprint", s.gImprint);
  // Blank and malformed rows both end as day 1.
  r.GuardedDate("GLClosingDate", s.gGLClosingDate, 1, 1);
  r.Whole("InventoryMethod", s.gInventoryMethod, 0);
  r.Text("FOB", kMemo, s.gFOB);
  ReadDocument(r, s, "Voucher", dpAll);

  const std::string ownership = r.Read("SampleOwnershipType", kData, "");
  // Has to be settled before the RetentionTax row further down, which is read only for country 19
  // or when this mode is on. Both the country and the exact text are required.
  s.gRetentionTaxMode = s.gCountry == kCountryMexico && ownership == "RetentionTax";

  for (const char* prefix : {"RBorrow", "Borrow", "RLend", "Lend", "SO"}) ReadDocument(r, s, prefix, dpAll);
  // Fixed here and not taken from a row, like gMultipleCurrency below.
  s.gMultipleWarehouse = true;
  r.Text("DefaultWarehouse", kData, s.gDefaultWarehouse);
  r.Switch("MultiplePriceLevel", s.gMultiplePriceLevel);
  s.gMultipleCurrency = false;
  // Letterhead units and heights of these three are read here, and their other parts follow in
  // later steps. Together the steps cover every part once.
  for (const char* prefix : {"PQ", "PO", "Invoice"}) ReadDocument(r, s, prefix, dpLetterHeadUnit);
  for (const char* prefix : {"PQ", "PO", "Invoice"}) ReadDocument(r, s, prefix, dpLetterHeadHeight);
  r.Whole("FiscalYearStartingMonth", s.gFiscalYearStartingMonth, 1);
  r.Text("DepositNo", kData, s.gDepositNo);
  ReadDocument(r, s, "Invoice", dpNumbering);
  r.GuardedFloat("SaleTax", s.gSaleTax, "0", 0);
  if (s.gCountry == 19 || s.gRetentionTaxMode) r.GuardedFloat("RetentionTax", s.gRetentionTax, "0", 0);
  ReadDocument(r, s, "Invoice", dpCopies);
  r.Text("InvoiceMiscCharge", kMemo, s.gInvoiceMiscCharge);
  ReadDocument(r, s, "Invoice", dpRemarks);
  ReadDocument(r, s, "DO", dpRemarks);
  for (const char* prefix : {"PQ", "PO"}) ReadDocument(r, s, prefix, dpNumbering | dpCopies | dpRemarks);
  ReadDocument(r, s, "Receive", dpAll);
  r.GuardedFloat("PurchaseTax", s.gPurchaseTax, "0", 0);
  r.Text("ReceiveMiscCharge", kMemo, s.gReceiveMiscCharge);
  for (const char* prefix : {"Journal", "Check", "Statement"}) ReadDocument(r, s, prefix, dpAll);

  // The row holds a list index, so it is read into a local number and converted; a malformed row
  // is reported and gives the format of index 0.
  int dateFormat = 0;
  r.Whole("DateFormat", dateFormat, 0);
  s.gDateFormat = ufIndexToDateFormat(dateFormat);
  r.Whole("CostingMethod", s.gCostingMethod, 0);
  r.Switch("PasswordRequired", s.gPasswordRequired, kBinary);
  for (const TNamedSwitch& barCode : kBarCodes) r.Switch(barCode.Key, s.*barCode.Copy);
  r.Whole("DecimalUP", s.gDecimalUP, 1);
  r.Whole("Decimal", s.gDecimal, 1);
  s.gPrintDecimals = s.FormatSettings.CurrencyDecimals;
  s.FormatSettings.CurrencyString.clear();
  // The masks use the decimals read just above, so they must stay below both Whole calls: gDecimal
  // shapes amounts and gDecimalUP unit prices.
  s.gAmountMask = ufNumberMaskThousands(7, s.gDecimal);
  s.gUnitPriceMask = ufNumberMaskThousands(7, s.gDecimalUP);
  r.GuardedDate("GLCutOffDate", s.gGLCutOffDate, 73049, 73049);
  for (const TNamedText& account : kAccounts) r.Text(account.Key, kData, s.*account.Copy);

  // The company row comes last among the reads, and its name depends on gCountry, as do the tax
  // mode and currency word after it. None of these steps changes the country.
  ReadCompanyRow(Company, s);
  s.gTaxMode = TaxModeOfCountry(s.gCountry);
  s.gCurrencyWord = s.gCountry == kCountryMalaysia ? "Ringgit" : "";
  return report;
}

}  // namespace norvik
