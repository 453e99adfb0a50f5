#pragma once

// The check management lists: TARCheckManagementRpt ("ARCheckManagement")
// and TAPCheckManagementRpt ("APCheckManagement"), twin landscape lists of
// the checks the post-dated check manager shows, over the manager's own
// table with its range, filter and order. Nothing is printed without a
// check; the stored column layout is applied before printing.

#include <string>

#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDataSource;
class TQRBand;

// One twin: its key (caption), title, party caption and party field.
struct TCheckListDef {
  const char* Caption;     // "ARCheckManagement"
  const char* Title;       // "AR Check Management"
  const char* Party;       // "Customer"
  const char* PartyField;  // "CUST_NAME"
  const char* TableName;   // "ARBATCH.DB"
  const char* TableComponent;  // "dbtblARBatch"
};

class TCheckManagementRpt : public TReportForm {
 public:
  TCheckManagementRpt(TComponent* AOwner, const TCheckListDef& Def);

  TDataSource* dbsrcChekManagement = nullptr;
  TCTable* dbtblBatch = nullptr;
  TQRBand* qrpColumnHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
};

class TARCheckManagementRpt : public TCheckManagementRpt {
 public:
  explicit TARCheckManagementRpt(TComponent* AOwner);
};

class TAPCheckManagementRpt : public TCheckManagementRpt {
 public:
  explicit TAPCheckManagementRpt(TComponent* AOwner);
};

// Prints the list of Kind ("AR" or "AP", exactly) over Table without a
// print dialog; any other kind, or no table, prints nothing.
void upPrintCheckManagement(TDataSet* Table, const std::string& Kind);

// Lets the check manager print through upPrintCheckManagement.
void upRegisterCheckReports();

}  // namespace norvik
