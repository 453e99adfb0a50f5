#pragma once

// Rows the payable tests write into the fixture company as other forms and
// workstations would: vendors, received bills, and a vendor payment made
// from another process.

#include <string>

#include "engine/query/dataset/program_table.h"
#include "payments/vendor_payment.h"
#include "platform/data/field.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/forked_process.h"

namespace norvik::test {

inline void upAddPayableVendor(const std::string& Id, const std::string& Name) {
  upAddCompanyRow("VENDOR.DB", {{"VEND_ID", Id}, {"VEND_NO", Id}, {"VEND_NAME", Name}, {"CURR_BAL", "1000"}});
}

// A bill of Vendor: invoice "I" + Key, number "R" + Key, open for Balance.
inline void upAddPayableBill(const std::string& Key, Currency Balance, const std::string& Vendor,
                             TDateTime Due = EncodeDate(2026, 4, 1), const char* Kind = "RECEIVE") {
  TCTable t(nullptr);
  upOpenCompanyTable(t, "RECEHD.DB");
  t.Append();
  t.FieldByName("RECEHD_ID")->SetAsString(Key);
  t.FieldByName("RECE_NO")->SetAsString("R" + Key);
  t.FieldByName("INVO_NO")->SetAsString("I" + Key);
  t.FieldByName("TRAN_TYPE")->SetAsString(Kind);
  t.FieldByName("VEND_ID")->SetAsString(Vendor);
  t.FieldByName("VEND_NAME")->SetAsString(ufCompanyRow("VENDOR.DB", Vendor).Text("VEND_NAME"));
  t.FieldByName("RECE_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
  t.FieldByName("DUE_DATE")->SetAsDateTime(Due);
  t.FieldByName("TOTAL")->SetAsCurrency(Balance);
  t.FieldByName("BALANCE")->SetAsCurrency(Balance);
  t.FieldByName("OLD_BAL")->SetAsCurrency(Balance);
  t.Post();
  t.Close();
}

// The rows of a company table.
inline int ufPayableRowCount(const char* Table) {
  TCTable t(nullptr);
  upOpenCompanyTable(t, Table);
  int n = 0;
  for (t.First(); !t.Eof(); t.Next()) ++n;
  t.Close();
  return n;
}

// Another workstation (a process of its own on the company Folder) pays
// Amount to Vendor's bills with the vendor payment form's store; "paid", or
// "error " and the refusal.
inline std::string ufPayElsewhere(const std::string& Folder, const std::string& Vendor, Currency Amount) {
  ForkedProcess other([&](StepChannel& Channel) {
    TOtherWorkstation w(Folder);
    TVendorPaymentStore store(w.Env());
    TOpenPayment payment;
    TStoreResult r = store.NewPayment(TPaymentVariant::VendorPayment, Vendor, payment);
    if (r) {
      payment.Application.SetPaidTotal(Amount);
      payment.Application.upAutoApply(true);
      r = store.Save(payment);
    }
    Channel.Send(r ? "paid" : "error " + r.Message);
  });
  const std::string answer = other.Receive();
  return other.Wait() == 0 ? answer : "child failed";
}

}  // namespace norvik::test
