// The profit reports' figures on the profit books: the detail work table of
// the profit by job with the invoice's item lines under each journal line,
// the source documents of the summary, the job totals; the job income
// statement's rows of one job in March 2026 (a quoted job number included);
// the profit by item type in its three windows and its date line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "profit_books.h"
#include "reports/common/work_tables.h"
#include "reports/ledger/item_type_profit.h"
#include "reports/ledger/job_profit.h"
#include "reports/ledger/statements.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

using namespace profit;

// Passed to the rules as their text callback; it returns the text unchanged, so the expected
// strings are the rules' own wording.
std::string Same(std::string_view Text) { return std::string(Text); }

// Adds the statement line by line and clears nothing first, so the query must arrive with empty
// SQL.
void OpenQuery(TTesselQuery& Query, const std::vector<std::string>& Lines) {
  Query.SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : Lines) Query.SQL().Add(line);
  Query.Open();
}

// Opens at once, so a caller that wants an index sets its name before the call, as the statement
// tests do.
void OpenCompanyTable(TCTable& Table, const char* Name) {
  Table.SetDatabaseName(kCompanyDatabase);
  Table.SetTableName(Name);
  Table.Open();
}

// Null and empty text both come back as "", so a test that must tell them apart asks IsNull on the
// field itself.
std::string FieldText(const TDataSet& DataSet, const char* Name) {
  const TField* field = DataSet.FieldByName(Name);
  return field->IsNull() ? std::string() : field->AsString();
}

// Null counts as zero. JobLine writes only the side of a journal line that is not zero, so the
// other side is read this way.
Currency FieldMoney(const TDataSet& DataSet, const char* Name) {
  const TField* field = DataSet.FieldByName(Name);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

// The detail report's tables: the query, the documents and the work table.
struct TDetailTables {
  // The work table's definition is derived from Query, so the query has to be open before Create
  // is called.
  TDetailTables() {
    OpenQuery(Query, ufJobLinesSQL(true));
    OpenCompanyTable(Invohd, "INVOHD.DB");
    OpenCompanyTable(Invodt, "INVODT.DB");
    OpenCompanyTable(Recehd, "RECEHD.DB");
    OpenCompanyTable(Recedt, "RECEDT.DB");
    EXPECT_TRUE(tables_.Create(Work, ufJobDetailTableDef(Query)));
    Work.Open();
  }
  int Fill() { return ParseJobDetail({Query, Invohd, Invodt, Recehd, Recedt, Work}); }

  TTesselQuery Query{nullptr};
  TCTable Invohd{nullptr}, Invodt{nullptr}, Recehd{nullptr}, Recedt{nullptr}, Work{nullptr};

 private:
  // Declared after Work and therefore destroyed before it, while the table it created for is still
  // alive.
  TWorkTables tables_;
};

// Gives each test its own fixture company with the job books already written; a test adds further
// rows before it opens its tables.
class ProfitByJobTest : public ::testing::Test {
 protected:
  ProfitByJobTest() { WriteJobBooks(writer_); }

  // Declared before writer_, so the company is set up first and torn down last.
  TFixtureCompany company_;
  TDocumentRowsWriter writer_;
};

// One row of the detail work table as the report reads it.
struct TDetailLine {
  std::string Job;
  std::string Code;
  std::string Acct;
  // Read from Jour_No, which under an item row holds the document's number: INV-9, not the
  // journal's SJ-1.
  std::string RefNo;
  std::string PartDesc;
  double Qty;
  std::int64_t Cents;  // what the row adds to its job, in cents
};

// Reads the work table twice, once unfiltered to check that items follow their journal line, and
// once through the report's filter to check the figures that are shown.
TEST_F(ProfitByJobTest, DetailPlacesTheItemLinesUnderEachJournalLineAndDropsTheExpandedLines) {
  TDetailTables detail;
  // Five journal lines qualify, and the two INV-9 items go under both the 4100 and the 5100 line:
  // 5 + 2 x 2 = 9.
  EXPECT_EQ(detail.Fill(), 9);
  TCTable& work = detail.Work;

  // The filter stays on the table after the call, so whatever reads work later sees the rows of
  // the last setting.
  const auto rows = [&](bool Filtered) {
    work.SetFilter(kJobDetailFilter);
    work.SetFiltered(Filtered);
    std::vector<TDetailLine> lines;
    for (work.First(); !work.Eof(); work.Next()) {
      const TField* amount = work.FieldByName("Amount");
      // Journal rows bring their value in debit and credit, item rows in Amount. All three are
      // handed over and the posting code tells the rule which kind of row it has.
      const TJobAmount added =
          ufJobRowAmount(FieldText(work, "Post_Code"), FieldText(work, "Acct_No"), FieldMoney(work, "Debit_Amt"),
                         FieldMoney(work, "Credit_Amt"), amount->IsNull() ? 0 : amount->AsFloat());
      // Raw counts ten-thousandths, so dividing by 100 gives cents: 60.00 is raw 600000 and
      // becomes 6000.
      lines.push_back({FieldText(work, "Job_No"), FieldText(work, "Post_Code"), FieldText(work, "Acct_No"),
                       FieldText(work, "Jour_No"), FieldText(work, "PartDesc"),
                       work.FieldByName("Qty")->IsNull() ? 0 : work.FieldByName("Qty")->AsFloat(),
                       added.Amount.Raw() / 100});
    }
    return lines;
  };
  // Accounts outside 4 to 6 and lines without a job never arrive.
  const std::vector<TDetailLine> all = rows(false);
  // Each SA line is followed by its two IH rows. The BL line stands alone because bill BL-9 is
  // written without item lines.
  const char* codes[] = {"SA", "IH", "IH", "SA", "IH", "IH", "GL", "BL", "GL"};
  // A wrong count has to end the test here, since the loop below indexes codes by row position.
  ASSERT_EQ(all.size(), std::size(codes));
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].Code, codes[i]) << i;

  const std::vector<TDetailLine> shown = rows(true);
  struct TWant {
    const char* Job;
    const char* Code;
    const char* Acct;
    const char* RefNo;
    const char* PartDesc;
    double Qty;
    std::int64_t Cents;
  };
  // Under the revenue line Ext_Price x rates, under the cost line Qty x
  // Unit_Cost x rates; the bill's line stays as it is.
  const TWant want[] = {
      {"J1", "IH", "4100", "INV-9", "WIDGET:Widget", 1, 6000}, {"J1", "IH", "4100", "INV-9", "GADGET:Gadget", 2, 4000},
      {"J1", "IH", "5100", "INV-9", "WIDGET:Widget", 1, 4000}, {"J1", "IH", "5100", "INV-9", "GADGET:Gadget", 2, 2000},
      {"J1", "GL", "6200", "GJ-1", "", 0, 2000},               {"J2", "BL", "6200", "PJ-1", "", 0, 10000},
      {"O'NEIL", "GL", "4300", "GJ-2", "", 0, 1500},
  };
  // The items add up to the journal line they replace: 6000 + 4000 is the 100.00 on 4100, and 1 x
  // 40 plus 2 x 10 is the 60.00 on 5100.
  ASSERT_EQ(shown.size(), std::size(want));
  TJobTotals j1;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].Job, want[i].Job) << i;
    EXPECT_EQ(shown[i].Code, want[i].Code) << i;
    EXPECT_EQ(shown[i].Acct, want[i].Acct) << i;
    EXPECT_EQ(shown[i].RefNo, want[i].RefNo) << i;
    EXPECT_EQ(shown[i].PartDesc, want[i].PartDesc) << i;
    EXPECT_DOUBLE_EQ(shown[i].Qty, want[i].Qty) << i;
    EXPECT_EQ(shown[i].Cents, want[i].Cents) << i;
  }
  work.First();
  // The filter set by rows(true) is still on. Without it the SA lines would come in beside the
  // items that stand for them.
  for (work.First(); !work.Eof(); work.Next()) {
    if (FieldText(work, "Job_No") != "J1") continue;
    const TField* amount = work.FieldByName("Amount");
    j1.Add(ufJobRowAmount(FieldText(work, "Post_Code"), FieldText(work, "Acct_No"), FieldMoney(work, "Debit_Amt"),
                          FieldMoney(work, "Credit_Amt"), amount->IsNull() ? 0 : amount->AsFloat()));
  }
  // Revenue of 100.00 less 60.00 cost leaves 40.00 gross, and the 20.00 of office supplies brings
  // the net to 20.00.
  EXPECT_EQ(j1.Revenue, Cash(10000));
  EXPECT_EQ(j1.Cost, Cash(6000));
  EXPECT_EQ(j1.GrossProfit(), Cash(4000));
  EXPECT_EQ(j1.Expense, Cash(2000));
  EXPECT_EQ(j1.NetProfit(), Cash(2000));
}

// The journal header id leads from a line to its document: H00001 is stored on invoice INV-9 and
// H00003 on bill BL-9. GL lines have no document and show their own number, type and description.
TEST_F(ProfitByJobTest, SummaryLooksUpTheSourceDocumentByPostingCode) {
  TTesselQuery query(nullptr);
  OpenQuery(query, ufJobLinesSQL(false));
  TCTable invohd(nullptr), recehd(nullptr);
  OpenCompanyTable(invohd, "INVOHD.DB");
  OpenCompanyTable(recehd, "RECEHD.DB");
  std::vector<std::string> texts;
  for (query.First(); !query.Eof(); query.Next()) {
    const std::string code = FieldText(query, "Post_Code");
    const TJobSourceDocument doc = ufJobSourceDocument(invohd, recehd, code, FieldText(query, "Jourhd_Id"));
    const TJobRowTexts row = ufJobRowTexts(code, doc, FieldText(query, "Jour_No"), FieldText(query, "Jour_Type_Desc"),
                                           FieldText(query, "Jour_Desc"), Same);
    texts.push_back(FieldText(query, "Job_No") + "|" + row.RefNo + "|" + row.Type + "|" + row.Party);
  }
  // There is one text for each journal line and none for items, so INV-9 appears twice, for its
  // 4100 and its 5100 line.
  EXPECT_EQ(texts, (std::vector<std::string>{"J1|INV-9|INVOICE|Customer One", "J1|INV-9|INVOICE|Customer One",
                                             "J1|GJ-1|General Journal|Office supplies",
                                             "J2|BL-9|AP EXPENSE|Vendor One", "O'NEIL|GJ-2|General Journal|Quoted job"}));
  // A sales journal whose invoice is gone keeps its own type, without number or name.
  const TJobSourceDocument missing = ufJobSourceDocument(invohd, recehd, "SR", "H00099");
  // No document in the books carries H00099, so the lookup has to report that it found nothing.
  EXPECT_FALSE(missing.Found);
  const TJobRowTexts row = ufJobRowTexts("SR", missing, "SJ-5", "Sales Return", "Note", Same);
  // SJ-5 and "Note" are passed in but must not show: the fallback to the journal's own number and
  // description is for codes such as GL, not for SR.
  EXPECT_EQ(row.RefNo, "");
  EXPECT_EQ(row.Type, "Sales Return");
  EXPECT_EQ(row.Party, "");
}

// On journal rows the account's first digit picks the class. Revenue counts credit less debit, so
// a debit of 30.00 on 4100 gives -3000; cost and expense count debit less credit, so 6000 against
// 1000 on 5100 gives 5000.
TEST(JobAmountTest, ClassesAndAmountsOfJournalAndItemRows) {
  struct TCase {
    const char* Code;
    const char* Acct;
    std::int64_t Debit, Credit;
    // In whole currency units, unlike the cents beside it: 60.0 is expected as 6000.
    double Item;
    TJobClass Class;
    std::int64_t Cents;
  };
  // The RH rows are cost under 6200 and 4100 alike, so the account does not decide there. An IH
  // row under 6200 belongs to no class, and neither does a journal row on 7100.
  const TCase cases[] = {
      {"GL", "4100", 0, 10000, 0, TJobClass::Revenue, 10000},  {"GL", "4100", 3000, 0, 0, TJobClass::Revenue, -3000},
      {"GL", "5100", 6000, 1000, 0, TJobClass::Cost, 5000},     {"BL", "6200", 10000, 0, 0, TJobClass::Expense, 10000},
      {"GL", "7100", 0, 500, 0, TJobClass::None, 0},            {"IH", "4100", 0, 0, 60.0, TJobClass::Revenue, 6000},
      {"IH", "5100", 0, 0, 20.0, TJobClass::Cost, 2000},        {"IH", "6200", 0, 0, 0, TJobClass::None, 0},
      {"RH", "6200", 0, 0, 12.345, TJobClass::Cost, 1234},      {"RH", "4100", 0, 0, 10.0, TJobClass::Cost, 1000},
  };
  for (const TCase& c : cases) {
    const TJobAmount amount = ufJobRowAmount(c.Code, c.Acct, Cash(c.Debit), Cash(c.Credit), c.Item);
    EXPECT_EQ(amount.Class, c.Class) << c.Code << " " << c.Acct;
    // The integer division drops a part of a cent, so 12.345 held as raw 123450 compares as 1234.
    EXPECT_EQ(amount.Amount.Raw() / 100, c.Cents) << c.Code << " " << c.Acct;
  }
}

TEST_F(ProfitByJobTest, APartNumberAndDescriptionAreCutTo40Bytes) {
  TDocRowSet invoice;
  invoice.Id = "V00002";
  invoice.No = "INV-10";
  invoice.Date = OnDay(3, 6);
  invoice.PartyName = "Customer One";
  // Ties the invoice to journal header H00005; the item is placed under that header's line through
  // this id.
  invoice.Extra = {{"JOURHD_ID", Variant("H00005")}};
  invoice.Lines = {Item("LONGPARTNUMBER-1", "A description far longer than the column", "I", 1, 1000, 0)};
  writer_.Document(TDocKind::Sales, invoice);
  JournalHeader("H00005", "SJ-2", "SA", OnDay(3, 6), "Sales Journal");
  // Posting the sale to an expense account lets one item row show both the cut text and the
  // missing amount.
  JobLine("H00005", "L00010", "SJ-2", "6200", OnDay(3, 6), Cash(1000), Currency(), "J2");

  // Built only now, so that the query is opened after the extra invoice and journal line are
  // written.
  TDetailTables detail;
  detail.Fill();
  TCTable& work = detail.Work;
  // Item rows carry the invoice number in Jour_No while the journal is numbered SJ-2, so this
  // picks out the item row.
  work.SetFilter("(Jour_No = 'INV-10')");
  work.SetFiltered(true);
  work.First();
  ASSERT_FALSE(work.Eof());
  // The part number takes 16 bytes and the colon one, which leaves 23 of the 40 for the
  // description.
  EXPECT_EQ(FieldText(work, "PartDesc"), "LONGPARTNUMBER-1:A description far longe");
  // An item line under an expense account has no amount and counts nowhere.
  EXPECT_TRUE(work.FieldByName("Amount")->IsNull());
}

// ---- Job income statement ------------------------------------------------------------------

struct TJobRow {
  // Taken from the work table's Indexing column, which holds the account number on these rows.
  std::string Acct;
  // The MTDAmt column in cents. Revenue and costs are both positive here: 4100 reads 10000 and
  // 5100 reads 6000.
  std::int64_t Cents;
};

// Fill builds the March 2026 statement of one job in a new work table. It leaves the sums in
// figures_ and the unfiltered rows in allRows_, both replaced by the next call.
class JobStatementTest : public ProfitByJobTest {
 protected:
  // The rows the print filter lets through, in print order.
  std::vector<TJobRow> Fill(const std::string& JobNo) {
    const TStatementLayout layout = ufStatementLayout(TStatementMember::JobInComeStatement);
    TCTable chart(nullptr), lines(nullptr), work(nullptr);
    // Set before the table is opened, here and for the journal lines, so that both are read in
    // account order.
    chart.SetIndexName("byACCT_NO");
    OpenCompanyTable(chart, "GLCHART.DB");
    lines.SetIndexName("byACCT_NO");
    OpenCompanyTable(lines, "JOURDT.DB");
    work.SetIndexName("byAcctNo");
    TWorkTables tables;
    EXPECT_TRUE(tables.Create(work, ufStatementTableDef(layout)));
    work.Open();
    TStatementRun run;
    // OnDay falls back on 2026 when no year is given, so the run covers March of that year.
    run.From = OnDay(3, 1);
    run.To = OnDay(3, 31);
    run.JobNo = JobNo;
    figures_ = ParseStatement({chart, lines, nullptr, work}, TStatementMember::JobInComeStatement, run);
    // A test may call Fill several times, and keys left from an earlier job would answer for the
    // later one.
    allRows_.clear();
    // Read before the print filter goes on, so empty and summary rows are kept too. Flag and key
    // are joined: "D" and "4300" give "D4300".
    for (work.First(); !work.Eof(); work.Next()) {
      allRows_.push_back(FieldText(work, "Acct_Flag") + FieldText(work, "Indexing"));
    }
    work.SetFilter(ufStatementRunFilter(TStatementMember::JobInComeStatement, 20, true, 0));
    work.SetFiltered(true);
    std::vector<TJobRow> rows;
    for (work.First(); !work.Eof(); work.Next()) {
      // The print filter must pass only rows flagged D that carry this job; a summary row or
      // another job's row fails here.
      EXPECT_EQ(FieldText(work, "Acct_Flag"), "D");
      EXPECT_EQ(FieldText(work, "Job_No"), JobNo);
      rows.push_back({FieldText(work, "Indexing"), FieldMoney(work, "MTDAmt").Raw() / 100});
    }
    return rows;
  }

  TStatementFigures figures_;
  // Every row of the work table: flag and key.
  std::vector<std::string> allRows_;
};

// Lets EXPECT_EQ compare whole vectors of rows, order included.
bool operator==(const TJobRow& A, const TJobRow& B) { return A.Acct == B.Acct && A.Cents == B.Cents; }
// GoogleTest calls this when a comparison fails, so a row prints as 4100:10000 instead of its
// bytes.
void PrintTo(const TJobRow& Row, std::ostream* Out) { *Out << Row.Acct << ":" << Row.Cents; }

TEST_F(JobStatementTest, OnlyTheJobsLinesOfThePeriodCount) {
  // J1 outside March, and another job's line in March.
  JournalHeader("H00006", "GJ-3", "GL", OnDay(4, 2), "General Journal");
  JobLine("H00006", "L00011", "GJ-3", "4200", OnDay(4, 2), Currency(), Cash(700), "J1");
  // The line's own date decides, not the 2 April of its header: Fill opens no header table. If
  // this line counted, 4100 would read 10900.
  JobLine("H00006", "L00012", "GJ-3", "4100", OnDay(2, 27), Currency(), Cash(900), "J1");
  // Lies inside the period but belongs to J2, so 4300 would appear among J1's rows if the job were
  // ignored.
  JobLine("H00006", "L00013", "GJ-3", "4300", OnDay(3, 3), Currency(), Cash(300), "J2");
  const std::vector<TJobRow> rows = Fill("J1");
  EXPECT_EQ(rows, (std::vector<TJobRow>{{"4100", 10000}, {"5100", 6000}, {"6200", 2000}}));
  // From 100.00 revenue, 60.00 on 5100 leaves 40.00 and 20.00 on 6200 leaves 20.00, which is 20
  // percent of the revenue.
  EXPECT_EQ(figures_.SectionSum(0, 1), Cash(10000));
  EXPECT_EQ(figures_.ProfitThrough(0, 2), Cash(4000));
  EXPECT_EQ(figures_.NetProfit(0), Cash(2000));
  EXPECT_DOUBLE_EQ(figures_.Percent(figures_.NetProfit(0), 0, 1), 20.0);
  // Accounts without any line of the job stand as empty rows for the
  // filter to leave out; 4200, whose J1 line lies in April, has none; the
  // summary and total rows stand only over the job's rows.
  const auto has = [&](const std::string& Row) {
    return std::find(allRows_.begin(), allRows_.end(), Row) != allRows_.end();
  };
  EXPECT_TRUE(has("D4300"));
  EXPECT_TRUE(has("D9100"));
  EXPECT_FALSE(has("D4200"));
  EXPECT_TRUE(has("S4000"));
  EXPECT_TRUE(has("D500"));
  EXPECT_FALSE(has("S7000"));
  EXPECT_FALSE(has("S9000"));
}

TEST_F(JobStatementTest, AQuotedJobNumberSelectsItsOwnLines) {
  EXPECT_EQ(Fill("O'NEIL"), (std::vector<TJobRow>{{"4300", 1500}}));
  // The quote inside the number is doubled, so it stays part of the value and does not end it.
  EXPECT_EQ(ufJobLinesFilter("O'NEIL"), "(Job_No = 'O''NEIL')");
  // A number that would close the quote and widen the condition selects nothing.
  EXPECT_TRUE(Fill("x') or (Job_No <> '").empty());
  // An empty number must not gather the lines without a job, such as the 5.00 on 4100 of 10 March.
  EXPECT_TRUE(Fill("").empty());
}

TEST_F(JobStatementTest, AJobMissingFromTheJobTableStillHasItsRows) {
  JournalHeader("H00007", "GJ-4", "GL", OnDay(3, 8), "General Journal");
  // No JOB.DB row is written for GHOST. The statement is filled from the chart and the journal
  // lines, so this line alone is enough.
  JobLine("H00007", "L00014", "GJ-4", "6100", OnDay(3, 8), Cash(1234), Currency(), "GHOST");
  EXPECT_EQ(Fill("GHOST"), (std::vector<TJobRow>{{"6100", 1234}}));
}

// ---- Profit and loss by item type ------------------------------------------------------------

struct TItemRow {
  // Orders the report: 1 for the sales by type, 2 for the cost of goods, 3 for the gross profit, 4
  // for the expense accounts.
  int Group;
  // The account number in group 4, a row key in groups 1 and 2, and empty for the gross profit.
  std::string Indexing;
  std::string Type;
  std::vector<std::string> Amounts;  // cents, "" for no value
  // One for each entry of Amounts, as a share of that column's sales; the gross profit row is
  // expected to hold 0.
  std::vector<double> Percents;
};

// Fill runs one member of the report for an as-of date. It overwrites figures_, so a test that
// fills twice checks the first sums before the second call.
class ItemTypeProfitTest : public ::testing::Test {
 protected:
  ItemTypeProfitTest() { WriteItemTypeBooks(writer_); }

  std::vector<TItemRow> Fill(TItemTypeMember Member, TDateTime AsOf) {
    TTesselQuery invodt(nullptr), expedt(nullptr);
    // Neither query is told the as-of date; ParseItemTypeTable receives it and assigns the
    // documents to their windows.
    OpenQuery(invodt, ufItemTypeInvoiceSQL(Member));
    OpenQuery(expedt, ufItemTypeExpenseSQL(Member));
    TCTable work(nullptr);
    work.SetIndexName("byInCostEx");
    TWorkTables tables;
    EXPECT_TRUE(tables.Create(work, ufItemTypeTableDef(Member)));
    work.Open();
    figures_ = ParseItemTypeTable({invodt, expedt, work}, Member, AsOf, Same);
    std::vector<TItemRow> rows;
    for (work.First(); !work.Eof(); work.Next()) {
      TItemRow row{work.FieldByName("FirstIndex")->AsInteger(), FieldText(work, "Indexing"), FieldText(work, "Type"),
                   {}, {}};
      // The member decides the columns: ProfitandLoss yields one amount and percent pair, the two
      // comparing members yield two.
      for (const TItemTypeColumn& column : ufItemTypeColumns(Member)) {
        const TField* amount = work.FieldByName(column.Amount);
        // A null amount stays "" and differs from "0": an expense account without a bill in one
        // window shows "", a sales type without sales shows "0".
        row.Amounts.push_back(amount->IsNull() ? "" : std::to_string(amount->AsCurrency().Raw() / 100));
        // Rounding to two places lets Expect compare with ==: 50 of 90 is 55.555... and becomes
        // 55.56.
        row.Percents.push_back(std::round(work.FieldByName(column.Percent)->AsFloat() * 100) / 100);
      }
      rows.push_back(row);
    }
    return rows;
  }

  static void Expect(const std::vector<TItemRow>& Rows, const std::vector<TItemRow>& Want) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with its later checks.
    ASSERT_EQ(Rows.size(), Want.size());
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      EXPECT_EQ(Rows[i].Group, Want[i].Group) << i;
      EXPECT_EQ(Rows[i].Indexing, Want[i].Indexing) << i;
      EXPECT_EQ(Rows[i].Type, Want[i].Type) << i;
      EXPECT_EQ(Rows[i].Amounts, Want[i].Amounts) << i;
      EXPECT_EQ(Rows[i].Percents, Want[i].Percents) << i;
    }
  }

  TFixtureCompany company_;
  TDocumentRowsWriter writer_;
  TItemTypeFigures figures_;
};

TEST_F(ItemTypeProfitTest, MonthToDateSalesCostGrossProfitExpensesAndNetIncome) {
  // Inventory is 100.00 - 50.00 = 50.00 and its cost 2 x 30 - 1 x 30 = 30.00. With 40.00 of
  // service the sales are 90.00, the base of the percentages.
  const std::vector<TItemRow> rows = Fill(TItemTypeMember::ProfitandLoss, OnDay(3, 20));
  // The credit memo lowers the inventory sales; the invoice of 25 March and
  // the "B" line count nowhere; "N" of January keeps an empty row.
  Expect(rows, {{1, "0000", "Inventory", {"5000"}, {55.56}},
                {1, "0001", "Non-inventory", {"0"}, {0}},
                {1, "0002", "Service", {"4000"}, {44.44}},
                {2, "0004", "Cost of Goods Sold", {"3000"}, {33.33}},
                {3, "", "", {"6000"}, {0}},
                {4, "6200", "Office Expenses", {"2000"}, {22.22}}});
  EXPECT_EQ(figures_.Sales[0], Cash(9000));
  // Sales of 90.00 less 30.00 cost give 60.00, and 20.00 of expenses leave 40.00.
  EXPECT_EQ(figures_.GrossProfit(0), Cash(6000));
  EXPECT_EQ(figures_.NetIncome(0), Cash(4000));
  // Percent is compared unrounded: 40 of 90 is 44.444..., hence the tolerance of half a hundredth.
  EXPECT_NEAR(figures_.Percent(figures_.NetIncome(0), 0), 44.44, 0.005);
  EXPECT_NEAR(figures_.Percent(figures_.GrossProfit(0), 0), 66.67, 0.005);
}

TEST_F(ItemTypeProfitTest, YearToDateAndPreviousYearWindows) {
  Bill("X00002", OnDay(3, 15), "6100", "Adjustments and Discounts", -500);
  // Dated in 2025, so it shows only in the previous-year column of the second Fill.
  Bill("X00003", OnDay(2, 10, 2025), "6200", "Office Expenses", 800);
  // Month to date beside year to date: January's "N" counts in the year;
  // the credit on a bill lowers the expenses without a row of its own.
  Expect(Fill(TItemTypeMember::ProfitLossYTD, OnDay(3, 20)),
         {{1, "0000", "Inventory", {"5000", "5000"}, {55.56, 50}},
          {1, "0001", "Non-inventory", {"0", "1000"}, {0, 10}},
          {1, "0002", "Service", {"4000", "4000"}, {44.44, 40}},
          {2, "0004", "Cost of Goods Sold", {"3000", "3000"}, {33.33, 30}},
          {3, "", "", {"6000", "7000"}, {0, 0}},
          {4, "6200", "Office Expenses", {"2000", "2000"}, {22.22, 20}}});
  // The bills come to 20.00 - 5.00 = 15.00. For the year, sales of 100.00 less 30.00 cost and this
  // 15.00 leave 55.00.
  EXPECT_EQ(figures_.Expense[0], Cash(1500));
  EXPECT_EQ(figures_.NetIncome(1), Cash(5500));
  // Year to date beside the whole previous year, also early in the year.
  Expect(Fill(TItemTypeMember::YearlyProfitLoss, OnDay(1, 5)),
         {{1, "0000", "Inventory", {"0", "7000"}, {0, 100}},
          {1, "0001", "Non-inventory", {"1000", "0"}, {100, 0}},
          {1, "0002", "Service", {"0", "0"}, {0, 0}},
          {2, "0004", "Cost of Goods Sold", {"0", "2000"}, {0, 28.57}},
          {3, "", "", {"1000", "5000"}, {0, 0}},
          {4, "6200", "Office Expenses", {"", "800"}, {0, 11.43}}});
  // For 2025, 70.00 less 20.00 cost and 8.00 expenses is 42.00. The sale dates from 15 June, so
  // cutting the previous year at 5 January would lose it.
  EXPECT_EQ(figures_.NetIncome(1), Cash(4200));
}

// The same credit that has no row beside year to date does get one in the month-to-date report.
TEST_F(ItemTypeProfitTest, AMonthToDateCreditOnABillGetsItsRow) {
  Bill("X00002", OnDay(3, 15), "6100", "Adjustments and Discounts", -500);
  const std::vector<TItemRow> rows = Fill(TItemTypeMember::ProfitandLoss, OnDay(3, 20));
  // The six rows of the plain month plus 6100, which sorts before 6200 and so stands at index 5,
  // read right below.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[5].Indexing, "6100");
  EXPECT_EQ(rows[5].Amounts, std::vector<std::string>{"-500"});
  // Gross profit of 60.00 less expenses of 20.00 - 5.00 gives 45.00.
  EXPECT_EQ(figures_.NetIncome(0), Cash(4500));
}

TEST(ItemTypeDateTextTest, WindowLineByDateFormat) {
  const TDateTime d = EncodeDate(2026, 3, 20);
  struct TCase {
    TItemTypeMember Member;
    TDateFormat Format;
    const char* Text;
  };
  // The Taiwan format counts years from 1912 as year 1, so 2026 reads 115. The British
  // month-to-date line names only the end date, while its year line gives both ends.
  const TCase cases[] = {
      {TItemTypeMember::ProfitandLoss, dfAmerican, "March 1 - 20, 2026"},
      {TItemTypeMember::ProfitLossYTD, dfAmerican, "January 1 through March 20, 2026"},
      {TItemTypeMember::ProfitandLoss, dfBritish, "As of 20/3/2026"},
      {TItemTypeMember::YearlyProfitLoss, dfBritish, "1/1/2026 - 20/3/2026"},
      {TItemTypeMember::ProfitandLoss, dfTaiwan, "115/3/1 - 115/3/20"},
      {TItemTypeMember::ProfitLossYTD, dfTaiwan, "115/1/1 - 115/3/20"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ufItemTypeDateText(c.Member, d, c.Format, Same), c.Text) << c.Text;
}

}  // namespace
}  // namespace norvik::test
