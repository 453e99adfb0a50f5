#include "ledger/posting.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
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
#include "ledger/posting_run.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {
namespace posting {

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
struct TDocHead : TPostingRow {
  std::string PartyId, PartyName, CurId, JobNo;
  std::string GovernmentNo, DocTypeId;
  TDateTime Date = 0;
  double RateFr = 1, RateTo = 1;
  Currency Subtotal, Tax, LineTax, RetentionTax, Charges, Discount, Total;
};

// One document line with the accounts of its item's category (empty when
// the line has no item or the item no category).
struct TDocLine {
  Currency ExtPrice, Cost, StdCost;
  // The item number the line names; its item and category are checked.
  std::string PartNo;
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

std::string Text(TCTable& Table, std::string_view Field) { return Table.FieldByName(Field)->AsString(); }

Currency Money(const TField* Field) {
  return Field->IsNull() ? Currency(0) : Field->AsCurrency();
}
Currency Money(TCTable& Table, std::string_view Field) {
  return Money(Table.FieldByName(Field));
}

double Number(TCTable& Table, std::string_view Field) {
  TField* f = Table.FieldByName(Field);
  return f->IsNull() ? 0 : f->AsFloat();
}

double Rate(const TField* Field) {
  return Field->IsNull() ? 1 : Field->AsFloat();
}
double Rate(TCTable& Table, std::string_view Field) {
  return Rate(Table.FieldByName(Field));
}

namespace {

// The header fields of a sales or purchase document, by position.
enum EDocField {
  kDfTranType,
  kDfKey,
  kDfNo,
  kDfPostFlag,
  kDfJourHdId,
  kDfJourNo,
  kDfPartyId,
  kDfPartyName,
  kDfCurId,
  kDfJobNo,
  kDfGovernmentNo,
  kDfDocTypeId,
  kDfDate,
  kDfRateFr,
  kDfRateTo,
  kDfSubtotal,
  kDfTax,
  kDfLineTax,
  kDfRetentionTax,
  kDfCharges,
  kDfDiscount,
  kDfTotal
};
constexpr std::array<std::string_view, kDocFieldCount> kSalesDocFields = {
    "TRAN_TYPE",     "INVOHD_ID", "INVO_NO",  "POST_FLAG", "JOURHD_ID", "JOUR_NO",
    "CUST_ID",       "CUST_NAME", "CUR_ID",   "JOB_NO",    "IRS_NO",    "DOC_TYPE_ID",
    "INVO_DATE",     "RATE_FR",   "RATE_TO",  "SUBTOTAL",  "TAX_TOTAL", "Li_Tax_Total",
    "TAX_TOTAL_RET", "CHAR_AMT",  "DISC_AMT", "TOTAL"};
constexpr std::array<std::string_view, kDocFieldCount> kPurchaseDocFields = {
    "TRAN_TYPE",     "RECEHD_ID", "RECE_NO",  "POST_FLAG", "JOURHD_ID", "JOUR_NO",
    "VEND_ID",       "VEND_NAME", "CUR_ID",   "JOB_NO",    "INVO_NO",   "DOC_TYPE_ID",
    "RECE_DATE",     "RATE_FR",   "RATE_TO",  "SUBTOTAL",  "TAX_TOTAL", "Li_Tax_Total",
    "TAX_TOTAL_RET", "CHAR_AMT",  "DISC_AMT", "TOTAL"};
// What posting writes into a posted row.
enum EMarkField { kMfJourHdId, kMfJourNo, kMfLastPost, kMfOrigPost, kMfPostFlag };
constexpr std::array<std::string_view, kMarkFieldCount> kMarkFields = {
    "JOURHD_ID", "JOUR_NO", "LAST_POST", "ORIG_POST", "POST_FLAG"};
// The fields of a document line posting reads; a sales line's unit cost apart.
enum EDocLineField { kLfQty, kLfExtPrice, kLfInventId, kLfPartNo };
constexpr std::array<std::string_view, kLineFieldCount> kLineFields = {"QTY", "EXT_PRICE",
                                                                       "INVENT_ID", "PART_NO"};
constexpr std::array<std::string_view, 1> kUnitCostField = {"UNIT_COST"};

}  // namespace

TPostingRun::TPostingRun(const TPostingHooks& Hooks)
    : hooks_(Hooks),
      owner_(std::make_unique<TComponent>(nullptr)),
      docFields_{TFieldSlots<kDocFieldCount>(kSalesDocFields),
                 TFieldSlots<kDocFieldCount>(kPurchaseDocFields)},
      lineFields_{TFieldSlots<kLineFieldCount>(kLineFields),
                  TFieldSlots<kLineFieldCount>(kLineFields)},
      unitCostField_(kUnitCostField),
      markFields_(kMarkFields) {
  invoHd_ = NewTable("INVOHD.DB");
  invoDt_ = NewTable("INVODT.DB");
  receHd_ = NewTable("RECEHD.DB");
  receDt_ = NewTable("RECEDT.DB");
  expeDt_ = NewTable("EXPEDT.DB");
  items_ = NewTable("INVENTOR.DB");
  itemsByNo_ = NewTable("INVENTOR.DB");
  categories_ = NewTable("GLCAT.DB");
  customers_ = NewTable("CUSTOMER.DB");
  vendors_ = NewTable("VENDOR.DB");
}

TPostingRun::~TPostingRun() {
  for (TCTable* t : tables_) {
    try {
      if (t->State() == dsEdit || t->State() == dsInsert) t->Cancel();
      t->Close();
    } catch (...) {
      // Clean-up reports nothing.
    }
  }
}

TCTable* TPostingRun::NewTable(const char* Name) {
  tables_.push_back(NewLedgerTable(owner_.get(), "Norvikdbase", Name));
  return tables_.back();
}

TCTable& TPostingRun::Table(const std::string& Name, const std::string& Role) {
  TCTable*& table = named_[Name + "/" + Role];
  if (table == nullptr) table = NewTable(Name.c_str());
  return *table;
}

TJournal NewJournal(const TPostingRow& Row, std::string_view JourType, std::string_view PostCode, std::string Note,
                    TDateTime JourDate) {
  TJournal j;
  ChooseJournal(Row, j);
  j.JourType = std::string(JourType);
  j.PostCode = std::string(PostCode);
  j.HeaderId = Row.Key;
  j.Note = std::move(Note);
  j.JourDate = JourDate;
  j.TranDate = Date();
  j.UserId = ProgramSettings().gUserId;
  return j;
}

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
    outcome_.ErrorsLogged = std::max(log_.Calls(), 1);
    return outcome_;
  }
  // The log is written rarely from here on: closed, it stays out of every
  // document's transaction.
  log_.Close();
  const TProgramSettings& settings = ProgramSettings();
  const bool perpetual = settings.gInventoryMethod == 0;
  PostDeletedJournals();
  // Each table stays open through the steps that read it and is closed
  // after its last one: an open table joins every later commit.
  PostDocuments(kReceiving);
  PostDocuments(kDebitMemo);
  PostDocuments(kBill);
  for (TCTable* t : {receHd_, receDt_, expeDt_}) t->Close();
  PostDocuments(kInvoice);
  PostDocuments(kCreditMemo);
  for (TCTable* t : {invoHd_, invoDt_}) t->Close();
  if (perpetual) PostInventoryAdjustments();
  PostCashReceipts();
  PostCashDisbursements();
  PostBankTransactions();
  if (perpetual) PostBuilds();
  if (settings.gCountry != kCountryTaiwan) PostPaymentAdjustments();
  if (hooks_.WriteAudit) hooks_.WriteAudit();
  outcome_.ErrorsLogged = log_.Calls();
  outcome_.Errors = outcome_.ErrorsLogged > 0;
  return outcome_;
}

TDocHead TPostingRun::ReadDocHead(const TDocKind& Kind, TCTable& Table) {
  const auto& f = docFields_[Kind.Purchase ? 1 : 0].Of(Table);
  TDocHead d;
  d.Key = f[kDfKey]->AsString();
  d.No = f[kDfNo]->AsString();
  d.PostFlag = f[kDfPostFlag]->AsString();
  d.JourHdId = f[kDfJourHdId]->AsString();
  d.JourNo = f[kDfJourNo]->AsString();
  d.PartyId = f[kDfPartyId]->AsString();
  d.PartyName = f[kDfPartyName]->AsString();
  d.CurId = f[kDfCurId]->AsString();
  d.JobNo = f[kDfJobNo]->AsString();
  d.GovernmentNo = f[kDfGovernmentNo]->AsString();
  d.DocTypeId = f[kDfDocTypeId]->AsString();
  d.Date = f[kDfDate]->AsDateTime();
  d.RateFr = Rate(f[kDfRateFr]);
  d.RateTo = Rate(f[kDfRateTo]);
  d.Subtotal = Money(f[kDfSubtotal]);
  d.Tax = ufRoundMoney(Money(f[kDfTax]));
  d.LineTax = ufRoundMoney(Money(f[kDfLineTax]));
  d.RetentionTax = ufRoundMoney(Money(f[kDfRetentionTax]));
  d.Charges = Money(f[kDfCharges]);
  d.Discount = Money(f[kDfDiscount]);
  d.Total = Money(f[kDfTotal]);
  return d;
}

bool TPostingRun::IsKindToPost(const TDocKind& Kind, TCTable& Table) {
  return SameText(docFields_[Kind.Purchase ? 1 : 0].Of(Table)[kDfTranType]->AsString(), Kind.TranType);
}

std::vector<TDocHead> TPostingRun::DocumentsToPost(const TDocKind& Kind) {
  std::vector<TDocHead> docs;
  TCTable& table = Kind.Purchase ? *receHd_ : *invoHd_;
  ForEachRowToPost(table, Kind.Purchase ? "RECE_NO" : "INVO_NO", [&](TCTable& t) {
    if (IsKindToPost(Kind, t)) docs.push_back(ReadDocHead(Kind, t));
  });
  return docs;
}

std::optional<TDocHead> TPostingRun::DocumentAsStored(const TDocKind& Kind, const std::string& Key) {
  TCTable& table = Kind.Purchase ? *receHd_ : *invoHd_;
  if (!table.FindKey({Variant(Key)}) || !IsKindToPost(Kind, table)) return std::nullopt;
  const std::string flag = Text(table, "POST_FLAG");
  if (flag != "0" && flag != "2") return std::nullopt;
  return ReadDocHead(Kind, table);
}

TCTable& TPostingRun::DocumentLines(const TDocKind& Kind, const TDocHead& Doc) {
  TCTable& t = Kind.Purchase ? *receDt_ : *invoDt_;
  if (!t.Active()) {
    t.SetIndexName("");
    t.Open();
  }
  // The primary index begins with the header key: the range is the document's lines.
  ToDocumentLines(t, Doc.Key);
  return t;
}

void TPostingRun::ToDocumentLines(TCTable& Lines, const std::string& Key) {
  // The range stays on after the lines are read: the table serves only its
  // step's document loop, and the next document's range replaces it.
  Lines.SetRange({Variant(Key)}, {Variant(Key)});
  // A range that changed is already on its first row.
  if (!Lines.Bof()) Lines.First();
}

std::vector<TDocLine> TPostingRun::ReadLines(const TDocKind& Kind, const TDocHead& Doc) {
  std::vector<TDocLine> lines;
  if (&Kind == &kBill) {
    TCTable& t = *expeDt_;
    if (!t.Active()) {
      t.SetIndexName("RECEHD_ID");
      t.Open();
    }
    ToDocumentLines(t, Doc.Key);
    TField* amount = t.FieldByName("AMOUNT");
    TField* acctNo = t.FieldByName("ACCT_NO");
    TField* acctDesc = t.FieldByName("ACCT_DESC");
    TField* jobNo = t.FieldByName("JOB_NO");
    for (; !t.Eof(); t.Next()) {
      TDocLine l;
      l.ExtPrice = amount->AsCurrency();
      l.Expense = acctNo->AsString();
      l.ExpenseDesc = acctDesc->AsString();
      l.JobNo = jobNo->AsString();
      lines.push_back(std::move(l));
    }
    return lines;
  }
  TCTable& t = DocumentLines(Kind, Doc);
  const auto& f = lineFields_[Kind.Purchase ? 1 : 0].Of(t);
  TField* qtyField = f[kLfQty];
  TField* extPrice = f[kLfExtPrice];
  TField* unitCost = Kind.Purchase ? nullptr : unitCostField_.Of(t)[0];
  TField* inventIdField = f[kLfInventId];
  TField* partNoField = f[kLfPartNo];
  for (; !t.Eof(); t.Next()) {
    TDocLine l;
    const double qty = qtyField->AsFloat();
    l.ExtPrice = extPrice->AsCurrency();
    if (unitCost != nullptr) l.Cost = Times(unitCost->AsCurrency().ToDouble(), qty);
    const std::string inventId = inventIdField->AsString();
    l.PartNo = partNoField->AsString();
    const TItemRow* item = nullptr;
    if (!inventId.empty() && ItemById(inventId).Found) {
      item = &ItemById(inventId);
    } else if (!l.PartNo.empty() && ItemByNo(l.PartNo).Found) {
      item = &ItemByNo(l.PartNo);
    }
    if (item != nullptr) {
      l.StdCost = Times(item->StandardCost, qty);
      if (!item->GlCat.empty()) {
        const TCategoryRow& category = Category(item->GlCat);
        if (category.Found) {
          l.Inventory = category.Inventory;
          l.Revenue = category.Revenue;
          l.COGS = category.COGS;
          l.SalesReturn = category.SalesReturn;
        }
      }
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

void TPostingRun::CheckDocumentItems(const TDocKind& Kind, const TDocHead& Doc, const std::vector<TDocLine>& Lines,
                                     std::vector<TPostingError>& Problems) {
  for (const TDocLine& l : Lines) {
    if (l.PartNo.empty()) continue;
    const TItemRow& item = ItemByNo(l.PartNo);
    if (!item.Found) {
      Problems.push_back({Kind.Module, "Item No.", l.PartNo, kMsgItemMissing, Doc.No});
      continue;
    }
    if (!Category(item.GlCat).Found) {
      Problems.push_back({"Inventory", "Category", item.GlCat, kMsgCategoryMissing, l.PartNo});
    }
  }
}

void TPostingRun::CheckExpenseAccounts(const TDocHead& Doc, const std::vector<TDocLine>& Lines,
                                       std::vector<TPostingError>& Problems) {
  for (const TDocLine& l : Lines) {
    if (chart_.Has(l.Expense)) continue;
    Problems.push_back({kBill.Module, "Expenses", l.Expense, kMsgNotDetailAccount, Doc.No});
  }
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

std::string TPostingRun::OwnPartyAccount(bool Vendor, const std::string& PartyId) {
  TCTable& parties = Vendor ? *vendors_ : *customers_;
  if (PartyId.empty() || !parties.FindKey({Variant(PartyId)})) return {};
  return Trim(Text(parties, Vendor ? "AcctAccountsPayable" : "AcctAccountsReceivable"));
}

namespace {

std::string DefaultPartyAccount(bool Vendor) {
  return Vendor ? ProgramSettings().gAcctAccountsPayable : ProgramSettings().gAcctAccountsReceivable;
}

}  // namespace

std::string TPostingRun::PartyAccount(bool Vendor, const std::string& PartyId) {
  std::string acct = OwnPartyAccount(Vendor, PartyId);
  return acct.empty() ? DefaultPartyAccount(Vendor) : acct;
}

std::string TPostingRun::KeptPartyAccount(bool Vendor, const std::string& PartyId) {
  auto& kept = partyAccounts_[Vendor ? 1 : 0];
  auto it = kept.find(PartyId);
  if (it == kept.end()) it = kept.emplace(PartyId, OwnPartyAccount(Vendor, PartyId)).first;
  return it->second.empty() ? DefaultPartyAccount(Vendor) : it->second;
}

void TPostingRun::DropChangedMasterRows() {
  // Only tables with kept rows are asked: the question costs a read lock.
  if ((!itemsById_.empty() || !itemRowsByNo_.empty()) && items_->TableChanged()) {
    itemsById_.clear();
    itemRowsByNo_.clear();
  }
  if (!categoryRows_.empty() && categories_->TableChanged()) categoryRows_.clear();
  if (!partyAccounts_[0].empty() && customers_->TableChanged()) partyAccounts_[0].clear();
  if (!partyAccounts_[1].empty() && vendors_->TableChanged()) partyAccounts_[1].clear();
}

namespace {

template <typename TRow, typename TRead>
const TRow& KeptRow(std::map<std::string, TRow>& Kept, const std::string& Key, TRead Read) {
  auto it = Kept.find(Key);
  if (it == Kept.end()) it = Kept.emplace(Key, Read()).first;
  return it->second;
}

}  // namespace

const TPostingRun::TItemRow& TPostingRun::ItemById(const std::string& InventId) {
  return KeptRow(itemsById_, InventId, [&] {
    TItemRow row;
    if (!items_->FindKey({Variant(InventId)})) return row;
    return TItemRow{true, items_->FieldByName("STANDARD_COST")->AsFloat(), Text(*items_, "GLCAT")};
  });
}

const TPostingRun::TItemRow& TPostingRun::ItemByNo(const std::string& PartNo) {
  return KeptRow(itemRowsByNo_, PartNo, [&] {
    TItemRow row;
    if (!itemsByNo_->FindKey({Variant(PartNo)})) return row;
    return TItemRow{true, itemsByNo_->FieldByName("STANDARD_COST")->AsFloat(), Text(*itemsByNo_, "GLCAT")};
  });
}

const TPostingRun::TCategoryRow& TPostingRun::Category(const std::string& GlCat) {
  return KeptRow(categoryRows_, GlCat, [&] {
    TCategoryRow row;
    if (!categories_->FindKey({Variant(GlCat)})) return row;
    row.Found = true;
    row.Inventory = Text(*categories_, "AcctInventory");
    row.Revenue = Text(*categories_, "AcctRevenue");
    row.COGS = Text(*categories_, "AcctCOGS");
    row.SalesReturn = Text(*categories_, "AcctSalesReturn");
    return row;
  });
}

std::string TPostingRun::PartyName(bool Vendor, const std::string& PartyId) {
  TCTable& parties = Vendor ? *vendors_ : *customers_;
  if (PartyId.empty() || !parties.FindKey({Variant(PartyId)})) return {};
  return Text(parties, Vendor ? "VEND_NAME" : "CUST_NAME");
}

bool TPostingRun::CheckAccount(const std::string& Acct, const TPostingError& Refusal) {
  if (chart_.Has(Acct)) return true;
  TPostingError row = Refusal;
  row.Value = Acct;
  row.Message = Acct.empty() ? kMsgAccountEmpty : kMsgAccountInvalid;
  log_.Write(row);
  return false;
}

bool TPostingRun::SameWord(const std::string& Value, const char* English) const {
  const std::string value = Trim(Value);
  if (SameText(value, English)) return true;
  return hooks_.Translate && SameText(value, Trim(hooks_.Translate(English)));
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

void ChooseJournal(const TPostingRow& Row, TJournal& Journal) {
  // A changed row is written anew under its old key and number; the writer
  // replaces the old rows in the row's transaction.
  if (Row.PostFlag != "0" && !Row.JourHdId.empty()) {
    Journal.JourHdId = Row.JourHdId;
    Journal.JourNo = Row.JourNo;
  }
}

void AddJournalLine(TJournal& Journal, const std::string& Acct, TJournalSide Side, Currency Amount, bool Party) {
  if (Amount == Currency(0)) return;
  TJournalLine line;
  line.AcctNo = Acct;
  line.Side = Side;
  line.Amount = Amount;
  line.Party = Party;
  Journal.Lines.push_back(std::move(line));
}

namespace {

// One line per group of the document's lines.
void AddLinesFromQuery(TJournal& Journal, const std::vector<TGroup>& Groups, TJournalSide Side) {
  for (const TGroup& g : Groups) AddJournalLine(Journal, g.Acct, Side, g.Amount);
}

}  // namespace

TJournal TPostingRun::BuildJournal(const TDocKind& Kind, const TDocHead& Doc, const std::vector<TDocLine>& Lines) {
  const TProgramSettings& s = ProgramSettings();
  const bool perpetual = s.gInventoryMethod == 0;
  TJournal j = NewJournal(Doc, kJourTypeGeneral, Kind.PostCode,
                          std::string(Kind.Word) + ": " + Trim(Doc.PartyName) + " " + Trim(Doc.No), Doc.Date);
  j.CurId = Doc.CurId;
  j.RateFr = Doc.RateFr;
  j.RateTo = Doc.RateTo;
  // In tax modes 1 to 3 the line taxes are part of the total: they post with the header tax.
  const Currency tax = Doc.Tax + (s.gTaxMode >= 1 && s.gTaxMode <= 3 ? Doc.LineTax : Currency(0));
  const std::string party = KeptPartyAccount(Kind.Purchase, Doc.PartyId);
  const std::vector<TDocLine>& lines = Lines;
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

void TPostingRun::MarkDocumentPosted(TCTable& Table, const TPostingRow& Row, const TWrittenJournal& Written) {
  if (!Table.FindKey({Variant(Row.Key)})) throw Exception("Document " + Row.No + " is gone.");
  const auto& f = markFields_.Of(Table);
  // The journal's references, the posting dates and the flag "1" in one edit of the row.
  Table.Edit();
  try {
    f[kMfJourHdId]->SetAsString(Written.JourHdId);
    f[kMfJourNo]->SetAsString(Written.JourNo);
    const TDateTime today = Date();
    f[kMfLastPost]->SetAsDateTime(today);
    if (f[kMfOrigPost]->IsNull() || f[kMfOrigPost]->AsDateTime() == 0)
      f[kMfOrigPost]->SetAsDateTime(today);
    f[kMfPostFlag]->SetAsString("1");
    Table.Post();
  } catch (...) {
    Table.Cancel();
    throw;
  }
}

void TPostingRun::ForEachRowToPost(TCTable& Table, std::string_view Index,
                                   const std::function<void(TCTable&)>& Visit) {
  // The table stays open through the run; each step switches its index.
  Table.SetIndexName(Index);
  if (!Table.Active()) Table.Open();
  // The flags as the files hold them: other workstations save and mark
  // documents while this session may still hold the rows it read before.
  Table.Refresh();
  TField* flagField = Table.FieldByName("POST_FLAG");
  for (Table.First(); !Table.Eof(); Table.Next()) {
    const std::string flag = flagField->AsString();
    if (flag == "0" || flag == "2") Visit(Table);
  }
  // Rows are marked by their key.
  Table.SetIndexName("");
}

TPostingRow TPostingRun::ReadPostingRow(TCTable& Table, std::string_view KeyField, std::string No) {
  return {Text(Table, KeyField), std::move(No), Text(Table, "POST_FLAG"), Text(Table, "JOURHD_ID"),
          Text(Table, "JOUR_NO")};
}

bool TPostingRun::PostRow(TCTable& Table, const TPostingRow& Row, const TJournal& Journal,
                          const TPostingError& Refusal) {
  auto refuse = [&](const char* Message) {
    TPostingError row = Refusal;
    row.Message = Message;
    log_.Write(row);
    return false;
  };
  try {
    // Conversion and balance are tested before anything is written.
    ufConvertedJournalLines(Journal);
  } catch (const EJournalError& e) {
    return refuse(e.what());
  }
  try {
    upRunInTransaction(*Table.Database(), [&] {
      // The writer deletes a rewritten journal's old rows and writes the lines
      // and the header, whose totals are the sums of the lines written.
      const TWrittenJournal written = writer_.Write(Journal);
      if (hooks_.AfterJournal) hooks_.AfterJournal(Row.No);
      MarkDocumentPosted(Table, Row, written);
    });
  } catch (const EJournalError& e) {
    // Refused by the writer (an account that is not a detail account):
    // nothing of the row was written; the table reads the rolled-back state.
    Table.Close();
    Table.Open();
    return refuse(e.what());
  }
  ++outcome_.Posted;
  return true;
}

void TPostingRun::PostDocument(const TDocKind& Kind, const TDocHead& Listed) {
  TCTable& table = Kind.Purchase ? *receHd_ : *invoHd_;
  // What refuses the document; written to the log once its transaction has
  // ended, since a refused document's transaction is rolled back.
  std::vector<TPostingError> problems;
  try {
    // The document is read, checked and written in one transaction. Its
    // start looks once at every open table for other processes' commits, so
    // the reads of the lines and master rows inside need no read lock each.
    // A document that fails a check has written nothing: the rollback leaves
    // its old journal and its flag as they were.
    std::optional<TDatabaseTransaction> transaction;
    if (!table.Database()->InTransaction()) transaction.emplace(*table.Database());
    // The header as the file holds it now: another workstation may have
    // saved (or deleted) the document since it was listed, and its journal
    // must match the lines read below. No save changes it from here until
    // the document is marked.
    const std::optional<TDocHead> stored = DocumentAsStored(Kind, Listed.Key);
    if (!stored) return;
    const TDocHead& Doc = *stored;
    DropChangedMasterRows();
    const std::vector<TDocLine> lines = ReadLines(Kind, Doc);
    if (&Kind == &kBill) {
      CheckExpenseAccounts(Doc, lines, problems);
    } else {
      CheckDocumentItems(Kind, Doc, lines, problems);
    }
    if (problems.empty()) {
      const TJournal journal = BuildJournal(Kind, Doc, lines);
      Currency debit, credit;
      for (const TJournalLine& l : journal.Lines) (l.Side == TJournalSide::Debit ? debit : credit) += l.Amount;
      if (debit != credit) {
        problems.push_back({Kind.Module, Kind.FieldName, Doc.No, kMsgNotBalanced, Doc.No});
      } else {
        // The writer first converts the lines and tests their balance (a
        // refusal writes nothing), then deletes a rewritten journal's old
        // rows and writes the lines and the header, whose totals are the
        // sums of the lines written.
        const TWrittenJournal written = writer_.Write(journal);
        if (hooks_.AfterJournal) hooks_.AfterJournal(Doc.No);
        MarkDocumentPosted(table, Doc, written);
        if (transaction) transaction->Commit();
        ++outcome_.Posted;
      }
    }
  } catch (const EJournalError& e) {
    // Refused by the writer (lines that do not convert to a balance, an
    // account that is not a detail account): nothing of the document was
    // written; the table reads the rolled-back state.
    table.Close();
    table.Open();
    problems.push_back({Kind.Module, Kind.FieldName, Listed.No, e.what(), Listed.No});
  }
  for (const TPostingError& problem : problems) log_.Write(problem);
}

void TPostingRun::PostDocuments(const TDocKind& Kind) {
  const std::vector<TDocHead> docs = DocumentsToPost(Kind);
  int position = 0;
  for (const TDocHead& doc : docs) {
    if (SkippedForGovernmentNo(Kind, doc)) continue;
    Progress(std::string(Kind.ProgressText) + ": " + doc.No, ++position, static_cast<int>(docs.size()));
    PostDocument(Kind, doc);
  }
}

}  // namespace posting

TPostingOutcome ufPostToGeneralLedger(const TPostingHooks& Hooks) {
  TCompanyRunLock lock(ProgramSettings().gCompanyDir, kRunPostToGL);
  posting::TPostingRun run(Hooks);
  return run.Run();
}

}  // namespace norvik
