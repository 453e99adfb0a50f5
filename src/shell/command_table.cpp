/*
 * Answers questions about menu items, forms and tool buttons from fixed tables: which form a name
 * opens, which menu item carries its right, which table and condition belong to it, and how the
 * tool bar is labelled. Searches run from the top and stop at the first match, so the order of the
 * dispatch rows is part of the rule. The dispatch rows and the button list are built on first use
 * and kept until the program ends. A name that fits no row gives a null pointer, false, or a name
 * derived from the one passed in.
 */
#include "shell/command_table.h"

#include <algorithm>

#include "common/settings_rows.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

using enum TNameTest;
using enum TShowKind;

// True as soon as one of the row's texts fits; a row with several texts, such as the one for
// setup, serves several menu items.
bool Holds(const TDispatchRow& Row, std::string_view Name) {
  const std::string upper = UpperCase(Name);
  for (const char* text : Row.Texts) {
    switch (Row.Test) {
      case Contains:
        // Letter case counts here: "Invo" fits "mnuInvoice" but not "mnuINVOICE".
        if (Name.find(text) != std::string_view::npos) return true;
        break;
      case UpperContains:
        // Only the name is put in capitals, so the texts of such a row must be written in capitals
        // themselves. "IMPORT" fits "mnuImportTbl"; "Import" could not fit anything.
        if (upper.find(text) != std::string::npos) return true;
        break;
      case Equals:
        // The whole name must agree, letter case included, so a longer name that merely contains
        // the text is passed over.
        if (Name == text) return true;
        break;
    }
  }
  return false;
}

bool ContainsText(std::string_view Text, std::string_view Part) {
  return Text.find(Part) != std::string_view::npos;
}

}  // namespace

const std::vector<TDispatchRow>& DispatchTable() {
  // Texts are fragments, so one name can fit several rows and the upper one wins:
  // "mnuImportCustomer" would open frmImport by row 23, not frmCustomer by row 37. Before adding a
  // row, check its text against the names that rows below it serve, and its own names against the
  // rows above. "mnuLend" and "mnuRLend" do not clash, because neither contains the other.
  static const std::vector<TDispatchRow> table = {
      {1, Contains, {"Invo"}, "TfrmInvoice", "frmInvoice", Modeless},
      {2, Contains, {"Rece"}, "TfrmReceive", "frmReceive", Modeless},
      {3, Contains, {"Bill"}, "TfrmBills", "frmBills", Modeless},
      {4, Contains, {"CrMemo"}, "TfrmCrMemo", "frmCrMemo", Modeless},
      {5, Contains, {"DbMemo"}, "TfrmDbMemo", "frmDbMemo", Modeless},
      {6, Contains, {"mnuNewCompany"}, "TfrmCompany", "frmCompany", Entry},
      {7, Contains, {"mnuDeleteCompany"}, "TfrmCompany", "frmCompany", Entry},
      {8, Contains, {"mnuGeneralSetup", "mnuFormSetup", "mnuCOASetup"}, "TfrmSetup", "frmSetup", Entry},
      {9, Contains, {"Prefer"}, "TfrmPrefer", "frmPrefer", Modeless},
      {10, Contains, {"Backup"}, "TfrmBackup", "frmBackup", Modal},
      {11, Contains, {"OpenCo"}, "TfrmOpenCo", "frmOpenCo", Modal},
      {12, Contains, {"Journal"}, "TfrmJournal", "frmJournal", Modeless},
      {13, Contains, {"AccessControl"}, "TfrmAccess", "frmAccess", Modal},
      {14, Contains, {"SOrder"}, "TfrmSO", "frmSO", Modeless},
      {15, Contains, {"POrder"}, "TfrmPO", "frmPO", Modeless},
      {16, Contains, {"PQ"}, "TfrmPQ", "frmPQ", Modeless},
      {17, Contains, {"mnuLend"}, "TfrmLend", "frmLend", Modeless},
      {18, Contains, {"mnuRLend"}, "TfrmRLend", "frmRLend", Modeless},
      {19, Contains, {"mnuBorrow"}, "TfrmBorrow", "frmBorrow", Modeless},
      {20, Contains, {"mnuRBorrow"}, "TfrmRBorrow", "frmRBorrow", Modeless},
      {21, Contains, {"mnuCalCost"}, "TfrmCalCost", "frmCalCost", Modal},
      {22, Equals, {"mnuSetGLClosingDate"}, "TfrmGLClose", "frmGLClose", Modal},
      {23, UpperContains, {"IMPORT"}, "TfrmImport", "frmImport", Modeless},
      {24, UpperContains, {"EXPORT"}, "TfrmExport", "frmExport", Modeless},
      {25, UpperContains, {"ONHAND"}, "TfrmCalStock", "frmCalStock", Modeless},
      {26, UpperContains, {"CASH"}, "TfrmReceipts", "frmReceipts", Modeless},
      {27, UpperContains, {"PAYA"}, "TfrmPayable", "frmPayable", Modeless},
      {28, UpperContains, {"BATCH"}, "TfrmBatch", "frmBatch", Modeless},
      {29, UpperContains, {"CRED"}, "TfrmCredit", "frmCredit", Modeless},
      {30, UpperContains, {"DEBI"}, "TfrmDebit", "frmDebit", Modeless},
      {31, UpperContains, {"APAPPLY"}, "TfrmApApply", "frmAPApply", Modeless},
      {32, UpperContains, {"ARCHECKMANAGE"}, "TfrmChkManagerAR", "frmChkManagerAR", Modeless},
      {33, UpperContains, {"APCHECKMANAGE"}, "TfrmChkManagerAP", "frmChkManagerAP", Modeless},
      {34, UpperContains, {"CHECKENTRYAR"}, "TfrmCheckEntryAR", "frmCheckEntryAR", Modeless},
      {35, UpperContains, {"CHECKENTRYAP"}, "TfrmCheckEntryAP", "frmCheckEntryAP", Modeless},
      {36, UpperContains, {"SNAPSHOT"}, "TfrmSnapShot", "frmSnapShot", Modeless},
      {37, Contains, {"Cust"}, "TfrmCustomer", "frmCustomer", Modeless},
      {38, Contains, {"Vend"}, "TfrmVendor", "frmVendor", Modeless},
      {39, Contains, {"Inve"}, "TfrmInventory", "frmInventory", Modeless},
      {40, Contains, {"Sale"}, "TfrmSalesMan", "frmSalesMan", Modeless},
      {41, Contains, {"Job"}, "TfrmJob", "frmJob", Modeless},
      {42, Contains, {"PhyCont"}, "TfrmPhyCont", "frmPhyCont", Modeless},
      {43, Contains, {"BankAcc"}, "TfrmBankAccount", "frmBankAccount", Modeless},
      {44, Contains, {"GlAcct"}, "TfrmGlAcct", "frmGlAcct", Modeless},
      {45, Contains, {"Deposit"}, "TfrmDeposit", "frmDeposit", Modeless},
      {46, Contains, {"Withdra"}, "TfrmWithdrawal", "frmWithdrawal", Modeless},
      {47, Contains, {"GlBeg"}, "TfrmGlBeg", "frmGlBeg", Modeless},
      {48, Contains, {"YearEnd"}, "TfrmYearEnd", "frmYearEnd", HiddenRun},
      {49, Contains, {"Ware"}, "TfrmWarehouse", "frmWarehouse", Modeless},
      {50, Contains, {"Curr"}, "TfrmCurrency", "frmCurrency", Modal},
      {51, Contains, {"InvT"}, "TfrmInvTran", "frmInvTran", Modeless},
      {52, Contains, {"Buil"}, "TfrmBuild", "frmBuild", Modeless},
      {53, Contains, {"Irs"}, "TfrmIrs", "frmIrs", Modal},
      {54, Contains, {"Phyend"}, "TfrmPhyend", "frmPhyend", Entry},
      {55, Contains, {"Repo"}, "TfrmReport", "frmReport", Modeless},
      {56, Contains, {"Grap"}, "TfrmGraph", "frmGraph", Modeless},
      {57, Contains, {"AcctRec"}, "TfrmAcctRec", "frmAcctRec", Modeless},
      {58, Contains, {"ARDep"}, "TfrmARDep", "frmARDep", Modeless},
  };
  return table;
}

const TDispatchRow* ufDispatchRow(std::string_view DispatchName) {
  for (const TDispatchRow& row : DispatchTable()) {
    // The address points into the static table, so the caller may keep it but must not free it.
    if (Holds(row, DispatchName)) return &row;
  }
  // A name without a form is an ordinary result, so callers must test for null.
  return nullptr;
}

std::string ufFormRightsItem(std::string_view FormName) {
  // Swaps the first three characters for "mnu": "frmBills" gives "mnuBills". The limit on the
  // start keeps substr from raising for names shorter than three characters; "ab" gives plain
  // "mnu".
  const std::string item = "mnu" + std::string(FormName.substr(std::min<std::size_t>(3, FormName.size())));
  // The exceptions below are forms whose menu item is spelt otherwise. They compare with letter
  // case, so "frmSO" gives "mnuSOrder" but "frmso" gives "mnuso".
  if (item == "mnuSO") return "mnuSOrder";
  if (item == "mnuPO") return "mnuPOrder";
  if (item == "mnuReceipts") return "mnuCash";
  // The four lending and borrowing forms share one right, so granting it covers them together.
  if (item == "mnuLend" || item == "mnuRLend" || item == "mnuBorrow" || item == "mnuRBorrow") return "mnuBLR";
  return item;
}

// The table is asked first and overrides the derived name: "frmCalStock" gives "mnuOnHand", while
// "frmCustomer" is not listed and becomes "mnuCustomer" through ufFormRightsItem. Several forms
// may name the same right, as both check managers do.
std::string ufFormCommandRight(std::string_view FormName) {
  static constexpr std::pair<const char*, const char*> kRights[] = {
      {"frmAccess", "mnuAccessControl"},       {"frmChkManagerAR", "mnuCheckManagement"},
      {"frmChkManagerAP", "mnuCheckManagement"}, {"frmCheckEntryAR", "mnuCheckEntry"},
      {"frmCheckEntryAP", "mnuCheckEntry"},    {"frmCalStock", "mnuOnHand"},
      {"frmImport", "mnuImportTbl"},           {"frmGLClose", "mnuSetGLClosingDate"},
      {"frmReport", "mnuReports"},             {"frmGraph", "mnuGraphs"},
      {"frmGlBeg", "mnuGlAcct"},               {"frmGlInqu", "mnuGlAcct"},
      {"frmErrLog", "mnuPostToGL"},            {"frmLayout", "mnuPrefer"},
      {"frmGLSetup", "mnuSetup"},
  };
  for (const auto& [form, right] : kRights) {
    // Letter case is ignored in this table but not in the exceptions of the fallback below.
    if (SameText(form, FormName)) return right;
  }
  return ufFormRightsItem(FormName);
}

// Forms that share a table are told apart by the condition: frmInvoice and frmCrMemo both name
// INVOHD.DB, one with TRAN_TYPE 'INVOICE' and the other with 'CREDITMEMO'. The text is empty for a
// form that has no condition. The result is null for a form not listed and otherwise points into
// static data.
const TViewTest* ufViewTest(std::string_view FormName) {
  static constexpr TViewTest kTests[] = {
      {"frmBills", "recehd.db", "TRAN_TYPE='AP EXPENSE'"},
      {"frmReceive", "recehd.db", "TRAN_TYPE='RECEIVE'"},
      {"frmDbMemo", "recehd.db", "TRAN_TYPE='DEBITMEMO'"},
      {"frmBorrow", "pohdlb.db", "TRAN_TYPE='BORROW'"},
      {"frmRBorrow", "Recehdlb.db", "TRAN_TYPE='RBORROW'"},
      {"frmPO", "POHD.DB", "TRAN_TYPE='PO'"},
      {"frmInvoice", "INVOHD.DB", "TRAN_TYPE='INVOICE'"},
      {"frmCrMemo", "INVOHD.DB", "TRAN_TYPE='CREDITMEMO'"},
      {"frmPQ", "SOHD.DB", "TRAN_TYPE='PQ'"},
      {"frmSO", "SOHD.DB", "TRAN_TYPE='SO'"},
      {"frmLend", "SOHDLB.DB", "TRAN_TYPE='LEND'"},
      {"frmRLend", "INVOHDLB.DB", "TRAN_TYPE='RLEND'"},
      {"frmCustomer", "CUSTOMER.DB", ""},
      {"frmVendor", "VENDOR.DB", ""},
      {"frmInventory", "INVENTOR.DB", "(PART_TYPE <> 'B')"},
      {"frmSalesMan", "SALESMAN.DB", ""},
      {"frmJob", "JOB.DB", ""},
      {"frmGlAcct", "GLCHART.DB", ""},
      {"frmBankAccount", "BANK.DB", ""},
      {"frmWarehouse", "WHHD.DB", ""},
      {"frmJournal", "JOURHD.DB", "(JOUR_TYPE <> 'BB')"},
      {"frmDeposit", "DEPOSIT.DB", "(TRAN_TYPE = 'D')"},
      {"frmWithdrawal", "DEPOSIT.DB", "(TRAN_TYPE = 'W')"},
      {"frmReceipts", "ARPHD.DB", ""},
      {"frmApApply", "APPHD.DB", ""},
      {"frmCurrency", "CUR.DB", ""},
  };
  for (const TViewTest& test : kTests) {
    // Ignoring letter case matters: the dispatch table writes "frmAPApply" and this one
    // "frmApApply", and they must still meet.
    if (SameText(test.FormName, FormName)) return &test;
  }
  return nullptr;
}

// Whole names are compared, without regard to letter case, so "frmPO" does not bring in other
// names that begin with it. Each form listed also has a row in ufViewTest.
bool ufIsAutoSaveForm(std::string_view FormName) {
  static constexpr const char* kForms[] = {"frmInvoice", "frmCrMemo", "frmPQ",      "frmSO",
                                           "frmLend",    "frmRLend",  "frmReceive", "frmDbMemo",
                                           "frmPO",      "frmBorrow", "frmRBorrow", "frmBills"};
  for (const char* form : kForms) {
    if (SameText(form, FormName)) return true;
  }
  return false;
}

bool ufRestoresChildForms(std::string_view FormName) {
  // These are fragments, matched anywhere in the name and with letter case: "Setup" rules out both
  // "frmSetup" and "frmGLSetup". A new form whose name happens to contain one of them is ruled out
  // as well.
  for (const char* part : {"Setup", "Company", "Backup", "OpenCo", "Receipts", "Access", "TRepair"}) {
    if (ContainsText(FormName, part)) return false;
  }
  return true;
}

// Apart from its prefix, each changed name agrees with a tool button: "frmReceipts" becomes
// "frmCash" beside "spbCash", and "frmPO" becomes "frmPOrder" beside "spbPOrder". The two check
// managers come back without the "frm" that the others keep. Letter case counts, and any other
// name is returned unchanged.
std::string ufMarkName(std::string_view FormName) {
  if (FormName == "frmReceipts") return "frmCash";
  if (FormName == "frmChkManagerAR") return "ARCheckManager";
  if (FormName == "frmChkManagerAP") return "APCheckManager";
  if (FormName == "frmPO") return "frmPOrder";
  if (FormName == "frmSO") return "frmSOrder";
  return std::string(FormName);
}

// Names and captions are paired by position, so a button must be added or removed at the same
// place in both lists. The third pair, for example, is spbCash with "Receipts"; one item too few
// in the captions would shift every later label.
const char* const kToolButtonNames =
    "spbInvoice, spbReceive, spbCash, spbApApply, spbCustomer, spbVendor, spbInventory, "
    "spbSalesMan, spbBills, spbReports, spbSOrder, spbInvT, spbPOrder, spbPQ, "
    "spbARCheckManager, spbAPCheckManager, spbGlAcct, spbBankAccount, spbJournal, spbDeposit, "
    "spbWithdrawal";
const char* const kToolButtonCaptions =
    "Invoice, Receive, Receipts, Payment, Customer, Vendor, Inventory, Sales Rep, Bill, Reports, "
    "SO, IC Trans, PO, Quote, ARCheck, APCheck, GLAccts, Banks, Journal, Deposit, Withdraw";

const std::vector<TToolButtonDef>& ToolButtons() {
  // The function behind this list runs once, on the first call; later calls return the same list.
  static const std::vector<TToolButtonDef> buttons = [] {
    const std::vector<std::string> names = CommaListItems(kToolButtonNames);
    const std::vector<std::string> captions = CommaListItems(kToolButtonCaptions);
    std::vector<TToolButtonDef> result;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // A name beyond the end of the captions gets an empty caption instead of reading past the
      // list. Captions beyond the last name are dropped.
      result.push_back({names[i], i < captions.size() ? captions[i] : ""});
    }
    return result;
  }();
  return buttons;
}

std::string ufToolButtonRightsItem(std::string_view ButtonName) {
  // One right covers both check manager buttons, the same one that ufFormCommandRight gives for
  // their forms.
  if (ContainsText(ButtonName, "CheckManager")) return "mnuCheckManagement";
  // This button's name is shorter than its menu item; the general rule would give "mnuInvT".
  if (ButtonName == "spbInvT") return "mnuInvTran";
  // "spbCash" gives "mnuCash", the item ufFormRightsItem returns for frmReceipts, so button and
  // form follow the same right. The limit protects names shorter than the prefix.
  return "mnu" + std::string(ButtonName.substr(std::min<std::size_t>(3, ButtonName.size())));
}

std::string ufButtonStem(std::string_view ButtonName) {
  // A name with nothing after the prefix has no stem; returning here also keeps the start of
  // substr within the name.
  if (ButtonName.size() <= 3) return "";
  // At most four characters follow the prefix: "spbInvoice" gives "Invo" and "spbInventory" gives
  // "Inve", while "spbPQ" gives just "PQ" because substr stops at the end. The stems of the
  // buttons listed above all differ; a new button should keep it so, or the two cannot be told
  // apart by stem.
  return std::string(ButtonName.substr(3, 4));
}

}  // namespace norvik
