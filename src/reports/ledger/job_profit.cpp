/*
 * Expands the journal lines of jobs with the item lines of their documents, and works out what
 * each row adds to a job's revenue, cost or expense. The detail fill first builds all rows in
 * memory, moving the query, header and line cursors as it goes, and then writes them in one
 * transaction. Item rows reuse the journal columns for document data and carry their own float
 * amount, so the amount and text helpers look at the posting code before they read a row.
 */
#include "reports/ledger/job_profit.h"

#include <cctype>

#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/variant.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "reports/common/report_formats.h"

namespace norvik {

namespace {

// Used both to cut the text and to size the work table field, so a built description fits its
// column.
constexpr int kPartDescSize = 40;

// A missing field counts as zero, just like a null one.
Currency JobMoney(const TField* Field) { return Field == nullptr || Field->IsNull() ? Currency() : Field->AsCurrency(); }
double JobFloat(const TField* Field) { return Field == nullptr || Field->IsNull() ? 0 : Field->AsFloat(); }
// Unassigned or Null: the row has no value there.
bool NoValue(const Variant& Value) { return Value.IsNull() || Value.IsEmpty(); }

// One row of the detail work table before it is written: the query's values
// in field order, then PartDesc, Qty and Amount (Null when a row has none).
struct TDetailRow {
  // Position i belongs to name i of the builder and to field i in ParseJobDetail; all three follow
  // the query's field order.
  std::vector<Variant> Values;
  Variant PartDesc;
  Variant Qty;
  Variant Amount;
};

// The kept values of the journal row whose document lines follow it.
struct TJournalKeep {
  // The order of these members matters, because Build fills them by position.
  Variant AcctNo;
  Variant JourDate;
  Variant JobNo;
  Variant JobDesc;
};

// Reads the sources and collects rows without touching the work table.
class TDetailBuilder {
 public:
  // The sources are held by reference and must outlive the builder. The query must already be
  // open, since its field names are read here.
  explicit TDetailBuilder(const TJobDetailSources& Sources) : s_(Sources) {
    for (int i = 0; i < Sources.Query.FieldCount(); ++i) names_.push_back(Sources.Query.Fields()[i]->FieldName());
  }

  std::vector<TDetailRow> Build() {
    std::vector<TDetailRow> rows;
    for (s_.Query.First(); !s_.Query.Eof(); s_.Query.Next()) {
      TDetailRow row;
      for (const std::string& name : names_) row.Values.push_back(s_.Query.FieldByName(name)->AsVariant());
      // The journal row goes in first, so that its item lines follow it.
      rows.push_back(std::move(row));
      const std::string code = s_.Query.FieldByName("Post_Code")->AsString();
      const std::string jourhdId = s_.Query.FieldByName("Jourhd_Id")->AsString();
      const TJournalKeep keep{s_.Query.FieldByName("Acct_No")->AsVariant(), s_.Query.FieldByName("Jour_Date")->AsVariant(),
                              s_.Query.FieldByName("Job_No")->AsVariant(), s_.Query.FieldByName("Job_Desc")->AsVariant()};
      // The codes are spelled out because ufPurchasePostCode also accepts "BL", and bills are not
      // expanded.
      if (code == "SA" || code == "SR") {
        AddItemLines(rows, keep, s_.Invohd, "Invohd_Id", "Invo_No", "Cust_Name", s_.Invodt, "IH", jourhdId);
      } else if (code == "RC" || code == "RR") {
        AddItemLines(rows, keep, s_.Recehd, "Recehd_Id", "Rece_No", "Vend_Name", s_.Recedt, "RH", jourhdId);
      }
    }
    return rows;
  }

 private:
  // The document's lines, in their order, after the journal row.
  void AddItemLines(std::vector<TDetailRow>& Rows, const TJournalKeep& Keep, TDataSet& Header, const char* KeyField,
                    const char* NoField, const char* PartyField, TTesselTable& Lines, const char* Code,
                    const std::string& JourhdId) {
    // Without a journal key or a matching header no item lines are added.
    if (JourhdId.empty() || !Header.Locate("Jourhd_Id", Variant(JourhdId), {})) return;
    const std::string key = Header.FieldByName(KeyField)->AsString();
    const std::string acctNo = NoValue(Keep.AcctNo) ? std::string() : Keep.AcctNo.AsString();
    const TJobClass cls = ufJobClass(acctNo);
    const bool sales = std::string_view(Code) == "IH";
    // The range works on the table's current index, which must begin with the document key.
    Lines.SetRange({Variant(key)}, {Variant(key)});
    for (Lines.First(); !Lines.Eof(); Lines.Next()) {
      // Checks the key again as exact text, so a row in the range whose key is spelled differently
      // is skipped.
      if (Lines.FieldByName(KeyField)->AsString() != key) continue;
      TDetailRow row;
      // Columns not set below, such as the debit and credit amounts, stay without a value; the
      // row's money is in Amount.
      row.Values.assign(names_.size(), Variant());
      Set(row, "Post_Code", Variant(std::string(Code)));
      Set(row, "Job_No", Keep.JobNo);
      Set(row, "Job_Desc", Keep.JobDesc);
      Set(row, "Jour_Date", Keep.JourDate);
      Set(row, "Acct_No", Keep.AcctNo);
      // Document number, transaction type and party name take the places of the journal's number,
      // type and description, where ufJobRowTexts expects them for item lines.
      Set(row, "Jour_No", Header.FieldByName(NoField)->AsVariant());
      Set(row, "Jour_Type_Desc", Header.FieldByName("Tran_Type")->AsVariant());
      Set(row, "Jour_Desc", Header.FieldByName(PartyField)->AsVariant());
      const std::string partDesc =
          Lines.FieldByName("Part_No")->AsString() + ":" + Lines.FieldByName("Part_Desc")->AsString();
      row.PartDesc = Variant(ufLeftStr(partDesc, kPartDescSize));
      const double qty = JobFloat(Lines.FieldByName("Qty"));
      // A null quantity stays empty in the row, although the calculation below uses zero for it.
      row.Qty = Lines.FieldByName("Qty")->IsNull() ? Variant() : Variant(qty);
      // Both rates multiply the amount, so a null rate makes it zero. A price of 100 with rates 2
      // and 1.5 gives 300.
      const double rates = JobFloat(Lines.FieldByName("Rate_To")) * JobFloat(Lines.FieldByName("Rate_Fr"));
      const double price = JobMoney(Lines.FieldByName("Ext_Price")).ToDouble();
      // Purchase lines use the extended price whatever the account. Sales lines use it under a
      // revenue account, but quantity times unit cost under a cost account: 3 at 4 with rates of 1
      // gives 12. Under other accounts a sales line keeps a Null amount.
      if (!sales || cls == TJobClass::Revenue) {
        row.Amount = Variant(price * rates);
      } else if (cls == TJobClass::Cost) {
        row.Amount = Variant(qty * JobFloat(Lines.FieldByName("Unit_Cost")) * rates);
      }
      Rows.push_back(std::move(row));
    }
    // Lifts the range so that the table is not left limited to this document.
    Lines.CancelRange();
  }

  void Set(TDetailRow& Row, std::string_view Name, const Variant& Value) const {
    // A name the query does not have is ignored without an error.
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (SameText(names_[i], Name)) Row.Values[i] = Value;
    }
  }

  static bool SameText(std::string_view A, std::string_view B) {
    // Equal lengths keep the index inside both texts in the loop below.
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i) {
      // The cast is required: tolower is undefined for negative char values other than EOF.
      if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i]))) return false;
    }
    return true;
  }

  const TJobDetailSources& s_;
  std::vector<std::string> names_;
};

}  // namespace

std::vector<std::string> ufJobLinesSQL(bool Detail) {
  // The account limits compare text, so "6999" is below "7" and stays in. The join to Job drops
  // lines whose job has no record there. The builder keeps this job and date order.
  return {Detail ? "Select Jourdt.Jourdt_Id,Jourdt.Jourhd_Id," : "Select Jourdt.Jourhd_Id,Jourdt.Jourdt_Id,",
          "Jourdt.Acct_No,Jourdt.Jour_Type,Jourdt.Job_No,",
          "Jourdt.Jour_Date,Jourdt.Jour_No,Jourdt.Jour_Desc,",
          "Jourdt.Debit_Amt,Jourdt.Credit_Amt,",
          "Jourhd.Post_Code,Jourhd.Jour_Type_Desc,",
          "Job.Job_Desc",
          "From Jourdt,Jourhd,Job",
          "Where (Jourhd.Jourhd_Id = Jourdt.Jourhd_Id)",
          "and (Jourdt.Job_No = Job.Job_No)",
          "and (Jourdt.Acct_No >= '4')",
          "and (Jourdt.Acct_No < '7')",
          "and (Jourdt.Job_No <> '')",
          "Order By Jourdt.Job_No,Jourdt.Jour_Date"};
}

TJobClass ufJobClass(std::string_view AcctNo) {
  // Needed before front(), which is undefined on an empty text.
  if (AcctNo.empty()) return TJobClass::None;
  switch (AcctNo.front()) {
    case '4': return TJobClass::Revenue;
    case '5': return TJobClass::Cost;
    case '6': return TJobClass::Expense;
    default: return TJobClass::None;
  }
}

bool ufSalesPostCode(std::string_view PostCode) { return PostCode == "SA" || PostCode == "SR"; }

bool ufPurchasePostCode(std::string_view PostCode) {
  return PostCode == "RC" || PostCode == "RR" || PostCode == "BL";
}

TJobAmount ufJobLineAmount(std::string_view AcctNo, Currency Debit, Currency Credit) {
  const TJobClass cls = ufJobClass(AcctNo);
  switch (cls) {
    // Revenue grows on the credit side: credit 100 and debit 20 give 80. Cost and expense grow on
    // the debit side: debit 50 and credit 10 give 40.
    case TJobClass::Revenue: return {cls, Credit - Debit};
    case TJobClass::Cost:
    case TJobClass::Expense: return {cls, Debit - Credit};
    case TJobClass::None: break;
  }
  return {};
}

TJobAmount ufJobRowAmount(std::string_view PostCode, std::string_view AcctNo, Currency Debit, Currency Credit,
                          double ItemAmount) {
  const Currency amount = ufSumToCurrency(ItemAmount);
  if (PostCode == "RH") return {TJobClass::Cost, amount};
  if (PostCode == "IH") {
    const TJobClass cls = ufJobClass(AcctNo);
    // An item line under any other account adds nothing to the job.
    return cls == TJobClass::Revenue || cls == TJobClass::Cost ? TJobAmount{cls, amount} : TJobAmount{};
  }
  return ufJobLineAmount(AcctNo, Debit, Credit);
}

void TJobTotals::Add(const TJobAmount& Amount) {
  switch (Amount.Class) {
    case TJobClass::Revenue: Revenue += Amount.Amount; break;
    case TJobClass::Cost: Cost += Amount.Amount; break;
    case TJobClass::Expense: Expense += Amount.Amount; break;
    // Rows without a class leave the totals as they are.
    case TJobClass::None: break;
  }
}

TJobSourceDocument ufJobSourceDocument(TDataSet& Invohd, TDataSet& Recehd, std::string_view PostCode,
                                       std::string_view JourhdId) {
  TJobSourceDocument doc;
  const bool sales = ufSalesPostCode(PostCode);
  // Other codes return before any lookup, so the header tables keep their position.
  if (JourhdId.empty() || (!sales && !ufPurchasePostCode(PostCode))) return doc;
  TDataSet& header = sales ? Invohd : Recehd;
  if (!header.Locate("Jourhd_Id", Variant(std::string(JourhdId)), {})) return doc;
  doc.Found = true;
  doc.No = header.FieldByName(sales ? "Invo_No" : "Rece_No")->AsString();
  doc.TranType = header.FieldByName("Tran_Type")->AsString();
  doc.PartyName = header.FieldByName(sales ? "Cust_Name" : "Vend_Name")->AsString();
  return doc;
}

TWorkTableDef ufJobDetailTableDef(const TDataSet& Query) {
  TWorkTableDef def;
  for (int i = 0; i < Query.FieldCount(); ++i) {
    const TField* field = Query.Fields()[i];
    // Only string fields pass on their size; the others get 0.
    def.Fields.push_back({field->FieldName(), field->DataType(), field->DataType() == ftString ? field->Size() : 0});
  }
  def.Fields.push_back({"PartDesc", ftString, kPartDescSize});
  def.Fields.push_back({"Qty", ftFloat});
  def.Fields.push_back({"Amount", ftFloat});
  return def;
}

int ParseJobDetail(const TJobDetailSources& Sources) {
  TDetailBuilder builder(Sources);
  // Building comes before the transaction, so only the writes run inside it.
  const std::vector<TDetailRow> rows = builder.Build();
  TTesselTable& work = Sources.Work;
  std::vector<TField*> fields;
  for (int i = 0; i < Sources.Query.FieldCount(); ++i) {
    // Fields are looked up once, in query order, so that index i matches Values[i] for each row.
    fields.push_back(work.FieldByName(Sources.Query.Fields()[i]->FieldName()));
  }
  TField* partDesc = work.FieldByName("PartDesc");
  TField* qty = work.FieldByName("Qty");
  TField* amount = work.FieldByName("Amount");
  upRunInTransaction(*work.Database(), [&] {
    for (const TDetailRow& row : rows) {
      work.Append();
      for (std::size_t i = 0; i < fields.size(); ++i) {
        // A value that is missing is not assigned, which leaves the field as Append set it.
        if (!NoValue(row.Values[i])) fields[i]->SetAsVariant(row.Values[i]);
      }
      if (!NoValue(row.PartDesc)) partDesc->SetAsVariant(row.PartDesc);
      if (!NoValue(row.Qty)) qty->SetAsVariant(row.Qty);
      if (!NoValue(row.Amount)) amount->SetAsVariant(row.Amount);
      work.Post();
    }
  });
  // Counts the journal rows as well as the item lines placed after them.
  return static_cast<int>(rows.size());
}

}  // namespace norvik

namespace norvik {

TJobRowTexts ufJobRowTexts(std::string_view PostCode, const TJobSourceDocument& Document, std::string_view JourNo,
                           std::string_view JourTypeDesc, std::string_view JourDesc,
                           const std::function<std::string(std::string_view)>& Translate) {
  if (ufSalesPostCode(PostCode) || ufPurchasePostCode(PostCode)) {
    // The journal's own type is passed on untranslated here, unlike the document's type below.
    if (!Document.Found) return {"", std::string(JourTypeDesc), ""};
    return {Document.No, Translate(Document.TranType), Document.PartyName};
  }
  // The type of an item line is the document's transaction type, copied in by the detail builder,
  // so it is translated like the one above.
  if (PostCode == "IH" || PostCode == "RH") return {std::string(JourNo), Translate(JourTypeDesc), std::string(JourDesc)};
  return {std::string(JourNo), std::string(JourTypeDesc), std::string(JourDesc)};
}

}  // namespace norvik
