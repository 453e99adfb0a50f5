#include "documents/sales_receipts.h"

#include <cmath>
#include <memory>
#include <utility>

#include "common/counters.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kQuickBatch = "Q";  // a receipt entered on a document

Currency AbsMoney(Currency Value) { return Value < Currency(0) ? -Value : Value; }
Currency Signed(Currency Value, int Sign) { return Sign < 0 ? -Value : Value; }

// +1 on documents whose amounts run positive, -1 on credit memos.
int DocumentSign(const TSalesDocument& Doc) { return Doc.Kind == TSalesKind::CreditMemo ? -1 : 1; }

std::string Tr(const std::function<std::string(const std::string&)>& Translate, const std::string& English) {
  return Translate ? Translate(English) : English;
}

// The part of the receipt header's APPLIED that is this line's, kept in the
// line row in memory only (no table has this field).
constexpr const char* kInHeader = "~IN_HEADER";

void CopyFields(TSalesRow& To, const TSalesRow& From, std::initializer_list<const char*> Fields) {
  for (const char* f : Fields) {
    if (From.Has(f)) To.Set(f, From.Get(f));
  }
}

// The line's change moved into its header's APPLIED, then BALANCE.
void PostIntoHeader(TReceiptEntry& E) {
  const Currency applied = E.Line.Money("APPL_AMT");
  E.Header.Set("APPLIED", E.Header.Money("APPLIED") - E.Line.Money(kInHeader) + applied);
  E.Header.Set("BALANCE", E.Header.Money("PAID_AMT") - E.Header.Money("APPLIED"));
  E.Line.Set(kInHeader, applied);
}

void ClearHeaderAmounts(TSalesRow& Header, bool AlsoCashCheck) {
  Header.Set("PAID_AMT", Currency(0));
  Header.Set("APPLIED", Currency(0));
  Header.Set("BALANCE", Currency(0));
  if (AlsoCashCheck) {
    Header.Set("CASH_AMT", Currency(0));
    Header.Set("CHECK_AMT", Currency(0));
  }
}

// The receipt header follows a changed amount A of its line, whose amount
// before the change was Old. Sign is -1 on a credit memo, whose amounts
// run negative: "more" is then further below zero.
void AdjustReceiptHeader(TReceiptEntry& E, Currency A, Currency Old, int Sign) {
  TSalesRow& h = E.Header;
  const bool cash = ufReceiptKindAt(E.TypeIndex) == TReceiptKind::Cash;
  if (AbsMoney(h.Money("PAID_AMT")) == AbsMoney(Old)) {
    // The receipt paid only this line.
    if (cash) {
      h.Set("PAID_AMT", E.Line.Money("APPL_AMT"));
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    } else {
      ClearHeaderAmounts(h, false);
    }
  } else if (Signed(A, Sign) > Signed(h.Money("BALANCE") + Old, Sign)) {
    const Currency others = h.Money("APPLIED") - Old;
    if (cash) {
      h.Set("PAID_AMT", A + others);
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    } else {
      ClearHeaderAmounts(h, true);
    }
  }
}

void MoveDocumentApplied(TSalesDocument& Doc, Currency Delta) {
  Doc.Header.Set("APPL_AMT", Doc.Header.Money("APPL_AMT") + Delta);
  upRecalcSalesDocument(Doc);
}

}  // namespace

TReceiptKind ufReceiptKindAt(int Index) {
  if (Index == 0) return TReceiptKind::Cash;
  if (Index == 2 || Index == 4) return TReceiptKind::Negative;
  return TReceiptKind::Positive;
}

void upReceiptLists(TReceiptEnv& Env, int Country, std::vector<std::string> TypeRow,
                    std::vector<std::string> PayByRow) {
  if (Country == 14) {
    TypeRow = {"Payment"};
    PayByRow = {"Cash"};
  }
  Env.TypeList = std::move(TypeRow);
  Env.FirstPaidType = PayByRow.empty() ? std::string() : PayByRow.front();
}

const char* ufReceiptHeaderTable(TSalesKind Kind) {
  return Kind == TSalesKind::CreditMemo ? "REFUND.DB" : "ARPHD.DB";
}

std::optional<TCurrencyRates> ufReceiptRates(const TSalesDocument& Doc, TCTable& Currencies) {
  const std::string currency = ufTrimStr(Doc.Header.Text("CUR_ID"));
  if (currency.empty()) return std::nullopt;
  Currencies.SetIndexName("");
  if (!Currencies.FindKey({Variant(currency)})) return std::nullopt;
  return TCurrencyRates{Currencies.FieldByName("RATE_FR")->AsFloat(), Currencies.FieldByName("RATE_TO")->AsFloat()};
}

int ufReceiptTypeIndex(std::string_view TranType, const std::vector<std::string>& List,
                       const std::function<std::string(const std::string&)>& Translate) {
  const std::string value = ufTrimStr(std::string(TranType));
  for (std::size_t i = 0; i < List.size(); ++i) {
    const std::string word = ufTrimStr(List[i]);
    if (SameText(value, word) || (Translate && SameText(value, ufTrimStr(Translate(word))))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::size_t upNewReceipt(const TSalesDocument& Doc, TSalesReceipts& Receipts, const TReceiptKeys& Keys,
                         const TReceiptEnv& Env, std::optional<TCurrencyRates> Rates) {
  const TSalesRow& d = Doc.Header;
  TReceiptEntry e;
  TSalesRow& l = e.Line;
  l.Set("ARPDT_ID", Keys.ArpdtId);
  l.Set("ARPHD_ID", Keys.ArphdId);
  l.Set("PAID_NO", Keys.PaidNo);
  l.Set("TRAN_DATE", Variant::FromDate(Env.Now));
  l.Set("PAID_DATE", Variant::FromDate(std::floor(Env.Now)));
  l.Set("CUST_ID", d.Text("CUST_ID"));
  l.Set("TRAN_TYPE", Env.TypeList.empty() ? std::string() : Env.TypeList.front());
  l.Set("PAID_TYPE", Env.FirstPaidType);
  l.Set("USER_ID", ProgramSettings().gUserId);
  l.Set("INVO_AMT", d.Money("TOTAL"));
  l.Set("DUE_AMT", d.Money("BALANCE"));
  l.Set("INVO_DATE", Variant::FromDate(Doc.DocDate()));
  CopyFields(l, d, {"DUE_DATE", "DISC_DATE", "CUR_ID"});
  l.Set("RATE_FR", Rates ? Variant(Rates->RateFr) : Variant::Null());
  l.Set("RATE_TO", Rates ? Variant(Rates->RateTo) : Variant::Null());
  l.Set("APPL_AMT", Currency(0));
  l.Set("ADJ_AMT", Currency(0));
  l.Set("OLD_APPL_AMT", Currency(0));
  l.Set(kInHeader, Currency(0));
  TSalesRow& h = e.Header;
  CopyFields(h, l, {"ARPHD_ID", "PAID_NO", "PAID_TYPE", "REF_NO", "PAID_DATE", "CUST_ID", "TRAN_DATE",
                    "TRAN_TYPE", "CUR_ID", "RATE_FR", "RATE_TO"});
  CopyFields(h, d, {"CUST_NAME", "SALE_ID"});
  ClearHeaderAmounts(h, false);
  h.Set("USER_ID", ProgramSettings().gUserId);
  h.Set("BAT", kQuickBatch);
  e.TypeIndex = 0;
  Receipts.Entries.push_back(std::move(e));
  return Receipts.Entries.size() - 1;
}

void upSetReceiptType(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index, int TypeIndex,
                      const TReceiptEnv& Env) {
  TReceiptEntry& e = Receipts.Entries.at(Index);
  if (!e.IsNew) return;  // the type of a saved receipt stays
  e.TypeIndex = TypeIndex;
  const bool inList = TypeIndex >= 0 && static_cast<std::size_t>(TypeIndex) < Env.TypeList.size();
  e.Line.Set("TRAN_TYPE", inList ? Env.TypeList[static_cast<std::size_t>(TypeIndex)] : std::string());
  e.Header.Set("TRAN_TYPE", e.Line.Text("TRAN_TYPE"));
  if (ufReceiptKindAt(TypeIndex) != TReceiptKind::Cash) {
    e.Line.Set("PAID_TYPE", "");
    e.Header.Set("PAID_TYPE", "");
  }
  upEnterReceiptAmount(Doc, Receipts, Index, e.Line.Money("APPL_AMT"));
}

std::string ufReceiptEditRefusal(const TSalesReceipts& Receipts, std::size_t Index,
                                 const std::function<std::string(const std::string&)>& Translate) {
  const TReceiptEntry& e = Receipts.Entries.at(Index);
  if (e.IsNew || SameText(ufTrimStr(e.Header.Text("BAT")), kQuickBatch)) return {};
  return Tr(Translate, "Please go to Receipts option to modify.");
}

std::string upEnterReceiptAmount(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index, Currency Amount,
                                 const std::function<std::string(const std::string&)>& Translate) {
  if (std::string refusal = ufReceiptEditRefusal(Receipts, Index, Translate); !refusal.empty()) return refusal;
  TReceiptEntry& e = Receipts.Entries.at(Index);
  const TReceiptKind kind = ufReceiptKindAt(e.TypeIndex);
  const int sign = DocumentSign(Doc);
  const Currency old = e.Line.Money("APPL_AMT");
  const Currency a = Signed(kind == TReceiptKind::Negative ? -AbsMoney(Amount) : AbsMoney(Amount), sign);
  e.Line.Set("APPL_AMT", a);
  const Currency limit = ufRoundMoney(Doc.Header.Money("BALANCE") + old);
  TSalesRow& h = e.Header;
  if (Signed(a, sign) > Signed(limit, sign)) {
    Receipts.ExcessAmount = Currency(0);
    AdjustReceiptHeader(e, a, old, sign);
    e.Line.Set("APPL_AMT", limit);
    if (kind == TReceiptKind::Cash) {
      h.Set("PAID_AMT", limit);
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    }
  } else if (e.IsNew) {
    if (kind == TReceiptKind::Cash) {
      h.Set("PAID_AMT", a);
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    } else {
      ClearHeaderAmounts(h, false);
    }
  } else {
    AdjustReceiptHeader(e, a, old, sign);
  }
  PostIntoHeader(e);
  MoveDocumentApplied(Doc, e.Line.Money("APPL_AMT") - old);
  return {};
}

std::string ufDeleteReceipt(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index,
                            const std::function<std::string(const std::string&)>& Translate) {
  TReceiptEntry& e = Receipts.Entries.at(Index);
  const int country = ProgramSettings().gCountry;
  if ((country == 14 || country == 8) && !SameText(ufTrimStr(e.Header.Text("BAT")), kQuickBatch)) {
    return Tr(Translate, "Please go to Receipts option to delete.");
  }
  const Currency d = e.Line.Money("APPL_AMT") + e.Line.Money("ADJ_AMT");
  TSalesRow& h = e.Header;
  if (h.Money("PAID_AMT") != d) {
    // A shared receipt: its other lines stay applied.
    Receipts.ExcessAmount -= h.Money("BALANCE");
    h.Set("APPLIED", h.Money("APPLIED") - d);
    h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
  }
  if (!e.IsNew) Receipts.Deleted.push_back(e);
  Receipts.Entries.erase(Receipts.Entries.begin() + static_cast<std::ptrdiff_t>(Index));
  MoveDocumentApplied(Doc, -d);
  return {};
}

void upLoadReceipts(const TSalesDocument& Doc, TSalesReceipts& Receipts, const TReceiptEnv& Env,
                    const std::function<TCTable&(std::string_view)>& Table) {
  Receipts = TSalesReceipts{};
  if (Doc.IsNew) return;
  TCTable& lines = Table("ARPDT.DB");
  lines.SetIndexName("INVOHD_ID");
  TCTable& headers = Table(ufReceiptHeaderTable(Doc.Kind));
  headers.SetIndexName("");
  const std::string key = Doc.Key();
  if (!lines.FindKey({Variant(key)})) return;
  for (; !lines.Eof() && lines.FieldByName("INVOHD_ID")->AsString() == key; lines.Next()) {
    TReceiptEntry e;
    e.IsNew = false;
    upReadTableRow(lines, e.Line);
    e.Line.Set(kInHeader, e.Line.Money("APPL_AMT"));
    e.TypeIndex = ufReceiptTypeIndex(e.Line.Text("TRAN_TYPE"), Env.TypeList, Env.Translate);
    if (headers.FindKey({Variant(e.Line.Text("ARPHD_ID"))})) upReadTableRow(headers, e.Header);
    Receipts.Entries.push_back(std::move(e));
  }
}

namespace {

// The audit rows of the receipts, written in the save's transaction: the
// store keeps the audit table and the counters in the id database under the
// names "AUDITLOG.DB" and "ID.DB".
class TReceiptAudit {
 public:
  TReceiptAudit(const TSalesDocument& Doc, const TSaveContext& C,
                const std::function<std::string(const std::string&)>& Translate)
      : c_(C), translate_(Translate), form_(Tr(Translate, Doc.Def().Caption)),
        customer_(ufLeftStr(Doc.Header.Text("CUST_NAME"), 30)) {}

  // Kind "Add", "Edit" or "Delete"; Row a receipt line or header of Table.
  void Log(const char* Kind, const std::string& Table, const TSalesRow& Row, const char* KeyField,
           const char* AmountField) {
    TCTable& audit = c_.Table("AUDITLOG.DB");
    const std::string logId = ufGetNextNo(c_.Table("ID.DB"), "LOG_ID");
    audit.Append();
    audit.FieldByName("LOG_ID")->SetAsString(logId);
    audit.FieldByName("user_id")->SetAsString(ProgramSettings().gUserId);
    audit.FieldByName("log_time")->SetAsString(TimeToStr(Now(), ProgramSettings().FormatSettings));
    audit.FieldByName("log_date")->SetAsDateTime(std::floor(Now()));
    audit.FieldByName("form_name")->SetAsString(form_);
    audit.FieldByName("type")->SetAsString(Tr(translate_, Kind));
    audit.FieldByName("table_name")->SetAsString(UpperCaseText(Table.substr(0, Table.find('.'))));
    audit.FieldByName("record_id")->SetAsString(Row.Text(KeyField));
    audit.FieldByName("doc_no")->SetAsString(Row.Text("REF_NO"));
    audit.FieldByName("note")->SetAsString(customer_ + ", " + ToString(Row.Money(AmountField)));
    c_.BeforeWrite("AUDITLOG.DB");
    audit.Post();
  }

 private:
  const TSaveContext& c_;
  const std::function<std::string(const std::string&)>& translate_;
  std::string form_, customer_;
};

// Writes the receipts of Doc in the save's transaction; Written receives the
// entries as stored.
TStoreResult WriteReceipts(TSalesDocument& Doc, const TSaveContext& C, const TSalesReceipts& Receipts,
                           std::vector<TReceiptEntry>& Written,
                           const std::function<std::string(const std::string&)>& Translate) {
  TCTable& lines = C.Table("ARPDT.DB");
  lines.SetIndexName("");
  const std::string headerTable = ufReceiptHeaderTable(Doc.Kind);
  TCTable& headers = C.Table(headerTable);
  headers.SetIndexName("");
  TReceiptAudit audit(Doc, C, Translate);

  const bool logsDeletion = Doc.Def().LogsDeletion;
  for (const TReceiptEntry& e : Receipts.Deleted) {
    if (!lines.FindKey({Variant(e.Line.Text("ARPDT_ID"))})) continue;  // gone already
    TSalesRow stored;
    upReadTableRow(lines, stored);
    C.BeforeWrite("ARPDT.DB");
    lines.Delete();
    audit.Log("Delete", "ARPDT.DB", stored, "ARPDT_ID", "APPL_AMT");
    // A posted line's journal goes to the deletion history, for the posting
    // to take it out of the ledger.
    if (logsDeletion) {
      C.BeforeWrite("DELHIST.DB");
      upLogDeletion(stored.Text("JOURHD_ID"), stored.Text("JOUR_NO"), ProgramSettings().gUserId, "", "", "", "", "");
    }
    if (!headers.FindKey({Variant(stored.Text("ARPHD_ID"))})) continue;
    const Currency d = stored.Money("APPL_AMT") + stored.Money("ADJ_AMT");
    TField* paid = headers.FieldByName("PAID_AMT");
    C.BeforeWrite(headerTable);
    if (paid->AsCurrency() == d) {
      if (paid->AsCurrency() != Currency(0)) {
        TSalesRow header;
        upReadTableRow(headers, header);
        audit.Log("Delete", headerTable, header, "ARPHD_ID", "PAID_AMT");
      }
      if (logsDeletion) {
        upLogDeletion(headers.FieldByName("JOURHD_ID")->AsString(), headers.FieldByName("JOUR_NO")->AsString(),
                      ProgramSettings().gUserId, "", "", "", "", "");
      }
      headers.Delete();
    } else {
      headers.Edit();
      TField* applied = headers.FieldByName("APPLIED");
      applied->SetAsCurrency(applied->AsCurrency() - d);
      headers.FieldByName("BALANCE")->SetAsCurrency(paid->AsCurrency() - applied->AsCurrency());
      headers.Post();
    }
  }

  const TSalesRow& d = Doc.Header;
  const bool invoice = Doc.Kind == TSalesKind::Invoice;
  const bool country14 = ProgramSettings().gCountry == 14;
  for (const TReceiptEntry& entry : Receipts.Entries) {
    TReceiptEntry e = entry;
    TSalesRow& l = e.Line;
    TSalesRow& h = e.Header;
    const bool cash = ufReceiptKindAt(e.TypeIndex) == TReceiptKind::Cash;
    TSalesRow stored;
    const bool lineStored = lines.FindKey({Variant(l.Text("ARPDT_ID"))});
    if (lineStored) upReadTableRow(lines, stored);

    // The bank's GL account becomes the receipt's.
    const std::string bankNo = ufTrimStr(l.Text("BANK_NO"));
    if (!country14 && !bankNo.empty()) {
      TCTable& banks = C.Table("BANK.DB");
      banks.SetIndexName("byBANK_NO");
      const std::string account =
          banks.FindKey({Variant(bankNo)}) ? ufTrimStr(banks.FieldByName("ACCT_NO")->AsString()) : std::string();
      if (account.empty()) {
        return {TStoreRefusal::NoBankAccount,
                Tr(Translate, "This Bank Account did not setup GL Account No,") + " " +
                    Tr(Translate, "please select other bank account with") + " " +
                    Tr(Translate, "GL Account No already setup!")};
      }
      h.Set("ACCT_NO", account);
    }

    // Receipts taken on a document count as cash in country 14.
    if (country14) {
      h.Set("CHECK_AMT", Currency(0));
      h.Set("CASH_AMT", h.Money("PAID_AMT"));
    }

    bool changed = !lineStored;
    for (const char* field : {"REF_NO", "APPL_AMT", "PAID_TYPE", "PAID_DATE", "BANK_NO"}) {
      if (lineStored && stored.Text(field) != l.Text(field)) changed = true;
    }
    // Changed receipts of an invoice dated in the open year go to the next posting.
    if (changed && invoice && ufTakesPostFlag(l.Date("PAID_DATE"))) {
      h.Set("POST_FLAG", ufRaisedPostFlag(h.Text("POST_FLAG")));
      if (!cash) l.Set("POST_FLAG", ufRaisedPostFlag(l.Text("POST_FLAG")));
    }

    CopyFields(h, l, {"ARPHD_ID", "PAID_NO", "PAID_TYPE", "REF_NO", "PAID_DATE", "CUST_ID", "TRAN_DATE",
                      "TRAN_TYPE", "NOTE", "BANK_NO"});
    h.Set("CUST_NAME", d.Text("CUST_NAME"));
    l.Set("INVOHD_ID", Doc.Key());
    l.Set("CUST_ID", d.Text("CUST_ID"));
    l.Set("INVO_NO", Doc.Number());
    l.Set("INVO_AMT", d.Money("TOTAL"));
    l.Set("DUE_AMT", d.Money("BALANCE"));
    l.Set("INVO_DATE", Variant::FromDate(Doc.DocDate()));
    CopyFields(l, d, {"DUE_DATE", "DISC_DATE"});

    // The header's APPLIED moves by the line's change since it was stored,
    // over what the file holds now (other lines of a shared receipt may
    // have moved it meanwhile).
    const Currency before = lineStored ? stored.Money("APPL_AMT") : Currency(0);
    const bool headerStored = headers.FindKey({Variant(l.Text("ARPHD_ID"))});
    const Currency storedApplied = headerStored ? headers.FieldByName("APPLIED")->AsCurrency() : Currency(0);
    h.Set("APPLIED", storedApplied - before + l.Money("APPL_AMT"));
    h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    l.Set("OLD_APPL_AMT", l.Money("APPL_AMT"));

    if (lineStored) {
      lines.Edit();
    } else {
      lines.Append();
    }
    upWriteTableRow(lines, l);
    C.BeforeWrite("ARPDT.DB");
    lines.Post();
    const char* kind = lineStored ? "Edit" : "Add";
    if (changed && h.Money("PAID_AMT") != Currency(0)) audit.Log(kind, headerTable, h, "ARPHD_ID", "PAID_AMT");
    if (changed) audit.Log(kind, "ARPDT.DB", l, "ARPDT_ID", "APPL_AMT");

    // A receipt header that took no money (an adjustment) is not kept.
    if (h.Money("PAID_AMT") == Currency(0)) {
      if (headerStored && headers.FindKey({Variant(l.Text("ARPHD_ID"))})) {
        C.BeforeWrite(headerTable);
        headers.Delete();
      }
    } else {
      if (headers.FindKey({Variant(l.Text("ARPHD_ID"))})) {
        headers.Edit();
      } else {
        headers.Append();
      }
      upWriteTableRow(headers, h);
      C.BeforeWrite(headerTable);
      headers.Post();
    }
    e.IsNew = false;
    l.Set(kInHeader, l.Money("APPL_AMT"));
    Written.push_back(std::move(e));
  }
  return {};
}

}  // namespace

TStoreResult ufSaveWithReceipts(TSalesStore& Store, TSalesDocument& Doc, TSalesReceipts& Receipts,
                                const std::function<std::string(const std::string&)>& Translate) {
  std::vector<TReceiptEntry> written;
  TStoreResult result = Store.Save(Doc, [&](TSalesDocument& D, const TSaveContext& C) {
    written.clear();
    return WriteReceipts(D, C, Receipts, written, Translate);
  });
  if (result) {
    Receipts.Entries = std::move(written);
    Receipts.Deleted.clear();
  }
  return result;
}

}  // namespace norvik
