/*
 * Puts typed text into the form in which sales documents store it and passes whatever needs no
 * special rule on to TSalesTransDocument. The overrides of TOrderTransDocument look at
 * Document().Kind first, so one class serves several kinds, and take their arithmetic from
 * order_rules. upRunImport prepares a take-over: field names read through TOrderTables, new lines
 * from a TSalesStore, item validation through the document's own line entry, all handed to the
 * Import callback in one TImportEnv.
 */
#include "documents/order_document.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"

namespace norvik {

namespace {

// A typed number: empty is none; false when the text is not a number.
bool ParseTyped(const std::string& Text, std::optional<double>& Value) {
  const std::string text = ufTrimStr(Text);
  Value.reset();
  if (text.empty()) return true;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "12x" stops at the x and is refused, with Value left empty.
  if (end == nullptr || *end != '\0') return false;
  Value = v;
  return true;
}

std::string FixedText(double Value, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(Decimals, 0, 8), Value);
  return buffer;
}

// Credit memos and returns of lending are left out, so their order quantities take the base entry
// path and Save fills in no zeros for them.
bool OrderKind(TSalesKind Kind) {
  return Kind == TSalesKind::SalesOrder || Kind == TSalesKind::Quotation || Kind == TSalesKind::Lending;
}

}  // namespace

// ---- Tables of the selection lists -------------------------------------------------------------

TOrderTables::TOrderTables(std::function<void(TCTable&)> Bind)
    : bind_(std::move(Bind)), owner_(std::make_unique<TComponent>(nullptr)) {}

TOrderTables::~TOrderTables() {
  try {
    // Runs while owner_ still exists, so the raw pointers in tables_ are valid here.
    Close();
  } catch (...) {
    // A destructor reports nothing.
  }
}

// Names are compared exactly, case included. Repeated calls return the same table object, so its
// cursor and index are shared by everyone who asked for that name.
TCTable& TOrderTables::Table(std::string_view Name) {
  for (auto& [name, table] : tables_) {
    if (name == Name) {
      if (!table->Active()) table->Open();
      return *table;
    }
  }
  auto* table = new TCTable(owner_.get());
  if (bind_) {
    bind_(*table);
  } else {
    table->SetDatabaseName("Norvikdbase");
  }
  table->SetTableName(std::string(Name));
  // Listed before it is opened: if Open throws, the next call finds this entry and tries again
  // instead of creating a second table.
  tables_.emplace_back(std::string(Name), table);
  table->Open();
  return *table;
}

// The entries stay in tables_, so references handed out earlier remain valid and the next Table()
// call reopens the same object.
void TOrderTables::Close() {
  for (auto& [name, table] : tables_) table->Close();
}

void upRunImport(TSalesTransDocument& Doc, const std::function<std::string(const std::string&)>& Translate,
                 const std::function<void(TSalesDocument& Target, const TImportEnv& Env)>& Import,
                 std::function<void(TCTable&)> Bind) {
  TSalesDocument& target = Doc.Document();
  TOrderTables tables(Bind);
  TImportEnv env;
  env.HeaderFields = ufTableFieldNames(tables.Table(target.Def().HeaderTable));
  env.LineFields = ufTableFieldNames(tables.Table(target.Def().LineTable));
  // The two name sets are copies, so the tables need not stay open during the import.
  tables.Close();
  TSalesStoreEnv storeEnv;
  storeEnv.Translate = Translate;
  // An unset Bind must not be wrapped: the lambda would count as set and throw once called.
  if (Bind) storeEnv.Bind = [Bind](TCTable& Table, bool) { Bind(Table); };
  TSalesStore store(storeEnv);
  // Holds the local store by reference, so Import must not keep Env beyond its own call. A refusal
  // becomes an exception, because the callback can only return an index.
  env.NewLine = [&store](TSalesDocument& Target) {
    TSalesRow* line = nullptr;
    const TStoreResult made = store.NewLine(Target, line);
    if (!made) throw std::runtime_error(made.Message);
    return Target.Lines.size() - 1;
  };
  env.ValidatePart = [&Doc](TSalesDocument& Target, std::size_t Line, const std::string& PartNo) {
    Doc.LineEntry().ValidatePartNo(Target, Line, PartNo);
  };
  env.Translate = Translate;
  Import(target, env);
}

// ---- The document ---------------------------------------------------------------------------------

TOrderTransDocument::TOrderTransDocument(TSalesKind Kind, TSalesStoreEnv Env)
    : TSalesTransDocument(Kind, Env), env_(std::move(Env)) {}

std::string TOrderTransDocument::Tr(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

std::string TOrderTransDocument::New() {
  // An empty string means success, as in SetHeaderText.
  const std::string refusal = TSalesTransDocument::New();
  // A quotation records when it was made, to the time of day.
  if (refusal.empty() && Document().Kind == TSalesKind::Quotation) {
    Document().Header.Set("TRAN_DATE", Variant::FromDate(Now()));
  }
  return refusal;
}

std::string TOrderTransDocument::Save() {
  // Done before the base save, so that it sees zeros instead of nulls.
  if (OrderKind(Document().Kind)) upOrderLineDefaults(Document());
  return TSalesTransDocument::Save();
}

std::string TOrderTransDocument::LineText(std::size_t Line, std::string_view Field) const {
  const TSalesDocument& doc = const_cast<TOrderTransDocument*>(this)->Document();
  if (Line < doc.Lines.size() && (ufIsOrderQtyField(Field) || SameText(Field, "QTY_RESV"))) {
    const Variant value = doc.Lines[Line].Get(Field);
    if (value.IsNull() || value.IsEmpty()) return {};
    const double qty = value.AsFloat();
    // An order quantity of 0 shows as an empty cell.
    if (qty == 0 && ufIsOrderQtyField(Field)) return {};
    // QTY_RESV is not one of the order quantity fields, so its 0 is shown: "0.00" with 2 decimals.
    return FixedText(qty, ProgramSettings().gDecimal);
  }
  return TSalesTransDocument::LineText(Line, Field);
}

TLineEditResult TOrderTransDocument::SetLineText(std::size_t Line, std::string_view Field,
                                                 const std::string& Text) {
  TSalesDocument& doc = Document();
  const int decimals = ProgramSettings().gDecimal;
  if (doc.Kind == TSalesKind::CreditMemo && SameText(Field, "QTY")) {
    std::optional<double> typed;
    if (!ParseTyped(Text, typed)) return {true, false, false, Tr("Invalid number.")};
    // With 2 decimals a typed 3 reaches the base method as "-3.00"; an emptied cell reaches it as
    // empty text.
    const std::optional<double> qty = ufCreditMemoFigure(typed, decimals);
    return TSalesTransDocument::SetLineText(Line, Field, qty ? FixedText(*qty, decimals) : std::string());
  }
  if (OrderKind(doc.Kind) && (ufIsOrderQtyField(Field) || SameText(Field, "QTY_RESV"))) {
    // This branch does not call the base method, so it checks the line range and the read-only
    // state itself, and answers with no message.
    if (Line >= doc.Lines.size() || ReadOnly()) return {true, false, false, {}};
    std::optional<double> typed;
    if (!ParseTyped(Text, typed)) return {true, false, false, Tr("Invalid number.")};
    // Stored as the quantity mask shows it: rounded to the quantity decimals.
    doc.Lines[Line].Set(Field, typed ? Variant(ufRoundDecimals(*typed, decimals)) : Variant::Null());
    return {};
  }
  return TSalesTransDocument::SetLineText(Line, Field, Text);
}

std::string TOrderTransDocument::SetHeaderText(std::string_view Field, const std::string& Text) {
  TSalesDocument& doc = Document();
  if (doc.Kind == TSalesKind::CreditMemo && (SameText(Field, "DISC_AMT") || SameText(Field, "CHAR_AMT"))) {
    if (ReadOnly()) return {};
    std::optional<double> typed;
    if (!ParseTyped(Text, typed)) return Tr("Invalid number.");
    // Amounts use gDecimalUP, whereas the quantities above use gDecimal. With 2 decimals a typed
    // 12.5 becomes "-12.50".
    const int decimals = ProgramSettings().gDecimalUP;
    const std::optional<double> amount = ufCreditMemoFigure(typed, decimals);
    const std::string refusal =
        TSalesTransDocument::SetHeaderText(Field, amount ? FixedText(*amount, decimals) : std::string());
    // A cleared discount or charge stays empty.
    if (refusal.empty() && !amount) doc.Header.Set(Field, Variant::Null());
    return refusal;
  }
  return TSalesTransDocument::SetHeaderText(Field, Text);
}

}  // namespace norvik
