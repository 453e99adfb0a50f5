// Texts that controls print without a handler: field values by their type,
// exact money sums, system data; and OnPrint replacing them.

#include <gtest/gtest.h>

#include "platform/core/date_time.h"
#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/print/field_text.h"
#include "platform/print/page_model.h"
#include "print_test_support.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// One row of the parameter table: `name` becomes the suffix of the test, `value` fills the only
// record of a one-field table, and `text` is what must be printed.
struct FieldCase {
  const char* name;
  FieldSpec field;
  Variant value;
  const char* text;
};

// googletest finds this overload through the argument's namespace and shows the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

// Raw currency counts ten-thousandths, so 12'345'000 is 1234.5000 and prints as 1,234.50. The
// fields are all called F because the test looks that name up. A date of 0 prints empty, just as a
// null does.
const FieldCase kFieldCases[] = {
    {"NullDate", {"F", ftDate}, Variant::Null(), ""},
    {"ZeroDate", {"F", ftDate}, Variant::FromDate(0), ""},
    {"Date", {"F", ftDate}, Variant::FromDate(EncodeDate(2026, 3, 15)), "3/15/2026"},
    {"DateTime",
     {"F", ftDateTime},
     Variant::FromDate(EncodeDateTime(2026, 3, 15, 14, 30, 0, 0)),
     "3/15/2026 2:30:00 PM"},
    {"Currency", {"F", ftCurrency}, Currency::FromRaw(12'345'000), "1,234.50"},
    {"NegativeCurrency", {"F", ftCurrency}, Currency::FromRaw(-12'345'000), "(1,234.50)"},
    {"NullCurrency", {"F", ftCurrency}, Variant::Null(), ""},
    {"Float", {"F", ftFloat}, 2.5, "2.5"},
    {"LargeFloat", {"F", ftFloat}, 1e15, "1E15"},
    {"Integer", {"F", ftInteger}, 42, "42"},
    {"String", {"F", ftString, 10}, "abc", "abc"},
    {"Boolean", {"F", ftBoolean}, true, "True"},
};

// The instances run as Types/FieldTextTest, so the plain test further down can use the same suite
// name.
class FieldTextTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextTest, PrintsTheValueByItsType) {
  const FieldCase& c = GetParam();
  TComponent form(nullptr);
  TMemoryDataSet* table = MakeTable(&form, "T", {c.field}, {{c.value}});
  EXPECT_EQ(FieldPrintText(*table->FieldByName("F"), ReportFormats()), c.text);
}

// The generator replaces the numeric suffixes; googletest accepts only unique names made of
// letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Types, FieldTextTest, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldTextTest, FieldDisplayRuleOfTheProgramWins) {
  TComponent form(nullptr);
  TMemoryDataSet* table =
      MakeTable(&form, "T", {{"F", ftDate}}, {{Variant::FromDate(EncodeDate(2026, 3, 15))}});
  // By its type the field would print 3/15/2026; the handler's text must come through unchanged.
  table->FieldByName("F")->OnGetText = [](TField*, std::string& text, bool) { text = "115/03/15"; };
  EXPECT_EQ(FieldPrintText(*table->FieldByName("F"), ReportFormats()), "115/03/15");
}

// A single-pass report (no data source) with one band of controls.
struct TextReport {
  TComponent form{nullptr};
  TQuickReport* report;
  TQRBand* band;
  TextReport() {
    report = new TQuickReport(&form);
    report->SetFormatSettings(ReportFormats());
    report->SetReportTitle("Trial Balance");
    band = AddBand(&form, report, "qrpDetail", rbDetail, 20);
  }
  // Generates the report anew on each call, then reads the control from page 1. EXPECT is used
  // because googletest's ASSERT macros only work in functions that return void.
  std::string Print(const std::string& control) {
    EXPECT_TRUE(report->Prepare());
    return PrintedText(*report->PageModel(), 1, "qrpDetail", control);
  }
};

TEST(SysDataTest, PrintsItsTextAndTheReportsValue) {
  // Holds the time at 14:30:05 while the test runs, so the date and time rows have fixed texts.
  FixedClock clock(2026, 3, 15, 14, 30, 5);
  TextReport r;
  struct Row {
    TQRSysDataType data;
    const char* prefix;
    const char* text;
  };
  // The prefix is put before the value: "Page : " and page 1 give "Page : 1". The detail number is
  // 1 because a report without a data source prints its detail band once.
  const std::vector<Row> rows = {
      {qrsDate, "Date : ", "Date : 3/15/2026"},  {qrsTime, "", "2:30:05 PM"},
      {qrsDateTime, "", "3/15/2026 2:30:05 PM"}, {qrsPageNumber, "Page : ", "Page : 1"},
      {qrsReportTitle, "", "Trial Balance"},     {qrsDetailNo, "No. ", "No. 1"},
  };
  // The row index goes into the control's name, which is how the second loop finds the control for
  // each row.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    AddSysData(&r.form, r.band, "qrpSys" + std::to_string(i), rows[i].data, rows[i].prefix);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(r.Print("qrpSys" + std::to_string(i)), rows[i].text);
  }
}

TEST(OnPrintTest, HandlerReplacesTheTextAndHiddenControlsDoNotPrint) {
  TextReport r;
  auto* label = AddLabel(&r.form, r.band, "qrpLblComanyName", "Company Name");
  std::string seen;
  // The handler receives the text about to be printed and changes it in place; `seen` keeps what
  // came in.
  label->OnPrint = [&seen](TComponent*, std::string& value) {
    seen = value;
    value = "Norvik Trading";
  };
  auto* hidden = AddLabel(&r.form, r.band, "qrpLblHidden", "x");
  bool hiddenRan = false;
  hidden->OnPrint = [&hiddenRan](TComponent*, std::string&) { hiddenRan = true; };
  hidden->SetVisible(false);
  EXPECT_EQ(r.Print("qrpLblComanyName"), "Norvik Trading");
  EXPECT_EQ(seen, "Company Name");
  EXPECT_EQ(r.Print("qrpLblHidden"), "<none>");
  EXPECT_FALSE(hiddenRan);
}

TEST(DBCalcTest, MoneySumsStayExact) {
  TComponent form(nullptr);
  std::vector<std::vector<Variant>> rows;
  // A thousand times raw 1000 is raw 1'000'000, exactly 100.0000. The double 0.1 has no exact
  // binary form, and adding it a thousand times in a plain loop gives about 99.9999999999986, yet
  // the printed sum must read 100.
  for (int i = 0; i < 1000; ++i) rows.push_back({Currency::FromRaw(1000), 0.1});  // 0.10
  TMemoryDataSet* table = MakeTable(&form, "T", {{"AMT", ftCurrency}, {"RATE", ftFloat}}, rows);
  TDataSource* source = MakeSource(&form, "src", table);
  auto* report = new TQuickReport(&form);
  report->SetDataSource(source);
  report->SetFormatSettings(ReportFormats());
  TQRBand* summary = AddBand(&form, report, "qrpSummary", rbSummary, 20);
  // Without a reset band the sum runs over all rows up to the summary.
  TQRDBCalc* money = AddDBCalc(&form, summary, "qrpDBCalcAmt", source, "AMT", nullptr);
  AddDBCalc(&form, summary, "qrpDBCalcRate", source, "RATE", nullptr, 100);
  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(money->Value(), Currency(100));
  EXPECT_EQ(PrintedText(*report->PageModel(), 1, "qrpSummary", "qrpDBCalcAmt"), "100.00");
  EXPECT_EQ(PrintedText(*report->PageModel(), 1, "qrpSummary", "qrpDBCalcRate"), "100");
  // A second generation starts the sums again.
  ASSERT_TRUE(report->Prepare());
  // A sum carried over from the first generation would be 200 here.
  EXPECT_EQ(money->Value(), Currency(100));
}

TEST(FieldNameTest, AFieldTheDatasetLacksStopsTheGeneration) {
  // Three kinds of part name a field: a text, a sum and a group. Each pass builds a fresh form
  // with just one of them asking for IDD, while the table only has ID.
  for (const char* part : {"text", "sum", "group"}) {
    TComponent form(nullptr);
    TMemoryDataSet* table = MakeTable(&form, "T", {{"ID", ftInteger}}, {{1}});
    TDataSource* source = MakeSource(&form, "src", table);
    auto* report = new TQuickReport(&form);
    report->SetDataSource(source);
    TQRBand* detail = AddBand(&form, report, "qrpDetail", rbDetail, 20);
    const std::string partName = part;
    if (partName == "text") AddDBText(&form, detail, "qrpDBTxtX", source, "IDD");
    if (partName == "sum") AddDBCalc(&form, detail, "qrpDBCalcX", source, "IDD", nullptr);
    if (partName == "group") {
      auto* group = new TQRGroup(&form, report);
      group->SetDataField("IDD");
    }
    // Setting the wrong name must not throw, since those calls stand outside this check; the error
    // is due when the report generates.
    EXPECT_THROW(report->Prepare(), EDatabaseError) << part;
  }
}

TEST(CodePageTest, TextIsPaintedFromTheInstallationsCodePage) {
  TextReport r;
  // In windows-1252 the bytes E9 and FC are é and ü; the PDF text is compared as UTF-8, where they
  // become C3 A9 and C3 BC.
  AddLabel(&r.form, r.band, "qrpLblName", "Caf\xE9 M\xFCller");  // windows-1252 bytes
  ASSERT_TRUE(r.report->Prepare());
  TempDir dir;
  ASSERT_TRUE(r.report->ExportToPdf(dir.file("names.pdf")));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("names.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Caf\xC3\xA9 M\xC3\xBCller"), std::string::npos) << pages[0];
}

}  // namespace
}  // namespace norvik::test
