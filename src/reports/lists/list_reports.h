#pragma once

// The list reports that print straight from company tables, without work
// tables: the daily journal, the cash journal, the journal list, the chart
// of accounts, the currency list and the customer and vendor lists. Each is
// a report form over the common skeleton; the classes keep their data
// components and bands as members so tests and events reach them by name.

#include <string>

#include "platform/core/currency.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDBText;
class TQRDetailLink;
class TQRGroup;
class TQRLabel;
class TQRShape;

// ---- Chart of accounts ("GLList") ----------------------------------------------------
class TGLListRpt : public TReportForm {
 public:
  explicit TGLListRpt(TComponent* AOwner);
  TCTable* dbtblGlChart = nullptr;
  TDataSource* dbsrcGlChart = nullptr;
  TQRBand* qrpDetail = nullptr;
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void ResetTotals() override { indent_.clear(); }

 private:
  std::string indent_;
};

// The indentation of a chart row by its level; other levels keep Previous.
std::string ufAccountIndent(int Level, const std::string& Previous);

// ---- Currency list ("CurrencyList") --------------------------------------------------
class TCurrencyListRpt : public TReportForm {
 public:
  explicit TCurrencyListRpt(TComponent* AOwner);
  TCTable* dbtblCur = nullptr;
  TDataSource* dbsrcCur = nullptr;
  TQRBand* qrpDetail = nullptr;
};

// ---- Daily journal ("GeneralJournal") ------------------------------------------------
class TGeneralJournalRpt : public TReportForm {
 public:
  explicit TGeneralJournalRpt(TComponent* AOwner);
  TCTable* dbtblJourdt = nullptr;
  TDataSource* dbsrcJourdt = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void ResetTotals() override;

 private:
  std::string lastJourNo_;
  double lastDate_ = -1;
  bool showNo_ = false;
  bool showDate_ = false;
};

// ---- Customer and vendor lists ("CustomerList", "VendorList") ------------------------
struct TPartyListDef;

class TPartyListRpt : public TReportForm {
 public:
  TPartyListRpt(TComponent* AOwner, const TPartyListDef& Def);
  TCTable* dbtblParty = nullptr;
  TDataSource* dbsrcParty = nullptr;
  TCTable* dbtblSalesman = nullptr;
  TDataSource* dbsrcSalesman = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRShape* qrpbslVrtDetail = nullptr;
  TQRShape* qrpbslVrt1Detail = nullptr;
  TQRShape* qrpRec2Detail = nullptr;
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpDetailAfterPrint(TQRBand* Sender, bool Printed);

 private:
  const TPartyListDef& def_;
  std::string line3_, line4_;
};

class TCustomerListRpt : public TPartyListRpt {
 public:
  explicit TCustomerListRpt(TComponent* AOwner);
};

class TVendorListRpt : public TPartyListRpt {
 public:
  explicit TVendorListRpt(TComponent* AOwner);
};

// Address lines 3 and 4 as they print and the row's height (36, 54 or 72).
struct TAddressRows {
  std::string Line3, Line4;
  int Height = 36;
};
TAddressRows ufAddressRows(const std::string& Third, const std::string& Fourth);

// Registers the list report classes with the launcher.
void upRegisterListReports();

}  // namespace norvik
