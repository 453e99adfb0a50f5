// Sales reps and jobs: the rep's figures from documents of two years, read
// in whatever order the tables keep them; the job's result from its journal
// lines, also for a number with a quote; the number test in every save path
// the form starts itself.

#include <gtest/gtest.h>

#include <functional>

#include "masters/job_service.h"
#include "masters/salesrep_service.h"
#include "masters_fixture.h"
#include "platform/data/field.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

Currency Money(double Value) { return Currency::FromDouble(Value); }
TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

class RepsJobsTest : public MastersTest {
 protected:
  RepsJobsTest() {
    CreateTables({"SALESMAN.DB", "JOB.DB", "INVOHD.DB", "RECEHD.DB", "JOURDT.DB", "CUSTOMER.DB"});
    CreateTable("SYSRSC.DB", "Engl");
  }

  // A document header: its key, rep, date (year, month, day), subtotal and rates.
  void Document(const char* Table, const char* Key, const char* RepField, const char* DateField,
                const std::string& Id, const std::string& Rep, TDateTime Date, double Subtotal, double RateFr,
                double RateTo) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    table.Append();
    table.FieldByName(Key)->SetAsString(Id);
    table.FieldByName(RepField)->SetAsString(Rep);
    table.FieldByName(DateField)->SetAsDateTime(Date);
    table.FieldByName("SUBTOTAL")->SetAsCurrency(Money(Subtotal));
    table.FieldByName("RATE_FR")->SetAsFloat(RateFr);
    table.FieldByName("RATE_TO")->SetAsFloat(RateTo);
    table.Post();
    table.Close();
  }
  void Invoice(const std::string& Id, const std::string& Rep, TDateTime Date, double Subtotal, double RateFr = 1,
               double RateTo = 1) {
    Document("INVOHD.DB", "INVOHD_ID", "SALE_ID", "INVO_DATE", Id, Rep, Date, Subtotal, RateFr, RateTo);
  }
  void Receipt(const std::string& Id, const std::string& Rep, TDateTime Date, double Subtotal) {
    Document("RECEHD.DB", "RECEHD_ID", "PURC_ID", "RECE_DATE", Id, Rep, Date, Subtotal, 1, 1);
  }
  void JournalLine(const std::string& Job, const std::string& Account,
                   const std::string& Debit, const std::string& Credit) {
    AddRow("JOURDT.DB", {{"JourHd_Id", "000001"}, {"JourDt_Id", std::to_string(100000 + ++lines_)}, {"Job_No", Job}, {"Acct_No", Account},
                         {"Debit_Amt", Debit}, {"Credit_Amt", Credit}});
  }
  int lines_ = 0;
};

TEST_F(RepsJobsTest, RepFiguresCountEveryDocumentOfTheRepInThisYearAndMonth) {
  // Sales, newest first by the rep's index; last year's invoice sits between this year's.
  Invoice("000001", "R1", Day(2026, 12, 3), 100);
  Invoice("000002", "R1", Day(2026, 12, 5), -20);          // a credit memo of this month
  Invoice("000003", "R1", Day(2025, 6, 1), 999);          // last year
  Invoice("000004", "R1", Day(2026, 3, 10), 50, 30, 1);  // foreign currency: 30 times
  Invoice("000005", "R1", Day(2026, 4, 1), 10, 5, 0);   // a rate that cannot divide: at 1
  Invoice("000006", "R2", Day(2026, 12, 1), 500);          // another rep
  // Purchases in the table's key order: last year's receipt comes first.
  Receipt("000001", "R1", Day(2025, 11, 20), 700);
  Receipt("000002", "R1", Day(2026, 12, 10), 40);
  Receipt("000003", "R1", Day(2026, 2, 1), -5);
  Receipt("000004", "R2", Day(2026, 12, 11), 80);

  const TRepFigures figures = ufRepFigures("R1", Day(2026, 12, 15));
  const TRepPeriod mtd{Money(100), Money(-20), Money(40), Money(0)};
  const TRepPeriod ytd{Money(100 + 1500 + 10), Money(-20), Money(40), Money(-5)};
  EXPECT_EQ(figures.Mtd, mtd);
  EXPECT_EQ(figures.Ytd, ytd);
  // A year later only that year's documents count: none.
  EXPECT_EQ(ufRepFigures("R1", Day(2027, 1, 2)).Ytd, TRepPeriod{});
  // Last year from its own point of view.
  EXPECT_EQ(ufRepFigures("R1", Day(2025, 11, 30)).Mtd, (TRepPeriod{Money(0), Money(0), Money(700), Money(0)}));
  EXPECT_EQ(ufRepFigures("", Day(2026, 12, 15)).Ytd, TRepPeriod{});
}

TEST_F(RepsJobsTest, JobFiguresComeFromTheJournalLinesOfItsNumberAlsoWithAQuote) {
  for (const std::string job : {"J100", "O'Neil 1"}) {
    SCOPED_TRACE(job);
    JournalLine(job, "4100", "0", "500");
    JournalLine(job, "5100", "300", "0");
    JournalLine(job, "1200", "999", "0");  // not an income account: ignored
    JournalLine(job, "6200", "25", "5");
  }
  JournalLine("J1000", "4100", "0", "77");  // a job whose number begins alike
  for (const std::string job : {"J100", "O'Neil 1"}) {
    const TJobFigures figures = ufJobFigures(job);
    EXPECT_EQ(figures.Revenue, Money(500)) << job;
    EXPECT_EQ(figures.Cost, Money(300)) << job;
    EXPECT_EQ(figures.Expense, Money(20)) << job;
    EXPECT_EQ(figures.NetProfit(), Money(180)) << job;
  }
  // Revenue 500 and cost 300 alone: profit 200.
  JournalLine("J200", "4100", "0", "500");
  JournalLine("J200", "5100", "300", "0");
  EXPECT_EQ(ufJobFigures("J200").NetProfit(), Money(200));
  EXPECT_EQ(ufJobFigures("").NetProfit(), Money(0));
  EXPECT_EQ(ufJobFigures("J'").NetProfit(), Money(0)) << "a lone quote finds nothing and raises nothing";
}

TEST_F(RepsJobsTest, AJobWithAQuoteInItsNumberIsSavedShownAndItsFiguresRead) {
  FixedClock clock(2026, 12, 15);
  TJobService jobs(Env());
  jobs.Open();
  ASSERT_TRUE(jobs.AddMode());
  EXPECT_EQ(jobs.Table().FieldByName("START_DATE")->AsDateTime(), Day(2026, 12, 15)) << "a new job starts today";
  jobs.Table().FieldByName("JOB_NO")->SetAsString("O'Neil 1");
  jobs.Table().FieldByName("JOB_DESC")->SetAsString("Kitchen");
  ASSERT_TRUE(jobs.Save()) << (messages.empty() ? "" : messages.front());
  JournalLine("O'Neil 1", "4100", "0", "500");
  JournalLine("O'Neil 1", "5100", "300", "0");
  ASSERT_TRUE(jobs.ShowRecord("O'Neil 1", "JOB_NO"));
  EXPECT_EQ(jobs.Figures().NetProfit(), Money(200));
  // The same number in another case is another job's: refused.
  jobs.New(false);
  jobs.Table().FieldByName("JOB_NO")->SetAsString("o'neil 1");
  EXPECT_FALSE(jobs.Save());
  EXPECT_EQ(messages, std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  EXPECT_EQ(RowCount("JOB.DB"), 1);
}

TEST_F(RepsJobsTest, ANewRepTakesTheFirstRegionTheDateAndTheUserAndARoundedRate) {
  FixedClock clock(2026, 12, 15);
  TSalesRepService reps(Env());
  reps.Open();
  TCTable& table = reps.Table();
  EXPECT_EQ(table.FieldByName("REGION")->AsString(), "East");
  EXPECT_EQ(table.FieldByName("USER_ID")->AsString(), "100001");
  EXPECT_EQ(DateOf(table.FieldByName("TRAN_DATE")->AsDateTime()), Day(2026, 12, 15));
  EXPECT_FALSE(table.FieldByName("SALE_ID")->AsString().empty());
  table.FieldByName("SALE_NO")->SetAsString("R1");
  table.FieldByName("COMM_RATE")->SetAsFloat(2.345);
  ASSERT_TRUE(reps.Save());
  ASSERT_TRUE(reps.Last());
  EXPECT_DOUBLE_EQ(table.FieldByName("COMM_RATE")->AsFloat(), 2.35);
  // The second sort key orders by name through its own index.
  EXPECT_EQ(reps.SortFields(), (std::vector<std::string>{"SALE_NO", "SALE_NAME"}));
  reps.SetSortKey(1);
  EXPECT_EQ(reps.SortKey(), 1);
  EXPECT_EQ(table.FieldByName("SALE_NO")->AsString(), "R1");
  // A region over 6 bytes is refused with its size.
  table.Edit();
  EXPECT_THROW(table.FieldByName("REGION")->SetText("Northwest"), EAbort);
  EXPECT_EQ(messages.back(), "Maximum size is 6 bytes.");
}

// Prior, Next, closing and switching forms save without the Save button:
// the number test runs there too, for reps and jobs alike.
TEST_F(RepsJobsTest, SavesTheFormStartsItselfRefuseAnEmptyOrDuplicateNumber) {
  struct TPath {
    const char* Name;
    std::function<bool(TMasterService&)> Run;
  };
  const TPath paths[] = {
      {"Prior", [](TMasterService& S) { return S.Prior(); }},
      {"Next", [](TMasterService& S) { return S.Next(); }},
      {"Close or switching forms", [](TMasterService& S) { return S.SaveWithoutQuestion(); }},
      {"Sort key", [](TMasterService& S) { S.SetSortKey(0); return !S.Modified(); }},
  };
  struct TKind {
    const char* Name;
    std::function<std::unique_ptr<TMasterService>(TMasterEnv)> Make;
    const char* Table;
    const char* NoField;
    const char* EmptyMessage;
  };
  const TKind kinds[] = {
      {"rep", [](TMasterEnv E) { return std::make_unique<TSalesRepService>(std::move(E)); }, "SALESMAN.DB",
       "SALE_NO", "ID No. can not be empty!"},
      {"job", [](TMasterEnv E) { return std::make_unique<TJobService>(std::move(E)); }, "JOB.DB", "JOB_NO",
       "Job No. can not be empty!"},
  };
  for (const TKind& kind : kinds) {
    std::unique_ptr<TMasterService> service = kind.Make(Env());
    service->Open();
    // Saved: "A1", and "B2" last in number order, the one edited below.
    service->Table().FieldByName(kind.NoField)->SetAsString("A1");
    ASSERT_TRUE(service->Save());
    service->Table().FieldByName(kind.NoField)->SetAsString("B2");
    ASSERT_TRUE(service->Save());
    service->Cancel();
    service->Last();
    for (const TPath& path : paths) {
      for (const std::string number : {"", "a1"}) {
        SCOPED_TRACE(std::string(kind.Name) + " / " + path.Name + " / '" + number + "'");
        messages.clear();
        // An existing record edited (closing and switching forms see edits,
        // not new records) and a new one.
        for (bool adding : {false, true}) {
          if (adding) {
            ASSERT_TRUE(service->New(false));
          } else {
            service->Cancel();
            service->Last();
            service->Table().Edit();
          }
          service->Table().FieldByName(kind.NoField)->SetAsString(number);
          if (adding && number.empty()) {
            // A new record with nothing typed is no change to save.
            service->Table().FieldByName(kind.NoField)->SetAsString("x");
            service->Table().FieldByName(kind.NoField)->SetAsString("");
          }
          answers = {true};  // "Do you want to save this record?" Yes
          EXPECT_FALSE(path.Run(*service));
          EXPECT_EQ(RowCount(kind.Table), 2);
          ASSERT_FALSE(messages.empty());
          EXPECT_EQ(messages.back(), number.empty() ? kind.EmptyMessage
                                                    : "Duplicated no., Please enter an unique no.!");
          service->Cancel();
        }
      }
    }
  }
}

}  // namespace
}  // namespace norvik::test
