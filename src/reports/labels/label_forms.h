#pragma once

// The label forms and the 1099-MISC form: customisable forms that print one
// label (or form) per record across pre-cut stock, in the columns, gaps and
// sizes of their settings rows (label_settings.h). Without a settings row
// the form shows a message per missing Section and prints nothing.
//   TVendorLabelCMZRpt ("VendorLabelCMZ"), TCustomerLabelCMZRpt
//   ("CustomerLabelCMZ"): stop at the first missing row;
//   TShippingLabelCMZRpt ("ShippingLabelCMZ"), TSOShippingsLabelCMZRpt
//   ("SOShippingsLabelCMZ"): a message for every missing row;
//   TPrint1099FormMiscCMZRpt ("Print1099FormMiscCMZ"): one form per vendor
//   whose 1099 amounts qualify (form1099_rules.h).

#include <string>

#include "reports/common/forms/report_form.h"
#include "reports/labels/form1099_rules.h"
#include "reports/labels/label_settings.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRShape;

class TLabelCMZRpt : public TReportForm {
 public:
  TCTable* dbtblHeader = nullptr;
  TDataSource* dbsrcHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRShape* qrpRec1 = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);

  const TLabelSettings& Settings() const { return settings_; }
  bool SettingsMissing() const { return settingsMissing_; }

 protected:
  // Caption: the report key; Kind: the settings list's kind; StopAtFirst:
  // one message for the first missing row, else one per missing row.
  TLabelCMZRpt(TComponent* AOwner, std::string_view Caption, std::string_view Kind, bool StopAtFirst);
  // Reads the settings rows, showing the messages of the missing ones.
  void upReadSettings();
  // A label text or data text on the label band.
  void AddText(const std::string& Name, TDataSource* Source, const std::string& Field, int Left, int Top,
               int Width);

 private:
  std::string kind_;
  bool stopAtFirst_;
  TLabelSettings settings_;
  bool settingsMissing_ = false;
};

// The mailing labels of one master table.
struct TMailLabelDef {
  const char* Caption;
  const char* Kind;
  const char* Table;
  const char* Index;
  const char* Contact;
  const char* Name;
  const char* AddressPrefix;  // "VEND_ADD", "BILL_ADD"
};

class TMailLabelCMZRpt : public TLabelCMZRpt {
 public:
  TMailLabelCMZRpt(TComponent* AOwner, const TMailLabelDef& Def);
};

class TVendorLabelCMZRpt : public TMailLabelCMZRpt {
 public:
  explicit TVendorLabelCMZRpt(TComponent* AOwner);
};

class TCustomerLabelCMZRpt : public TMailLabelCMZRpt {
 public:
  explicit TCustomerLabelCMZRpt(TComponent* AOwner);
};

// The shipping labels of invoices or sales orders.
class TShipLabelCMZRpt : public TLabelCMZRpt {
 public:
  TShipLabelCMZRpt(TComponent* AOwner, std::string_view Caption, std::string_view Kind, const char* Table);

  TCTable* dbtblShipTo = nullptr;
  TDataSource* dbsrcShipTo = nullptr;
};

class TShippingLabelCMZRpt : public TShipLabelCMZRpt {
 public:
  explicit TShippingLabelCMZRpt(TComponent* AOwner);
};

class TSOShippingsLabelCMZRpt : public TShipLabelCMZRpt {
 public:
  explicit TSOShippingsLabelCMZRpt(TComponent* AOwner);
};

class TPrint1099FormMiscCMZRpt : public TLabelCMZRpt {
 public:
  explicit TPrint1099FormMiscCMZRpt(TComponent* AOwner);

  TCTable* tbl1099Form = nullptr;

 protected:
  void InsertData() override;

 private:
  T1099Criteria criteria_;
};

// Registers the label and 1099 forms with the print launchers, and their
// layout editor with the report selection form's "Setup".
void upRegisterLabelForms();

}  // namespace norvik
