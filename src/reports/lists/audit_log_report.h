#pragma once

// The audit log report ("AuditLog"), landscape: the recorded user
// activities of the company in the stored order (by date, user, activity
// and screen unless another is stored), with the user's name from the
// system's user table, empty for a user since removed.

#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TTesselQuery;

class TAuditLogRpt : public TReportForm {
 public:
  explicit TAuditLogRpt(TComponent* AOwner);
  TTesselQuery* dbqrySysAuditingLog = nullptr;
  TDataSource* dbsrcSysAuditingLog = nullptr;
  TCTable* dbtblUsers = nullptr;
  TDataSource* dbsrcUsers = nullptr;
  TQRBand* qrpDetail = nullptr;
};

}  // namespace norvik
