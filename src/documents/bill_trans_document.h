#pragma once

// A bill as the document base form sees it: the header with its vendor,
// number, date and due amount; the expense lines as the line grid (account,
// name, description, amount, job); the payments entered on it, kept and
// written by the bill store with the bill. Stored bills are browsed in
// number order.

#include <string>
#include <vector>

#include "documents/bill_store.h"
#include "documents/trans_document.h"

namespace norvik {

class TBillTransDocument : public TTransDocument {
 public:
  explicit TBillTransDocument(TDocumentStoreEnv Env = {});
  ~TBillTransDocument() override;

  std::string FormName() const override { return "frmBills"; }
  std::string Caption() const override { return "Bill"; }
  std::string NameField() const override { return "VEND_NAME"; }
  std::string NumberField() const override { return "RECE_NO"; }
  std::string DateField() const override { return "RECE_DATE"; }
  bool LinesTakeWarehouse() const override { return false; }

  std::string HeaderText(std::string_view Field) const override;
  std::string SetHeaderText(std::string_view Field, const std::string& Text) override;
  std::vector<std::string> PartyNames() override;

  std::size_t LineCount() const override { return bill_.Lines.size(); }
  std::string LineText(std::size_t Line, std::string_view Field) const override;
  TLineEditResult SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) override;
  void ApplyEnteredCost(std::size_t, double) override {}
  bool LineWithoutWarehouse() const override { return false; }
  void SetTaxableItems(std::vector<std::string>) override {}
  void DeleteLine(std::size_t Line) override;
  std::vector<std::vector<std::string>> GridListRows(const TGridLookup& Lookup) override;
  bool RetentionTax() const override { return false; }
  std::vector<std::pair<std::string, double>> OnHand(std::size_t) override { return {}; }

  bool IsNew() const override { return bill_.IsNew; }
  bool ReadOnly() const override;
  std::string New() override;
  std::string Save() override;
  std::string Cancel() override;
  std::string Delete() override;
  bool Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) override;
  bool LocateNumber(const std::string& Number) override;
  bool HasDocuments() override;
  std::string Key() const override { return bill_.Key(); }

  TBill& Bill() { return bill_; }
  TBillStore& Store() { return store_; }
  const TPaymentEnv& PaymentEnv() const { return env_; }
  // The company's lists: the payment kinds ("AP_TRAN_TYPE" as stored) and
  // the pay-by list.
  void SetPaymentLists(const std::string& KindsMemo, const std::vector<std::string>& PayBy);
  // A new payment of the bill; its index, or the refusal in Refusal.
  std::size_t AddPayment(std::string& Refusal);
  // A value typed into a field of the payment at Index: REF_NO, PAID_DATE,
  // PAID_TYPE, NOTE, BANK_NO, PAY_NAME, the kind (TRAN_TYPE, its position
  // as text) and the amount (APPL_AMT). Returns the refusal.
  std::string SetPaymentText(std::size_t Index, std::string_view Field, const std::string& Text);
  std::string DeletePayment(std::size_t Index);

 private:
  std::string T(const std::string& English) const;
  TDocumentStoreEnv storeEnv_;
  TBillStore store_;
  TPaymentEnv env_;
  TBill bill_;
};

}  // namespace norvik
