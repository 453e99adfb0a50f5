#pragma once

// The company, report rows and catalog rows the selection tests share: one
// sample report "TrialBalance" whose rows hold an Order row, a period row and
// one Criteria row of each kind, its sort choices, and catalog rows in two
// categories. Reports preview into a recorder; the trial balance's class is a
// recording form that reads its criteria while it is created.

#include <gtest/gtest.h>

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/catalog_fixture.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reporting/forms/print_launcher.h"
#include "reporting/forms/report_catalog_form.h"
#include "reporting/forms/report_select_form.h"
#include "reporting/rules/report_rows.h"
#include "shell/shell_fixture.h"
#include "support/fixture_company.h"
#include "support/report_class_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

inline constexpr const char* kSampleKey = "TrialBalance";

// What the sample report's readers saw when it was created.
struct TReadCriteria {
  int Ranking = -1;
  int Year = -1;
  std::string Filter;
  TDateTime From = 0;
  TDateTime To = 0;
};
inline std::vector<TReadCriteria>& ReadLog() {
  static std::vector<TReadCriteria> log;
  return log;
}

// A report row of the sample report.
inline TReportRow SampleRow(std::string CriteriaType, std::string TableType, std::string FieldName,
                            std::string FieldType, std::string FieldDesName) {
  return CriterionRow(kSampleKey, std::move(CriteriaType), std::move(TableType), std::move(FieldName),
                      std::move(FieldType), std::move(FieldDesName));
}

inline void AddCatalogRow(const std::string& Category, const std::string& Name, const std::string& Key,
                          const std::string& Desc = "") {
  AddCatalogEntry(kCategoryTable, Category, Name, Key, Desc);
}

inline void SetSetting(const std::string& Name, const std::string& Value) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName("SYSRSC.DB");
  upSetRsc(table, Name, "RscMemo", Value);
}

// The shared (delivered) row of the sample report of a criterion kind.
inline std::string SharedField(const std::string& FieldType, const std::string& Field) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(kReportTable);
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("RscFormName")->AsString() == kSampleKey &&
        SameText(table.FieldByName("RscFieldType")->AsString(), FieldType)) {
      return table.FieldByName(Field)->AsString();
    }
  }
  return "<no row>";
}

class SelectionTest : public ::testing::Test,
                      protected TCatalogFixture<TfrmReport, TUsrSelect, &TUsrSelect::ReportKey> {
 protected:
  SelectionTest() {
    EnsureShellApplication();
    ClearDeliveredRows();
    AddSampleReport();
    AddCatalogRow("Financial", "Trial Balance", kSampleKey, "Balances of every account.");
    AddCatalogRow("Financial", "Profit and Loss", "ProfitandLoss", "Income and expenses.");
    AddCatalogRow("Accounts Receivable", "Customer Aging", "CustomerAgingDetail", "Open invoices by age.");
    SetSetting(std::string(kSampleKey) + "Order", "Account No,ACCT_NO,Account Name,ACCT_NAME");
    ReadLog().clear();
    classes_ = std::make_unique<TReportClassScope>("TTrialBalanceRpt", [](TComponent* Owner) -> TForm* {
      TReadCriteria read;
      read.Ranking = ufGetReportRanking(kSampleKey);
      read.Year = ufGetReportYear(kSampleKey);
      upGetReportCriteria(kSampleKey, read.Filter);
      upGetReportPeriod(kSampleKey, read.From, read.To);
      ReadLog().push_back(read);
      return new TRecordingForm(Owner, "TTrialBalanceRpt", {});
    });
  }
  ~SelectionTest() override { FreeCatalog(); }

  // Chooses the report of the key in its category and presses OK; the
  // selection form of the key afterwards (nullptr when none is open).
  TUsrSelect* Open(const std::string& Key) {
    return OpenEntry(Key, [](TfrmReport& Catalog) { Catalog.btnOK->Click(); });
  }
  // Stands the form's grid on the criterion of the kind.
  static void GoTo(TUsrSelect& Form, const std::string& Kind) {
    ASSERT_TRUE(Form.tblCriteria->Locate("RscFieldType", Variant(Kind), {loCaseInsensitive})) << Kind;
  }
  static std::string Value(TUsrSelect& Form, const std::string& Kind, const std::string& Field = "RscParaMemo") {
    const Variant bookmark = Form.tblCriteria->FieldByName("RscIndex")->AsVariant();
    if (!Form.tblCriteria->Locate("RscFieldType", Variant(Kind), {loCaseInsensitive})) return "<no row>";
    std::string value = Form.tblCriteria->FieldByName(Field)->AsString();
    Form.tblCriteria->Locate("RscIndex", bookmark, {});
    return value;
  }
  // Moves the combo box's choice as the arrow keys do.
  static void ChooseByKeys(TComboBox* Combo, int Index) {
    FocusControlForTest(Combo);
    while (Combo->ItemIndex() < Index) PressKey(VK_DOWN);
    while (Combo->ItemIndex() > Index) PressKey(VK_UP);
  }
  // The delivered catalog and the delivered rows of the sample key give way
  // to the tests' own, so each test sees exactly the rows it states.
  static void ClearDeliveredRows() {
    for (const std::string_view name : {kCategoryTable, kReportTable}) {
      TCTable table(nullptr);
      table.SetDatabaseName(kCompanyDatabase);
      table.SetTableName(name);
      table.Open();
      const bool catalog = name == kCategoryTable;
      for (table.First(); !table.Eof();) {
        if (catalog || table.FieldByName("RscFormName")->AsString() == kSampleKey) {
          table.Delete();
        } else {
          table.Next();
        }
      }
    }
  }
  static void AddSampleReport() {
    TReportRow order = SampleRow("Order", "SQL", "ACCT_NO", "STRING", "");
    AddReportRow(order);
    TReportRow period = SampleRow("DATERANGE", "SQL", "DOC_DATE", "Date", "");
    period.DateRange = true;
    AddReportRow(period);
    AddReportRow(SampleRow("Criteria", "NONE", "NONE", "Ranking", "Ranking"));
    AddReportRow(SampleRow("Criteria", "NONE", "NONE", "Level", "Level"));
    AddReportRow(SampleRow("Criteria", "NONE", "NONE", "Year", "Year"));
    AddReportRow(SampleRow("Criteria", "NONE", "NONE", "Dept", "Department"));
    AddReportRow(SampleRow("Criteria", "NONE", "NONE", "Balance", "Zero Balance"));
    AddReportRow(SampleRow("Criteria", "SQL", "CUST_NAME", "STRING", "Customer"));
  }

  FixedClock clock_{2026, 3, 10};
  TFixtureCompany company_;
  TScriptedAnswerer answers_;
  TPrintRecording recording_;
  std::unique_ptr<TReportClassScope> classes_;
};

}  // namespace norvik::test
