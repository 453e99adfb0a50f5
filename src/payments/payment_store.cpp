#include "payments/payment_store.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/record_reader.h"
#include "payments/vendor_payment.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

constexpr const char* kNoUser = "100001";
constexpr const char* kDeletedMessage = "Record was deleted by another user.";
constexpr const char* kReopenMessage = "Nothing was saved. Please open the payment again.";

TStoreResult Changed(const std::string& What) {
  return {TStoreRefusal::Failed, What};
}

// The open documents a variant offers: the receipts form shows credit memos
// too where its language lists them; the batch and memo forms take invoices
// or bills above zero.
bool DocumentOffered(TPaymentVariant Variant, const TDocRow& Document, Currency Balance) {
  // The kind is looked up only by the variants that ask for it.
  const auto kindIs = [&](const char* Kind) { return SameText(ufTrimStr(Document.Text("TRAN_TYPE")), Kind); };
  switch (Variant) {
    case TPaymentVariant::Receipt: {
      const TLanguages language = ProgramSettings().gLanguage;
      const bool credits = language == English || language == Russian || language == Taiwanese;
      return credits ? Balance != Currency(0) : Balance > Currency(0);
    }
    case TPaymentVariant::ArBatch:
    case TPaymentVariant::CreditApplication:
      return Balance > Currency(0) && kindIs("INVOICE");
    case TPaymentVariant::DebitApplication:
      return Balance > Currency(0) && kindIs("RECEIVE");
    case TPaymentVariant::PayableSelection:
      if (ProgramSettings().gCountry == 14) return Balance != Currency(0) && kindIs("RECEIVE");
      return Balance > Currency(0);
    case TPaymentVariant::VendorPayment:
      return Balance != Currency(0);
  }
  return false;
}

// Memo applications move no money: the party's balance moves by their
// discounts only.
bool PaidMovesPartyBalance(TPaymentVariant Variant) {
  return Variant != TPaymentVariant::CreditApplication && Variant != TPaymentVariant::DebitApplication;
}

std::string UserId() {
  const std::string& user = ProgramSettings().gUserId;
  return user.empty() ? kNoUser : user;
}

bool SameValue(const TDocRow& A, const TDocRow& B, const std::string& Field) {
  return ufTrimStr(A.Text(Field)) == ufTrimStr(B.Text(Field));
}

// The fields of Row that differ from Stored (every field of Row when Stored
// lacks it).
std::vector<std::string> ChangedFields(const TDocRow& Row, const TDocRow& Stored) {
  std::vector<std::string> changed;
  for (const auto& [name, value] : Row.Values()) {
    if (!SameValue(Row, Stored, name)) changed.push_back(name);
  }
  return changed;
}

// Chosen fields of a table's current row, under the table's own field
// names (as upReadTableRow gives them); names the table lacks are skipped.
// The rows it reads share one list of those names.
class TFieldReader {
 public:
  TFieldReader(TCTable& Table, const std::vector<std::string>& Names) {
    std::vector<std::string> names;
    for (const std::string& name : Names) {
      TField* field = Table.FindField(name);
      if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) {
        fields_.push_back(field);
        names.push_back(field->FieldName());
        kinds_.push_back(dynamic_cast<const TStringField*>(field) != nullptr     ? TKind::Text
                         : dynamic_cast<const TFloatField*>(field) != nullptr    ? TKind::Number
                         : dynamic_cast<const TDateTimeField*>(field) != nullptr ? TKind::Date
                                                                                  : TKind::Other);
      }
    }
    list_ = std::make_shared<const TDocFields>(std::move(names));
    record_ = std::make_unique<TRecordReader>(Table, fields_);
  }
  // The row's fields, leaving out those that are blank (Null): a row gives
  // the same empty text, zero and no date for a field it lacks, and the
  // open documents of a large party then hold only the values they have.
  // Texts, numbers and dates are read together from the current record,
  // each as its field's variant would hold it (a text, a float, a date);
  // other fields through their variant.
  void ReadFilled(TDocRow& Row) const {
    Row = TDocRow(list_);
    record_->Begin();
    const bool listed = list_->Names().size() == fields_.size();
    const auto put = [&](std::size_t At, Variant&& Value) {
      if (listed) {
        Row.SetAt(At, std::move(Value));
      } else {
        Row.Set(fields_[At]->FieldName(), std::move(Value));
      }
    };
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      switch (kinds_[i]) {
        case TKind::Text:
          if (record_->Text(i, text_)) put(i, Variant(text_));
          break;
        case TKind::Number: {
          double number = 0;
          if (record_->Number(i, number)) put(i, Variant(number));
          break;
        }
        case TKind::Date: {
          TDateTime date = 0;
          if (record_->Date(i, date)) put(i, Variant::FromDate(date));
          break;
        }
        case TKind::Other: {
          if (fields_[i]->IsNull()) break;
          Variant value = fields_[i]->AsVariant();
          if (!value.IsNull()) put(i, std::move(value));
          break;
        }
      }
    }
  }

 private:
  enum class TKind : std::uint8_t { Text, Number, Date, Other };
  std::vector<TField*> fields_;
  std::vector<TKind> kinds_;
  std::shared_ptr<const TDocFields> list_;
  std::unique_ptr<TRecordReader> record_;
  mutable std::string text_;
};

// The fields of a line a save fills from the header, the document and the
// application, in the order TLineMaker gives their values.
std::vector<std::string> LineFields(const TPaymentSideDef& Def) {
  std::vector<std::string> fields{Def.LineKey,   Def.HeaderKey, "TRAN_TYPE", "PAID_TYPE",  "BANK_NO",
                                  "REF_NO",      "NOTE",        "PAID_DATE", "TRAN_DATE",  Def.DocumentKey,
                                  Def.PartyKey,  "INVO_NO",     "APPL_AMT",  "ADJ_AMT",    "OLD_APPL_AMT"};
  if (Def.Side == TPaymentSide::Receivable) {
    fields.insert(fields.end(), {"PAID_NO", "INVO_DATE", "DUE_DATE", "DISC_DATE", "INVO_AMT", "DUE_AMT"});
  } else {
    fields.push_back("BANK_ACCT");
  }
  return fields;
}
// How many LineFields gives, and positions in it.
constexpr std::size_t LineFieldCount(TPaymentSide Side) { return Side == TPaymentSide::Receivable ? 21 : 16; }
enum TLineField : std::size_t {
  kLineKey = 0,
  kLineHeader = 1,
  kLineDocument = 9,
  kLineApplied = 12,
  kLineDiscount = 13
};

// A value's text as a row gives it, and trimmed as a save compares it.
std::string RawText(const Variant& Value) {
  return Value.IsNull() || Value.IsEmpty() ? std::string() : Value.AsString();
}
std::string ValueText(const Variant& Value) { return ufTrimStr(RawText(Value)); }
// Text without the blanks and control bytes ufTrimStr takes off, in place.
inline std::string_view TrimmedView(std::string_view Text) {
  std::size_t begin = 0, end = Text.size();
  while (begin < end && static_cast<unsigned char>(Text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(Text[end - 1]) <= ' ') --end;
  return Text.substr(begin, end - begin);
}
// True when a value's trimmed text is empty. Numbers, flags and dates of a
// day always have a text, so only texts and the zero date are looked at.
bool BlankValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return true;
  if (Value.IsStr() || (Value.VarType() == TVarType::Date && Value.AsFloat() == 0)) return ValueText(Value).empty();
  return false;
}

// A value of a line as a save makes it, typed: a text (a view of a string
// the maker, the row or the line holds), an amount, a date, or a value of
// the header or document held as it is (a date kept in another kind).
struct TMadeValue {
  enum class TKind : std::uint8_t { Text, Money, Date, Held };
  TKind Kind = TKind::Text;
  std::string_view Text;
  Currency Money = 0;
  double Date = 0;
  const Variant* Held = nullptr;

  static TMadeValue OfText(std::string_view Text) { return {TKind::Text, Text, 0, 0, nullptr}; }
  static TMadeValue OfMoney(Currency Money) { return {TKind::Money, {}, Money, 0, nullptr}; }
  static TMadeValue OfDate(double Date) { return {TKind::Date, {}, 0, Date, nullptr}; }
  // A date as held: typed when it is a date, else kept as it is.
  static TMadeValue OfHeldDate(const Variant& Held) {
    if (Held.VarType() == TVarType::Date) return OfDate(Held.AsDateTime());
    return {TKind::Held, {}, 0, 0, &Held};
  }
};

// The values of one line a save makes, in LineFields order, with the
// document's texts they view.
struct TMadeLine {
  std::vector<TMadeValue> Values;
  std::string Party, Number;
};

// The value a save writes into the field: what the line's value is.
Variant VariantOf(const TMadeValue& Value) {
  switch (Value.Kind) {
    case TMadeValue::TKind::Text: return Variant(std::string(Value.Text));
    case TMadeValue::TKind::Money: return Variant(Value.Money);
    case TMadeValue::TKind::Date: return Variant::FromDate(Value.Date);
    case TMadeValue::TKind::Held: break;
  }
  return *Value.Held;
}

bool BlankMade(const TMadeValue& Value) {
  switch (Value.Kind) {
    case TMadeValue::TKind::Text: return TrimmedView(Value.Text).empty();
    case TMadeValue::TKind::Money: return false;
    case TMadeValue::TKind::Date: return Value.Date == 0 && BlankValue(VariantOf(Value));
    case TMadeValue::TKind::Held: break;
  }
  return BlankValue(*Value.Held);
}

// A stored value's trimmed text, as a row's value of it gives it.
std::string StoredText(const TStoredLine& Line, const TStoredValue& Value) {
  switch (Value.Kind) {
    case TStoredValue::TKind::Blank: return {};
    case TStoredValue::TKind::Text: return Line.Texts.substr(Value.At, Value.Size);
    case TStoredValue::TKind::Number: return ValueText(Variant(Value.Number));
    case TStoredValue::TKind::Money: return ValueText(Variant(Value.Money));
    case TStoredValue::TKind::Date: return ValueText(Variant::FromDate(Value.Number));
  }
  return {};
}

// True when an amount and a stored double are the same number and their
// texts therefore the same: below 10^11 an amount's 15 digits are all the
// double's text shows.
bool SameNumber(Currency Money, double Number) {
  constexpr std::int64_t kExactRaw = 1'000'000'000'000'000;  // 10^11 in 1/10,000
  return Money.Raw() < kExactRaw && Money.Raw() > -kExactRaw && Money.ToDouble() == Number;
}

// True when the made value's trimmed text is the stored one's, by the two
// texts (the values of other kinds, and money against another number).
bool SameByText(const TMadeValue& Made, const TStoredLine& Line, const TStoredValue& Stored) {
  return ValueText(VariantOf(Made)) == StoredText(Line, Stored);
}

// True when the made value's trimmed text is the stored one's. Equal
// values of one kind are compared typed (inline: a save compares every
// value of every line); anything else by the two texts.
inline bool SameValue(const TMadeValue& Made, const TStoredLine& Line, const TStoredValue& Stored) {
  using TMade = TMadeValue::TKind;
  using TStored = TStoredValue::TKind;
  switch (Made.Kind) {
    case TMade::Text:
      if (Stored.Kind == TStored::Text) {
        return TrimmedView(Made.Text) == std::string_view(Line.Texts).substr(Stored.At, Stored.Size);
      }
      if (Stored.Kind == TStored::Blank) return TrimmedView(Made.Text).empty();
      break;
    case TMade::Money:
      if (Stored.Kind == TStored::Money && Stored.Money == Made.Money) return true;
      if (Stored.Kind == TStored::Number && SameNumber(Made.Money, Stored.Number)) return true;
      break;
    case TMade::Date:
      if (Stored.Kind == TStored::Date && Stored.Number == Made.Date) return true;
      break;
    case TMade::Held: break;
  }
  return SameByText(Made, Line, Stored);
}

bool SameLine(const TMadeLine& Made, const TStoredLine& Stored) {
  if (Made.Values.size() != Stored.Values.size()) return false;
  for (std::size_t i = 0; i < Made.Values.size(); ++i) {
    if (!SameValue(Made.Values[i], Stored, Stored.Values[i])) return false;
  }
  return true;
}

void AddText(TStoredLine& Line, TStoredValue& Value, std::string_view Text) {
  Value.Kind = TStoredValue::TKind::Text;
  Value.At = static_cast<std::uint32_t>(Line.Texts.size());
  Value.Size = static_cast<std::uint32_t>(Text.size());
  Line.Texts.append(Text);
}

Currency MoneyOf(const Variant& Value) {
  return Value.IsNull() || Value.IsEmpty() ? Currency(0) : Value.AsCurrency();
}

// A made value's text and amount as a row of it gives them.
std::string MadeText(const TMadeValue& Value) {
  return Value.Kind == TMadeValue::TKind::Text ? std::string(Value.Text) : RawText(VariantOf(Value));
}
Currency MadeMoney(const TMadeValue& Value) {
  return Value.Kind == TMadeValue::TKind::Money ? Value.Money : MoneyOf(VariantOf(Value));
}

// A stored line as the payment keeps it after a save wrote the line made.
TStoredLine StoredLineOf(const TMadeLine& Made) {
  TStoredLine line;
  line.Values.resize(Made.Values.size());
  std::size_t texts = 0;
  for (const TMadeValue& made : Made.Values) {
    if (made.Kind == TMadeValue::TKind::Text) texts += TrimmedView(made.Text).size();
  }
  line.Texts.reserve(texts);
  for (std::size_t i = 0; i < Made.Values.size(); ++i) {
    const TMadeValue& made = Made.Values[i];
    TStoredValue& value = line.Values[i];
    switch (made.Kind) {
      case TMadeValue::TKind::Text: AddText(line, value, TrimmedView(made.Text)); break;
      case TMadeValue::TKind::Money:
        value.Kind = TStoredValue::TKind::Money;
        value.Money = made.Money;
        break;
      case TMadeValue::TKind::Date:
        value.Kind = TStoredValue::TKind::Date;
        value.Number = made.Date;
        break;
      case TMadeValue::TKind::Held:
        if (!made.Held->IsNull() && !made.Held->IsEmpty()) AddText(line, value, ValueText(*made.Held));
        break;
    }
  }
  line.Key = MadeText(Made.Values[kLineKey]);
  line.Document = MadeText(Made.Values[kLineDocument]);
  line.Applied = MadeMoney(Made.Values[kLineApplied]);
  line.Discount = MadeMoney(Made.Values[kLineDiscount]);
  return line;
}

// Lines in the order of their keys' bytes with one line per key: the first
// or the last of the lines of a key as they stood.
enum class TKeptOfAKey { First, Last };
void SortLinesByKey(std::vector<TStoredLine>& Lines, TKeptOfAKey Kept) {
  const auto byKey = [](const TStoredLine& A, const TStoredLine& B) { return A.Key < B.Key; };
  // Lines read in key order or drawn in order come sorted and distinct.
  const auto notBefore = [](const TStoredLine& A, const TStoredLine& B) { return !(A.Key < B.Key); };
  if (std::adjacent_find(Lines.begin(), Lines.end(), notBefore) == Lines.end()) return;
  std::stable_sort(Lines.begin(), Lines.end(), byKey);
  std::vector<TStoredLine> distinct;
  distinct.reserve(Lines.size());
  for (std::size_t i = 0; i < Lines.size();) {
    std::size_t end = i + 1;
    while (end < Lines.size() && Lines[end].Key == Lines[i].Key) ++end;
    distinct.push_back(std::move(Lines[Kept == TKeptOfAKey::First ? i : end - 1]));
    i = end;
  }
  Lines = std::move(distinct);
}

// The line table's fields a load reads, each by its type: texts, money
// (stored as doubles) and dates without a Variant; others through one.
class TStoredLineReader {
 public:
  TStoredLineReader(TCTable& Lines, const std::vector<std::string>& Names) {
    std::vector<TField*> fields;
    for (const std::string& name : Names) {
      TColumn column;
      column.Field = Lines.FindField(name);
      if (dynamic_cast<const TStringField*>(column.Field) != nullptr) {
        column.Kind = TKind::Text;
      } else if (dynamic_cast<const TFloatField*>(column.Field) != nullptr) {
        column.Kind = TKind::Number;
      } else if (dynamic_cast<const TDateTimeField*>(column.Field) != nullptr) {
        column.Kind = TKind::Date;
      }
      columns_.push_back(column);
      fields.push_back(column.Field);
    }
    record_ = std::make_unique<TRecordReader>(Lines, fields);
  }

  // The line at the table's current row; Header() then gives its payment's key.
  void Read(TStoredLine& Line) {
    Line.Values.assign(columns_.size(), TStoredValue{});
    Line.Texts.clear();
    Line.Texts.reserve(texts_);
    header_.clear();
    record_->Begin();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const TColumn& column = columns_[i];
      TStoredValue& value = Line.Values[i];
      switch (column.Kind) {
        case TKind::Text:
          if (!record_->Text(i, text_)) continue;
          if (i == kLineHeader) header_ = text_;
          if (i == kLineKey) Line.Key = text_;
          if (i == kLineDocument) Line.Document = text_;
          AddText(Line, value, TrimmedView(text_));
          break;
        case TKind::Number: {
          double number = 0;
          if (!record_->Number(i, number)) continue;
          value.Kind = TStoredValue::TKind::Number;
          value.Number = number;
          if (i == kLineApplied) Line.Applied = Variant(number).AsCurrency();
          if (i == kLineDiscount) Line.Discount = Variant(number).AsCurrency();
          break;
        }
        case TKind::Date: {
          TDateTime date = 0;
          if (!record_->Date(i, date)) continue;
          value.Kind = TStoredValue::TKind::Date;
          value.Number = date;
          break;
        }
        case TKind::Other: {
          if (column.Field == nullptr) continue;
          const Variant held = column.Field->AsVariant();
          if (held.IsNull() || held.IsEmpty()) continue;
          AddText(Line, value, ValueText(held));
          if (i == kLineHeader) header_ = RawText(held);
          if (i == kLineKey) Line.Key = RawText(held);
          if (i == kLineDocument) Line.Document = RawText(held);
          if (i == kLineApplied) Line.Applied = MoneyOf(held);
          if (i == kLineDiscount) Line.Discount = MoneyOf(held);
          break;
        }
      }
    }
    texts_ = std::max(texts_, Line.Texts.size());
  }
  const std::string& Header() const { return header_; }

 private:
  enum class TKind : std::uint8_t { Text, Number, Date, Other };
  struct TColumn {
    TField* Field = nullptr;  // null: the table lacks it (blank)
    TKind Kind = TKind::Other;
  };
  std::vector<TColumn> columns_;
  std::unique_ptr<TRecordReader> record_;
  std::string text_, header_;
  std::size_t texts_ = 0;  // the longest Texts so far: the next line's room
};

// The values of the lines a save writes, in LineFields order: the header's
// part worked out once, each row's part from its document and application.
class TLineMaker {
 public:
  TLineMaker(const TPaymentSideDef& Def, const TDocRow& Header, TDateTime Today, std::string PaymentKind,
             std::string AdjustmentKind)
      : def_(Def), today_(Today), paymentKind_(std::move(PaymentKind)), adjustmentKind_(std::move(AdjustmentKind)) {
    headerKey_ = Header.Text(Def.HeaderKey);
    paidType_ = Header.Text("PAID_TYPE");
    bankNo_ = Header.Text("BANK_NO");
    refNo_ = Header.Text("REF_NO");
    note_ = Header.Text("NOTE");
    paidDate_ = DateOr(Header, "PAID_DATE");
    tranDate_ = DateOr(Header, "TRAN_DATE");
    paidNo_ = Header.Text("PAID_NO");
    bankAcct_ = Header.Text("BANK_ACCT");
    documentFields_ = {Def.PartyKey, "INVO_NO", "INVO_DATE", "DUE_DATE", "DISC_DATE", "TOTAL"};
    paidDateValue_ = TMadeValue::OfHeldDate(paidDate_);
    tranDateValue_ = TMadeValue::OfHeldDate(tranDate_);
  }
  TLineMaker(const TLineMaker&) = delete;  // the made dates view its own
  TLineMaker& operator=(const TLineMaker&) = delete;

  void Fill(const TApplyRow& Row, TMadeLine& Line) const {
    const TDocRow& doc = Row.Document;
    const bool payment = Row.BalanceBefore > Currency(0);
    Line.Party = TextOf(Field(doc, kParty));
    Line.Number = TextOf(Field(doc, kNumber));
    const bool receivable = def_.Side == TPaymentSide::Receivable;
    Line.Values.resize(LineFieldCount(def_.Side));
    TMadeValue* value = Line.Values.data();
    *value++ = TMadeValue::OfText(Row.LineId);
    *value++ = TMadeValue::OfText(headerKey_);
    *value++ = TMadeValue::OfText(payment ? paymentKind_ : adjustmentKind_);
    *value++ = TMadeValue::OfText(payment ? std::string_view(paidType_) : std::string_view());
    *value++ = TMadeValue::OfText(bankNo_);
    *value++ = TMadeValue::OfText(refNo_);
    *value++ = TMadeValue::OfText(note_);
    *value++ = paidDateValue_;
    *value++ = tranDateValue_;
    *value++ = TMadeValue::OfText(Row.Id);
    *value++ = TMadeValue::OfText(Line.Party);
    *value++ = TMadeValue::OfText(Line.Number);
    *value++ = TMadeValue::OfMoney(Row.Applied);
    *value++ = TMadeValue::OfMoney(Row.Discount);
    *value++ = TMadeValue::OfMoney(Row.Applied);
    if (receivable) {
      *value++ = TMadeValue::OfText(paidNo_);
      *value++ = DocumentDate(Field(doc, kInvoiceDate));
      *value++ = DocumentDate(Field(doc, kDueDate));
      *value++ = DocumentDate(Field(doc, kDiscountDate));
      const Variant* total = Field(doc, kTotal);
      *value++ = TMadeValue::OfMoney(Blank(total) ? Currency(0) : total->AsCurrency());
      *value++ = TMadeValue::OfMoney(Row.BalanceBefore);
    } else {
      *value++ = TMadeValue::OfText(bankAcct_);
    }
    assert(value == Line.Values.data() + Line.Values.size());
  }

 private:
  // A date of From, or today where it is blank.
  static bool BlankDate(const Variant* Value) {
    return Value == nullptr || Value->IsNull() || Value->IsEmpty() || Value->AsDateTime() == 0;
  }
  Variant DateOr(const TDocRow& From, const char* Field) const {
    const Variant* v = From.Find(Field);
    return BlankDate(v) ? Variant::FromDate(today_) : *v;
  }
  // A document's date as held by the row (which outlives the made line).
  TMadeValue DocumentDate(const Variant* Value) const {
    // A date (the usual value) is converted once.
    if (Value != nullptr && Value->VarType() == TVarType::Date) {
      const TDateTime date = Value->AsDateTime();
      return TMadeValue::OfDate(date == 0 ? today_ : date);
    }
    return BlankDate(Value) ? TMadeValue::OfDate(today_) : TMadeValue::OfHeldDate(*Value);
  }
  static bool Blank(const Variant* Value) { return Value == nullptr || Value->IsNull() || Value->IsEmpty(); }
  static std::string TextOf(const Variant* Value) { return Blank(Value) ? std::string() : Value->AsString(); }

  // The document fields a line takes, as TDocRow::Find gives them: by
  // their positions in the rows' shared field list, looked up once a list.
  enum TDocumentField : std::size_t { kParty, kNumber, kInvoiceDate, kDueDate, kDiscountDate, kTotal, kFieldCount };
  const Variant* Field(const TDocRow& Row, TDocumentField Which) const {
    const TDocFields* list = Row.FieldList();
    if (list == nullptr) return Row.Find(documentFields_[Which]);
    if (list != list_) {
      list_ = list;
      for (std::size_t i = 0; i < kFieldCount; ++i) at_[i] = list->Find(documentFields_[i]);
    }
    return at_[Which] == TDocFields::npos ? Row.Find(documentFields_[Which]) : Row.FindAt(at_[Which]);
  }

  const TPaymentSideDef& def_;
  TDateTime today_;
  std::string paymentKind_, adjustmentKind_;
  std::string headerKey_, paidType_, bankNo_, refNo_, note_, paidNo_, bankAcct_;
  Variant paidDate_, tranDate_;
  TMadeValue paidDateValue_, tranDateValue_;
  std::array<std::string_view, kFieldCount> documentFields_;
  mutable const TDocFields* list_ = nullptr;
  mutable std::array<std::size_t, kFieldCount> at_{};
};

// The settings row listing the columns of a side's payment grid.
const char* GridFieldsSetting(TPaymentSide Side) {
  return Side == TPaymentSide::Receivable ? "grdInvohd-Grid-Fields" : "grdRecehd-Grid-Fields";
}

void WriteFields(TCTable& Table, const TDocRow& Row, const std::vector<std::string>& Fields) {
  for (const std::string& name : Fields) {
    TField* field = Table.FindField(name);
    if (field == nullptr) continue;
    const Variant value = Row.Get(name);
    if (value.IsNull() || value.IsEmpty()) {
      field->Clear();
    } else {
      field->SetAsVariant(value);
    }
  }
}

}  // namespace

TPaymentSide ufVariantSide(TPaymentVariant Variant) {
  switch (Variant) {
    case TPaymentVariant::Receipt:
    case TPaymentVariant::ArBatch:
    case TPaymentVariant::CreditApplication:
      return TPaymentSide::Receivable;
    default:
      return TPaymentSide::Payable;
  }
}

const char* ufVariantKind(TPaymentVariant Variant) {
  switch (Variant) {
    case TPaymentVariant::ArBatch: return payment_kind::kCheckBatch;
    case TPaymentVariant::CreditApplication: return payment_kind::kCredit;
    case TPaymentVariant::DebitApplication: return payment_kind::kDebit;
    default: return payment_kind::kEntered;
  }
}

std::string TStoredLine::TextAt(std::size_t Position) const { return StoredText(*this, Values.at(Position)); }

std::string TStoredLine::CompareText() const {
  std::string out;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const std::string text = TextAt(i);
    out += std::to_string(text.size());
    out += ':';
    out += text;
  }
  return out;
}

TPaymentStore::TPaymentStore(TDocumentStoreEnv Env) : TDocumentStore(std::move(Env), "ARPHD.DB") {}

void TPaymentStore::ReadStoredLines(const TPaymentSideDef& Def, const std::string& Key,
                                    std::vector<TStoredLine>& Lines) {
  Lines.clear();
  TCTable& lines = Table(Def.LineTable);
  lines.SetIndexName(Def.LineIndex);
  if (!lines.FindTextKey(Key)) return;
  lines.FieldByName(Def.HeaderKey);  // raises when the table lacks it
  TStoredLineReader reader(lines, LineFields(Def));
  // Each line read once: its payment's key comes with it, and the first
  // line of another payment ends the payment's.
  for (; !lines.Eof(); lines.Next()) {
    Lines.emplace_back();
    reader.Read(Lines.back());
    if (reader.Header() != Key) {
      Lines.pop_back();
      break;
    }
  }
}

std::vector<std::string> TPaymentStore::DocumentFields(const TPaymentSideDef& Def) {
  std::vector<std::string> fields{Def.PartyKey, Def.DocumentNumber, "INVO_NO",  "TRAN_TYPE", "TOTAL",
                                  "INVO_DATE",  "RECE_DATE",        "DUE_DATE", "DISC_DATE"};
  // A grid set up to show more of the document finds those fields too.
  TCTable& settings = Table("SYSRSC.DB");
  for (std::string& field : CommaListItems(ufGetRsc(settings, GridFieldsSetting(Def.Side), "RscMemo"))) {
    fields.push_back(std::move(field));
  }
  return fields;
}

void TPaymentStore::ReadDocuments(TOpenPayment& Payment, const std::string& PartyId) {
  const TPaymentSideDef& def = Payment.Def();
  TPaymentApplication& app = Payment.Application;
  const TPaymentVariant variant = app.Policy().Variant;
  // The stored lines by the document they apply to; the first line of a
  // document is its application.
  std::unordered_map<std::string_view, const TStoredLine*> lineOf;
  lineOf.reserve(Payment.StoredLines.size());
  for (const TStoredLine& line : Payment.StoredLines) lineOf.emplace(line.Document, &line);
  app.Rows().clear();
  const std::vector<std::string> fields = DocumentFields(def);
  TCTable& documents = Table(def.DocumentTable);
  documents.SetIndexName(def.DocumentIndex);
  if (!PartyId.empty() && documents.FindTextKey(PartyId)) {
    const TFieldReader reader(documents, fields);
    TField* party = documents.FieldByName(def.PartyKey);
    TField* key = documents.FieldByName(def.DocumentKey);
    TField* balance = documents.FieldByName("BALANCE");
    TField* number = documents.FindField(def.DocumentNumber);
    const auto* partyText = dynamic_cast<const TStringField*>(party);
    const auto* keyText = dynamic_cast<const TStringField*>(key);
    const auto* balanceNumber = dynamic_cast<const TFloatField*>(balance);
    // A text number is read with the key; any other as the row holds it.
    const bool numberText = dynamic_cast<const TStringField*>(number) != nullptr;
    TRecordReader keys(documents, {party, key, balance, numberText ? number : nullptr});
    enum : std::size_t { kParty, kKey, kBalance, kNumber };
    std::string partyNow;
    auto sameParty = [&] {
      keys.Begin();
      if (partyText == nullptr) return party->AsString() == PartyId;
      keys.Text(kParty, partyNow);
      return partyNow == PartyId;
    };
    for (; !documents.Eof() && sameParty(); documents.Next()) {
      TApplyRow row;
      reader.ReadFilled(row.Document);
      if (keyText != nullptr) {
        keys.Text(kKey, row.Id);
      } else {
        row.Id = key->AsString();
      }
      if (numberText) {
        keys.Text(kNumber, row.Number);
      } else {
        row.Number = row.Document.Text(def.DocumentNumber);
      }
      double stored = 0;
      if (balanceNumber != nullptr) {
        row.StoredBalance = keys.Number(kBalance, stored) ? Currency::FromDouble(stored) : Currency();
      } else {
        row.StoredBalance = balance->IsNull() ? Currency() : balance->AsCurrency();
      }
      row.BalanceBefore = row.StoredBalance;
      auto line = lineOf.find(row.Id);
      if (line != lineOf.end()) {
        row.Applied = line->second->Applied;
        row.Discount = line->second->Discount;
        row.LineId = line->second->Key;
        row.BalanceBefore += row.Applied + row.Discount;
      } else if (!DocumentOffered(variant, row.Document, row.BalanceBefore)) {
        continue;
      }
      app.Rows().push_back(std::move(row));
    }
  }
  SettleApplication(Payment);
}

void TPaymentStore::SettleApplication(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  TPaymentApplication& app = Payment.Application;
  // A line whose document is gone still counts in the totals.
  Currency applied = 0, adj = 0;
  for (const TStoredLine& line : Payment.StoredLines) {
    applied += line.Applied;
    adj += line.Discount;
  }
  app.ResetTouched();
  for (std::size_t i = 0; i < app.Rows().size(); ++i) {
    app.upSetCredTag(i);
    if (!app.Rows()[i].LineId.empty()) app.Touch(i);
  }
  app.SetTotals(Payment.Header.Money("PAID_AMT"), applied, adj);
  app.SetPaidFollowsApplied(Payment.Header.Money("PAID_AMT") == Currency(0));
  app.SetModified(false);
  Payment.PartyBalance = 0;
  const std::string partyId = Payment.Header.Text(def.PartyKey);
  TCTable& parties = Table(def.PartyTable);
  parties.SetIndexName("");
  if (!partyId.empty() && parties.FindTextKey(partyId)) Payment.PartyBalance = ufRowMoney(parties, "CURR_BAL");
}

TStoreResult TPaymentStore::NewPayment(TPaymentVariant Which, const std::string& PartyId, TOpenPayment& Payment) {
  const TApplicationPolicy policy = ufApplicationPolicy(Which);
  if (TStoreResult refused = CheckModifyRight(policy.RightsName, true); !refused) return refused;
  return Guarded([&] {
    CloseAll();
    TOpenPayment open;
    open.Side = ufVariantSide(Which);
    open.Application = TPaymentApplication(policy);
    open.Application.SetTranslate(env_.Translate);
    const TPaymentSideDef& def = open.Def();
    TCTable& parties = Table(def.PartyTable);
    parties.SetIndexName("");
    if (!parties.FindTextKey(PartyId)) {
      return TStoreResult{TStoreRefusal::NotFound, T("Invalid Customer... Cannot save.")};
    }
    TDocRow& h = open.Header;
    const TDateTime today = std::floor(Date());
    const TDateTime closing = std::floor(ProgramSettings().gGLClosingDate);
    h.Set(def.HeaderKey, NextId(def.HeaderCounter));
    h.Set("PAID_DATE", Variant::FromDate(today > closing ? today : closing + 1));
    h.Set("TRAN_DATE", Variant::FromDate(today));
    h.Set("USER_ID", UserId());
    h.Set("BAT", ufVariantKind(Which));
    h.Set("AUTO_APPLY", false);
    h.Set("POST_FLAG", "");
    for (const char* zero : {"PAID_AMT", "CASH_AMT", "CHECK_AMT", "ADJ_AMT", "APPLIED", "OLD_APPL", "BALANCE"}) {
      h.Set(zero, Currency(0));
    }
    h.Set(def.PartyKey, PartyId);
    if (open.Side == TPaymentSide::Receivable) {
      h.Set("CUST_NAME", ufRowText(parties, "CUST_NAME"));
      h.Set("TRAN_TYPE", T("Payment"));
    } else {
      const std::string name = ufRowText(parties, "VEND_NAME");
      h.Set("VEND_NAME", name);
      h.Set("PAY_NAME", name);
      for (int i = 1; i <= 4; ++i) {
        h.Set("PAY_ADD" + std::to_string(i), ufRowText(parties, "VEND_ADD" + std::to_string(i)));
      }
      const bool debit = Which == TPaymentVariant::DebitApplication;
      h.Set("TRAN_TYPE", T(debit ? "Debit Adjustment" : "Payment"));
      h.Set("PAID_TYPE", debit || ProgramSettings().gCountry == 14 ? std::string() : T("Check"));
    }
    ReadDocuments(open, PartyId);
    Payment = std::move(open);
    return TStoreResult{};
  });
}

TStoreResult TPaymentStore::Load(TPaymentVariant Which, const std::string& PaymentId, TOpenPayment& Payment) {
  return Guarded([&] {
    CloseAll();
    TOpenPayment open;
    open.Side = ufVariantSide(Which);
    open.Application = TPaymentApplication(ufApplicationPolicy(Which));
    open.Application.SetTranslate(env_.Translate);
    const TPaymentSideDef& def = open.Def();
    TCTable& headers = Table(def.HeaderTable);
    headers.SetIndexName("");
    if (!headers.FindTextKey(PaymentId)) return TStoreResult{TStoreRefusal::NotFound, T(kDeletedMessage)};
    ReadStoredHeader(open);
    ReadStoredLines(def, PaymentId, open.StoredLines);
    ReadDocuments(open, open.Header.Text(def.PartyKey));
    Payment = std::move(open);
    return TStoreResult{};
  });
}

void TPaymentStore::ReadStoredHeader(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  TCTable& headers = Table(def.HeaderTable);
  TDocRow header;
  upReadTableRow(headers, header);
  Payment.Header = header;
  Payment.StoredHeader = std::move(header);
  Payment.IsNew = false;
  const std::string key = Payment.Key();
  Payment.StoredChecks.clear();
  TCTable& checks = Table(def.CheckTable);
  checks.SetIndexName(def.CheckIndex);
  if (checks.FindTextKey(key)) {
    for (; !checks.Eof() && checks.FieldByName(def.HeaderKey)->AsString() == key; checks.Next()) {
      Payment.StoredChecks.emplace_back();
      upReadTableRow(checks, Payment.StoredChecks.back());
    }
  }
  Payment.Checks = Payment.StoredChecks;
}

TPaymentStore::TWritePlan TPaymentStore::Plan(const TOpenPayment& Payment) const {
  const TPaymentSideDef& def = Payment.Def();
  TWritePlan plan;
  plan.Header = Payment.Header;
  TDocRow& h = plan.Header;
  const TDocRow* stored = Payment.IsNew ? nullptr : &Payment.StoredHeader;
  // A credit memo application moves no money: it is never posted.
  if (Payment.Application.Policy().Variant != TPaymentVariant::CreditApplication) {
    h.Set("POST_FLAG", ufPaymentPostFlag(stored, h, def.PostingFields, h.Date("PAID_DATE"),
                                         ProgramSettings().gGLCutOffDate));
  }
  plan.HeaderChanges = ChangedFields(h, Payment.StoredHeader);

  // A document with an application has its line, refilled from the header
  // and the document; one left with nothing loses its line.
  std::unordered_map<std::string_view, const TStoredLine*> storedLineOf;
  storedLineOf.reserve(Payment.StoredLines.size());
  for (const TStoredLine& line : Payment.StoredLines) storedLineOf.emplace(line.Key, &line);
  const TLineMaker maker(def, h, std::floor(Date()), T(def.PaymentLineKind), T(def.AdjustmentLineKind));
  TMadeLine made;
  for (const TApplyRow& row : Payment.Application.Rows()) {
    if (row.BalanceBefore - row.Applied - row.Discount != row.StoredBalance) plan.Moved.push_back(&row);
    if (TrimmedView(row.LineId).empty()) continue;
    auto found = storedLineOf.find(row.LineId);
    const TStoredLine* old = found == storedLineOf.end() ? nullptr : found->second;
    if (row.Applied == Currency(0) && row.Discount == Currency(0)) {
      if (old) plan.Deleted.push_back(row.LineId);
      continue;
    }
    maker.Fill(row, made);
    if (!old || !SameLine(made, *old)) {
      plan.Lines.push_back({static_cast<std::size_t>(&row - Payment.Application.Rows().data()), old});
    }
  }

  // Checks: each takes the header's party and is dated when it changed; a
  // stored check the payment no longer has is deleted.
  std::map<std::string, const TDocRow*> storedCheckOf;
  for (const TDocRow& check : Payment.StoredChecks) storedCheckOf.emplace(check.Text("BAT_ID"), &check);
  for (const TDocRow& current : Payment.Checks) {
    TDocRow check = current;
    check.Set(def.HeaderKey, h.Text(def.HeaderKey));
    check.Set(def.PartyKey, h.Text(def.PartyKey));
    check.Set(def.PartyName, h.Text(def.PartyName));
    auto found = storedCheckOf.find(check.Text("BAT_ID"));
    const TDocRow* old = found == storedCheckOf.end() ? nullptr : found->second;
    if (old) storedCheckOf.erase(found);
    std::vector<std::string> changes = ChangedFields(check, old ? *old : TDocRow{});
    if (changes.empty()) continue;
    check.Set("LAST_UPDATE", Variant::FromDate(std::floor(Date())));
    changes = ChangedFields(check, old ? *old : TDocRow{});
    plan.Checks.push_back({std::move(check), std::move(changes), old != nullptr});
  }
  for (const auto& [key, old] : storedCheckOf) plan.DeletedChecks.push_back(key);

  // The party's balance moves by what this save changes: a payment or a
  // discount lowers what the party owes (or is owed).
  const Currency oldPaid = Payment.StoredHeader.Money("PAID_AMT");
  const Currency oldAdj = Payment.StoredHeader.Money("ADJ_AMT");
  plan.PartyDelta = -(h.Money("ADJ_AMT") - oldAdj);
  if (PaidMovesPartyBalance(Payment.Application.Policy().Variant)) plan.PartyDelta -= h.Money("PAID_AMT") - oldPaid;
  return plan;
}

namespace {

// The header as saved and the new lines' keys, put into the open payment for
// its write; unless kept, the payment gets its own header back and the rows
// lose the keys, so a failed save leaves the payment as it was.
class TPendingSave {
 public:
  TPendingSave(TOpenPayment& Payment, TDocRow Header) : payment_(Payment), other_(std::move(Header)) {
    std::swap(payment_.Header, other_);
  }
  ~TPendingSave() {
    if (kept_) return;
    std::swap(payment_.Header, other_);
    for (std::size_t row : keyed_) payment_.Application.Rows()[row].LineId.clear();
  }
  TPendingSave(const TPendingSave&) = delete;
  TPendingSave& operator=(const TPendingSave&) = delete;

  void GiveKey(std::size_t Row, std::string Key) {
    payment_.Application.Rows()[Row].LineId = std::move(Key);
    keyed_.push_back(Row);
  }
  void Keep() { kept_ = true; }

 private:
  TOpenPayment& payment_;
  TDocRow other_;
  std::vector<std::size_t> keyed_;
  bool kept_ = false;
};

}  // namespace

TStoreResult TPaymentStore::Save(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  if (TStoreResult refused = CheckSave(Payment.Application.Policy().RightsName, Payment.IsNew,
                                       Payment.Header.Date("PAID_DATE"));
      !refused) {
    return refused;
  }
  TDocRow header = Payment.Header;
  upUpdateHeaderTotals(Payment.Application, header, false, env_.Translate);
  // The pay type follows the amounts on receipts in country 14 and on
  // vendor payments in the Taiwanese language.
  const bool derived = Payment.Side == TPaymentSide::Receivable ? ProgramSettings().gCountry == 14
                                                                : ProgramSettings().gLanguage == Taiwanese;
  header.Set("PAID_TYPE", ufGetPaidType(header, derived, env_.Translate));
  try {
    CloseAll();
    TPendingSave pending(Payment, std::move(header));
    if (!Payment.IsNew) {
      // Nothing changed: nothing is written, not even an audit row.
      const TWritePlan plan = Plan(Payment);
      if (plan.HeaderChanges.empty() && plan.Lines.empty() && plan.Deleted.empty() && plan.Moved.empty() &&
          plan.Checks.empty() && plan.DeletedChecks.empty() && plan.PartyDelta == Currency(0)) {
        Payment.Application.SetModified(false);
        return TStoreResult{};
      }
    }
    const bool drawPaidNo =
        Payment.IsNew && def.Side == TPaymentSide::Receivable && ufTrimStr(Payment.Header.Text("PAID_NO")).empty();
    std::vector<std::size_t> newLines;
    for (std::size_t i = 0; i < Payment.Application.Rows().size(); ++i) {
      const TApplyRow& row = Payment.Application.Rows()[i];
      const bool applied = row.Applied != Currency(0) || row.Discount != Currency(0);
      if (applied && ufTrimStr(row.LineId).empty()) newLines.push_back(i);
    }
    // The receipt number, the new lines' keys and the audit row's id in one
    // counter write, however many lines.
    std::vector<TCounterDraw> draws{{"LOG_ID", 1}};
    if (!newLines.empty()) draws.push_back({def.LineCounter, static_cast<int>(newLines.size())});
    if (drawPaidNo) draws.push_back({"PAID_NO", 1});
    std::vector<std::vector<std::string>> drawn = ufGetNextNosTogether(Table("ID.DB", true), draws);
    Table("ID.DB", true).Close();
    const std::string logId = drawn[0].front();
    if (!newLines.empty()) {
      for (std::size_t i = 0; i < newLines.size(); ++i) pending.GiveKey(newLines[i], std::move(drawn[1][i]));
    }
    if (drawPaidNo) Payment.Header.Set("PAID_NO", drawn.back().front());
    TWritePlan plan = Plan(Payment);
    std::vector<TStoredLine> written;
    InTransaction([&] { Write(Payment, plan, logId, written); });
    pending.Keep();
    TakeWritten(Payment, plan, std::move(written));
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  return {};
}

void TPaymentStore::TakeWritten(TOpenPayment& Payment, const TWritePlan& Plan, std::vector<TStoredLine> Written) {
  const TPaymentSideDef& def = Payment.Def();
  // The lines as written, in key order: the kept ones as they were (the
  // first of a key), less the deleted ones, and the written ones (the last
  // of a key), which replace a kept line of their key.
  std::vector<TStoredLine>& stored = Payment.StoredLines;
  SortLinesByKey(stored, TKeptOfAKey::First);
  SortLinesByKey(Written, TKeptOfAKey::Last);
  std::vector<std::string_view> deleted(Plan.Deleted.begin(), Plan.Deleted.end());
  std::sort(deleted.begin(), deleted.end());
  std::vector<TStoredLine> lines;
  lines.reserve(stored.size() + Written.size());
  auto written = Written.begin();
  for (TStoredLine& line : stored) {
    while (written != Written.end() && written->Key < line.Key) lines.push_back(std::move(*written++));
    if (written != Written.end() && written->Key == line.Key) continue;
    if (std::binary_search(deleted.begin(), deleted.end(), std::string_view(line.Key))) continue;
    lines.push_back(std::move(line));
  }
  for (; written != Written.end(); ++written) lines.push_back(std::move(*written));
  stored = std::move(lines);

  // Each document now holds its balance after this payment; one left
  // without a line is shown only when the variant offers it.
  const TPaymentVariant variant = Payment.Application.Policy().Variant;
  TPaymentApplication application(Payment.Application.Policy());
  application.SetTranslate(env_.Translate);
  for (TApplyRow& row : Payment.Application.Rows()) {
    row.StoredBalance = row.BalanceBefore - row.Applied - row.Discount;
    if (row.Applied == Currency(0) && row.Discount == Currency(0)) row.LineId.clear();
    if (row.LineId.empty() && !DocumentOffered(variant, row.Document, row.BalanceBefore)) continue;
    application.Rows().push_back(std::move(row));
  }
  Payment.Application = std::move(application);

  // The header and checks as stored now: the table's own values, which the
  // next save compares with what it finds.
  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  if (!headers.FindTextKey(Payment.Key())) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
  ReadStoredHeader(Payment);
  SettleApplication(Payment);
}

void TPaymentStore::Write(const TOpenPayment& Payment, const TWritePlan& Plan, const std::string& LogId,
                          std::vector<TStoredLine>& Written) {
  const TPaymentSideDef& def = Payment.Def();
  const TDocRow& h = Plan.Header;
  const std::string key = Payment.Key();
  const std::string reopen = T(kReopenMessage);
  const std::string changedPayment = T("This payment was changed by another user.") + "\r" + reopen;

  // The header as stored now must be the one loaded.
  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  const bool exists = headers.FindTextKey(key);
  if (!Payment.IsNew) {
    if (!exists) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
    TDocRow stored;
    upReadTableRow(headers, stored);
    if (!ChangedFields(Payment.StoredHeader, stored).empty()) throw EStoreRefusal(Changed(changedPayment));
    if (ufInClosedPeriod(stored.Date("PAID_DATE"))) {
      throw EStoreRefusal(ClosedPeriodRefusal("You cannot change this record."));
    }
  } else if (exists) {
    throw EStoreRefusal(Changed(changedPayment));
  }

  // Every document this save moves must still hold the balance it had when
  // the payment was loaded, or the applications were made against another
  // user's figures.
  TCTable& documents = Table(def.DocumentTable);
  documents.SetIndexName("");
  auto documentChanged = [&](const TApplyRow& Row) {
    return EStoreRefusal(Changed(T("Document") + " " + ufTrimStr(Row.Number) + " " +
                                 T("was changed by another user.") + "\r" + reopen));
  };
  // Document balances first, each under its record lock and checked there:
  // a refusal rolls the whole save back before anything else was written.
  TField* balanceField = documents.FieldByName("BALANCE");
  TField* oldBalanceField = documents.FieldByName("OLD_BAL");
  auto balanceNow = [&] { return balanceField->IsNull() ? Currency() : balanceField->AsCurrency(); };
  for (const TApplyRow* row : Plan.Moved) {
    if (!documents.FindTextKey(row->Id)) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
    if (balanceNow() != row->StoredBalance) throw documentChanged(*row);
    documents.Edit();
    if (balanceNow() != row->StoredBalance) {
      documents.Cancel();
      throw documentChanged(*row);
    }
    const Currency balance = row->BalanceBefore - row->Applied - row->Discount;
    balanceField->SetAsCurrency(balance);
    oldBalanceField->SetAsCurrency(balance);
    BeforeWrite(def.DocumentTable);
    documents.Post();
  }

  if (Payment.IsNew) {
    headers.Append();
  } else if (!Plan.HeaderChanges.empty()) {
    headers.Edit();
  }
  if (Payment.IsNew || !Plan.HeaderChanges.empty()) {
    WriteFields(headers, h, Plan.HeaderChanges);
    BeforeWrite(def.HeaderTable);
    headers.Post();
  }

  // A customer check passed on to the vendor is taken with the payment.
  if (def.Side == TPaymentSide::Payable) {
    upMoveTransferCheck(Table("ARBATCH.DB"), Payment.StoredHeader.Text("BAT_ID"), h.Text("BAT_ID"),
                        [this] { BeforeWrite("ARBATCH.DB"); }, env_.Translate);
  }

  TCTable& lines = Table(def.LineTable);
  lines.SetIndexName("");
  for (const std::string& lineId : Plan.Deleted) {
    if (!lines.FindTextKey(lineId)) continue;
    BeforeWrite(def.LineTable);
    lines.Delete();
  }
  // Each planned line is made again from its row and gets the fields whose
  // text differs from the stored line's (a new line: every field not blank).
  const std::vector<std::string> lineFieldNames = LineFields(def);
  std::vector<TField*> lineFields;
  for (const std::string& name : lineFieldNames) lineFields.push_back(lines.FindField(name));
  // Amounts into number fields and dates into date fields are set straight:
  // those fields' sets of a value are what their sets of its variant do.
  enum class TDirectSet : std::uint8_t { None, Money, Date };
  std::vector<TDirectSet> directSets;
  for (const TField* field : lineFields) {
    if (dynamic_cast<const TFloatField*>(field) != nullptr || dynamic_cast<const TBCDField*>(field) != nullptr) {
      directSets.push_back(TDirectSet::Money);
    } else if (dynamic_cast<const TDateTimeField*>(field) != nullptr) {
      directSets.push_back(TDirectSet::Date);
    } else {
      directSets.push_back(TDirectSet::None);
    }
  }
  TField* userField = lines.FindField("USER_ID");
  const TLineMaker maker(def, h, std::floor(Date()), T(def.PaymentLineKind), T(def.AdjustmentLineKind));
  TMadeLine made;
  Written.clear();
  Written.reserve(Plan.Lines.size());
  for (const TPlannedLine& planned : Plan.Lines) {
    const TApplyRow& row = Payment.Application.Rows()[planned.Row];
    maker.Fill(row, made);
    Written.push_back(StoredLineOf(made));
    const TStoredLine* stored = planned.Stored;
    if (stored && lines.FindKey({VariantOf(made.Values[kLineKey])})) {
      lines.Edit();
    } else {
      lines.Append();
    }
    if (!stored && userField != nullptr) userField->SetAsString(UserId());
    for (std::size_t i = 0; i < made.Values.size(); ++i) {
      if (lineFields[i] == nullptr) continue;
      const TMadeValue& value = made.Values[i];
      if (stored ? SameValue(value, *stored, stored->Values.at(i)) : BlankMade(value)) continue;
      if (value.Kind == TMadeValue::TKind::Text && lineFields[i]->DataType() == ftString) {
        // What a text variant would set, without making one.
        lineFields[i]->SetAsString(value.Text);
        continue;
      }
      if (value.Kind == TMadeValue::TKind::Money && directSets[i] == TDirectSet::Money) {
        lineFields[i]->SetAsCurrency(value.Money);
        continue;
      }
      if (value.Kind == TMadeValue::TKind::Date && directSets[i] == TDirectSet::Date) {
        lineFields[i]->SetAsDateTime(value.Date);
        continue;
      }
      const Variant written = VariantOf(value);
      if (written.IsNull() || written.IsEmpty()) {
        lineFields[i]->Clear();
      } else {
        lineFields[i]->SetAsVariant(written);
      }
    }
    BeforeWrite(def.LineTable);
    lines.Post();
  }

  TCTable& checks = Table(def.CheckTable);
  checks.SetIndexName("");
  for (const std::string& checkId : Plan.DeletedChecks) {
    if (!checks.FindTextKey(checkId)) continue;
    BeforeWrite(def.CheckTable);
    checks.Delete();
  }
  for (const TPlannedCheck& planned : Plan.Checks) {
    if (planned.Stored && checks.FindTextKey(planned.Check.Text("BAT_ID"))) {
      checks.Edit();
    } else {
      checks.Append();
    }
    WriteFields(checks, planned.Check, planned.Changes);
    BeforeWrite(def.CheckTable);
    checks.Post();
  }

  WriteBesides(Payment, false);
  MovePartyBalance(def.PartyTable, h.Text(def.PartyKey), Plan.PartyDelta);
  const std::string number = def.Side == TPaymentSide::Receivable ? h.Text("PAID_NO") : key;
  WriteAudit({def.Side == TPaymentSide::Receivable ? "Receipts" : "Payment", Payment.IsNew ? "Add" : "Edit",
              def.HeaderTable, key, number, ufLeftStr(h.Text(def.PartyName), 30) + ", " + ToString(h.Money("PAID_AMT"))},
             LogId);
}

TStoreResult TPaymentStore::Delete(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  const TApplicationPolicy& policy = Payment.Application.Policy();
  if (!ufHasDeleteRight(policy.RightsName)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  if (Payment.IsNew) return {TStoreRefusal::NotFound, T("No delete allowed during adding mode...")};
  const std::string key = Payment.Key();
  try {
    CloseAll();
    const std::string logId = NextId("LOG_ID");
    Table("ID.DB", true).Close();
    InTransaction([&] {
      TCTable& headers = Table(def.HeaderTable);
      headers.SetIndexName("");
      if (!headers.FindTextKey(key)) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
      TDocRow stored;
      upReadTableRow(headers, stored);
      if (ufInClosedPeriod(stored.Date("PAID_DATE"))) {
        throw EStoreRefusal(ClosedPeriodRefusal("You cannot delete this record."));
      }
      const std::string journal = ufTrimStr(stored.Text("JOURHD_ID"));
      const std::string journalNo = ufTrimStr(stored.Text("JOUR_NO"));
      if (!journal.empty() && !journalNo.empty()) upLogDeletion(journal, journalNo, UserId(), "", "", "", "", "");

      // The documents get back what the lines took from them.
      std::vector<TStoredLine> storedLines;
      ReadStoredLines(def, key, storedLines);
      TCTable& documents = Table(def.DocumentTable);
      documents.SetIndexName("");
      TCTable& lines = Table(def.LineTable);
      lines.SetIndexName("");
      for (const TStoredLine& line : storedLines) {
        const Currency back = line.Applied + line.Discount;
        if (back != Currency(0) && documents.FindTextKey(line.Document)) {
          documents.Edit();
          const Currency balance = ufRowMoney(documents, "BALANCE") + back;
          documents.FieldByName("BALANCE")->SetAsCurrency(balance);
          documents.FieldByName("OLD_BAL")->SetAsCurrency(balance);
          BeforeWrite(def.DocumentTable);
          documents.Post();
        }
        if (lines.FindTextKey(line.Key)) {
          BeforeWrite(def.LineTable);
          lines.Delete();
        }
      }
      WriteBesides(Payment, true);
      if (stored.Money("CHECK_AMT") > Currency(0)) {
        TCTable& checks = Table(def.CheckTable);
        checks.SetIndexName(def.CheckIndex);
        while (checks.FindTextKey(key) && checks.FieldByName(def.HeaderKey)->AsString() == key) {
          BeforeWrite(def.CheckTable);
          checks.Delete();
        }
      }
      // A customer check paid over to the vendor is released.
      const std::string batId = def.Side == TPaymentSide::Payable ? ufTrimStr(stored.Text("BAT_ID")) : std::string();
      if (!batId.empty()) {
        TCTable& customerChecks = Table("ARBATCH.DB");
        customerChecks.SetIndexName("");
        if (customerChecks.FindTextKey(batId)) {
          customerChecks.Edit();
          customerChecks.FieldByName("POST_FLAG")->SetAsString("1");
          BeforeWrite("ARBATCH.DB");
          customerChecks.Post();
        }
      }
      Currency back = stored.Money("ADJ_AMT");
      if (PaidMovesPartyBalance(policy.Variant)) back += stored.Money("PAID_AMT");
      MovePartyBalance(def.PartyTable, stored.Text(def.PartyKey), back);
      WriteAudit({def.Side == TPaymentSide::Receivable ? "Receipts" : "Payment", "Delete", def.HeaderTable, key,
                  def.Side == TPaymentSide::Receivable ? stored.Text("PAID_NO") : key,
                  ufLeftStr(stored.Text(def.PartyName), 30) + ", " + ToString(stored.Money("PAID_AMT"))},
                 logId);
      if (!headers.FindTextKey(key)) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
      BeforeWrite(def.HeaderTable);
      headers.Delete();
    });
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  Payment = TOpenPayment{};
  return {};
}

TStoreResult TPaymentStore::NewCheck(const TOpenPayment& Payment, TDocRow& Check) {
  return Guarded([&] {
    const TPaymentSideDef& def = Payment.Def();
    const TDocRow& h = Payment.Header;
    TDocRow row;
    row.Set("BAT_ID", NextId("BAT_ID"));
    row.Set("USER_ID", UserId());
    row.Set("CHECK_NO", "");
    row.Set("CHECK_TYPE", T("Check"));
    row.Set("BANK_NAME", T("Taiwan Bank"));
    row.Set("STATUS", T(def.Side == TPaymentSide::Receivable ? "Received" : "Issued"));
    row.Set("CLEAR", false);
    row.Set("CHECK_DATE", h.Get("PAID_DATE"));
    row.Set("CASH_DATE", h.Get("PAID_DATE"));
    row.Set("TRAN_DATE", Variant::FromDate(std::floor(Date())));
    row.Set("TRAN_TYPE", "C");
    row.Set("CHECK_AMT", Currency(0));
    row.Set(def.HeaderKey, h.Text(def.HeaderKey));
    row.Set(def.PartyKey, h.Text(def.PartyKey));
    row.Set(def.PartyName, h.Text(def.PartyName));
    Check = std::move(row);
    return TStoreResult{};
  });
}

std::vector<std::string> TPaymentStore::PaymentKeys(TPaymentSide Side, const std::vector<std::string>& Kinds) {
  const TPaymentSideDef& def = ufPaymentSide(Side);
  CloseAll();
  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  std::vector<std::string> keys;
  for (headers.First(); !headers.Eof(); headers.Next()) {
    const std::string kind = ufTrimStr(ufRowText(headers, "BAT"));
    if (std::find(Kinds.begin(), Kinds.end(), kind) == Kinds.end()) continue;
    keys.push_back(ufRowText(headers, def.HeaderKey));
  }
  return keys;
}

std::vector<TDocRow> TPaymentStore::TableRows(const char* TableName) {
  CloseAll();
  TCTable& table = Table(TableName);
  table.SetIndexName("");
  std::vector<TDocRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    rows.emplace_back();
    upReadTableRow(table, rows.back());
  }
  return rows;
}

bool TPaymentStore::FindRow(const char* TableName, const char* Field, const std::string& Value, TDocRow& Row) {
  for (TDocRow& row : TableRows(TableName)) {
    if (ufTrimStr(row.Text(Field)) != ufTrimStr(Value)) continue;
    Row = std::move(row);
    return true;
  }
  return false;
}

std::string TPaymentStore::ufFindOpenPayment(TPaymentSide Side, const std::string& PartyId,
                                             const std::vector<std::string>& Kinds) {
  const TPaymentSideDef& def = ufPaymentSide(Side);
  TCTable& headers = Table(std::string(def.HeaderTable) + "|open");
  headers.SetIndexName(def.PartyIndex);
  std::string found;
  if (!headers.FindTextKey(PartyId)) return found;
  for (; !headers.Eof() && headers.FieldByName(def.PartyKey)->AsString() == PartyId; headers.Next()) {
    const std::string kind = ufTrimStr(ufRowText(headers, "BAT"));
    if (std::find(Kinds.begin(), Kinds.end(), kind) == Kinds.end()) continue;
    if (ufRowMoney(headers, "BALANCE") == Currency(0)) continue;
    const std::string id = ufRowText(headers, def.HeaderKey);
    if (found.empty() || id < found) found = id;
  }
  return found;
}

std::vector<std::string> TPaymentStore::InvariantFaults(TPaymentSide Side) {
  CloseAll();
  return ufAllPaymentInvariantFaults(Side, [this](std::string_view Name) -> TCTable& { return Table(Name); });
}

}  // namespace norvik
