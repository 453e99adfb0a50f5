/*
 * Builds the audit log report: a query over AUDITLOG drives the detail lines, and a user table
 * linked to it supplies the name for each line. The constructor does all the work, and its last
 * steps depend on their order: the stored order and criteria are applied before the query is
 * opened, and the linked table is opened after it.
 */
#include "reports/lists/audit_log_report.h"

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reports/lists/list_columns.h"

namespace norvik {

namespace {

// Every list column but User_Name binds to a field of this select, so a field dropped here has to
// go from the columns too.
constexpr const char* kAuditLogSQL[] = {
    "Select User_ID, Log_Date, Log_Time, Form_Name, Table_Name, Doc_No, Note, Type",
    "From AUDITLOG",
    "order by Log_Date,User_ID,Type,Form_Name",
};

}  // namespace

TAuditLogRpt::TAuditLogRpt(TComponent* AOwner) : TReportForm(AOwner, "AuditLog") {
  SetName("AuditLogRpt");
  // The run reads no period, which is why the title band's period label is cleared below.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle("Audit Log Report");
  dbqrySysAuditingLog = new TTesselQuery(this);
  dbqrySysAuditingLog->SetName("dbqrySysAuditingLog");
  dbqrySysAuditingLog->SetDatabaseName(std::string(kIdDatabaseName));
  for (const char* line : kAuditLogSQL) dbqrySysAuditingLog->SQL().Add(line);
  dbsrcSysAuditingLog = NewListSource(this, "dbsrcSysAuditingLog", dbqrySysAuditingLog);
  dbtblUsers = new TCTable(this);
  dbtblUsers->SetName("dbtblUsers");
  dbtblUsers->SetDatabaseName("SysData");
  dbtblUsers->SetTableName("USERS.db");
  dbtblUsers->SetIndexFieldNames("User_ID");
  // Linked on its User_ID index, the table shows only the user of the current log line, or no
  // record at all.
  dbtblUsers->SetMasterFields("User_ID");
  dbtblUsers->SetMasterSource(dbsrcSysAuditingLog);
  dbsrcUsers = NewListSource(this, "dbsrcUsers", dbtblUsers);
  qrpQuickReport->SetDataSource(dbsrcSysAuditingLog);

  upAddTitleBand("Audit Log Report");
  upClearPeriodLabel(*this);
  qrpDetail = AddListColumns(this, qrpQuickReport, dbsrcSysAuditingLog,
                             {{"User_ID", "ID", "User_ID", 0, 60},
                              {"User_Name", "User Name", "User_Name", 64, 120},
                              {"Log_Date", "Date", "Log_Date", 188, 76},
                              {"Log_Time", "Time", "Log_Time", 268, 70},
                              {"Form_Name", "Option", "Form_Name", 342, 130},
                              {"Table_Name", "Table", "Table_Name", 476, 100},
                              {"Doc_No", "Doc. No.", "Doc_No", 580, 90},
                              {"Note", "Note", "Note", 674, 230},
                              {"Type", "Activity", "Type", 908, 100}});
  // The user's name comes from the user table, empty when the user is gone.
  static_cast<TQRDBText*>(FindComponent("qrpDBTxtUser_Name"))->SetDataSource(dbsrcUsers);
  // With no matching user the linked table is at its end, and the text is cleared rather than left
  // to whatever the field holds.
  static_cast<TQRDBText*>(FindComponent("qrpDBTxtUser_Name"))->OnPrint = [this](TComponent*, std::string& Value) {
    if (dbtblUsers->Eof()) Value.clear();
  };

  upTranslate();
  upApplyOrder(*dbqrySysAuditingLog);
  upApplyCriteria(*dbqrySysAuditingLog);
  // An error while opening ends the run with its message rather than an
  // incomplete log passed off as complete.
  upOpenData(*dbqrySysAuditingLog);
  upOpenData(*dbtblUsers);
}

}  // namespace norvik
