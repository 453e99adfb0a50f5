#pragma once

// The one object that holds every program-wide setting: language, country and
// date format, the company's identity and settings rows, the per-document print
// settings, the logged-in user's rights lists and the shell's folders. Every
// form reads the same instance through ProgramSettings(). Members bear the
// names of their settings rows with the prefix g ("InvoicePrinter" fills
// gInvoicePrinter). Values are zero or empty until the company settings are
// loaded.

#include <cstdint>
#include <string>

#include "common/locale.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/core/string_list.h"

namespace norvik {

struct TProgramSettings {
  // The workstation's regional settings as the program uses them: short date
  // format and separator, day and month names, decimal separator and currency
  // decimals. Date text routines read and normalise this copy only.
  TFormatSettings FormatSettings = DefaultFormatSettings();

  // ---- Locale and user ------------------------------------------------------------
  TLanguages gLanguage = English;
  TLanguages gPreviousLanguage = English;
  TCountry gCountry = 0;
  TDateFormat gDateFormat = dfAmerican;
  bool gDeveloperMode = false;
  // When false every rights test passes.
  bool gPasswordRequired = false;
  std::string gUserPassword;
  TStringList gAccessRights;
  TStringList gModifyRights;
  TStringList gDeleteRights;
  TStringList gAddRights;
  // Document number, the character 2, target form name.
  std::string gDrillDownNo;
  bool gSetupWizardPending = false;

  // ---- The shell's own ----------------------------------------------------------------
  // The data root below which SysData and the company folders lie.
  std::string gExeDir;
  std::string gBmpDir;
  std::string gCompanyId;
  std::string gCompanyDir;
  std::string gUserId;
  std::string gUserName;

  // ---- Company identity and derived values ------------------------------------------
  std::string gCompanyName;
  std::string gCompanyAdd1, gCompanyAdd2, gCompanyAdd3, gCompanyAdd4;
  std::string gCompanyPhone, gCompanyFax;
  std::string gHomeCurrency;
  int gTaxMode = 0;  // 0..3
  std::string gCurrencyWord;
  bool gRetentionTaxMode = false;
  bool gMultipleWarehouse = false;
  bool gMultipleCurrency = false;
  // Decimals of the regional currency format, taken at load: what ufRoundAmount
  // rounds display figures to. Document and journal money rounds to gDecimal
  // and gDecimalUP instead (common/money.h).
  int gPrintDecimals = 2;
  // Display masks for gDecimal and gDecimalUP decimals.
  std::string gAmountMask;
  std::string gUnitPriceMask;

  // ---- Values from settings rows of the same name ----------------------------------
  bool gImprint = false;
  TDateTime gGLClosingDate = 0;
  // First day of the open fiscal year ("GLCutOffDate").
  TDateTime gGLCutOffDate = 0;
  int gInventoryMethod = 0;
  int gCostingMethod = 0;
  std::string gFOB;
  double gRetentionTax = 0;
  double gSaleTax = 0;
  double gPurchaseTax = 0;
  std::string gDefaultWarehouse;
  bool gMultiplePriceLevel = false;
  std::uint16_t gFiscalYearStartingMonth = 0;
  // Decimals of money amounts in documents and journals, and of quantities
  // (row "Decimal").
  int gDecimal = 0;
  // Decimals of unit prices (row "DecimalUP").
  int gDecimalUP = 0;
  std::string gDepositNo;
  std::string gJournalNo;
  bool gBarCodeInvoice = false, gBarCodeReceive = false, gBarCodeQuotation = false,
       gBarCodePurchaseOrder = false, gBarCodeSaleOrder = false, gBarCodeLend = false,
       gBarCodeRLend = false, gBarCodeBorrow = false, gBarCodeRBorrow = false;

  // The 35 posting accounts (account numbers).
  std::string gAcctCash, gAcctAccountsReceivable, gAcctNotesReceivable, gAcctAccountsPayable,
      gAcctNotesPayable, gAcctInventory, gAcctPurchaseReturn, gAcctSalesReturn, gAcctRevenue,
      gAcctCOGS, gAcctInventoryAdjust, gAcctPurchaseTax, gAcctSalesTax, gAcctPurchaseDiscount,
      gAcctSalesDiscount, gAcctPurchaseCharges, gAcctSalesCharges, gAcctCreditAdjust,
      gAcctDebitAdjust, gAcctDiscountAdjust, gAcctFinancialCharges, gAcctDepositBank,
      gAcctIssueBank, gAcctInterestPaid, gAcctCurrentEarnings, gAcctRetainedEarnings,
      gAcctUnDepositedFunds, gAcctRetentionTax, gAcctInventoryIssue, gAcctInventoryReceipt,
      gAcctInventoryPurchaseVariance, gAcctExchangeGainLoss, gAcctPurchase, gAcctBeginInventory,
      gAcctEndInventory;

  // ---- Per-document print and numbering settings -------------------------------------
  std::string gInvoiceNo, gInvoicePrinter, gInvoicePageSize, gInvoicePaper;
  int gInvoiceNumberOfCopy = 0;
  std::string gInvoiceMiscCharge, gInvoiceRemark1, gInvoiceRemark2, gInvoiceRemark3;
  double gInvoiceLetterHeadHeight = 0;
  std::string gInvoiceLetterHeadHeightUnit;

  std::string gPQNo, gPQPrinter, gPQPageSize, gPQPaper;
  int gPQNumberOfCopy = 0;
  std::string gPQRemark1, gPQRemark2, gPQRemark3;
  double gPQLetterHeadHeight = 0;
  std::string gPQLetterHeadHeightUnit;

  std::string gPONo, gPOPrinter, gPOPageSize, gPOPaper;
  int gPONumberOfCopy = 0;
  std::string gPORemark1, gPORemark2, gPORemark3;
  double gPOLetterHeadHeight = 0;
  std::string gPOLetterHeadHeightUnit;

  std::string gSONo, gSOPrinter, gSOPageSize, gSOPaper;
  int gSONumberOfCopy = 0;
  std::string gSORemark1, gSORemark2, gSORemark3;
  double gSOLetterHeadHeight = 0;
  std::string gSOLetterHeadHeightUnit;

  std::string gLendNo, gLendPrinter, gLendPageSize, gLendPaper;
  int gLendNumberOfCopy = 0;
  std::string gLendRemark1, gLendRemark2, gLendRemark3;

  std::string gRLendNo, gRLendPrinter, gRLendPageSize, gRLendPaper;
  int gRLendNumberOfCopy = 0;
  std::string gRLendRemark1, gRLendRemark2, gRLendRemark3;

  std::string gBorrowNo, gBorrowPrinter, gBorrowPageSize, gBorrowPaper;
  int gBorrowNumberOfCopy = 0;
  std::string gBorrowRemark1, gBorrowRemark2, gBorrowRemark3;

  std::string gRBorrowNo, gRBorrowPrinter, gRBorrowPageSize, gRBorrowPaper;
  int gRBorrowNumberOfCopy = 0;
  std::string gRBorrowRemark1, gRBorrowRemark2, gRBorrowRemark3;

  std::string gReceiveNo, gReceivePrinter, gReceivePageSize, gReceivePaper;
  int gReceiveNumberOfCopy = 0;
  std::string gReceiveMiscCharge;

  std::string gVoucherPrinter, gVoucherPageSize, gVoucherPaper;
  int gVoucherNumberOfCopy = 0;
  double gVoucherLetterHeadHeight = 0;
  std::string gVoucherLetterHeadHeightUnit;

  // gJournalNo is above with the numbering texts.
  std::string gJournalPrinter, gJournalPageSize, gJournalPaper;
  int gJournalNumberOfCopy = 0;

  std::string gCheckPrinter, gCheckPageSize, gCheckPaper;
  int gCheckNumberOfCopy = 0;

  std::string gStatementPrinter, gStatementPageSize, gStatementPaper;
  int gStatementNumberOfCopy = 0;
  std::string gStatementRemark1, gStatementRemark2;

  std::string gDORemark1, gDORemark2, gDORemark3;

  // ---- Working values kept for other subsystems ---------------------------------------
  std::string gReportSlotsFree;
  std::string gReportSlotsUsed;
  std::string gCheckNo;
};

// The program's one settings object.
TProgramSettings& ProgramSettings();

}  // namespace norvik
