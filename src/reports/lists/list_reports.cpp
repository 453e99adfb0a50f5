/*
 * Prints lists straight from company tables: accounts, currencies, journal lines, customers and
 * vendors. Each report's constructor does the whole setup: it creates tables and sources, lays out
 * the bands, hooks the print events, applies criteria and order, and opens the data last. Where a
 * row needs extra logic, the detail band's BeforePrint reads the current row and leaves its
 * results in members, which the texts' OnPrint handlers then use for that row. Customers and
 * vendors share one class driven by a definition record.
 */
#include "reports/lists/list_reports.h"

#include <tuple>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/forms/print_launcher.h"
#include "reports/common/forms/print_rules.h"
#include "reports/lists/audit_log_report.h"
#include "reports/lists/document_lists.h"
#include "reports/lists/journal_reports.h"
#include "reports/lists/list_columns.h"
#include "reports/lists/unshipped_orders.h"

namespace norvik {

// ---- Chart of accounts --------------------------------------------------------------

std::string ufAccountIndent(int Level, const std::string& Previous) {
  // Level 2 gives 4 blanks, level 3 gives 8 and level 4 gives 13. Another level, including the 0
  // passed for a null field, keeps the indent of the row before.
  switch (Level) {
    case 1: return "";
    case 2: return std::string(4, ' ');
    case 3: return std::string(8, ' ');
    case 4: return std::string(13, ' ');
    default: return Previous;
  }
}

TGLListRpt::TGLListRpt(TComponent* AOwner) : TReportForm(AOwner, "GLList") {
  SetName("GLListRpt");
  // The chart has no period, so the period step is off here and upClearPeriodLabel blanks the
  // label below.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  qrpQuickReport->SetReportTitle("Chart of Accounts");
  dbtblGlChart = NewListTable(this, "dbtblGlChart", "GLCHART.DB");
  dbsrcGlChart = NewListSource(this, "dbsrcGlChart", dbtblGlChart);
  qrpQuickReport->SetDataSource(dbsrcGlChart);

  upAddTitleBand("Chart of Accounts");
  upClearPeriodLabel(*this);
  qrpDetail = AddListColumns(this, qrpQuickReport, dbsrcGlChart,
                             {{"Acct_No", "Account No.", "ACCT_NO", 0, 200},
                              {"Acct_Name", "Account Name", "ACCT_NAME", 204, 360},
                              {"Acct_Type", "Account Category", "ACCT_TYPE", 568, 150}});
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };
  for (const char* name : {"qrpDBTxtAcct_No", "qrpDBTxtAcct_Name"}) {
    // The handler reads indent_ when the text prints, so it gets what qrpDetailBeforePrint worked
    // out for the same row. The cast holds because both columns name a field in the table above.
    static_cast<TQRDBText*>(FindComponent(name))->OnPrint = [this](TComponent*, std::string& Value) {
      Value = indent_ + Value;
    };
  }
  upTranslate();
  upApplyOrder();
  upApplyCriteria(*dbtblGlChart);
  upOpenData(*dbtblGlChart);
}

void TGLListRpt::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const TField* level = dbtblGlChart->FieldByName("Acct_Leve");
  // indent_ is both input and output: after a level 3 row, a row with a null level also gets 8
  // blanks. ResetTotals empties it, or a new pass could begin with the last row's indent.
  indent_ = ufAccountIndent(level->IsNull() ? 0 : level->AsInteger(), indent_);
}

// ---- Currency list ------------------------------------------------------------------

TCurrencyListRpt::TCurrencyListRpt(TComponent* AOwner) : TReportForm(AOwner, "CurrencyList") {
  SetName("CurrencyListRpt");
  GenerationSteps.ReadPeriod = false;
  qrpQuickReport->SetReportTitle("Currency List");
  dbtblCur = NewListTable(this, "dbtblCur", "CUR.DB");
  dbsrcCur = NewListSource(this, "dbsrcCur", dbtblCur);
  qrpQuickReport->SetDataSource(dbsrcCur);

  upAddTitleBand("Currency List");
  upClearPeriodLabel(*this);
  qrpDetail = AddListColumns(this, qrpQuickReport, dbsrcCur,
                             {{"CUR_ID", "Currency", "CUR_ID", 0, 90},
                              {"CUR_DESC", "Currency Description", "CUR_DESC", 94, 240},
                              {"RATE_FR", "Foreign Currency", "RATE_FR", 338, 140, taRightJustify},
                              {"Equal", "=", nullptr, 484, 14},
                              {"RATE_TO", "Home Currency", "RATE_TO", 502, 140, taRightJustify}});
  // The home-currency heading names the home currency.
  static_cast<TQRLabel*>(FindComponent("qrpLblRATE_TO"))->OnPrint = [](TComponent*, std::string& Value) {
    Value = ProgramSettings().gHomeCurrency;
  };
  // A column without a field gets a label with empty text, so the sign has to be filled in at
  // print time; the cast to TQRLabel fits for the same reason.
  static_cast<TQRLabel*>(FindComponent("qrpDBTxtEqual"))->OnPrint = [](TComponent*, std::string& Value) {
    Value = "=";
  };
  for (const char* name : {"qrpDBTxtRATE_FR", "qrpDBTxtRATE_TO"}) {
    upPrintAsPrice(*static_cast<TQRCustomLabel*>(FindComponent(name)), Formats());
  }
  upTranslate();
  upApplyCriteria(*dbtblCur);
  upApplyOrder();
  // An error while opening ends the run: a list missing rows would pass for complete.
  upOpenData(*dbtblCur);
}

// ---- Daily journal ------------------------------------------------------------------

TGeneralJournalRpt::TGeneralJournalRpt(TComponent* AOwner) : TReportForm(AOwner, "GeneralJournal") {
  SetName("GeneralJournalRpt");
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle("Daily Journal");
  dbtblJourdt = NewListTable(this, "dbtblJourdt", "JOURDT.DB");
  dbsrcJourdt = NewListSource(this, "dbsrcJourdt", dbtblJourdt);
  qrpQuickReport->SetDataSource(dbsrcJourdt);

  upAddTitleBand("Daily Journal");
  // This report's period label has no blank after the colon.
  if (auto* period = dynamic_cast<TQRLabel*>(FindComponent("qrpLblPeriod"))) {
    // FromDate and ToDate are read when the label prints, not while the form is being built.
    period->OnPrint = [this](TComponent*, std::string& Value) {
      Value = ufPeriodText("Period :", FromDate, ToDate, Formats());
    };
  }
  qrpDetail = AddListColumns(this, qrpQuickReport, dbsrcJourdt,
                             {{"Jour_No", "Journal No.", "Jour_No", 0, 100},
                              {"Jour_Date", "Date", "Jour_Date", 104, 80},
                              {"ACCT_NO", "Account No.", "ACCT_NO", 188, 90},
                              {"Acct_Name", "Account Name", "Acct_Name", 282, 180},
                              {"Jour_Desc", "Journal Description", "Jour_Desc", 466, 200},
                              {"Debit_Amt", " Debit", "Debit_Amt", 670, 100, taRightJustify},
                              {"Credit_Amt", " Credit", "Credit_Amt", 774, 100, taRightJustify},
                              {"Jour_Type_Desc", "Journal Type Description", "Jour_Type_Desc", 878, 130}});
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };
  static_cast<TQRDBText*>(FindComponent("qrpDBTxtJour_No"))->OnPrint = [this](TComponent*, std::string& Value) {
    if (!showNo_) Value.clear();
  };
  static_cast<TQRDBText*>(FindComponent("qrpDBTxtJour_Date"))->OnPrint = [this](TComponent*, std::string& Value) {
    if (!showDate_) Value.clear();
  };
  upPrintAsLineAmount(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtDebit_Amt")), Formats());
  upPrintAsLineAmount(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtCredit_Amt")), Formats());

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  qrpSummary->Frame().DrawTop = true;
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", 466, 6);
  // The left edges 670 and 774 and the width of 100 repeat the debit and credit columns above, so
  // the totals stand under their columns; move them together.
  for (const auto& [name, field, left] : {std::tuple{"qrpDBCalcDebit_Amt", "Debit_Amt", 670},
                                          std::tuple{"qrpDBCalcCredit_Amt", "Credit_Amt", 774}}) {
    TQRDBCalc* sum = AddDBCalc(this, qrpSummary, name, dbsrcJourdt, field, nullptr, left, 6);
    sum->SetWidth(100);
    sum->SetAlignment(taRightJustify);
    upPrintAsTotal(*sum, Formats());
  }
  upTranslate();
  upApplyOrder();
  upApplyCriteria(*dbtblJourdt);
  upOpenData(*dbtblJourdt);
}

// Forgets the last row so that a new pass starts fresh. The -1 differs from the 0 used for a null
// date, so the first row's date counts as changed even when it is null.
void TGeneralJournalRpt::ResetTotals() {
  lastJourNo_.clear();
  lastDate_ = -1;
}

void TGeneralJournalRpt::qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand) {
  const Currency debit = ufListMoney(*dbtblJourdt, "Debit_Amt");
  const Currency credit = ufListMoney(*dbtblJourdt, "Credit_Amt");
  // A "BB" line with no amounts is left out. The return comes before lastJourNo_ and lastDate_ are
  // touched, so the next line is not taken for a repeat of one that was not printed.
  if (dbtblJourdt->FieldByName("Jour_Type")->AsString() == "BB" && debit == Currency() && credit == Currency()) {
    PrintBand = false;
    return;
  }
  const TField* dateField = dbtblJourdt->FieldByName("Jour_Date");
  const double date = dateField->IsNull() ? 0 : static_cast<double>(dateField->AsDateTime());
  showDate_ = date != lastDate_;
  if (showDate_) lastDate_ = date;
  const std::string jourNo = dbtblJourdt->FieldByName("Jour_No")->AsString();
  showNo_ = jourNo != lastJourNo_;
  if (showNo_) {
    lastJourNo_ = jourNo;
    // A new journal shows its date even if it equals the one before: journals 101 and 102 on the
    // same day both print it, while a second line of 102 with that date prints neither number nor
    // date.
    showDate_ = true;
  }
  // Set on each printed row, so the rule above a journal's first line is switched off again for
  // the lines that follow.
  Sender->Frame().DrawTop = showNo_;
}

// ---- Customer and vendor lists ------------------------------------------------------

TAddressRows ufAddressRows(const std::string& Third, const std::string& Fourth) {
  if (Third.empty() && Fourth.empty()) return {"", "", 36};
  if (!Third.empty() && !Fourth.empty()) return {Third, Fourth, 72};
  if (!Third.empty()) return {Third, "", 54};
  return {Fourth, "", 54};
}

// Holds what differs between the customer and vendor lists. TPartyListRpt keeps a reference to its
// definition and reads it again for each row, so a definition must outlive the report; the two
// below have static storage.
struct TPartyListDef {
  const char* Caption;
  const char* Title;
  const char* Table;
  const char* TableComponent;
  const char* SalesmanComponent;
  const char* RepField;  // SALE_ID or PURC_ID
  const char* PartyCaption;
  const char* NameField;
  const char* NoCaption;
  const char* NoField;
  const char* AddressPrefix;  // BILL_ADD or VEND_ADD
  bool TaxAndRegion;
  const char* RepCaption;
  const char* PhoneField;
  const char* FaxField;
  const char* ContactField;
};

namespace {

const TPartyListDef kCustomerList{"CustomerList", "Customer List", "Customer.DB", "dbtblCustomer", "TblSalesMan",
                                  "SALE_ID", "Customer", "CUST_NAME", "Cust No.", "CUST_NO", "BILL_ADD", true,
                                  "Sales Rep.", "CUST_PHON1", "BILL_FAX", "CUST_CONT1"};
const TPartyListDef kVendorList{"VendorList", "Vendor List", "VENDOR.DB", "dbtblVendor", "dbtblSalesman",
                                "PURC_ID", "Vendor ", "VEND_NAME", "Vendor No.", "VEND_NO", "VEND_ADD", false,
                                "Purchase Rep.", "VEND_PHON1", "VEND_FAX", "VEND_CONT1"};

}  // namespace

TPartyListRpt::TPartyListRpt(TComponent* AOwner, const TPartyListDef& Def)
    : TReportForm(AOwner, Def.Caption), def_(Def) {
  GenerationSteps.ReadPeriod = false;
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle(Def.Title);
  dbtblParty = NewListTable(this, Def.TableComponent, Def.Table);
  dbtblParty->SetFilterOptions({foCaseInsensitive});
  dbsrcParty = NewListSource(this, "dbsrcParty", dbtblParty);
  dbtblSalesman = NewListTable(this, Def.SalesmanComponent, "SALESMAN.DB");
  // The salesman table follows the party row: its SALE_ID is matched to the row's RepField, so
  // SALE_NAME belongs to the party being printed. Vendors match PURC_ID to the same SALE_ID.
  dbtblSalesman->SetIndexFieldNames("SALE_ID");
  dbtblSalesman->SetMasterFields(Def.RepField);
  dbtblSalesman->SetMasterSource(dbsrcParty);
  dbsrcSalesman = NewListSource(this, "dbsrcSalesman", dbtblSalesman);
  qrpQuickReport->SetDataSource(dbsrcParty);

  TQRBand* title = upAddTitleBand(Def.Title);
  upAddCriteriaLines(*title, 30);
  upClearPeriodLabel(*this);
  TQRBand* heading = AddBand(this, qrpQuickReport, "qrpColumnHeader", rbColumnHeader, 40);
  heading->Frame().DrawBottom = true;
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 72);
  qrpDetail->Frame().DrawBottom = true;
  const std::string prefix = Def.AddressPrefix;
  // Columns: the heading over each text, a second heading over a second text.
  struct Cell {
    const char* Name;
    const char* Caption;
    const char* Field;
    TDataSource* Source;
    // Row 0 or 1 picks the first or second line, 18 units apart: headings at 3 and 21, texts at 5
    // and 23.
    int Left, Width, Row;
  };
  std::vector<Cell> cells = {
      {"Name", Def.PartyCaption, Def.NameField, dbsrcParty, 0, 200, 0},
      {"No", Def.NoCaption, Def.NoField, dbsrcParty, 0, 200, 1},
      {"Addresssfx1", "Address", nullptr, dbsrcParty, 206, 220, 0},
      {"Phone", "Phone", Def.PhoneField, dbsrcParty, 700, 130, 0},
      {"Fax", "Fax", Def.FaxField, dbsrcParty, 700, 130, 1},
      {"Contact", "Contact", Def.ContactField, dbsrcParty, 836, 170, 0},
      {"Term", "Terms", "TERM", dbsrcParty, 836, 170, 1},
  };
  // Both layouts fill the space from 432 to 694: customers split it at 548 and stack region over
  // representative, vendors use one cell of 262.
  if (Def.TaxAndRegion) {
    cells.push_back({"TaxNo", "Tax No.", "TAX_NO", dbsrcParty, 432, 110, 0});
    cells.push_back({"Region", "Region", "REGION", dbsrcParty, 548, 146, 0});
    cells.push_back({"SaleName", Def.RepCaption, "SALE_NAME", dbsrcSalesman, 548, 146, 1});
  } else {
    cells.push_back({"SaleName", Def.RepCaption, "SALE_NAME", dbsrcSalesman, 432, 262, 0});
  }
  for (const Cell& cell : cells) {
    const std::string name = cell.Name;
    AddLabel(this, heading, "qrpLbl" + name, cell.Caption, cell.Left + 2, 3 + 18 * cell.Row)->SetWidth(cell.Width);
    // The address cell has no field because its four texts are made in the loop below.
    if (cell.Field != nullptr) {
      AddDBText(this, qrpDetail, "qrpDBTxt" + name, cell.Source, cell.Field, cell.Left + 2, 5 + 18 * cell.Row)
          ->SetWidth(cell.Width - 4);
    }
  }
  for (int line = 1; line <= 4; ++line) {
    TQRDBText* text = AddDBText(this, qrpDetail, "qrpDBTxtAddresssfx" + std::to_string(line), dbsrcParty,
                                prefix + std::to_string(line), 208, 5 + 18 * (line - 1));
    text->SetWidth(216);
    if (line == 3) text->OnPrint = [this](TComponent*, std::string& Value) { Value = line3_; };
    if (line == 4) text->OnPrint = [this](TComponent*, std::string& Value) { Value = line4_; };
  }
  qrpbslVrtDetail = AddShape(this, qrpDetail, "qrpbslVrtDetail", qrsVertLine, 204, 0, 1, 72);
  qrpbslVrt1Detail = AddShape(this, qrpDetail, "qrpbslVrt1Detail", qrsVertLine, 428, 0, 1, 72);
  qrpRec2Detail = AddShape(this, qrpDetail, "qrpRec2Detail", qrsRectangle, 204, 0, 225, 73);
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };
  qrpDetail->AfterPrint = [this](TQRBand* Sender, bool Printed) { qrpDetailAfterPrint(Sender, Printed); };

  upTranslate();
  upApplyCriteria(*dbtblParty);
  upApplyOrder();
  // The party table opens first because it is the master that the salesman table follows.
  upOpenData(*dbtblParty);
  upOpenData(*dbtblSalesman);
}

// Fits the row to its address before it prints. The heights are set on every row, also back up to
// 72, because the same band and shapes serve all rows.
void TPartyListRpt::qrpDetailBeforePrint(TQRBand* Sender, bool& /*PrintBand*/) {
  const std::string prefix = def_.AddressPrefix;
  const TAddressRows rows = ufAddressRows(dbtblParty->FieldByName(prefix + "3")->AsString(),
                                          dbtblParty->FieldByName(prefix + "4")->AsString());
  line3_ = rows.Line3;
  line4_ = rows.Line4;
  Sender->SetHeight(rows.Height);
  qrpbslVrtDetail->SetHeight(rows.Height);
  qrpbslVrt1Detail->SetHeight(rows.Height);
  qrpRec2Detail->SetHeight(rows.Height + 1);
}

// Empties the two lines once the row is done, so they cannot carry over; qrpDetailBeforePrint
// fills them again for the next one.
void TPartyListRpt::qrpDetailAfterPrint(TQRBand* /*Sender*/, bool /*Printed*/) {
  line3_.clear();
  line4_.clear();
}

// The base constructor does the whole build and opens the tables, so the form's name is not yet
// set while that code runs.
TCustomerListRpt::TCustomerListRpt(TComponent* AOwner) : TPartyListRpt(AOwner, kCustomerList) {
  SetName("CustomerListRpt");
}

TVendorListRpt::TVendorListRpt(TComponent* AOwner) : TPartyListRpt(AOwner, kVendorList) { SetName("VendorListRpt"); }

// Registers each class under the name given as text, which has to match the name a caller asks
// for. The factories create the form with new and pass Owner on to it. The three upRegister calls
// bring in the classes kept in the neighbouring report files.
void upRegisterListReports() {
  RegisterReportClass("TGLListRpt", [](TComponent* Owner) -> TForm* { return new TGLListRpt(Owner); });
  RegisterReportClass("TCurrencyListRpt", [](TComponent* Owner) -> TForm* { return new TCurrencyListRpt(Owner); });
  RegisterReportClass("TGeneralJournalRpt",
                      [](TComponent* Owner) -> TForm* { return new TGeneralJournalRpt(Owner); });
  RegisterReportClass("TCustomerListRpt", [](TComponent* Owner) -> TForm* { return new TCustomerListRpt(Owner); });
  RegisterReportClass("TVendorListRpt", [](TComponent* Owner) -> TForm* { return new TVendorListRpt(Owner); });
  upRegisterUnshippedOrderReports();
  upRegisterJournalReports();
  upRegisterDocumentListReports();
  RegisterReportClass("TAuditLogRpt", [](TComponent* Owner) -> TForm* { return new TAuditLogRpt(Owner); });
}

}  // namespace norvik
