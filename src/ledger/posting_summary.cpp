/*
 * Counts the unposted sales and purchase documents dated before a cut-off, and words the message
 * that closes a posting run. The count reads both header tables from first row to last through one
 * template, which differs per table only in the table name, date field and accepted kinds. The
 * message is built purely from the summary passed in, so the count has to be put into its
 * BeforeCutOff beforehand.
 */
#include "ledger/posting_summary.h"

#include <cmath>
#include <string_view>

#include "engine/query/dataset/program_table.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {


constexpr std::string_view kSalesKinds[] = {"INVOICE", "CREDITMEMO"};
constexpr std::string_view kPurchaseKinds[] = {"RECEIVE", "DEBITMEMO", "AP EXPENSE"};

template <std::size_t N>
int CountBefore(TLedgerTableSet& Tables, const char* Name, const char* DateField, const std::string_view (&Kinds)[N],
                TDateTime CutOff) {
  TCTable& table = *Tables.Add(Name);
  table.Open();
  TField* flag = table.FieldByName("POST_FLAG");
  TField* type = table.FieldByName("TRAN_TYPE");
  TField* date = table.FieldByName(DateField);
  int count = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    // A flag of blanks counts as no flag. The null test comes before the date is read, so an
    // undated document is never reported.
    if (!Trim(flag->AsString()).empty() || date->IsNull()) continue;
    // Whole days are compared: 23:00 on the day before the cut-off counts, any hour of the cut-off
    // day does not.
    if (std::floor(date->AsDateTime()) >= std::floor(CutOff)) continue;
    const std::string kind = Trim(type->AsString());
    for (std::string_view posted : Kinds) {
      if (SameText(kind, posted)) {
        ++count;
        break;
      }
    }
  }
  return count;
}

}  // namespace

int ufDocumentsBeforeCutOff(TDateTime CutOff) {
  TLedgerTableSet tables;
  return CountBefore(tables, "INVOHD.DB", "INVO_DATE", kSalesKinds, CutOff) +
         CountBefore(tables, "RECEHD.DB", "RECE_DATE", kPurchaseKinds, CutOff);
}

std::string ufPostingSummaryText(const TPostingSummary& Summary,
                                 const std::function<std::string(const std::string&)>& Translate) {
  // Calling an empty std::function throws, so an unset Translate has to be caught here.
  const auto t = [&](const char* English) { return Translate ? Translate(English) : std::string(English); };
  std::string text = t("Posting is finished.") + "\n" + t("Documents posted:") + " " +
                     std::to_string(Summary.Outcome.Posted) + "\n" + t("Errors logged:") + " " +
                     std::to_string(Summary.Outcome.ErrorsLogged);
  if (Summary.BeforeCutOff > 0) {
    text += "\n\n" + t("Documents not posted because they are dated before the GL cut-off date") + " " +
            Summary.CutOffText + ": " + std::to_string(Summary.BeforeCutOff) + "\n" +
            t("The GL cut-off date is the first day of the open fiscal year: it is set by the General Ledger "
              "Setup of a new company and moved by Utility > Close Fiscal Year.");
  }
  return text;
}

}  // namespace norvik
