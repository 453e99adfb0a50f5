// The posting of the money side and of deletions: the journals of deleted
// documents removed, customer receipts and vendor payments (with the
// exchange difference of a fully applied one), the adjustment lines of
// receipts and payments, and bank deposits and withdrawals. None of these
// journals carries a job.

#include "common/locale.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/posting_run.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {
namespace posting {

// Customer receipts or vendor payments: their tables, texts and accounts.
struct TPaymentSide {
  bool Vendor;
  const char* Header;
  const char* KeyField;
  const char* PartyIdField;
  const char* PartyNameField;
  const char* ProgressText;
  std::string_view PostCode;
  std::string_view JourType;  // outside country 14
  // The application lines, the index that gives one header's lines, and the
  // documents they apply to.
  const char* Lines;
  const char* LineKeyField;
  const char* LinesByHeader;
  const char* Documents;
  const char* DocumentKeyField;
  // The error rows of a receipt or payment and of its adjustment lines.
  const char* Module;
  // The side of the money lines: receipts debit what came in, payments
  // credit what went out; the party line takes the other side.
  TJournalSide MoneySide;
  std::string TProgramSettings::*DefaultMoneyAccount;
  std::string TProgramSettings::*NotesAccount;
  std::string TProgramSettings::*DiscountAccount;
};

namespace {

using S = TProgramSettings;
const TPaymentSide kCustomerReceipts{false,
                                     "ARPHD.DB",
                                     "ARPHD_ID",
                                     "CUST_ID",
                                     "CUST_NAME",
                                     "Posting Cash Receipts Ref. No.",
                                     kPostCodeReceipt,
                                     kJourTypeCashReceipts,
                                     "ARPDT.DB",
                                     "ARPDT_ID",
                                     "ARPHD_ID",
                                     "INVOHD.DB",
                                     "INVOHD_ID",
                                     "Receipts",
                                     TJournalSide::Debit,
                                     &S::gAcctUnDepositedFunds,
                                     &S::gAcctNotesReceivable,
                                     &S::gAcctSalesDiscount};
const TPaymentSide kVendorPayments{true,
                                   "APPHD.DB",
                                   "APPHD_ID",
                                   "VEND_ID",
                                   "VEND_NAME",
                                   "Posting Cash Disbursements Ref. No.",
                                   kPostCodePayment,
                                   kJourTypeCashDisbursements,
                                   "APPDT.DB",
                                   "APPDT_ID",
                                   "APPHD_ID",
                                   "RECEHD.DB",
                                   "RECEHD_ID",
                                   "Payments",
                                   TJournalSide::Credit,
                                   &S::gAcctCash,
                                   &S::gAcctNotesPayable,
                                   &S::gAcctPurchaseDiscount};

// The kinds of adjustment lines and the side of their own account on a
// customer's line (a vendor's takes the other side); the party account takes
// the side opposite.
struct TLineAdjustmentKind {
  const char* Word;
  std::string TProgramSettings::*Account;
  TJournalSide CustomerSide;
};
const TLineAdjustmentKind kLineAdjustmentKinds[] = {
    {"Credit Adjust", &S::gAcctCreditAdjust, TJournalSide::Debit},
    {"Debit Adjust", &S::gAcctDebitAdjust, TJournalSide::Credit},
    {"Discount", &S::gAcctDiscountAdjust, TJournalSide::Debit},
    {"Financial Charge", &S::gAcctFinancialCharges, TJournalSide::Credit},
};

struct TPayment : TPostingRow {
  std::string PartyId, PartyName, CurId, AcctNo;
  TDateTime Date = 0;
  double RateFr = 1, RateTo = 1;
  Currency Paid, Cash, Check, Adjusted, Applied;
};

struct TAdjustmentLine : TPostingRow {
  std::string PartyId, CurId, TranType, RefNo;
  TDateTime Date = 0;
  double RateFr = 1, RateTo = 1;
  Currency Applied;
};

struct TBankRow : TPostingRow {
  std::string BankId, TranType, DebitAcct, CreditAcct;
  TDateTime Date = 0;
  Currency Amount;
};

}  // namespace

void TPostingRun::PostDeletedJournals() {
  TCTable& history = Table("DELHIST.DB");
  if (!history.Active()) {
    history.SetIndexName("");
    history.Open();
  }
  std::vector<TPostingRow> deleted;
  for (history.First(); !history.Eof(); history.Next()) {
    if (!SameText(Text(history, "UPDATED"), "N")) continue;
    deleted.push_back({Text(history, "JOURHD_ID"), Text(history, "JOUR_NO"), "", "", ""});
  }
  int position = 0;
  for (const TPostingRow& row : deleted) {
    Progress("Posting Deleted Journal: " + row.No, ++position, static_cast<int>(deleted.size()));
    upRunInTransaction(*history.Database(), [&] {
      // A row of a deleted government number alone has no journal key; the
      // beginning-balance journal belongs to no document.
      if (row.Key != kBegBalJourHdId) writer_.DeleteJournal(row.Key);
      if (!history.FindKey({Variant(row.Key)})) return;
      history.Edit();
      try {
        history.FieldByName("UPDATED")->SetAsString("Y");
        history.Post();
      } catch (...) {
        history.Cancel();
        throw;
      }
    });
  }
  history.Close();
}

void TPostingRun::PostCashReceipts() { PostPayments(kCustomerReceipts); }

void TPostingRun::PostCashDisbursements() { PostPayments(kVendorPayments); }

bool TPostingRun::AppliedAtDocumentRates(const TPaymentSide& Side, const std::string& Key, Currency& Applied) {
  TCTable& lines = Table(Side.Lines, "by header");
  TCTable& documents = Table(Side.Documents, "rates");
  if (!lines.Active()) {
    lines.SetIndexName(Side.LinesByHeader);
    lines.Open();
  }
  if (!documents.Active()) {
    documents.SetIndexName("");
    documents.Open();
  }
  bool joined = false;
  Currency sum;
  lines.SetRange({Variant(Key)}, {Variant(Key)});
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const std::string document = Text(lines, Side.DocumentKeyField);
    if (document.empty() || !documents.FindKey({Variant(document)})) continue;
    TField* rateFr = documents.FieldByName("RATE_FR");
    TField* rateTo = documents.FieldByName("RATE_TO");
    if (rateFr->IsNull() || rateTo->IsNull() || !(rateTo->AsFloat() > 0)) continue;
    sum += ufConvertMoney(Money(lines, "APPL_AMT"), rateFr->AsFloat(), rateTo->AsFloat(), 4);
    joined = true;
  }
  lines.CancelRange();
  Applied = sum;
  return joined;
}

void TPostingRun::PostPayments(const TPaymentSide& Side) {
  TCTable& table = Table(Side.Header);
  std::vector<TPayment> payments;
  ForEachRowToPost(table, "", [&](TCTable& t) {
    TPayment p;
    static_cast<TPostingRow&>(p) = ReadPostingRow(t, Side.KeyField, Text(t, "REF_NO"));
    p.PartyId = Text(t, Side.PartyIdField);
    p.PartyName = Text(t, Side.PartyNameField);
    p.CurId = Text(t, "CUR_ID");
    p.AcctNo = Trim(Text(t, "ACCT_NO"));
    p.Date = t.FieldByName("PAID_DATE")->AsDateTime();
    p.RateFr = Rate(t, "RATE_FR");
    p.RateTo = Rate(t, "RATE_TO");
    p.Paid = Money(t, "PAID_AMT");
    p.Cash = Money(t, "CASH_AMT");
    p.Check = Money(t, "CHECK_AMT");
    p.Adjusted = Money(t, "ADJ_AMT");
    p.Applied = Money(t, "APPLIED");
    payments.push_back(std::move(p));
  });
  const TProgramSettings& s = ProgramSettings();
  // In country 14 money is split into cash and notes and journalled as general journals.
  const bool cashAndNotes = s.gCountry == kCountryTaiwan;
  const std::string_view type = cashAndNotes ? kJourTypeGeneral : Side.JourType;
  const TJournalSide partySide = Opposite(Side.MoneySide);
  int position = 0;
  for (const TPayment& p : payments) {
    Progress(std::string(Side.ProgressText) + ": " + p.No, ++position, static_cast<int>(payments.size()));
    const TPostingError refusal{Side.Module, "Ref. No.", p.No, "", p.No};
    // The account the money went to or came from must be one of the chart.
    if (!cashAndNotes && p.Paid != Currency(0) && !p.AcctNo.empty() &&
        !CheckAccount(p.AcctNo, {Side.Module, "Account No.", "", "", p.No})) {
      continue;
    }
    TJournal j = NewJournal(p, type, Side.PostCode,
                            std::string(ufJournalTypeDesc(type)) + ": " + Trim(p.PartyName) + " " + Trim(p.No), p.Date);
    // The journal is written in home currency: the money lines converted at
    // the payment's rates one by one, their sum the total; so the journal
    // balances exactly whatever the rounding.
    auto home = [&](Currency Amount) { return ufExchangeAmountBack(p.CurId, Amount, p.RateFr, p.RateTo); };
    Currency total;
    auto money = [&](const std::string& Acct, Currency Amount) {
      const Currency converted = home(Amount);
      AddJournalLine(j, Acct, Side.MoneySide, converted);
      total += converted;
    };
    if (cashAndNotes) {
      if (p.Cash != Currency(0) && p.Paid == p.Cash) {
        money(s.gAcctCash, p.Cash);
      } else if (p.Check != Currency(0) && p.Paid == p.Check) {
        money(s.*(Side.NotesAccount), p.Check);
      } else {
        money(s.gAcctCash, p.Cash);
        money(s.*(Side.NotesAccount), p.Check);
      }
    } else {
      money(p.AcctNo.empty() ? s.*(Side.DefaultMoneyAccount) : p.AcctNo, p.Paid);
    }
    money(s.*(Side.DiscountAccount), p.Adjusted);
    const std::string party = PartyAccount(Side.Vendor, p.PartyId);
    Currency applied;
    if (p.Applied != p.Paid || !AppliedAtDocumentRates(Side, p.Key, applied)) {
      // Partly applied, or applied to no document with a rate: the party
      // account takes the total at the payment's rates.
      AddJournalLine(j, party, partySide, total, true);
    } else {
      // Fully applied: the party account is settled at the documents' own
      // rates; the difference to the money is the exchange gain or loss.
      const Currency settled = ufRoundMoney(home(p.Adjusted) + applied);
      AddJournalLine(j, party, partySide, settled, true);
      const Currency difference = total - settled;
      if (difference > Currency(0)) {
        AddJournalLine(j, s.gAcctExchangeGainLoss, partySide, difference);
      } else if (difference < Currency(0)) {
        AddJournalLine(j, s.gAcctExchangeGainLoss, Side.MoneySide, -difference);
      }
    }
    PostRow(table, p, j, refusal);
  }
  table.Close();
}

void TPostingRun::PostBankTransactions() {
  TCTable& table = Table("DEPOSIT.DB");
  std::vector<TBankRow> rows;
  ForEachRowToPost(table, "", [&](TCTable& t) {
    TBankRow r;
    const std::string tranNo = Text(t, "TRAN_NO");
    static_cast<TPostingRow&>(r) = ReadPostingRow(t, "DEPOSIT_ID", tranNo.empty() ? Text(t, "DEPOSIT_ID") : tranNo);
    r.BankId = Text(t, "BANK_ID");
    r.TranType = Text(t, "TRAN_TYPE");
    r.DebitAcct = Trim(Text(t, "DEBIT_ACCT"));
    r.CreditAcct = Trim(Text(t, "CREDIT_ACCT"));
    r.Date = t.FieldByName("DATE")->AsDateTime();
    r.Amount = Money(t, "AMOUNT");
    rows.push_back(std::move(r));
  });
  TCTable& banks = Table("BANK.DB");
  if (!banks.Active()) {
    banks.SetIndexName("");
    banks.Open();
  }
  constexpr const char* kModule = "Bank";
  int position = 0;
  for (const TBankRow& r : rows) {
    std::string bank;
    if (!r.BankId.empty() && banks.FindKey({Variant(r.BankId)})) bank = Trim(Text(banks, "BANK_NAME"));
    Progress("Posting Bank Account: " + bank, ++position, static_cast<int>(rows.size()));
    if (r.Amount != Currency(0)) {
      // Both accounts are told at once.
      const bool debitOk = CheckAccount(r.DebitAcct, {kModule, "Debit Account", "", "", r.No});
      const bool creditOk = CheckAccount(r.CreditAcct, {kModule, "Credit Account", "", "", r.No});
      if (!debitOk || !creditOk) continue;
    }
    const bool deposit = UpperCase(Trim(r.TranType)) == "D";
    TJournal j = NewJournal(r, kJourTypeGeneral, kPostCodeBank,
                            std::string(deposit ? "Deposit to" : "Withdraw from") + ": " + bank, r.Date);
    // A withdrawal is booked like a deposit: its row names the two accounts.
    AddJournalLine(j, r.DebitAcct, TJournalSide::Debit, r.Amount);
    AddJournalLine(j, r.CreditAcct, TJournalSide::Credit, r.Amount);
    PostRow(table, r, j, {kModule, "Tran. No.", r.No, "", r.No});
  }
  banks.Close();
  table.Close();
}

void TPostingRun::PostPaymentAdjustments() {
  PostAdjustmentLines(kCustomerReceipts);
  PostAdjustmentLines(kVendorPayments);
}

void TPostingRun::PostAdjustmentLines(const TPaymentSide& Side) {
  TCTable& table = Table(Side.Lines);
  std::vector<std::pair<TAdjustmentLine, const TLineAdjustmentKind*>> lines;
  ForEachRowToPost(table, "", [&](TCTable& t) {
    // Only adjustment lines are journalled; a line of any other kind (a
    // payment) is left as it is, and no journal number is drawn for it.
    const TLineAdjustmentKind* kind = nullptr;
    for (const TLineAdjustmentKind& k : kLineAdjustmentKinds) {
      if (SameWord(Text(t, "TRAN_TYPE"), k.Word)) kind = &k;
    }
    if (kind == nullptr) return;
    TAdjustmentLine l;
    static_cast<TPostingRow&>(l) = ReadPostingRow(t, Side.LineKeyField, Text(t, Side.LineKeyField));
    l.PartyId = Text(t, Side.PartyIdField);
    l.CurId = Text(t, "CUR_ID");
    l.RefNo = Text(t, "REF_NO");
    l.Date = t.FieldByName("PAID_DATE")->AsDateTime();
    l.RateFr = Rate(t, "RATE_FR");
    l.RateTo = Rate(t, "RATE_TO");
    l.Applied = Money(t, "APPL_AMT");
    lines.emplace_back(std::move(l), kind);
  });
  const TProgramSettings& s = ProgramSettings();
  int position = 0;
  for (const auto& [l, kind] : lines) {
    Progress("Posting Payment Adjustment Ref. No.: " + l.RefNo, ++position, static_cast<int>(lines.size()));
    TJournal j = NewJournal(
        l, kJourTypeGeneral, Side.PostCode,
        "Payment Adjustment: " + Trim(PartyName(Side.Vendor, l.PartyId)) + " " + Trim(l.RefNo), l.Date);
    j.CurId = l.CurId;
    j.RateFr = l.RateFr;
    j.RateTo = l.RateTo;
    const Currency amount = Abs(l.Applied);
    const TJournalSide side = Side.Vendor ? Opposite(kind->CustomerSide) : kind->CustomerSide;
    AddJournalLine(j, s.*(kind->Account), side, amount);
    AddJournalLine(j, PartyAccount(Side.Vendor, l.PartyId), Opposite(side), amount, true);
    PostRow(table, l, j, {Side.Module, "Ref. No.", l.RefNo, "", l.RefNo});
  }
  table.Close();
}

}  // namespace posting
}  // namespace norvik
