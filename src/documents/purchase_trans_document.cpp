/*
 * Holds one purchase document in memory for a form. Cell edits arrive as text, are checked and go
 * into doc_, and the totals are recomputed when an amount changes. Edits reach the tables when
 * Save hands doc_ and the extra writer to the store. savedQty_ keeps the line quantities as last
 * loaded or saved, because the quantity warning compares against them, so it is taken again after
 * a load, a save or a cancel. The commands return a failure message, empty on success.
 */
#include "documents/purchase_trans_document.h"

#include <algorithm>

#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "documents/trans_document_rows.h"
#include "platform/core/conversions.h"

namespace norvik {

// env_ copies Env before store_ moves from it, which holds only while env_ is declared ahead of
// store_. entry_ is given source_, declared before it, and a translator that captures this, so the
// object must keep its address.
TPurchaseTransDocument::TPurchaseTransDocument(TPurchaseKind Kind, TDocumentStoreEnv Env)
    : kind_(Kind),
      env_(Env),
      store_(std::move(Env)),
      entry_(source_, TPurchaseEntrySettings::FromProgram(Kind),
             [this](std::string_view English) { return T(std::string(English)); }) {
  doc_.Kind = Kind;
}

TPurchaseTransDocument::~TPurchaseTransDocument() = default;

std::string TPurchaseTransDocument::T(const std::string& English) const {
  // Without a translator the English text itself is the result.
  return env_.Translate ? env_.Translate(English) : English;
}

bool TPurchaseTransDocument::ReadOnly() const {
  // A new document stays editable whatever the rights or its date; a stored one needs both the
  // modify right and a date outside the closed period.
  if (doc_.IsNew) return false;
  return !ufHasModifyRight(doc_.Def().RightsName, TRightAdd::ModifyOnly) || ufInClosedPeriod(doc_.DocDate());
}

std::string TPurchaseTransDocument::FormName() const { return ufPurchaseKind(kind_).FormName; }
std::string TPurchaseTransDocument::Caption() const { return ufPurchaseKind(kind_).Caption; }
std::string TPurchaseTransDocument::NumberField() const { return ufPurchaseKind(kind_).NumberField; }
std::string TPurchaseTransDocument::DateField() const { return ufPurchaseKind(kind_).DateField; }

std::string TPurchaseTransDocument::HeaderText(std::string_view Field) const {
  return ufHeaderRowText(doc_.Header, Field, DateField());
}

// Returns the refusal to show. A read-only document ignores the edit and returns an empty string
// too, so an empty result does not prove that the field changed.
std::string TPurchaseTransDocument::SetHeaderText(std::string_view Field, const std::string& Text) {
  TDocRow& h = doc_.Header;
  if (ReadOnly()) return {};
  if (SameText(Field, "VEND_NAME")) {
    const TStoreResult result = store_.SelectVendor(doc_, ufTrimStr(Text));
    // SelectVendor clears the vendor fields when the name is not found, so the typed text is put
    // back afterwards; the failure itself is not reported.
    if (!result) h.Set("VEND_NAME", Text);
    return {};
  }
  if (SameText(Field, DateField())) {
    TDateTime date = 0;
    if (std::string refusal = ufParseHeaderDate(Text, date, [this](const std::string& English) { return T(English); });
        !refusal.empty()) {
      return refusal;
    }
    // Tested before the date is stored: a stored document given a closed date would turn read-only
    // at once through ReadOnly.
    if (ufInClosedPeriod(date)) return T("Transaction date must be after GL closing date.");
    upSetPurchaseDate(doc_, date);
    return {};
  }
  if (SameText(Field, "TERM")) {
    upSetPurchaseTerm(doc_, Text);
    return {};
  }
  if (ufFieldIsOneOf(Field, {"DISC_AMT", "CHAR_AMT", "TAX_RATE"})) {
    const std::string refusal =
        ufSetHeaderNumber(h, Field, Text, [this](std::string_view English) { return T(std::string(English)); });
    // A refused number skips the recalculation, so the totals stand as they were.
    if (refusal.empty()) upRecalcPurchaseDocument(doc_);
    return refusal;
  }
  if (SameText(Field, "TAX_INCL")) {
    // Text other than "True" switches it off, blank text included.
    h.Set("TAX_INCL", SameText(ufTrimStr(Text), "True"));
    upRecalcPurchaseDocument(doc_);
    return {};
  }
  h.Set(Field, Text);
  return {};
}

std::vector<std::string> TPurchaseTransDocument::PartyNames() {
  return ufTableNames(env_, "VENDOR.DB", "byVend_Name", "VEND_NAME");
}

std::string TPurchaseTransDocument::LineText(std::size_t Line, std::string_view Field) const {
  if (Line >= doc_.Lines.size()) return {};
  return ufLineRowText(doc_.Lines[Line], Field);
}

TLineEditResult TPurchaseTransDocument::SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) {
  TLineEditResult result;
  if (Line > doc_.Lines.size() || ReadOnly()) return {true, false, false, {}};
  // The index just past the last line appends: with 3 lines, index 3 makes a fourth and index 4 is
  // refused above. Blank text there is accepted without drawing a line key.
  if (Line == doc_.Lines.size()) {
    if (ufTrimStr(Text).empty()) return result;
    TDocRow* added = nullptr;
    const TStoreResult made = store_.NewLine(doc_, added);
    if (!made) return {true, false, false, made.Message};
  }
  // What receivings and returns took of an order line is theirs to move.
  if (ufFieldIsOneOf(Field, {"QTY_RECE", "QTY_INVO"})) return {true, false, false, {}};
  // Taken only after the append, since a growing vector may move its rows and invalidate earlier
  // references.
  TDocRow& line = doc_.Lines[Line];
  const TTotalsSettings totals = ufPurchaseTotalsSettings();
  if (SameText(Field, "PART_NO")) {
    const TPartNoResult part = entry_.ValidatePartNo(doc_, Line, Text);
    // An unknown item counts as refused as well, so a caller testing Refused alone catches both
    // outcomes.
    result.NotFound = part.Outcome == TPartNoOutcome::NotFound;
    result.Refused = result.NotFound || part.Outcome == TPartNoOutcome::Refused;
    result.Message = part.Message;
    return result;
  }
  if (ufFieldIsOneOf(Field, {"QTY", "UNIT_PRICE", "DISC_PCT", "QTY_ORDER", "QTY_CANCEL"})) {
    const std::string refusal =
        ufSetLineNumber(line, Field, Text, totals, [this](std::string_view English) { return T(std::string(English)); });
    if (!refusal.empty()) return {true, false, false, refusal};
    upRecalcPurchaseDocument(doc_);
    if (SameText(Field, "QTY")) {
      // The base is the line's stored quantity, or 0 for a line never saved: a line stored with 5
      // and retyped as 8 passes 5. The warning travels in Message with Refused unset, so the new
      // quantity stays.
      auto saved = savedQty_.find(line.Text(doc_.Def().LineKey));
      result.Message = entry_.QtyExitWarning(doc_, Line, saved == savedQty_.end() ? 0.0 : saved->second);
    }
    return result;
  }
  line.Set(Field, Text);
  // Runs after the field is set, so the entry finds the new warehouse in the line.
  if (SameText(Field, "WH_NO")) entry_.upWarehouseExit(doc_, Line);
  return result;
}

bool TPurchaseTransDocument::LineWithoutWarehouse() const { return ufLineWithoutWarehouse(doc_.Lines); }

void TPurchaseTransDocument::DeleteLine(std::size_t Line) {
  if (!ReadOnly()) upDeletePurchaseLine(doc_, Line);
}

std::vector<std::pair<std::string, double>> TPurchaseTransDocument::OnHand(std::size_t Line) {
  return ufLineOnHand(source_, doc_.Lines, Line);
}

std::vector<std::vector<std::string>> TPurchaseTransDocument::GridListRows(const TGridLookup& Lookup) {
  return ufGridListRows(source_, Lookup);
}

// Must run after doc_ is replaced, as it reads the lines as they stand. For a new document the map
// stays empty, which gives each line a base of 0.
void TPurchaseTransDocument::RememberSaved() {
  savedQty_.clear();
  if (doc_.IsNew) return;
  for (const TDocRow& line : doc_.Lines) savedQty_[line.Text(doc_.Def().LineKey)] = line.Number("QTY");
}

std::string TPurchaseTransDocument::New() {
  const TStoreResult result = store_.NewDocument(kind_, doc_);
  RememberSaved();
  return result ? std::string() : result.Message;
}

std::string TPurchaseTransDocument::Save() {
  const TStoreResult result = store_.Save(doc_, writer_);
  // Refreshed after a failed save too, whereas the base quantities move only on success, because a
  // rolled-back save leaves the stored quantities unchanged.
  source_.Refresh();
  if (result) RememberSaved();
  return result ? std::string() : result.Message;
}

std::string TPurchaseTransDocument::Cancel() {
  const TStoreResult result = store_.Cancel(doc_);
  RememberSaved();
  return result ? std::string() : result.Message;
}

std::string TPurchaseTransDocument::Delete() {
  const TStoreResult result = store_.Delete(doc_);
  if (!result) return result.Message;
  // Reached only once the store has deleted the document; a refused deletion leaves doc_ on
  // screen. The fresh document does not know its kind, so it is set again.
  doc_ = TPurchaseDocument{};
  doc_.Kind = kind_;
  RememberSaved();
  return {};
}

std::string TPurchaseTransDocument::ImportOrders(const std::vector<std::string>& OrderKeys, bool Borrowing) {
  const std::string prefix = T(Borrowing ? "Imported from Borrowing" : "Imported from Purchase Order");
  const TStoreResult result = store_.ImportOrders(doc_, OrderKeys, Borrowing, prefix);
  return result ? std::string() : result.Message;
}

std::vector<std::pair<std::string, std::string>> TPurchaseTransDocument::StoredKeys() {
  return ufStoredDocumentKeys(env_, ufPurchaseTables(ufPurchaseKind(kind_)));
}

bool TPurchaseTransDocument::Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) {
  const auto keys = StoredKeys();
  // A new document is not among the stored keys, so it passes an empty key as its position. A
  // negative index means there is nowhere to go, and doc_ is left untouched.
  const std::ptrdiff_t index = ufMoveIndex(keys, doc_.IsNew ? std::string() : doc_.Key(), Move, AtEnd, AtOtherEnd);
  if (index < 0) return false;
  if (!store_.Load(kind_, keys[index].second, doc_)) {
    // A failed load reports both ends as reached.
    AtEnd = AtOtherEnd = true;
    return false;
  }
  RememberSaved();
  return true;
}

bool TPurchaseTransDocument::LocateNumber(const std::string& Number) {
  const std::string key = ufKeyOfNumber(StoredKeys(), Number);
  // An unknown number returns before doc_ is touched, so the current document stays open.
  if (key.empty()) return false;
  const bool loaded = static_cast<bool>(store_.Load(kind_, key, doc_));
  RememberSaved();
  return loaded;
}

bool TPurchaseTransDocument::HasDocuments() { return !StoredKeys().empty(); }

}  // namespace norvik
