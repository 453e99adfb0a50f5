#include "ledger/posting.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/company_lock.h"
#include "common/locale.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/account_verifier.h"
#include "ledger/journal_writer.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The country whose documents post only with a government invoice number.
constexpr TCountry kCountryGovernmentNo = 19;

// One kind of sales or purchase document and the texts of its step.
struct TDocKind {
  const char* TranType;
  const char* ProgressText;
  std::string_view PostCode;
  const char* Word;
  const char* Module;
  const char* FieldName;
  bool Purchase;  // RECEHD/RECEDT, else INVOHD/INVODT
};

const TDocKind kReceiving{"RECEIVE", "Posting Receive No.", kPostCodeReceiving, "Receiving",
                          "Receive", "Rece. No.", true};
const TDocKind kDebitMemo{"DEBITMEMO", "Posting Debit Memo No.", kPostCodeDebitMemo, "Debit Memo",
                          "DebitMemo", "Debit No.", true};
const TDocKind kBill{"AP EXPENSE", "Posting Ref. No.", kPostCodeBill, "Billing", "Bills", "Ref. No.", true};
const TDocKind kInvoice{"INVOICE", "Posting Invoice No.", kPostCodeInvoice, "Invoice", "Invoice",
                        "Invoice No.", false};
const TDocKind kCreditMemo{"CREDITMEMO", "Posting Credit Memo No.", kPostCodeCreditMemo, "Credit Memo",
                           "CreditMemo", "Credit No.", false};

// The header fields posting reads.
struct TDocHead {
  std::string Key, No, PostFlag, PartyId, PartyName, CurId, JobNo, JourHdId, JourNo;
  std::string GovernmentNo, DocTypeId;
  TDateTime Date = 0;
  double RateFr = 1, RateTo = 1;
  Currency Subtotal, Tax, LineTax, RetentionTax, Charges, Discount, Total;
};

// One document line with the accounts of its item's category (empty when
// the line has no item or the item no category).
struct TDocLine {
  Currency ExtPrice, Cost, StdCost;
  std::string Inventory, Revenue, COGS, SalesReturn;
  // Bill expense lines.
  std::string Expense, ExpenseDesc, JobNo;
};

// Amounts of the lines grouped by an account, in account order.
struct TGroup {
  std::string Acct;
  Currency Amount;
  Currency Std;
  std::string Desc, JobNo;
};

// A unit amount times a quantity, kept to the four decimals of money.
Currency Times(double Unit, double Qty) { return ufRoundTo(4, Currency::FromDouble(Unit * Qty)); }

class TPostingRun {
 public:
  explicit TPostingRun(const TPostingHooks& Hooks) : hooks_(Hooks), owner_(std::make_unique<TComponent>(nullptr)) {
    auto table = [&](const char* Name) { return NewLedgerTable(owner_.get(), "Norvikdbase", Name); };
    invoHd_ = table("INVOHD.DB");
    invoDt_ = table("INVODT.DB");
    receHd_ = table("RECEHD.DB");
    receDt_ = table("RECEDT.DB");
    expeDt_ = table("EXPEDT.DB");
    items_ = table("INVENTOR.DB");
    itemsByNo_ = table("INVENTOR.DB");
    categories_ = table("GLCAT.DB");
    customers_ = table("CUSTOMER.DB");
    vendors_ = table("VENDOR.DB");
  }
  ~TPostingRun() {
    for (TCTable* t : {invoHd_, invoDt_, receHd_, receDt_, expeDt_, items_, itemsByNo_, categories_,
                       customers_, vendors_}) {
      try {
        if (t->State() == dsEdit || t->State() == dsInsert) t->Cancel();
        t->Close();
      } catch (...) {
        // Clean-up reports nothing.
      }
    }
  }

  TPostingOutcome Run();

 private:
  void OpenMasters();
  // The steps, in the order the run takes them. Those without a body post
  // kinds of documents this run does not handle yet.
  void PostDeletedJournals() {}
  void PostInventoryAdjustments() {}
  void PostCashReceipts() {}
  void PostCashDisbursements() {}
  void PostBankTransactions() {}
  void PostBuilds() {}
  void PostPaymentAdjustments() {}
  void PostDocuments(const TDocKind& Kind);

  std::vector<TDocHead> DocumentsToPost(const TDocKind& Kind);
  // The line table of Kind, open on the range of the document's lines.
  TCTable& DocumentLines(const TDocKind& Kind, const TDocHead& Doc);
  std::vector<TDocLine> ReadLines(const TDocKind& Kind, const TDocHead& Doc);
  bool CheckDocumentItems(const TDocKind& Kind, const TDocHead& Doc);
  bool CheckExpenseAccounts(const TDocHead& Doc);
  bool SkippedForGovernmentNo(const TDocKind& Kind, const TDocHead& Doc);
  std::string PartyAccount(const TDocKind& Kind, const TDocHead& Doc);
  TJournal BuildJournal(const TDocKind& Kind, const TDocHead& Doc);
  void PostDocument(const TDocKind& Kind, const TDocHead& Doc);

  void ChooseJournal(const TDocHead& Doc, TJournal& Journal);
  static void AddJournalLine(TJournal& Journal, const std::string& Acct, TJournalSide Side, Currency Amount,
                             bool Party = false);
  static void AddLinesFromQuery(TJournal& Journal, const std::vector<TGroup>& Groups, TJournalSide Side);
  TWrittenJournal WriteJournalHeader(const TJournal& Journal);
  void MarkDocumentPosted(TCTable& Table, const TDocHead& Doc, const TWrittenJournal& Written);
  void SetPostedFlags(TCTable& Table, const std::vector<std::string>& Keys);
  void Progress(const std::string& Text, int Position, int Max) {
    if (hooks_.Progress) hooks_.Progress(Text, Position, Max);
  }

  const TPostingHooks& hooks_;
  TPostingOutcome outcome_;
  TDetailChart chart_;
  TPostingErrorLog log_;
  TJournalWriter writer_;
  std::unique_ptr<TComponent> owner_;
  TCTable *invoHd_, *invoDt_, *receHd_, *receDt_, *expeDt_, *items_, *itemsByNo_, *categories_,
      *customers_, *vendors_;
};

void TPostingRun::OpenMasters() {
  items_->SetIndexName("");
  itemsByNo_->SetIndexName("byPART_NO");
  categories_->SetIndexName("byGLCAT");
  customers_->SetIndexName("");
  vendors_->SetIndexName("");
  for (TCTable* t : {items_, itemsByNo_, categories_, customers_, vendors_}) {
    if (!t->Active()) t->Open();
  }
}

TPostingOutcome TPostingRun::Run() {
  Progress("Post To General Ledger", 0, 5);
  OpenMasters();
  log_.Empty();
  Progress("Verifying all posting accounts...", 1, 5);
  if (!ufVerifyPostingAccounts(chart_, log_)) {
    outcome_.Verified = false;
    outcome_.Errors = true;
    return outcome_;
  }
  const TProgramSettings& settings = ProgramSettings();
  const bool perpetual = settings.gInventoryMethod == 0;
  PostDeletedJournals();
  PostDocuments(kReceiving);
  PostDocuments(kDebitMemo);
  PostDocuments(kBill);
  PostDocuments(kInvoice);
  PostDocuments(kCreditMemo);
  if (perpetual) PostInventoryAdjustments();
  PostCashReceipts();
  PostCashDisbursements();
  PostBankTransactions();
  if (perpetual) PostBuilds();
  if (settings.gCountry != kCountryTaiwan) PostPaymentAdjustments();
  if (hooks_.WriteAudit) hooks_.WriteAudit();
  outcome_.Errors = log_.Calls() > 0;
  return outcome_;
}

std::vector<TDocHead> TPostingRun::DocumentsToPost(const TDocKind& Kind) {
  TCTable& table = Kind.Purchase ? *receHd_ : *invoHd_;
  if (table.Active()) table.Close();
  table.SetIndexName(Kind.Purchase ? "RECE_NO" : "INVO_NO");
  table.Open();
  std::vector<TDocHead> docs;
  auto text = [&](const char* Name) { return table.FieldByName(Name)->AsString(); };
  auto money = [&](const char* Name) { return table.FieldByName(Name)->AsCurrency(); };
  for (table.First(); !table.Eof(); table.Next()) {
    const std::string flag = text("POST_FLAG");
    if (!SameText(text("TRAN_TYPE"), Kind.TranType) || (flag != "0" && flag != "2")) continue;
    TDocHead d;
    d.Key = text(Kind.Purchase ? "RECEHD_ID" : "INVOHD_ID");
    d.No = text(Kind.Purchase ? "RECE_NO" : "INVO_NO");
    d.PostFlag = flag;
    d.PartyId = text(Kind.Purchase ? "VEND_ID" : "CUST_ID");
    d.PartyName = text(Kind.Purchase ? "VEND_NAME" : "CUST_NAME");
    d.CurId = text("CUR_ID");
    d.JobNo = text("JOB_NO");
    d.JourHdId = text("JOURHD_ID");
    d.JourNo = text("JOUR_NO");
    d.GovernmentNo = text(Kind.Purchase ? "INVO_NO" : "IRS_NO");
    d.DocTypeId = text("DOC_TYPE_ID");
    d.Date = table.FieldByName(Kind.Purchase ? "RECE_DATE" : "INVO_DATE")->AsDateTime();
    d.RateFr = table.FieldByName("RATE_FR")->IsNull() ? 1 : table.FieldByName("RATE_FR")->AsFloat();
    d.RateTo = table.FieldByName("RATE_TO")->IsNull() ? 1 : table.FieldByName("RATE_TO")->AsFloat();
    d.Subtotal = money("SUBTOTAL");
    d.Tax = ufRoundMoney(money("TAX_TOTAL"));
    d.LineTax = ufRoundMoney(money("Li_Tax_Total"));
    d.RetentionTax = ufRoundMoney(money("TAX_TOTAL_RET"));
    d.Charges = money("CHAR_AMT");
    d.Discount = money("DISC_AMT");
    d.Total = money("TOTAL");
    docs.push_back(std::move(d));
  }
  table.Close();
  table.SetIndexName("");
  table.Open();
  return docs;
}

TCTable& TPostingRun::DocumentLines(const TDocKind& Kind, const TDocHead& Doc) {
  TCTable& t = Kind.Purchase ? *receDt_ : *invoDt_;
  if (!t.Active()) {
    t.SetIndexName("");
    t.Open();
  }
  // The primary index begins with the header key: the range is the document's lines.
  t.SetRange({Variant(Doc.Key)}, {Variant(Doc.Key)});
  return t;
}

std::vector<TDocLine> TPostingRun::ReadLines(const TDocKind& Kind, const TDocHead& Doc) {
  std::vector<TDocLine> lines;
  if (&Kind == &kBill) {
    TCTable& t = *expeDt_;
    if (!t.Active()) {
      t.SetIndexName("RECEHD_ID");
      t.Open();
    }
    t.SetRange({Variant(Doc.Key)}, {Variant(Doc.Key)});
    for (t.First(); !t.Eof(); t.Next()) {
      TDocLine l;
      l.ExtPrice = t.FieldByName("AMOUNT")->AsCurrency();
      l.Expense = t.FieldByName("ACCT_NO")->AsString();
      l.ExpenseDesc = t.FieldByName("ACCT_DESC")->AsString();
      l.JobNo = t.FieldByName("JOB_NO")->AsString();
      lines.push_back(std::move(l));
    }
    t.CancelRange();
    return lines;
  }
  TCTable& t = DocumentLines(Kind, Doc);
  for (t.First(); !t.Eof(); t.Next()) {
    TDocLine l;
    const double qty = t.FieldByName("QTY")->AsFloat();
    l.ExtPrice = t.FieldByName("EXT_PRICE")->AsCurrency();
    if (!Kind.Purchase) l.Cost = Times(t.FieldByName("UNIT_COST")->AsCurrency().ToDouble(), qty);
    const std::string inventId = t.FieldByName("INVENT_ID")->AsString();
    const std::string partNo = t.FieldByName("PART_NO")->AsString();
    TCTable* item = nullptr;
    if (!inventId.empty() && items_->FindKey({Variant(inventId)})) {
      item = items_;
    } else if (!partNo.empty() && itemsByNo_->FindKey({Variant(partNo)})) {
      item = itemsByNo_;
    }
    if (item != nullptr) {
      l.StdCost = Times(item->FieldByName("STANDARD_COST")->AsFloat(), qty);
      const std::string glcat = item->FieldByName("GLCAT")->AsString();
      if (!glcat.empty() && categories_->FindKey({Variant(glcat)})) {
        auto acct = [&](const char* Name) { return categories_->FieldByName(Name)->AsString(); };
        l.Inventory = acct("AcctInventory");
        l.Revenue = acct("AcctRevenue");
        l.COGS = acct("AcctCOGS");
        l.SalesReturn = acct("AcctSalesReturn");
      }
    }
    lines.push_back(std::move(l));
  }
  t.CancelRange();
  return lines;
}

bool TPostingRun::CheckDocumentItems(const TDocKind& Kind, const TDocHead& Doc) {
  TCTable& t = DocumentLines(Kind, Doc);
  bool ok = true;
  for (t.First(); !t.Eof(); t.Next()) {
    const std::string partNo = t.FieldByName("PART_NO")->AsString();
    if (partNo.empty()) continue;
    if (!itemsByNo_->FindKey({Variant(partNo)})) {
      log_.Write({Kind.Module, "Item No.", partNo, kMsgItemMissing, Doc.No});
      ok = false;
      continue;
    }
    const std::string glcat = itemsByNo_->FieldByName("GLCAT")->AsString();
    if (!categories_->FindKey({Variant(glcat)})) {
      log_.Write({"Inventory", "Category", glcat, kMsgCategoryMissing, partNo});
      ok = false;
    }
  }
  t.CancelRange();
  return ok;
}

bool TPostingRun::CheckExpenseAccounts(const TDocHead& Doc) {
  bool ok = true;
  for (const TDocLine& l : ReadLines(kBill, Doc)) {
    if (chart_.Has(l.Expense)) continue;
    log_.Write({kBill.Module, "Expenses", l.Expense, kMsgNotDetailAccount, Doc.No});
    ok = false;
  }
  return ok;
}

// In the country whose documents need a government invoice number, a
// document without one is left for later; the error log says why.
bool TPostingRun::SkippedForGovernmentNo(const TDocKind& Kind, const TDocHead& Doc) {
  if (ProgramSettings().gCountry != kCountryGovernmentNo) return false;
  if (&Kind != &kReceiving && &Kind != &kInvoice) return false;
  if (SameText(Doc.DocTypeId, "S")) return true;
  if (!Trim(Doc.GovernmentNo).empty()) return false;
  log_.Write({Kind.Module, Kind.FieldName, Doc.No, kMsgNoGovernmentNo, Doc.No});
  return true;
}

std::string TPostingRun::PartyAccount(const TDocKind& Kind, const TDocHead& Doc) {
  TCTable& parties = Kind.Purchase ? *vendors_ : *customers_;
  const char* field = Kind.Purchase ? "AcctAccountsPayable" : "AcctAccountsReceivable";
  std::string acct;
  if (!Doc.PartyId.empty() && parties.FindKey({Variant(Doc.PartyId)})) acct = parties.FieldByName(field)->AsString();
  if (!acct.empty()) return acct;
  return Kind.Purchase ? ProgramSettings().gAcctAccountsPayable : ProgramSettings().gAcctAccountsReceivable;
}

// The lines grouped by the account Pick gives (Default when empty), with the
// amount Amount takes from each line.
template <typename TPick, typename TAmount>
std::vector<TGroup> GroupBy(const std::vector<TDocLine>& Lines, const std::string& Default, TPick Pick,
                            TAmount Amount) {
  std::vector<TGroup> groups;
  for (const TDocLine& l : Lines) {
    std::string acct = Pick(l);
    if (acct.empty()) acct = Default;
    auto g = std::find_if(groups.begin(), groups.end(), [&](const TGroup& x) { return x.Acct == acct; });
    if (g == groups.end()) g = groups.insert(groups.end(), TGroup{acct, {}, {}, {}, {}});
    g->Amount += Amount(l);
    g->Std += l.StdCost;
  }
  std::sort(groups.begin(), groups.end(), [](const TGroup& a, const TGroup& b) { return a.Acct < b.Acct; });
  return groups;
}

void TPostingRun::ChooseJournal(const TDocHead& Doc, TJournal& Journal) {
  // A changed document is written anew under its old key and number; the
  // writer replaces the old rows in the document's transaction.
  if (Doc.PostFlag != "0" && !Doc.JourHdId.empty()) {
    Journal.JourHdId = Doc.JourHdId;
    Journal.JourNo = Doc.JourNo;
  }
}

void TPostingRun::AddJournalLine(TJournal& Journal, const std::string& Acct, TJournalSide Side, Currency Amount,
                                 bool Party) {
  if (Amount == Currency(0)) return;
  TJournalLine line;
  line.AcctNo = Acct;
  line.Side = Side;
  line.Amount = Amount;
  line.Party = Party;
  Journal.Lines.push_back(std::move(line));
}

void TPostingRun::AddLinesFromQuery(TJournal& Journal, const std::vector<TGroup>& Groups, TJournalSide Side) {
  for (const TGroup& g : Groups) AddJournalLine(Journal, g.Acct, Side, g.Amount);
}

TJournal TPostingRun::BuildJournal(const TDocKind& Kind, const TDocHead& Doc) {
  const TProgramSettings& s = ProgramSettings();
  const bool perpetual = s.gInventoryMethod == 0;
  TJournal j;
  ChooseJournal(Doc, j);
  j.JourType = std::string(kJourTypeGeneral);
  j.PostCode = std::string(Kind.PostCode);
  j.HeaderId = Doc.Key;
  j.Note = std::string(Kind.Word) + ": " + Trim(Doc.PartyName) + " " + Trim(Doc.No);
  j.JourDate = Doc.Date;
  j.TranDate = Date();
  j.UserId = s.gUserId;
  j.CurId = Doc.CurId;
  j.RateFr = Doc.RateFr;
  j.RateTo = Doc.RateTo;
  // In tax modes 1 to 3 the line taxes are part of the total: they post with the header tax.
  const Currency tax = Doc.Tax + (s.gTaxMode >= 1 && s.gTaxMode <= 3 ? Doc.LineTax : Currency(0));
  const std::string party = PartyAccount(Kind, Doc);
  const std::vector<TDocLine> lines = ReadLines(Kind, Doc);
  constexpr TJournalSide Dr = TJournalSide::Debit;
  constexpr TJournalSide Cr = TJournalSide::Credit;
  auto ext = [](const TDocLine& l) { return l.ExtPrice; };
  auto negExt = [](const TDocLine& l) { return -l.ExtPrice; };
  auto cost = [](const TDocLine& l) { return l.Cost; };
  auto negCost = [](const TDocLine& l) { return -l.Cost; };
  auto inventory = [](const TDocLine& l) { return l.Inventory; };

  if (&Kind == &kReceiving) {
    if (!perpetual) {
      AddJournalLine(j, s.gAcctPurchase, Dr, Doc.Subtotal);
    } else if (s.gCostingMethod == 1) {
      // Standard cost: inventory at standard, the difference to the actual cost as purchase variance.
      for (const TGroup& g : GroupBy(lines, s.gAcctInventory, inventory, ext)) {
        AddJournalLine(j, g.Acct, Dr, g.Std);
        AddJournalLine(j, s.gAcctInventoryPurchaseVariance, Dr, g.Amount - g.Std);
      }
    } else {
      AddLinesFromQuery(j, GroupBy(lines, s.gAcctInventory, inventory, ext), Dr);
    }
    AddJournalLine(j, s.gAcctPurchaseTax, Dr, tax);
    AddJournalLine(j, s.gAcctPurchaseCharges, Dr, Doc.Charges);
    AddJournalLine(j, party, Cr, Doc.Total, true);
    AddJournalLine(j, s.gAcctPurchaseDiscount, Cr, Doc.Discount);
  } else if (&Kind == &kDebitMemo) {
    if (perpetual) {
      AddLinesFromQuery(j, GroupBy(lines, s.gAcctInventory, inventory, negExt), Cr);
    } else {
      AddJournalLine(j, s.gAcctPurchaseReturn, Cr, -Doc.Subtotal);
    }
    AddJournalLine(j, s.gAcctPurchaseTax, Cr, -tax);
    AddJournalLine(j, s.gAcctPurchaseCharges, Cr, -Doc.Charges);
    AddJournalLine(j, party, Dr, -Doc.Total, true);
    AddJournalLine(j, s.gAcctPurchaseDiscount, Dr, -Doc.Discount);
  } else if (&Kind == &kBill) {
    AddJournalLine(j, party, Cr, Doc.Total, true);
    for (const TDocLine& l : lines) {
      if (l.ExtPrice == Currency(0)) continue;
      // One line per account, description and job of the expense lines.
      auto same = [&](const TJournalLine& x) {
        return x.Side == Dr && x.AcctNo == l.Expense && x.Desc == l.ExpenseDesc && x.JobNo == l.JobNo;
      };
      auto it = std::find_if(j.Lines.begin(), j.Lines.end(), same);
      if (it != j.Lines.end()) {
        it->Amount += l.ExtPrice;
        continue;
      }
      AddJournalLine(j, l.Expense, Dr, l.ExtPrice);
      j.Lines.back().Desc = l.ExpenseDesc;
      j.Lines.back().JobNo = l.JobNo;
    }
  } else if (&Kind == &kInvoice) {
    AddLinesFromQuery(j, GroupBy(lines, s.gAcctRevenue, [](const TDocLine& l) { return l.Revenue; }, ext), Cr);
    if (s.gRetentionTaxMode) AddJournalLine(j, s.gAcctRetentionTax, Dr, Doc.RetentionTax);
    AddJournalLine(j, s.gAcctSalesTax, Cr, tax);
    AddJournalLine(j, s.gAcctSalesCharges, Cr, Doc.Charges);
    if (perpetual) AddLinesFromQuery(j, GroupBy(lines, s.gAcctInventory, inventory, cost), Cr);
    AddJournalLine(j, party, Dr, Doc.Total, true);
    AddJournalLine(j, s.gAcctSalesDiscount, Dr, Doc.Discount);
    if (perpetual) {
      AddLinesFromQuery(j, GroupBy(lines, s.gAcctCOGS, [](const TDocLine& l) { return l.COGS; }, cost), Dr);
    }
  } else {
    AddLinesFromQuery(
        j, GroupBy(lines, s.gAcctSalesReturn, [](const TDocLine& l) { return l.SalesReturn; }, negExt), Dr);
    // The retention of a credit memo is given back: it posts reversed.
    if (s.gRetentionTaxMode) AddJournalLine(j, s.gAcctRetentionTax, Cr, -Doc.RetentionTax);
    AddJournalLine(j, s.gAcctSalesTax, Dr, -tax);
    AddJournalLine(j, s.gAcctSalesCharges, Dr, -Doc.Charges);
    if (perpetual) AddLinesFromQuery(j, GroupBy(lines, s.gAcctInventory, inventory, negCost), Dr);
    AddJournalLine(j, party, Cr, -Doc.Total, true);
    AddJournalLine(j, s.gAcctSalesDiscount, Cr, -Doc.Discount);
    if (perpetual) {
      AddLinesFromQuery(j, GroupBy(lines, s.gAcctCOGS, [](const TDocLine& l) { return l.COGS; }, negCost), Cr);
    }
  }
  // The header's job goes to every line that has none of its own.
  for (TJournalLine& l : j.Lines) {
    if (l.JobNo.empty()) l.JobNo = Doc.JobNo;
  }
  return j;
}

TWrittenJournal TPostingRun::WriteJournalHeader(const TJournal& Journal) {
  // The writer deletes a rewritten journal's old rows and writes the lines and
  // the header, whose totals are the sums of the lines written.
  return writer_.Write(Journal);
}

void TPostingRun::MarkDocumentPosted(TCTable& Table, const TDocHead& Doc, const TWrittenJournal& Written) {
  if (!Table.FindKey({Variant(Doc.Key)})) throw Exception("Document " + Doc.No + " is gone.");
  Table.Edit();
  try {
    Table.FieldByName("JOURHD_ID")->SetAsString(Written.JourHdId);
    Table.FieldByName("JOUR_NO")->SetAsString(Written.JourNo);
    const TDateTime today = Date();
    Table.FieldByName("LAST_POST")->SetAsDateTime(today);
    if (Table.FieldByName("ORIG_POST")->IsNull() || Table.FieldByName("ORIG_POST")->AsDateTime() == 0) {
      Table.FieldByName("ORIG_POST")->SetAsDateTime(today);
    }
    Table.Post();
  } catch (...) {
    Table.Cancel();
    throw;
  }
}

void TPostingRun::SetPostedFlags(TCTable& Table, const std::vector<std::string>& Keys) {
  for (const std::string& key : Keys) {
    if (key.empty() || !Table.FindKey({Variant(key)})) continue;
    Table.Edit();
    try {
      Table.FieldByName("POST_FLAG")->SetAsString("1");
      Table.Post();
    } catch (...) {
      Table.Cancel();
      throw;
    }
  }
}

void TPostingRun::PostDocument(const TDocKind& Kind, const TDocHead& Doc) {
  // Checks first: a document that fails keeps its old journal and its flag.
  const bool itemsOk = &Kind == &kBill ? CheckExpenseAccounts(Doc) : CheckDocumentItems(Kind, Doc);
  if (!itemsOk) return;
  const TJournal journal = BuildJournal(Kind, Doc);
  Currency debit, credit;
  for (const TJournalLine& l : journal.Lines) (l.Side == TJournalSide::Debit ? debit : credit) += l.Amount;
  if (debit != credit) {
    log_.Write({Kind.Module, Kind.FieldName, Doc.No, kMsgNotBalanced, Doc.No});
    return;
  }
  try {
    // Conversion and accounts are tested before anything is written.
    ufConvertedJournalLines(journal);
  } catch (const EJournalError& e) {
    log_.Write({Kind.Module, Kind.FieldName, Doc.No, e.what(), Doc.No});
    return;
  }
  TCTable& table = Kind.Purchase ? *receHd_ : *invoHd_;
  try {
    upRunInTransaction(*table.Database(), [&] {
      const TWrittenJournal written = WriteJournalHeader(journal);
      if (hooks_.AfterJournal) hooks_.AfterJournal(Doc.No);
      MarkDocumentPosted(table, Doc, written);
      SetPostedFlags(table, {Doc.Key});
    });
  } catch (const EJournalError& e) {
    // Refused by the writer (an account that is not a detail account):
    // nothing of the document was written.
    table.Close();
    table.Open();
    log_.Write({Kind.Module, Kind.FieldName, Doc.No, e.what(), Doc.No});
    return;
  }
  ++outcome_.Posted;
}

void TPostingRun::PostDocuments(const TDocKind& Kind) {
  const std::vector<TDocHead> docs = DocumentsToPost(Kind);
  int position = 0;
  for (const TDocHead& doc : docs) {
    if (SkippedForGovernmentNo(Kind, doc)) continue;
    Progress(std::string(Kind.ProgressText) + ": " + doc.No, ++position, static_cast<int>(docs.size()));
    PostDocument(Kind, doc);
  }
  TCTable& table = Kind.Purchase ? *receHd_ : *invoHd_;
  table.Close();
}

}  // namespace

TPostingOutcome ufPostToGeneralLedger(const TPostingHooks& Hooks) {
  TCompanyRunLock lock(ProgramSettings().gCompanyDir, kRunPostToGL);
  TPostingRun run(Hooks);
  return run.Run();
}

}  // namespace norvik
