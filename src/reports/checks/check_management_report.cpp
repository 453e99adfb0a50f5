/*
 * Builds the landscape check lists for customers and vendors from one shared column table, with a
 * small definition supplying what differs between the two. The base constructor creates the bands,
 * a caption and a data text per column, and a table of its own, tied together by one data source.
 * Printing goes through upPrintCheckManagement, which picks the twin by kind, points that data
 * source at the caller's rows and then prints. The swap has to come between construction and
 * Print.
 */
#include "reports/checks/check_management_report.h"

#include <memory>

#include "engine/query/dataset/program_table.h"
#include "payments/forms/check_manager_form.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reports/common/forms/print_rules.h"

namespace norvik {

namespace {

const TCheckListDef kARCheckList{"ARCheckManagement", "AR Check Management", "Customer", "CUST_NAME", "ARBATCH.DB",
                                 "dbtblARBatch"};
const TCheckListDef kAPCheckList{"APCheckManagement", "AP Check Management", "Vendor", "VEND_NAME", "APBATCH.DB",
                                 "dbtblAPBatch"};

// The columns, left to right: caption, field, left edge and width.
struct TCheckListColumn {
  // Suffix of the component names: "CheckNo" gives the caption "qrpLblCheckNo" and the data text
  // "qrpDBTxtCheckNo", so it must be unique among the columns.
  const char* Name;
  const char* Caption;
  const char* Field;  // nullptr: the party field
  int Left, Width;
  bool Amount;
};
// Each left edge must clear the previous column: Check No. ends at 0 + 130 = 130 and Status starts
// at 134. Amount ends at 834, with Bank Name following at 842. Caption and data text share these
// numbers, so a change here moves both.
constexpr TCheckListColumn kCheckListColumns[] = {
    {"CheckNo", "Check No.", "CHECK_NO", 0, 130, false},
    {"Status", "Check Status", "STATUS", 134, 90, false},
    {"Type", "Type", "CHECK_TYPE", 228, 90, false},
    {"LastUpdate", "Last Update Date", "LAST_UPDATE", 322, 100, false},
    {"CashDate", "Cash Date", "CASH_DATE", 426, 90, false},
    {"Party", "", nullptr, 520, 200, false},
    {"Amount", "Amount", "CHECK_AMT", 724, 110, true},
    {"BankName", "Bank Name", "BANK_NAME", 842, 160, false},
};

}  // namespace

TCheckManagementRpt::TCheckManagementRpt(TComponent* AOwner, const TCheckListDef& Def)
    : TReportForm(AOwner, Def.Caption) {
  GenerationSteps.ReadPeriod = false;
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetDisplayPrintDialog(false);
  qrpQuickReport->SetReportTitle(Def.Title);

  dbtblBatch = new TCTable(this);
  dbtblBatch->SetName(Def.TableComponent);
  dbtblBatch->SetDatabaseName("Norvikdbase");
  dbtblBatch->SetTableName(Def.TableName);
  dbsrcChekManagement = new TDataSource(this);
  dbsrcChekManagement->SetName("dbsrcChekManagement");
  dbsrcChekManagement->SetDataSet(dbtblBatch);
  qrpQuickReport->SetDataSource(dbsrcChekManagement);

  upAddTitleBand(Def.Title, 48);
  // The list has no period: its label stays empty.
  if (auto* period = dynamic_cast<TQRLabel*>(FindComponent("qrpLblPeriod"))) {
    period->OnPrint = [](TComponent*, std::string& Value) { Value.clear(); };
  }
  qrpColumnHeader = AddBand(this, qrpQuickReport, "qrpColumnHeader", rbColumnHeader, 22);
  qrpColumnHeader->Frame().DrawBottom = true;
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  for (const TCheckListColumn& column : kCheckListColumns) {
    const std::string name = column.Name;
    TQRLabel* label =
        AddLabel(this, qrpColumnHeader, "qrpLbl" + name, column.Field ? column.Caption : Def.Party, column.Left, 3);
    label->SetWidth(column.Width);
    // Bound to the data source, not to dbtblBatch, so replacing the source's data set later
    // redirects the whole row of texts at once.
    TQRDBText* text = AddDBText(this, qrpDetail, "qrpDBTxt" + name, dbsrcChekManagement,
                                column.Field ? column.Field : Def.PartyField, column.Left, 1);
    text->SetWidth(column.Width);
    if (column.Amount) {
      label->SetAlignment(taRightJustify);
      upPrintAsLineAmount(*text, Formats());
    }
  }
  upTranslate();
  dbtblBatch->Open();
}

TARCheckManagementRpt::TARCheckManagementRpt(TComponent* AOwner) : TCheckManagementRpt(AOwner, kARCheckList) {}

TAPCheckManagementRpt::TAPCheckManagementRpt(TComponent* AOwner) : TCheckManagementRpt(AOwner, kAPCheckList) {}

void upPrintCheckManagement(TDataSet* Table, const std::string& Kind) {
  if (Table == nullptr) return;
  std::unique_ptr<TCheckManagementRpt> report;
  if (Kind == "AR") {
    // Created without an owner, so the unique_ptr alone frees the report when the function
    // returns.
    report = std::make_unique<TARCheckManagementRpt>(nullptr);
  } else if (Kind == "AP") {
    report = std::make_unique<TAPCheckManagementRpt>(nullptr);
  } else {
    return;
  }
  // Done before Print, so the columns read the caller's rows instead of the table the constructor
  // opened. Table must stay valid until the call returns.
  report->dbsrcChekManagement->SetDataSet(Table);
  report->qrpQuickReport->Print();
}

void upRegisterCheckReports() { upSetCheckListPrinter(upPrintCheckManagement); }

}  // namespace norvik
