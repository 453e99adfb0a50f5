#pragma once

// What the sales and purchase documents share in showing their rows to the
// document form: header and line values as the form's text, typed numbers,
// the kind's stored documents in number order, browsing among them, and the
// names the party combo offers.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/document_row.h"
#include "documents/document_store.h"
#include "documents/line_source.h"
#include "documents/trans_document.h"

namespace norvik {

// A header value as the form shows it: the date in the date format, money
// and rates fixed to their decimals.
std::string ufHeaderRowText(const TDocRow& Header, std::string_view Field, std::string_view DateField);
// A line value as the grid shows it; the description up to its first line
// break.
std::string ufLineRowText(const TDocRow& Line, std::string_view Field);
// A typed number: empty is none; anything else must read whole.
bool ufParseTypedNumber(const std::string& Text, std::optional<double>& Value);
// A document date typed into the header, read in the program's date format:
// the refusal ("Invalid date." for a text that is no date, "The date is out of
// range." for one on or before 12/31/1899, before any day the books hold), or
// empty with Date set.
std::string ufParseHeaderDate(const std::string& Text, TDateTime& Date,
                              const std::function<std::string(const std::string&)>& Translate);
// The caption a user reads for a stored transaction type ("CREDITMEMO" ->
// "Credit Memo"); a type without one shows as stored.
std::string ufTranTypeCaption(std::string_view TranType);
// Whether Field is one of Names (any case).
bool ufFieldIsOneOf(std::string_view Field, std::initializer_list<const char*> Names);

// A number typed into a line's numeric field (QTY, UNIT_PRICE, DISC_PCT,
// ...): read, checked (a discount of 0 to 100, a price not below 0) and put
// into the line; a quantity typed on a line not taken over from another
// document is also its ordered quantity. Returns the refusal (empty: taken).
std::string ufSetLineNumber(TDocRow& Line, std::string_view Field, const std::string& Text,
                            const TTotalsSettings& Totals, const TTotalsTranslator& Translate);
// A header money field (DISC_AMT, CHAR_AMT) or rate (TAX_RATE, ...) typed;
// returns the refusal.
std::string ufSetHeaderNumber(TDocRow& Header, std::string_view Field, const std::string& Text,
                              const TTotalsTranslator& Translate);

// Whether a stocked line lacks its warehouse (multiple warehouses on).
bool ufLineWithoutWarehouse(const std::vector<TDocRow>& Lines);
// The warehouse rows of a line's item, (WH_NO, on hand), read afresh.
std::vector<std::pair<std::string, double>> ufLineOnHand(TTableLineSource& Source, const std::vector<TDocRow>& Lines,
                                                         std::size_t Line);
// The rows a line grid drop-down offers, read afresh.
std::vector<std::vector<std::string>> ufGridListRows(TTableLineSource& Source, const TGridLookup& Lookup);
// The key of the stored document whose number is Number (any case,
// trimmed); empty when there is none.
std::string ufKeyOfNumber(const std::vector<std::pair<std::string, std::string>>& Keys, const std::string& Number);

// The stored documents of one kind: (number, key) in number order.
// Browsable: which stored headers (the table's current row) are listed; all
// of the kind when unset.
std::vector<std::pair<std::string, std::string>> ufStoredDocumentKeys(
    const TDocumentStoreEnv& Env, const TDocTables& Def, const std::function<bool(TCTable& Headers)>& Browsable = {});
// The index of the document a move goes to among Keys from the one whose
// key is Current (empty: none shown); -1 when there is none that way. AtEnd:
// no further one in that direction; AtOtherEnd: none the other way.
std::ptrdiff_t ufMoveIndex(const std::vector<std::pair<std::string, std::string>>& Keys, const std::string& Current,
                           TTransMove Move, bool& AtEnd, bool& AtOtherEnd);
// The trimmed values of Field of a company table in Index order.
std::vector<std::string> ufTableNames(const TDocumentStoreEnv& Env, const char* Table, const char* Index,
                                      const char* Field);

}  // namespace norvik
