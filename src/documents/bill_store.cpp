/*
 * Keeps bills in the company's tables and hands them out as an in-memory TBill. NewBill or Load
 * fills the TBill, SelectVendor, NewLine and NewPayment change it in memory, and Save or Delete
 * takes the outcome to the tables inside InTransaction. ReadStoredBill is the shared reader: Load
 * builds the bill from it, while Save and Delete use it to see what the file holds at that moment
 * instead of relying on the copy in memory. Inside a transaction a refusal is thrown as
 * EStoreRefusal and turned back into a TStoreResult outside it.
 */
#include "documents/bill_store.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kBillHeaders = "RECEHD.DB";
constexpr const char* kBillLines = "EXPEDT.DB";
const TDocTables kBillTables{"Bill", kBillTranType, kBillHeaders, kBillLines, "RECEHD_ID",
                             "EXPEDT_ID", "RECE_NO", "RECE_NO", "VEND_NAME"};

// The vendor fields a bill copies (bill field, vendor field).
constexpr std::pair<const char*, const char*> kVendorFields[] = {
    {"VEND_ID", "VEND_ID"},       {"VEND_NAME", "VEND_NAME"},   {"VEND_ADD1", "VEND_ADD1"},
    {"VEND_ADD2", "VEND_ADD2"},   {"VEND_ADD3", "VEND_ADD3"},   {"VEND_ADD4", "VEND_ADD4"},
    {"VEND_COUN", "VEND_COUN"},   {"VEND_CONT", "VEND_CONT1"},  {"VEND_PHON1", "VEND_PHON1"},
    {"VEND_PHON2", "VEND_PHON2"}, {"VEND_FAX", "VEND_FAX"},     {"PURC_ID", "PURC_ID"},
    {"TERM", "TERM"},             {"SHIP_VIA", "SHIP_VIA"},     {"CUR_ID", "CUR_ID"},
    {"A1099_TYPE", "A1099_TYPE"},
};

// Tests the row the cursor stands on, so the caller must have positioned Headers first. The header
// table also holds other transaction types, which is why ReadStoredBill and StoredBills both
// filter with it.
bool IsBill(TCTable& Headers) {
  return SameText(ufTrimStr(Headers.FieldByName("TRAN_TYPE")->AsString()), kBillTranType);
}

// Whether the expense lines changed in what the posting takes: a line added
// or removed, or its account, amount or job changed.
bool LinesChangedFrom(const std::vector<TDocRow>& Stored, const std::vector<TDocRow>& Lines) {
  // With equal counts, finding each current key among the stored ones also rules out a removal.
  // Stored keys 11, 12 against 11, 13 have the same size, but 13 is not found, so the lines count
  // as changed.
  if (Stored.size() != Lines.size()) return true;
  for (const TDocRow& line : Lines) {
    auto old = std::find_if(Stored.begin(), Stored.end(),
                            [&](const TDocRow& s) { return s.Text("EXPEDT_ID") == line.Text("EXPEDT_ID"); });
    if (old == Stored.end()) return true;
    // Only these three fields are compared, as text; editing nothing but a line's ACCT_DESC does
    // not count as a change.
    for (const char* field : {"ACCT_NO", "AMOUNT", "JOB_NO"}) {
      if (old->Text(field) != line.Text(field)) return true;
    }
  }
  return false;
}

}  // namespace

// The base class is initialised before payments_, so it gets its copy of Env before the move
// empties it.
TBillStore::TBillStore(TDocumentStoreEnv Env) : TDocumentStore(Env, kBillHeaders), payments_(std::move(Env)) {}

bool TBillStore::ReadStoredBill(const std::string& Key, TDocRow& Header, std::vector<TDocRow>& Lines) {
  TCTable& headers = Table(kBillHeaders);
  headers.SetIndexName("");
  // The order of the tests matters: an empty key never reaches the lookup, and IsBill may read the
  // current row only after FindKey has landed on it.
  if (Key.empty() || !headers.FindKey({Variant(Key)}) || !IsBill(headers)) return false;
  upReadTableRow(headers, Header);
  TCTable& lines = Table(kBillLines);
  lines.SetIndexName("RECEHD_ID");
  // The index groups the lines by bill: FindKey lands on one with this key and the loop walks on
  // until the key changes or the table ends. A bill without lines is still found, with Lines left
  // as passed in; rows are appended, so callers pass an empty vector.
  if (lines.FindKey({Variant(Key)})) {
    for (; !lines.Eof() && lines.FieldByName("RECEHD_ID")->AsString() == Key; lines.Next()) {
      Lines.emplace_back();
      upReadTableRow(lines, Lines.back());
    }
  }
  return true;
}

// The bill's own key goes along with the number, so that its own stored row is not taken for
// another bill's.
bool TBillStore::ufBillNoExists(const TBill& Bill) { return NumberExists(kBillTables, Bill.Number(), Bill.Key()); }

std::vector<std::pair<std::string, std::string>> TBillStore::StoredBills() {
  std::vector<std::pair<std::string, std::string>> keys;
  TCTable& headers = Table(std::string(kBillHeaders) + "|no");
  headers.Refresh();
  headers.SetIndexName("RECE_NO");
  const bool postedHidden = ProgramSettings().gCountry == 9;
  for (headers.First(); !headers.Eof(); headers.Next()) {
    if (!IsBill(headers)) continue;
    // Country 9 shows no posted bill.
    if (postedHidden && ufTrimStr(headers.FieldByName("POST_FLAG")->AsString()) == "1") continue;
    // The number goes out as stored, padding included; whoever compares it has to trim, as
    // LocateNumber does.
    keys.emplace_back(headers.FieldByName("RECE_NO")->AsString(), headers.FieldByName("RECEHD_ID")->AsString());
  }
  return keys;
}

// Bill is replaced as soon as the right is confirmed, so edits in it must be saved or given up
// beforehand. Key and number are drawn now and not at the save, which lets lines and payments
// refer to the bill while it exists only in memory.
TStoreResult TBillStore::NewBill(TBill& Bill) {
  if (!ufHasModifyRight(kBillRightsName, TRightAdd::AlsoAdd)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to add.")};
  }
  try {
    Bill = TBill{};
    Bill.Header.Set("RECEHD_ID", ufGetNextNo(Table("ID.DB", true), "RECEHD_ID"));
    Bill.Header.Set("RECE_NO", DrawNumber("REF_NO", ProgramSettings().gReceiveNo));
    upBillDefaults(Bill, Now());
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TBillStore::NewLine(TBill& Bill, std::size_t& Index) {
  try {
    // The key is drawn before push_back runs, so a failing counter leaves the lines as they were.
    // Save later matches lines to stored rows by this key.
    Bill.Lines.push_back(ufNewExpenseLine(Bill, ufGetNextNo(Table("ID.DB", true), "RECEDT_ID"), Now()));
    Bill.LinesChanged = true;
    // The new line is always last: with two lines present, the added one gets Index 2.
    Index = Bill.Lines.size() - 1;
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TBillStore::NewPayment(TBill& Bill, const TPaymentEnv& Env, std::size_t& Index) {
  // The payment stays in Bill.Payments until Save passes it to ufWritePayments.
  return payments_.NewPayment(Bill.Header, Bill.Payments, Env, Index);
}

TStoreResult TBillStore::Load(std::string_view Key, TBill& Bill, const TPaymentEnv& Env) {
  try {
    CloseAll();
    // Everything is read into a local bill and moved into Bill as the last step, so a missing key
    // or a failing read leaves the caller's bill untouched.
    TBill loaded;
    if (!ReadStoredBill(std::string(Key), loaded.Header, loaded.Lines)) {
      return {TStoreRefusal::NotFound, T("Cannot drill down to seleted number.")};
    }
    loaded.IsNew = false;
    upRememberDocumentAmounts(loaded.Header);
    // While the bill is edited its applied amount is what its payments took.
    TDocRow& h = loaded.Header;
    // The file holds 0 in APPL_AMT, so it is derived here: a TOTAL of 500.00 with a BALANCE of
    // 180.00 gives 320.00 applied.
    h.Set("APPL_AMT", h.Money("TOTAL") - h.Money("BALANCE"));
    h.Set("OLD_BAL", h.Money("BALANCE"));
    upLoadPayments(loaded.Key(), loaded.Payments, Env, [this](std::string_view Name) -> TCTable& {
      return Table(std::string(Name) + "|payments");
    });
    Bill = std::move(loaded);
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// An empty name is handled like an unknown one: the copied fields and rates are cleared, the typed
// name is kept in VEND_NAME, and NotFound comes back. Callers that let the user clear the vendor
// must tell the two cases apart themselves, as SetHeaderText does.
TStoreResult TBillStore::SelectVendor(TBill& Bill, std::string_view Name) {
  try {
    TCTable& vendors = Table("VENDOR.DB|name");
    vendors.Refresh();
    vendors.SetIndexName("byVEND_NAME");
    TDocRow& h = Bill.Header;
    if (ufTrimStr(std::string(Name)).empty() || !vendors.FindKey({Variant(std::string(Name))})) {
      for (const auto& [field, from] : kVendorFields) h.Set(field, "");
      h.Set("VEND_NAME", std::string(Name));
      h.Set("RATE_FR", Variant::Null());
      h.Set("RATE_TO", Variant::Null());
      upSetBillDueDate(Bill);
      return {TStoreRefusal::NotFound, T("Vendor not found.")};
    }
    for (const auto& [field, from] : kVendorFields) h.Set(field, vendors.FieldByName(from)->AsString());
    // A rate of 1 to 1 is the fallback; it stands when the vendor has no currency or its CUR_ID is
    // not in CUR.DB.
    h.Set("RATE_FR", 1.0);
    h.Set("RATE_TO", 1.0);
    const std::string currency = ufTrimStr(h.Text("CUR_ID"));
    if (!currency.empty()) {
      TCTable& currencies = Table("CUR.DB");
      currencies.SetIndexName("");
      if (currencies.Locate("CUR_ID", Variant(currency), {})) {
        h.Set("RATE_FR", currencies.FieldByName("RATE_FR")->AsFloat());
        h.Set("RATE_TO", currencies.FieldByName("RATE_TO")->AsFloat());
      }
    }
    // Payments already entered on the bill carry their own copy of the vendor, which would
    // otherwise still name the one chosen before.
    for (TPaymentEntry& e : Bill.Payments.Entries) {
      e.Line.Set("VEND_ID", h.Text("VEND_ID"));
      e.Header.Set("VEND_ID", h.Text("VEND_ID"));
      e.Header.Set("VEND_NAME", h.Text("VEND_NAME"));
    }
    // Has to follow the copying above, since TERM has just come from the vendor.
    upSetBillDueDate(Bill);
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

bool TBillStore::FindDetailAccount(const std::string& AcctNo, TDocRow& Account) {
  TCTable& chart = Table("GLCHART.DB");
  chart.Refresh();
  chart.SetIndexName("byACCT_NO");
  // Account is filled only when the result is true; an unknown number or an account not flagged
  // "D" leaves it as the caller passed it.
  if (ufTrimStr(AcctNo).empty() || !chart.FindKey({Variant(ufTrimStr(AcctNo))})) return false;
  if (!SameText(ufTrimStr(chart.FieldByName("ACCT_FLAG")->AsString()), "D")) return false;
  upReadTableRow(chart, Account);
  return true;
}

std::vector<std::vector<std::string>> TBillStore::ListRows(const std::string& TableName, const std::string& Index,
                                                           const std::vector<std::string>& Fields) {
  std::vector<std::vector<std::string>> rows;
  TCTable& table = Table(TableName + "|list");
  table.Refresh();
  table.SetIndexName(Index);
  const bool chart = SameText(TableName, "GLCHART.DB");
  for (table.First(); !table.Eof(); table.Next()) {
    // The lines take detail accounts only.
    if (chart && !SameText(ufTrimStr(table.FieldByName("ACCT_FLAG")->AsString()), "D")) continue;
    std::vector<std::string> row;
    for (const std::string& field : Fields) {
      // A field the table lacks gives an empty cell instead of being skipped, so a row has as many
      // cells as Fields and the columns stay aligned.
      TField* f = table.FindField(field);
      row.push_back(f == nullptr ? std::string() : ufTrimStr(f->AsString()));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Checks that need only the bill in memory come first; those that depend on stored rows run inside
// the transaction. Until the transaction has succeeded, Bill itself is touched only by
// upRecalcBill.
TStoreResult TBillStore::Save(TBill& Bill) {
  if (!ufHasModifyRight(kBillRightsName, Bill.IsNew ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) {
    return {TStoreRefusal::NoRight, T(Bill.IsNew ? "You do not have the access right to add."
                                                 : "You do not have the access right to modify.")};
  }
  const auto closed = [&] {
    return TStoreResult{TStoreRefusal::ClosedPeriod, T("Transaction date must be after GL closing date.")};
  };
  if (ufInClosedPeriod(Bill.Header.Date("RECE_DATE"))) return closed();
  upRecalcBill(Bill);
  if (const std::string refusal = ufBillAmountsRefusal(Bill, env_.Translate); !refusal.empty()) {
    return {TStoreRefusal::Failed, refusal};
  }
  std::vector<TPaymentEntry> written;
  // The transaction works on this copy, because it changes balances, the post flag and line keys
  // on the way. After a rollback the caller still has its bill as edited and can try again.
  TBill saved = Bill;
  try {
    CloseAll();
    const std::string key = saved.Key();
    TCTable& ids = Table("ID.DB", true);
    // The audit row's number is drawn and ID.DB closed before the transaction starts.
    const std::string logId = ufGetNextNo(ids, "LOG_ID");
    ids.Close();

    InTransaction([&] {
      TDocRow stored;
      std::vector<TDocRow> storedLines;
      const bool exists = ReadStoredBill(key, stored, storedLines);
      if (!saved.IsNew && !exists) {
        // Refusals in here must be thrown: a return would only leave the lambda, and the
        // transaction would end as if it had succeeded.
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      // The stored date is checked as well as the new one. With the books closed to 31 December, a
      // bill stored on 15 December and redated to 5 January passes the first check and is refused
      // here.
      if (exists && ufInClosedPeriod(stored.Date("RECE_DATE"))) throw EStoreRefusal(closed());
      if (ufBillNoExists(saved)) {
        throw EStoreRefusal({TStoreRefusal::NumberExists, T("No.") + " " + ufTrimStr(saved.Number()) + " " +
                                                             T("already exist.") + "\r" +
                                                             T("Please enter a different number.")});
      }
      TDocRow& h = saved.Header;
      // What another workstation changed since the load refuses the save;
      // what the posting run wrote is kept.
      if (exists) CheckStoredSinceLoad(kBillTables, h, stored);

      // The payments first, in the bill's transaction: what they apply is
      // settled against the balance the file holds.
      if (TStoreResult refused = ufWritePayments(h, TPaymentDocument::Bill,
                                                 SaveContext(h, exists ? &stored : nullptr, 1, kBillTables),
                                                 saved.Payments, written, env_.Translate);
          !refused) {
        throw EStoreRefusal(refused);
      }

      // Changed bills dated in the open year go to the next posting.
      std::string flag = exists ? stored.Text("POST_FLAG") : h.Text("POST_FLAG");
      if (ufTakesPostFlag(h.Date("RECE_DATE"))) {
        const bool changed = !exists || stored.Text("TOTAL") != h.Text("TOTAL") ||
                             stored.Text("SUBTOTAL") != h.Text("SUBTOTAL") ||
                             LinesChangedFrom(storedLines, saved.Lines);
        if (changed) flag = ufRaisedPostFlag(flag);
      }
      h.Set("POST_FLAG", flag);

      // The vendor's balance moves by what the bill owes now less what it
      // added last time.
      const Currency oldBalance = exists ? stored.Money("OLD_BAL") : Currency(0);
      const std::string oldVendor = exists ? stored.Text("VEND_ID") : std::string();
      if (exists && oldVendor != h.Text("VEND_ID")) {
        MovePartyBalance("VENDOR.DB", oldVendor, -oldBalance);
        MovePartyBalance("VENDOR.DB", h.Text("VEND_ID"), h.Money("BALANCE"));
      } else {
        MovePartyBalance("VENDOR.DB", h.Text("VEND_ID"), h.Money("BALANCE") - oldBalance);
      }
      // Records the amount just added, which the next save or a delete will take off again.
      h.Set("OLD_BAL", h.Money("BALANCE"));
      h.Set("APPL_AMT", Currency(0));

      TCTable& headers = Table(kBillHeaders);
      headers.SetIndexName("");
      if (exists && headers.FindKey({Variant(key)})) {
        headers.Edit();
      } else {
        headers.Append();
      }
      upWriteTableRow(headers, h);
      BeforeWrite(kBillHeaders);
      headers.Post();

      TCTable& lines = Table(kBillLines);
      // The index must be switched: ReadStoredBill left this table on RECEHD_ID, where a line's
      // key would be looked up as a bill's key.
      lines.SetIndexName("");
      std::set<std::string> keep;
      for (TDocRow& line : saved.Lines) {
        line.Set("RECEHD_ID", key);
        keep.insert(line.Text("EXPEDT_ID"));
      }
      for (const TDocRow& s : storedLines) {
        if (keep.count(s.Text("EXPEDT_ID")) || !lines.FindKey({Variant(s.Text("EXPEDT_ID"))})) continue;
        BeforeWrite(kBillLines);
        lines.Delete();
      }
      for (const TDocRow& line : saved.Lines) {
        // The file decides between editing and appending, so a line removed there since the load
        // is written anew.
        if (lines.FindKey({Variant(line.Text("EXPEDT_ID"))})) {
          lines.Edit();
        } else {
          lines.Append();
        }
        upWriteTableRow(lines, line);
        BeforeWrite(kBillLines);
        lines.Post();
      }
      WriteAudit(kBillTables, h, exists ? "Edit" : "Add", logId);
    });
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  // In memory the bill goes on being edited: its applied amount again what
  // the payments took.
  saved.Header.Set("APPL_AMT", saved.Header.Money("TOTAL") - saved.Header.Money("BALANCE"));
  upRememberDocumentAmounts(saved.Header);
  upPaymentsSaved(saved.Payments, std::move(written));
  saved.IsNew = false;
  saved.LinesChanged = false;
  Bill = std::move(saved);
  return {};
}

TStoreResult TBillStore::Cancel(TBill& Bill, const TPaymentEnv& Env) {
  try {
    if (Bill.IsNew) {
      // The number drawn for the bill goes back for the next one.
      ufSalvageLastNo("Set", Table("ID.DB", true), "REF_NO", Bill.Number());
      Bill = TBill{};
      return {};
    }
    // Load replaces Bill only when it succeeds, so a failed reload keeps the edits in memory.
    return Load(Bill.Key(), Bill, Env);
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Apart from the key, everything is judged and logged from the stored row, so unsaved edits in
// Bill have no effect on the deletion.
TStoreResult TBillStore::Delete(TBill& Bill) {
  if (!ufHasDeleteRight(kBillRightsName)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  if (Bill.IsNew) return {TStoreRefusal::NotFound, T("Record was deleted by another user.")};
  try {
    CloseAll();
    const std::string key = Bill.Key();
    const std::string logId = ufGetNextNo(Table("ID.DB", true), "LOG_ID");
    Table("ID.DB", true).Close();
    InTransaction([&] {
      TDocRow stored;
      std::vector<TDocRow> storedLines;
      if (!ReadStoredBill(key, stored, storedLines)) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      if (ufInClosedPeriod(stored.Date("RECE_DATE"))) {
        throw EStoreRefusal({TStoreRefusal::ClosedPeriod, T("You cannot delete this record.") + "\r" +
                                                             T("Transaction date is prior to GL closing date.")});
      }
      // An open amount different from the total means something was applied: TOTAL 500.00 with
      // BALANCE 350.00 is refused. Payments entered but not yet saved do not show here.
      if (stored.Money("TOTAL") != stored.Money("BALANCE")) {
        throw EStoreRefusal({TStoreRefusal::HasPayments,
                            T("This transaction had payments.") + "\r" + T("Please delete the payments first.")});
      }
      WriteAudit(kBillTables, stored, "Delete", logId);
      // The next posting takes the bill's journal out of the ledger.
      BeforeWrite("DELHIST.DB");
      upLogDeletion(stored.Text("JOURHD_ID"), stored.Text("JOUR_NO"), ProgramSettings().gUserId,
                    stored.Text("IRS_NO"), "", "", stored.Text("RECE_NO"), key);
      // Takes off OLD_BAL, the amount this bill last added, so that the vendor is left with no
      // share of it.
      MovePartyBalance("VENDOR.DB", stored.Text("VEND_ID"), -stored.Money("OLD_BAL"));
      TCTable& lines = Table(kBillLines);
      lines.SetIndexName("RECEHD_ID");
      // The lookup is repeated after each deletion instead of stepping with Next, as the cursor
      // moves when its row goes. Three lines take three successful lookups and a fourth that ends
      // the loop. It relies on the RECEHD_ID index set above.
      while (lines.FindKey({Variant(key)})) {
        BeforeWrite(kBillLines);
        lines.Delete();
      }
      TCTable& headers = Table(kBillHeaders);
      headers.SetIndexName("");
      if (headers.FindKey({Variant(key)})) {
        BeforeWrite(kBillHeaders);
        headers.Delete();
      }
    });
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  // Cleared only after the transaction has succeeded; a refusal or failure leaves the bill on
  // hand.
  Bill = TBill{};
  return {};
}

}  // namespace norvik
