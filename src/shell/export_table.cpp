/*
 * Walks a table from its first record and writes one line per record, with an account balance at
 * the end when a TChartBalance is given. The balance depends on cursor positions:
 * ufSummaryRangeEnd finds the last account covered and leaves the chart there, and
 * ufSumJournalLines then reads the sign rule from that row. The chart and journal tables are moved
 * for each record, so they must be separate table objects from the one being exported.
 */
#include "shell/export_table.h"

#include <fstream>

#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/core/format_settings.h"
#include "platform/data/field.h"
#include "shell/export_rules.h"

namespace norvik {

// The position in this list is the combo's item index, so the order here decides which table a
// choice opens.
const std::vector<TExportTarget>& ExportTargets() {
  static const std::vector<TExportTarget> targets = {
      {"Customer", "Customer.DB"},         {"Inventory", "Inventor.DB"},
      {"Vendor", "Vendor.DB"},             {"Chart Of Account", "GlChart.DB"},
      {"Journal Detail", "JourDt.DB"},     {"SalesMan", "SalesMan.DB"},
      {"Invoice Header", "InvoHd.DB"},     {"Invoice Line Items", "InvoDt.DB"},
      {"Receive Header", "ReceHD.DB"},     {"Receive Line Items", "ReceDT.DB"},
  };
  return targets;
}

std::string TChartBalance::ufSummaryRangeEnd(const std::string& AcctNo) {
  if (!glChart_.FindKey({Variant(AcctNo)})) return AcctNo;
  if (UpperCase(Trim(glChart_.FieldByName("ACCT_FLAG")->AsString())) != "S") return AcctNo;
  const int level = glChart_.FieldByName("ACCT_LEVE")->AsInteger();
  std::string end = AcctNo;
  // With 1000 (S, level 1), 1100 and 1200 (level 2) and 2000 (level 1), the walk from 1000 stops
  // at 2000 and the end is 1200. It relies on the chart being in account order.
  for (glChart_.Next(); !glChart_.Eof(); glChart_.Next()) {
    if (glChart_.FieldByName("ACCT_LEVE")->AsInteger() <= level) break;
    end = glChart_.FieldByName("ACCT_NO")->AsString();
  }
  // The walk has gone one row too far or to the end of the table, so the chart is set back on the
  // last account covered.
  glChart_.FindKey({Variant(end)});
  return end;
}

Currency TChartBalance::ufAccountBalance(const std::string& AcctNo, const std::string& AcctFlag) {
  // Called for every flag, not only S, because it also places the chart on the row that
  // ufSumJournalLines reads.
  const std::string end = ufSummaryRangeEnd(AcctNo);
  const std::string flag = UpperCase(Trim(AcctFlag));
  if (flag == "D") return ufSumJournalLines(AcctNo, AcctNo, false);
  if (flag == "S") return ufSumJournalLines(AcctNo, end, false);
  return ufSumJournalLines({}, {}, true);
}

Currency TChartBalance::ufSumJournalLines(const std::string& First, const std::string& Last, bool All) {
  // The sign is chosen once for the whole range. Debit 100 and credit 30 count as 70 for a debit
  // account and as -70 otherwise.
  const bool debitAccount = !glChart_.Eof() && glChart_.FieldByName("DEBI_ACCT")->AsBoolean();
  Currency sum;
  if (All) {
    jourDt_.First();
  } else {
    // Starts at the first line whose account is First or later, so an account without lines of its
    // own does not stop the sum.
    jourDt_.FindNearest({Variant(First)});
  }
  for (; !jourDt_.Eof(); jourDt_.Next()) {
    // The lines come in account order, so the first one beyond Last ends the range.
    if (!All && jourDt_.FieldByName("Acct_No")->AsString() > Last) break;
    const Currency debit = jourDt_.FieldByName("Debit_Amt")->AsCurrency();
    const Currency credit = jourDt_.FieldByName("Credit_Amt")->AsCurrency();
    sum += debitAccount ? debit - credit : credit - debit;
  }
  return sum;
}

std::string ufExportRecordLine(TDataSet& Table, const std::vector<std::string>& Names,
                               const TExportOptions& Options) {
  std::vector<std::string> columns;
  for (const std::string& name : Names) {
    const TField* field = Table.FieldByName(name);
    if (Options.Country == 15 && UpperCase(name).find("ADD3") != std::string::npos) {
      // This one field fills three columns, so the line has two more columns than there are picked
      // names.
      columns.push_back(ufSplitCityStateZip(field->DisplayText()));
      continue;
    }
    // Numbers are written plainly, as the import reads them back; display
    // text may carry currency signs and thousand separators. A memo's display
    // text is only its kind: its own text is written.
    const TExportColumnKind kind = ufExportColumnKind(static_cast<int>(field->DataType()));
    const bool ownText = kind == TExportColumnKind::Plain || field->DataType() == ftMemo;
    columns.push_back(ufExportColumn(ownText ? field->AsString() : field->DisplayText(), kind));
  }
  if (Options.Balance != nullptr) {
    // Acct_No and Acct_Flag are read from the record itself, whether or not the user picked them.
    const Currency balance = Options.Balance->ufAccountBalance(Table.FieldByName("Acct_No")->AsString(),
                                                              Table.FieldByName("Acct_Flag")->AsString());
    columns.push_back(CurrToStrF(balance, TFloatFormat::ffFixed, Options.Decimals, DefaultFormatSettings()));
  }
  return ufExportLine(columns);
}

int upExportTextFile(TDataSet& Table, const std::vector<std::string>& Names, const std::string& FileName,
                     const TExportOptions& Options) {
  // Binary mode keeps the CR LF of each line as it is; text mode on Windows would add another CR.
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw Exception("Cannot create file \"" + FileName + "\".");
  if (!Table.Active()) Table.Open();
  int lines = 0;
  for (Table.First(); !Table.Eof(); Table.Next()) {
    out << ufExportRecordLine(Table, Names, Options);
    if (!out) throw Exception("Cannot write file \"" + FileName + "\".");
    ++lines;
  }
  out.close();
  // Closing flushes what is still buffered, so a full disk may show only here, after every line
  // seemed to be written.
  if (!out) throw Exception("Cannot write file \"" + FileName + "\".");
  return lines;
}

}  // namespace norvik
