// The company a fresh data root starts on is usable: every default posting
// account its settings name is a detail account of its chart, as seeded and
// after each way out of the chart-of-accounts wizard.

#include <functional>
#include <set>
#include <string>

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "seeded_root.h"
#include "shell/gl_setup_form.h"

namespace norvik::test {
namespace {

// Runs one check from several starting points. Each TWizardPath may first drive the
// chart-of-accounts wizard; the chart is then scanned for accounts flagged "D", and the settings
// rows whose names begin with "Acct" are compared with that set. The scan comes after the wizard's
// events are processed, so it sees what the wizard left behind.
struct TWizardPath {
  const char* name;
  std::function<void(TfrmGLSetup& Form, TScriptedAnswerer& Answers)> walk;  // nothing: no wizard
};

class SeededCompanyTest : public SeededRootTest, public ::testing::WithParamInterface<TWizardPath> {};

TEST_P(SeededCompanyTest, EveryAccountSettingNamesADetailAccountOfTheChart) {
  TdbmMain& dbm = StartDataModule();
  Settings().gCountry = 15;
  // An empty function, as in AsSeeded, tests false and skips the wizard.
  if (GetParam().walk) {
    auto* form = new TfrmGLSetup(nullptr);
    form->DoCreate();
    GetParam().walk(*form, answers);
    ProcessEvents();
  }

  std::set<std::string> detail;
  TCTable chart(nullptr);
  chart.SetDatabaseName(kCompanyDatabase);
  chart.SetTableName("GLCHART.DB");
  chart.Open();
  for (chart.First(); !chart.Eof(); chart.Next()) {
    if (chart.FieldByName("ACCT_FLAG")->AsString() == "D") detail.insert(chart.FieldByName("ACCT_NO")->AsString());
  }
  chart.Close();
  // With no detail account at all, each setting would fail below; stopping here gives one clear
  // failure.
  ASSERT_FALSE(detail.empty());

  TCTable& rows = *dbm.tblSysRsc;
  if (!rows.Active()) rows.Open();
  int settings = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string name = Trim(rows.FieldByName("RscName")->AsString());
    // A match at position 0 is the only one rfind can find here, which makes this a prefix test.
    if (name.rfind("Acct", 0) != 0) continue;
    ++settings;
    const std::string account = Trim(rows.FieldByName("RscData")->AsString());
    EXPECT_TRUE(detail.contains(account)) << name << " names \"" << account << "\"";
  }
  // Guards against a scan that matched few rows or none and so passed without checking anything.
  EXPECT_EQ(settings, 35);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SeededCompanyTest,
    ::testing::Values(
        TWizardPath{"AsSeeded", {}},
        TWizardPath{"CreateMyOwn",
                    [](TfrmGLSetup& Form, TScriptedAnswerer&) {
                      Form.rgrUseSampleChart->SetItemIndex(1);
                      Form.btnOK->Click();
                    }},
        TWizardPath{"AbortedAtOnce",
                    [](TfrmGLSetup& Form, TScriptedAnswerer& Answers) {
                      // Queued before the click, since Cancel asks its question during it.
                      Answers.Answer(mrYes);
                      Form.btnCancel->Click();
                    }},
        TWizardPath{"AbortedAfterASampleCopy",
                    [](TfrmGLSetup& Form, TScriptedAnswerer& Answers) {
                      // Two OK presses keep the choices the form starts with; the third follows
                      // the choice in both lists, so Cancel comes late in the walk.
                      Form.btnOK->Click();
                      Form.btnOK->Click();
                      Form.lbxOwnership->SetItemIndex(3);
                      Form.lbxBusiness->SetItemIndex(5);
                      Form.btnOK->Click();
                      Answers.Answer(mrYes);
                      Form.btnCancel->Click();
                    }}),
    [](const ::testing::TestParamInfo<TWizardPath>& Info) { return std::string(Info.param.name); });

}  // namespace
}  // namespace norvik::test
