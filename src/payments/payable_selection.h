#pragma once

// Paying many vendor bills in one batch: the open bills chosen by due date,
// balance, invoice and vendor ranges are copied into a private bill work
// table; one total is spread over them by hand or automatically (the
// payable policy of the application engine); the applied bills are grouped
// into checks, one vendor per check, and the checks are stored as vendor
// payments.
//
// Applied amounts, discounts, tags and the check each bill belongs to live
// in the engine and in the two work tables (generated names in the data
// root's temp folder, deleted with the batch); the company's bills, payment
// headers and lines and vendor balances are written only when checks are
// stored, all of them in one transaction that re-reads every bill and
// refuses, writing nothing, when another workstation changed one.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "payments/payment_application.h"
#include "payments/payment_store.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TTesselTable;

// ---- Selection criteria --------------------------------------------------------------------

struct TPayableCriteria {
  TDateTime DueBefore = 0;  // "Invoice Due Before"; 0 for none
  std::string BalanceOver;  // "Invoice balance over" as typed
  bool SelectedInvoices = false;
  std::string InvoiceFrom, InvoiceTo;
  bool SelectedVendors = false;
  std::string VendorFrom, VendorTo;
  // Country 14 selects only what the bill table's filter shows: received
  // bills.
  int Country = 0;
};

// The threshold of the query: the typed number written with "." when it is
// above 0, else "0.00001".
std::string ufBalanceThreshold(std::string_view Typed);

// "Invoice balance over" when it is left: a number of 0 or more becomes its
// money text ("100" gives "100.00  "); anything else is refused with the
// criteria error and the text becomes "0.00".
struct TThresholdExit {
  bool Accepted = true;
  std::string Text;
  std::string Message;
};
TThresholdExit ufBalanceOverExit(std::string_view Typed);

// The selection query over TableName, one line per item: the SELECT line,
// " WHERE ", the balance threshold, then each criterion after " AND ". Typed
// values reach it only as quoted literals.
std::vector<std::string> ufBuildSelectSQL(const TPayableCriteria& Criteria, const std::string& TableName = "Recehd.DB");

// ---- Rules of the two pages ----------------------------------------------------------------

// A paid amount typed on the Payable Select page: refused below what is
// applied.
TApplyResult ufPayablePaidAccepted(Currency Paid, Currency Applied,
                                   const std::function<std::string(const std::string&)>& Translate = {});
// Whether the Payable Select page may be left for the checks: bills
// selected, and both a paid amount and an applied total.
TApplyResult ufPayablePageLeave(int Bills, Currency Paid, Currency Applied,
                                const std::function<std::string(const std::string&)>& Translate = {});
// The most bills one check pays.
int ufBillsPerCheck(int Country);
// The checks of the bills given as (vendor, what the check pays of the bill)
// in order: indexes into Bills, grouped one vendor per check and at most
// Limit bills per check; a bill paying nothing belongs to none. Bills of a
// vendor must follow each other.
std::vector<std::vector<std::size_t>> ufGroupChecks(const std::vector<std::pair<std::string, Currency>>& Bills,
                                                    int Limit);

// ---- The batch -----------------------------------------------------------------------------

// One check of the batch: its payment header as it will be stored and the
// engine rows of its bills.
struct TPayableCheck {
  TDocRow Header;
  std::vector<std::size_t> Bills;
  bool Stored = false;  // stored by Save; Select passes it by
  std::string Key() const { return Header.Text("APPHD_ID"); }
};

class TPayableBatch {
 public:
  explicit TPayableBatch(TDocumentStoreEnv Env = {});
  // Deletes the work tables.
  ~TPayableBatch();
  TPayableBatch(const TPayableBatch&) = delete;
  TPayableBatch& operator=(const TPayableBatch&) = delete;

  // Creates the bill and the check work table under fresh generated names in
  // the data root's temp folder, with the structures of RECEHD.DB and
  // APPHD.DB (plus the bill table's sort indexes). False when no name could
  // be made. Plain tables: the program's table component would move a
  // "tmp" name into the company's id folder.
  bool CreateWorkTables();
  TTesselTable& Bills() { return *bills_; }
  TTesselTable& Checks() { return *checks_; }
  const std::string& BillTableName() const { return billName_; }
  const std::string& CheckTableName() const { return checkName_; }
  // The folder the work tables live in.
  static std::string WorkFolder();

  // Runs the selection query, copies its rows into the bill work table and
  // makes them the engine's rows (in key order). Gives the number of bills.
  int Select(const TPayableCriteria& Criteria);
  // Empties both work tables and the engine: the next selection starts anew.
  void Clear();
  TPaymentApplication& Application() { return app_; }
  const TPaymentApplication& Application() const { return app_; }
  std::size_t RowCount() const { return app_.Rows().size(); }
  Currency TotalDue() const;

  // Orders the bills by an index of the bill work table ("byVend_Name",
  // "Invo_No", "Due_Date", "Balance"; "Recehd_ID" or empty: by key); the
  // engine's rows follow the table's order.
  void Sort(const std::string& IndexName);

  // The engine's values of a row (all rows) into the bill work table.
  void upStoreRow(std::size_t Row);
  void upStoreRows();

  // Groups the applied bills (applied plus discount above 0) into checks,
  // one vendor per check and at most ufBillsPerCheck bills each, each check
  // a new payment header with its key drawn; the check work table holds
  // them and each bill row the key of its check.
  TStoreResult upBuildChecks(int Country);
  std::vector<TPayableCheck>& CheckList() { return checkList_; }
  // The amounts of a check from its bills: PAID_AMT, APPLIED, OLD_APPL and
  // CASH_AMT the sum applied, ADJ_AMT the sum of discounts, BALANCE 0; into
  // the check work table too.
  void upShowCheck(std::size_t Check);
  // Takes a check and its bills (a bill alone) out of the batch.
  void upDeleteCheck(std::size_t Check);
  void upDeleteBill(std::size_t Check, std::size_t BillOfCheck);
  // A header field of a check edited on the check panel.
  void SetCheckField(std::size_t Check, const std::string& Field, const Variant& Value);

  // Stores the checks Which (one transaction for all of them): each as a
  // payment header with one line per bill, the bills' balances lowered, the
  // vendor's CURR_BAL moved by what the check paid and discounted. A check
  // stored before is passed by. Refused, storing nothing, without the
  // right, or when another workstation changed a bill since the selection.
  TStoreResult SaveChecks(const std::vector<std::size_t>& Which);
  // Every check of the batch (Select).
  TStoreResult SaveAll();

 private:
  class TStore;
  void LoadRowsFromTable();
  void upWriteCheckRow(const TPayableCheck& Check);

  std::unique_ptr<TStore> store_;
  std::unique_ptr<TTesselTable> bills_, checks_;
  std::string billName_, checkName_;
  TPaymentApplication app_;
  std::vector<TPayableCheck> checkList_;
};

}  // namespace norvik
