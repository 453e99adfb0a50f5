#pragma once

// TBankLinesRpt: a bank report that walks the banks of the criteria
// ("dbtblBankAcct", the report's dataset, in name order) and prints under
// each the lines a work table ("dbtblAccountRegister" over "reg.DB") holds
// for it. The work table follows the bank the report stands on; it is
// filled for all banks at once.

#include <map>
#include <string>
#include <string_view>

#include "reports/bank/forms/bank_report_layout.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TQRDetailLink;
class TQRGroup;

class TBankLinesRpt : public TReportForm {
 public:
  TCTable* dbtblBankAcct = nullptr;
  TDataSource* dbsrcBankAcct = nullptr;
  TCTable* dbtblAccountRegister = nullptr;
  TDataSource* dbsrcAccountRegister = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRBand* qrpSubDetail = nullptr;

  // A line prints while the bank has lines left.
  void qrpDetailLinkFilter(bool& PrintRecord);

 protected:
  TBankLinesRpt(TComponent* AOwner, std::string_view Key, std::string_view Title);

  // The silver column-heading band "qrpPageHeader1".
  void upAddHeadingBand();
  // The group "qrpGroup" on the bank with its header band.
  TQRGroup* upAddBankGroup(TQRBand* Header);
  // "qrpDetailLink": the lines of the bank on qrpSubDetail.
  void upAddLinesLink();
  // Called by the derived constructor once its bands are placed: the texts
  // translated, the criteria printed under the headings, the banks in the
  // stored order and criteria, the banking tables opened and the lines
  // table created from LinesDef.
  void upOpenTables(const TWorkTableDef& LinesDef);

  TBankBookTables books_;
  std::map<std::string, TBankAccount> banks_;
};

}  // namespace norvik
