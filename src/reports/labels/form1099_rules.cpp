/*
 * Works out what each vendor was paid per 1099 type in a period and writes it as rows of a work
 * table. ufRead1099Criteria turns the report key's texts into thresholds, uf1099WorkTable
 * describes the table, and upFill1099WorkTable sums the receivings and appends the rows. The table
 * k1099Boxes ties the last two together: its field names become currency fields of the definition,
 * keys of the sums and the fields written. The thresholds must be read, and the work table created
 * and opened, before the fill.
 */
#include "reports/labels/form1099_rules.h"

#include <map>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "reporting/criteria_readers.h"

namespace norvik {

namespace {

// A threshold criterion: empty counts as absent (0), text that is no number
// is refused.
bool ReadThreshold(std::string_view Caption, const char* Name, Currency& Value, std::string& Message) {
  std::string text;
  upGetCriteriaValue(Caption, Name, text);
  text = Trim(text);
  if (text.empty()) {
    Value = Currency();
    return true;
  }
  // The text is parsed with the program's own format settings, so the separators they define apply
  // to a typed threshold.
  if (!TryStrToCurr(text, Value, ProgramSettings().FormatSettings)) {
    Message = "'" + text + "' is not a valid floating point value";
    return false;
  }
  return true;
}

// The caller keeps ownership of the table; the result is just its address.
TCTable* OpenCompanyTable(TCTable& Table, const char* Name, const char* Index) {
  Table.SetDatabaseName("Norvikdbase");
  Table.SetTableName(Name);
  Table.SetIndexName(Index);
  Table.Open();
  return &Table;
}

}  // namespace

bool ufRead1099Criteria(std::string_view Caption, T1099Criteria& Criteria, std::string& Message) {
  upGetCriteriaValue(Caption, "BOX12", Criteria.Box12);
  // The chain stops at the first refused threshold, so Message names that one and the later
  // thresholds are left unread.
  return ReadThreshold(Caption, "BOX1", Criteria.Box1, Message) &&
         ReadThreshold(Caption, "BOX2", Criteria.Box2, Message) &&
         ReadThreshold(Caption, "BOX7", Criteria.Box7, Message) &&
         ReadThreshold(Caption, "BOX8", Criteria.Box8, Message);
}

const TWorkTableDef& uf1099WorkTable() {
  // The definition is built once, on the first call, and the returned reference stays valid from
  // then on.
  static const TWorkTableDef def = [] {
    TWorkTableDef d;
    d.Fields = {{"Vend_ID", ftString, 6},          {"Vend_No", ftString, 16},        {"Vend_Name", ftString, 50},
                {"Vend_Add1", ftString, 40},       {"Vend_Add2", ftString, 40},      {"PayerFedIDNo", ftString, 16},
                {"RecipientID", ftString, 16},     {"StateTxID", ftString, 16},      {"AcctNo", ftString, 16},
                {"DirectSaleChkMk", ftString, 2},  {"Vendor2ndTINChkMk", ftString, 2}};
    // Taking the amount fields from k1099Boxes guarantees that the fill finds every box field it
    // writes.
    for (const T1099Box& box : k1099Boxes) d.Fields.push_back({box.Field, ftCurrency, 0});
    d.Fields.push_back({"LegalOrGoldnPara", ftCurrency, 0});
    d.Fields.push_back({"Printable", ftString, 8});
    d.Indexes = {{"Vend_No", "Vend_No;RecipientID"},
                 {"byVend_Name", "Vend_Name;RecipientID"},
                 {"byRecipientID", "RecipientID;Vend_Name"}};
    return d;
  }();
  return def;
}

void upFill1099WorkTable(TCTable& Work, const T1099Criteria& Criteria, TDateTime FromDate, TDateTime ToDate) {
  TCTable vendors(nullptr);
  OpenCompanyTable(vendors, "VENDOR.DB", "byVend_Name");
  TCTable receivings(nullptr);
  OpenCompanyTable(receivings, "RECEHD.DB", "VEND_ID");
  receivings.SetFilter("TRAN_TYPE = 'AP EXPENSE'");
  receivings.SetFiltered(true);
  // The keys are work-table fields, not 1099 types. A box without an entry here has no minimum and
  // needs just a sum above zero.
  const std::map<std::string, Currency> thresholds = {
      {"Rent", Criteria.Box1}, {"Royalty", Criteria.Box2}, {"NonEmployComp", Criteria.Box7},
      {"SubstituePaymt", Criteria.Box8}};

  for (vendors.First(); !vendors.Eof(); vendors.Next()) {
    const std::string vendId = vendors.FieldByName("Vend_ID")->AsString();
    std::map<std::string, Currency> sums;
    // The range works on the VEND_ID index chosen at opening and narrows the filtered receivings
    // to this vendor's.
    receivings.SetRange({Variant(vendId)}, {Variant(vendId)});
    for (receivings.First(); !receivings.Eof(); receivings.Next()) {
      const TDateTime date = receivings.FieldByName("Rece_date")->AsDateTime();
      if (date < FromDate || date > ToDate) continue;
      const std::string type = receivings.FieldByName("A1099_Type")->AsString();
      // The paid part of a bill is its total less what is still owed: 500 with a balance of 200
      // counts as 300, and an unpaid bill adds 0.
      const Currency paid =
          receivings.FieldByName("Total")->AsCurrency() - receivings.FieldByName("Balance")->AsCurrency();
      for (const T1099Box& box : k1099Boxes) {
        if (type == box.Type) sums[box.Field] += paid;
      }
    }

    // A row is appended even when no box qualifies; Printable tells such vendors apart.
    Work.Append();
    for (const char* field : {"Vend_ID", "Vend_No", "Vend_Name", "Vend_Add1", "Vend_Add2"}) {
      Work.FieldByName(field)->SetAsString(vendors.FieldByName(field)->AsString());
    }
    Work.FieldByName("RecipientID")->SetAsString(vendors.FieldByName("Federal_ID")->AsString());
    Work.FieldByName("StateTxID")->SetAsString(Criteria.Box12);
    bool printable = false;
    for (const T1099Box& box : k1099Boxes) {
      const Currency sum = sums[box.Field];
      const auto threshold = thresholds.find(box.Field);
      // With a threshold of 600, a sum of 599.99 is written as 0 and 600 is written in full. With
      // a threshold of 0, a zero sum still fails the first test.
      const bool qualifies = sum > Currency() && (threshold == thresholds.end() || sum >= threshold->second);
      Work.FieldByName(box.Field)->SetAsCurrency(qualifies ? sum : Currency());
      printable = printable || qualifies;
    }
    // No 1099 type sums into this field, so it is zero in every row.
    Work.FieldByName("LegalOrGoldnPara")->SetAsCurrency(Currency());
    Work.FieldByName("Printable")->SetAsString(printable ? "YES" : "NO");
    Work.Post();
  }
}

}  // namespace norvik
