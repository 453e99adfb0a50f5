/*
 * Gives a sales or purchase document its government invoice number. Open has to succeed first: it
 * copies the header row into memory and remembers the number the document already holds, and
 * Assign refuses until then. Assign checks the entry, works out the number that follows, and only
 * then writes the period row and the document row in one transaction. NoRefusal chains the tests
 * for used, deleted and in range, with PeriodKey turning the date into the period row whose ranges
 * count. Tables are local to the calls that use them, so what lasts between calls is the
 * document's identity and the values held in the object.
 */
#include "documents/gov_invoice_assign.h"

#include <algorithm>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "documents/gov_invoice_numbers.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kGovDatabase = "Norvikdbase";
// The company list lives in the system folder's database.
constexpr const char* kGovSystemDatabase = "SysData";

void OpenGovTable(TCTable& Table, const char* Database, const std::string& Name, const char* Index = "") {
  Table.SetDatabaseName(Database);
  Table.SetTableName(Name);
  Table.SetIndexName(Index);
  Table.Open();
}

std::string GovText(TCTable& Table, const std::string& Field) {
  TField* field = Table.FindField(Field);
  // A column the table lacks reads as empty, so callers cannot tell it from a blank value.
  return field == nullptr ? "" : Trim(field->AsString());
}

// The numbers of a range of the period and kind, readable or not.
struct TGovRange {
  std::string Start, End;
};

std::vector<TGovRange> PeriodRanges(const std::string& PeriodKey, int Kind) {
  std::vector<TGovRange> found;
  // A date without a period row has no ranges, which callers see as a number outside the ranges.
  if (PeriodKey.empty()) return found;
  TCTable ranges(nullptr);
  OpenGovTable(ranges, kGovDatabase, "IRSDT.DB", "IRSHD_ID");
  // The range on the IRSHD_ID index limits the loop to one period's rows; the kind is then
  // filtered row by row, compared as text, so kind 2 matches "2".
  ranges.SetRange({Variant(PeriodKey)}, {Variant(PeriodKey)});
  for (ranges.First(); !ranges.Eof(); ranges.Next()) {
    if (GovText(ranges, "IRS_TYPE_ID") == std::to_string(Kind))
      found.push_back({GovText(ranges, "START_NUM"), GovText(ranges, "END_NUM")});
  }
  ranges.Close();
  return found;
}

// Letters upper-cased, then the number: the order numbers are handed out in.
std::pair<std::string, long long> GovOrder(const TIrsNumber& Number) { return {UpperCase(Number.Letters), Number.Value}; }

// A refusal found inside the transaction: rolls it back, then is reported.
class EGovRefused : public Exception {
 public:
  // The base class is initialised before the member, so Message is read before Refusal is moved
  // from.
  explicit EGovRefused(TGovRefusal Refusal) : Exception(Refusal.Message), refusal(std::move(Refusal)) {}
  TGovRefusal refusal;
};

}  // namespace

std::string ufGovKindName(int Kind) {
  // Kinds count from 1 and the array from 0, so kind 1 reads element 0; the test keeps the index
  // inside the array.
  return Kind >= 1 && Kind <= kIrsKinds ? kDefaultIrsTypes[static_cast<std::size_t>(Kind - 1)] : "Unknown";
}

std::string ufGovTaxName(int TaxKind) {
  static constexpr const char* kTaxNames[] = {"Is Taxable", "Zero Tax", "Exempt"};
  return TaxKind >= 1 && TaxKind <= 3 ? kTaxNames[TaxKind - 1] : "Unknown";
}

TGovInvoiceDocument::TGovInvoiceDocument(std::string Code, std::string Key)
    : code_(UpperCase(Trim(Code))), key_(Trim(Key)) {
  // An unknown code leaves table_ empty, and that is what Open tests to refuse it. Case and
  // surrounding blanks do not matter: " r" is taken as "R".
  if (code_ == "I" || code_ == "C") {
    table_ = "INVOHD";
  } else if (code_ == "R" || code_ == "D") {
    table_ = "RECEHD";
    sales_ = false;
  }
}

TGovRefusal TGovInvoiceDocument::Open() {
  if (table_.empty()) return {"Unknown Report Type!"};
  TCTable doc(nullptr);
  try {
    OpenGovTable(doc, kGovDatabase, table_ + ".DB");
  } catch (const std::exception&) {
    return {"Opening Table Error!"};
  }
  // The key column is named after the table, for example INVOHD_ID in INVOHD.DB.
  const bool found = doc.Locate(table_ + "_ID", Variant(key_), {});
  if (found) {
    // Cleared before refilling so that a second Open does not leave old values in front of the new
    // ones, since the lookups return the first match.
    stored_.clear();
    storedDates_.clear();
    for (int i = 0; i < doc.Fields().Count(); ++i) {
      TField* field = doc.Fields()[i];
      // Dates go to their own list as values, with null stored as 0; other fields are kept as
      // trimmed text. Names are upper-cased here because Stored and StoredDate compare upper-cased
      // names.
      if (field->DataType() == ftDate || field->DataType() == ftDateTime) {
        storedDates_.emplace_back(UpperCase(field->FieldName()), field->IsNull() ? 0 : field->AsDateTime());
      } else {
        stored_.emplace_back(UpperCase(field->FieldName()), Trim(field->AsString()));
      }
    }
    ownNo_ = Stored("IRS_NO");
  }
  doc.Close();
  // Assign depends on this flag, so a failed lookup also blocks a document that was open before.
  open_ = found;
  return found ? TGovRefusal{} : TGovRefusal{"Record does not exist!"};
}

std::string TGovInvoiceDocument::Stored(const char* Field) const {
  const std::string name = UpperCase(Field);
  for (const auto& [field, value] : stored_) {
    if (field == name) return value;
  }
  return "";
}

TDateTime TGovInvoiceDocument::StoredDate(const char* Field) const {
  const std::string name = UpperCase(Field);
  for (const auto& [field, value] : storedDates_) {
    if (field == name) return value;
  }
  // The 0 means no date, whether the field is null, absent or not a date field.
  return 0;
}

std::string TGovInvoiceDocument::CompanyTaxNo() {
  TCTable company(nullptr);
  company.SetDatabaseName(kGovSystemDatabase);
  company.SetTableName("COMPANY.DB");
  // A missing company file gives an empty tax number instead of an error; so does a company
  // without a row.
  if (!company.Exists()) return "";
  company.Open();
  std::string taxNo;
  if (company.Locate("CompanyId", Variant(ProgramSettings().gCompanyId), {})) taxNo = GovText(company, "ROC_NO");
  company.Close();
  return taxNo;
}

std::string TGovInvoiceDocument::PeriodKey(TDateTime Date) {
  // 0 is the unset date and must not be decoded into a real year and month.
  if (Date == 0) return "";
  int year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  TCTable periods(nullptr);
  OpenGovTable(periods, kGovDatabase, "IRSHD.DB", "cpYearMonth");
  std::string key;
  // The key is looked up by year and month, with the year first converted to the local year of the
  // program's date format. The day plays no part, so two dates in one month share a period.
  if (periods.FindKey({Variant(ufToLocalYear(year, ProgramSettings().gDateFormat)), Variant(month)}))
    key = GovText(periods, "IRSHD_ID");
  periods.Close();
  return key;
}

std::string TGovInvoiceDocument::NextNoOfPeriod(TDateTime Date, int Kind) {
  const std::string key = PeriodKey(Date);
  // The kind becomes part of the column name below, so one outside 1 to kIrsKinds would name a
  // column that is not meant to exist.
  if (key.empty() || Kind < 1 || Kind > kIrsKinds) return "";
  TCTable periods(nullptr);
  OpenGovTable(periods, kGovDatabase, "IRSHD.DB");
  std::string next;
  if (periods.Locate("IRSHD_ID", Variant(key), {})) next = GovText(periods, "NEXT_NUM_" + std::to_string(Kind));
  periods.Close();
  return next;
}

bool TGovInvoiceDocument::NoUsed(const std::string& Number) const {
  try {
    TCTable docs(nullptr);
    docs.SetDatabaseName(kGovDatabase);
    docs.SetTableName(table_ + ".DB");
    // The sales headers have an index on the number; the purchase headers are read through.
    docs.Open();
    const bool indexed = ufIndexExists(docs, "IRS_NO");
    if (indexed) {
      // With the index, the loop visits just the rows carrying this number; without it, the loop
      // reads the whole table until it finds a holder.
      docs.SetIndexName("IRS_NO");
      docs.SetRange({Variant(Number)}, {Variant(Number)});
    }
    bool held = false;
    for (docs.First(); !docs.Eof() && !held; docs.Next()) {
      // The number is compared again because the scan without an index meets other numbers too.
      // The document's own row is left out by key, so it does not block itself.
      held = GovText(docs, "IRS_NO") == Number && GovText(docs, table_ + "_ID") != key_;
    }
    docs.Close();
    return held;
  } catch (const std::exception&) {
    // A number that cannot be tested is never handed out.
    return true;
  }
}

bool TGovInvoiceDocument::NoDeleted(const std::string& Number) {
  try {
    TCTable deleted(nullptr);
    deleted.SetDatabaseName(kGovDatabase);
    deleted.SetTableName("DELHIST.DB");
    // Without a deletion history file no number counts as deleted, while a file that fails to open
    // or read counts as holding the number.
    if (!deleted.Exists()) return false;
    deleted.Open();
    const bool found = deleted.Locate("IRS_NO", Variant(Number), {loCaseInsensitive});
    deleted.Close();
    return found;
  } catch (const std::exception&) {
    return true;
  }
}

bool TGovInvoiceDocument::NoInRange(const std::string& PeriodKey, int Kind, const std::string& Number,
                                    std::string& Message) {
  // An empty Message with a false result means simply outside the ranges. Assign relies on this to
  // tell a range that has run out from an error.
  Message.clear();
  const std::optional<TIrsNumber> number = ufParseIrsNo(Number);
  if (!number) {
    Message = "Invalid Next IRS No! -- " + Number;
    return false;
  }
  try {
    for (const TGovRange& range : PeriodRanges(PeriodKey, Kind)) {
      // A range whose ends have different letters stops the search with a message, even if a later
      // range would hold the number. Two empty ends count as equal here and are passed over below,
      // because they cannot be parsed.
      if (!SameText(range.Start.substr(0, 2), range.End.substr(0, 2))) {
        Message = "Invalid Range specification! -- " + range.Start + ", " + range.End;
        return false;
      }
      const std::optional<TIrsNumber> start = ufParseIrsNo(range.Start), end = ufParseIrsNo(range.End);
      if (!start || !end || !SameText(start->Letters, number->Letters)) continue;
      // Both ends belong to the range: with AB00000050 to AB00000099, the values 50 and 99 are
      // inside and 100 is outside.
      if (start->Value <= number->Value && number->Value <= end->Value) return true;
    }
  } catch (const std::exception&) {
    Message = "Cannot open the Table! -- IRSDT.DB";
  }
  return false;
}

TGovRefusal TGovInvoiceDocument::NoRefusal(const std::string& Number, TDateTime Date, int Kind) const {
  const std::string number = Trim(Number);
  if (number.empty()) return {"IRS No. has not been set up yet.", TGovField::Number};
  // The own number passes before the other tests, so it stays acceptable even if its range has
  // since been removed.
  if (!ownNo_.empty() && number == ownNo_) return {};
  if (NoUsed(number)) return {"This IRS No already exists!", TGovField::Number};
  if (NoDeleted(number)) return {"This IRS No has been deleted before!", TGovField::Number};
  std::string message;
  // A more exact message from the range test takes the place of the general one.
  if (!NoInRange(PeriodKey(Date), Kind, number, message))
    return {message.empty() ? "IRS No is not in Valid Range!" : message, TGovField::Number};
  return {};
}

TGovRefusal TGovInvoiceDocument::Assign(const TGovInvoiceEntry& Entry) {
  if (!open_) return {"Record does not exist!"};
  if (Entry.IrsDate == 0) return {"Invalid IRS Date Format!", TGovField::Date};
  if (Entry.Kind < 1 || Entry.Kind > kIrsKinds) return {"Please select the IRS Type.", TGovField::Kind};
  const std::string number = Trim(Entry.IrsNo);
  if (number.empty()) return {"IRS No. has not been set up yet.", TGovField::Number};
  // The format test comes before the table lookups, so a mistyped number is refused for its form
  // and not as outside the ranges.
  if (std::string format = ufIrsNoFormatRefusal(number); !format.empty()) return {format, TGovField::Number};
  if (TGovRefusal refusal = NoRefusal(number, Entry.IrsDate, Entry.Kind)) return refusal;
  const std::string periodKey = PeriodKey(Entry.IrsDate);
  // Confirming the document's own number again hands out nothing new.
  const bool reconfirm = !ownNo_.empty() && number == ownNo_;
  std::string next;
  if (!reconfirm) {
    // The letters and the width are kept: AB00000049 is followed by AB00000050.
    next = ufIncIrsNo(number);
    std::string message;
    if (NoInRange(periodKey, Entry.Kind, next, message)) {
      // A following number that lies in a range must also be unused and not deleted; otherwise the
      // assignment stops here, before anything is written.
      if (TGovRefusal refusal = NoRefusal(next, Entry.IrsDate, Entry.Kind))
        return {refusal.Message, TGovField::Number};
    } else if (!message.empty()) {
      return {message, TGovField::Number};
    } else {
      // Past its range: the next number is the start of the period's
      // following range of the kind; after the last range there is none.
      const TIrsNumber current = *ufParseIrsNo(number);
      std::optional<std::pair<std::string, long long>> best;
      next.clear();
      // Finds the smallest range start above the current number. With ranges AB00000000 to
      // AB00000049 and AB00000100 to AB00000149, assigning AB00000049 gives AB00000100 as the next
      // number. If no start is higher, next stays empty.
      for (const TGovRange& range : PeriodRanges(periodKey, Entry.Kind)) {
        const std::optional<TIrsNumber> start = ufParseIrsNo(range.Start);
        if (!start || GovOrder(*start) <= GovOrder(current)) continue;
        if (!best || GovOrder(*start) < *best) {
          best = GovOrder(*start);
          next = range.Start;
        }
      }
    }
  }
  if (Entry.Formula < 1 || Entry.Formula > 4)
    return {"Please Select One of 4 Formulas to calculate Inspect No.", TGovField::Formula};
  const std::string inspect = ufInspectNo(number, Entry.Formula);
  if (Trim(Entry.SellerTaxNo).empty()) return {"Please Enter Seller's Tax ID!", TGovField::SellerTaxId};
  if (Trim(Entry.BuyerTaxNo).empty()) return {"Please Enter Buyer's Tax ID!", TGovField::BuyerTaxId};
  if (Entry.TaxKind < 1 || Entry.TaxKind > 3) return {"Please select the IRS Type.", TGovField::TaxKind};

  TCTable periods(nullptr), doc(nullptr);
  // Names the table being worked on, so that the general handler can report which one failed.
  std::string writing = "IRSHD.DB";
  try {
    OpenGovTable(periods, kGovDatabase, "IRSHD.DB");
    OpenGovTable(doc, kGovDatabase, table_ + ".DB");
    upRunInTransaction(*doc.Database(), [&] {
      // Another workstation may have taken the number since it was tested.
      if (!reconfirm && NoUsed(number)) throw EGovRefused({"This IRS No already exists!", TGovField::Number});
      if (!reconfirm) {
        // The period row is moved before the document is written. If the document then cannot be
        // found, the exception rolls this change back as well.
        if (!periods.Locate("IRSHD_ID", Variant(periodKey), {})) throw EGovRefused({"IRS No is not in Valid Range!", TGovField::Number});
        periods.Edit();
        periods.FieldByName("NEXT_NUM_" + std::to_string(Entry.Kind))->SetAsString(next);
        periods.Post();
      }
      writing = table_ + ".DB";
      if (!doc.Locate(table_ + "_ID", Variant(key_), {})) throw EGovRefused({"Record does not exist!"});
      doc.Edit();
      // Sets a field only if the table has it, since sales and purchase headers share this code.
      // TAX_NO holds the other party's number: the buyer's on a sales document, the seller's on a
      // purchase.
      auto set = [&](const char* Field, const std::string& Value) {
        if (TField* field = doc.FindField(Field)) field->SetAsString(Value);
      };
      if (TField* date = doc.FindField("IRS_DATE")) date->SetAsDateTime(Entry.IrsDate);
      set("IRS_NO", number);
      set("IRS_TYPE_ID", std::to_string(Entry.Kind));
      set("IRS_TYPE", ufGovKindName(Entry.Kind));
      set("INSPECT_NO", inspect);
      set("DOC_TYPE_ID", std::to_string(Entry.Formula));
      set(sales_ ? "SELLER_TAXNO" : "TAX_NO", Trim(Entry.SellerTaxNo));
      set(sales_ ? "TAX_NO" : "BUYER_TAXNO", Trim(Entry.BuyerTaxNo));
      set("TAX_TYPE_ID", std::to_string(Entry.TaxKind));
      set("TAX_TYPE", ufGovTaxName(Entry.TaxKind));
      doc.Post();
    });
  } catch (const EGovRefused& refused) {
    // The refusal may leave a row in edit state, so pending edits are cancelled before the tables
    // go out of scope. This handler stands before the general one so that the refusal keeps its
    // own message and field.
    for (TCTable* table : {&periods, &doc}) {
      if (table->Active() && (table->State() == dsEdit || table->State() == dsInsert)) table->Cancel();
    }
    return refused.refusal;
  } catch (const std::exception&) {
    for (TCTable* table : {&periods, &doc}) {
      if (table->Active() && (table->State() == dsEdit || table->State() == dsInsert)) table->Cancel();
    }
    return {"Table Edit Error! -- " + writing};
  }
  periods.Close();
  doc.Close();
  // Updated only after the transaction has succeeded, so assigning the same number again counts as
  // a reconfirmation and leaves the period alone.
  ownNo_ = number;
  return {};
}

}  // namespace norvik
