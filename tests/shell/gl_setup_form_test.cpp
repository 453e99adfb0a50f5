// The chart-of-accounts wizard through its buttons on a seeded company: the
// sample copy by the chosen letters, "create my own", the finish check, and a
// company with journal rows that keeps its chart through every path.

#include "shell/gl_setup_form.h"

#include <QTabBar>
#include <set>
#include <string>
#include <vector>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/lookup_combo.h"
#include "common/settings_rows.h"
#include "platform/core/date_time.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "gl_setup_fixture.h"
#include "seeded_root.h"

namespace norvik::test {
namespace {

// Walks the chart-of-accounts wizard through its pages by clicking its buttons and compares the
// company's chart with the sample rows it may copy from. Open creates the wizard and Next clicks
// btnOK, which turns the page or finishes; Chart and Samples return sets of account numbers, so
// row order plays no part. The wizard and the tests work on the same company tables, and answers
// collects the messages shown. An answer must be queued before the click that asks for it. Once a
// wizard has finished or been cancelled, the test sets form to null so that nobody touches it
// again.
class GLSetupFormTest : public SeededRootTest {
 protected:
  // The country is set after the data module has started, so it holds whatever that start loaded.
  GLSetupFormTest() : dbm(StartDataModule()) { Settings().gCountry = 15; }
  ~GLSetupFormTest() override {
    // Ends a wizard that a test left open, also after a failed ASSERT, by answering yes to the
    // abort question. A test that closed its wizard must have cleared form, or this would look
    // into a form that is gone.
    if (form != nullptr && !form->FCanClose) {
      answers.Answer(mrYes);
      form->btnCancel->Click();
      ProcessEvents();
    }
  }
  TfrmGLSetup* Open() {
    form = new TfrmGLSetup(nullptr);
    form->DoCreate();
    return form;
  }
  void Next() {
    form->btnOK->Click();
    ProcessEvents();
  }
  std::set<std::string> Chart() { return ChartAccountNumbers(*dbm.tblGLChart); }
  // With DefaultOnly the two letters are ignored and only rows marked Y count. Otherwise both
  // letters must match.
  std::set<std::string> Samples(bool DefaultOnly, const std::string& Owner,
                                const std::string& Business) {
    TCTable samples(nullptr);
    samples.SetDatabaseName(kCompanyDatabase);
    samples.SetTableName("GLCHARTS.DB");
    samples.Open();
    std::set<std::string> accounts;
    for (samples.First(); !samples.Eof(); samples.Next()) {
      // The type fields are searched for the letter, since one sample can serve several types: an
      // OWNER_TYPE of "AB" would match both A and B.
      const bool keep =
          DefaultOnly ? samples.FieldByName("Default")->AsString() == "Y"
                      : samples.FieldByName("OWNER_TYPE")->AsString().find(Owner) !=
                                std::string::npos &&
                            samples.FieldByName("BUSINESS_TYPE")->AsString().find(Business) !=
                                std::string::npos;
      if (keep) accounts.insert(samples.FieldByName("ACCT_NO")->AsString());
    }
    return accounts;
  }
  // One row with just its first field filled is enough to make the company count as one that has
  // posted.
  void AddJournalRow() {
    TCTable& jour = *dbm.tblJourDt;
    if (!jour.Active()) jour.Open();
    jour.Append();
    jour.Fields()[0]->SetAsString("000001");
    jour.Post();
  }

  TdbmMain& dbm;
  TfrmGLSetup* form = nullptr;
};

TEST_F(GLSetupFormTest, ChoosingOwnershipAAndBusinessECopiesTheirSamplesOnce) {
  Open();
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsGeneral);
  EXPECT_FALSE(form->btnBack->Enabled());
  Next();
  Next();
  ASSERT_EQ(form->PageControlSetup->ActivePage(), form->tsBusinessType);
  // List positions stand for letters: ownership 0 is A, and business 4 further down is E. With
  // only one of them chosen the page must not turn.
  form->lbxOwnership->SetItemIndex(0);
  Next();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please select type of business."});
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsBusinessType);

  form->lbxBusiness->SetItemIndex(4);
  Next();
  EXPECT_EQ(form->PageControlSetup->ActivePage()->Name(), "tsGLAcct");
  const std::set<std::string> chart = Chart();
  // The chart may hold more than these samples, so each one is looked up instead of comparing the
  // sets.
  for (const std::string& account : Samples(false, "A", "E")) {
    EXPECT_TRUE(chart.contains(account)) << account;
  }

  // Back and on again with the same choice: nothing is copied again.
  TCTable& rows = *dbm.tblGLChart;
  // Takes the highest copied account number as a marker and deletes it from the chart. A second
  // copy would bring it back.
  const std::string some = *Samples(false, "A", "E").rbegin();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (rows.FieldByName("ACCT_NO")->AsString() == some) {
      rows.Delete();
      break;
    }
  }
  form->btnBack->Click();
  Next();
  EXPECT_FALSE(Chart().contains(some));
}

TEST_F(GLSetupFormTest, CreateMyOwnFinishesWithExactlyTheDefaultRows) {
  Open();
  form->rgrUseSampleChart->SetItemIndex(1);
  // The click handler is called directly after the index is set, so that the button caption is up
  // to date when it is checked.
  form->rgrUseSampleChartClick(form->rgrUseSampleChart);
  EXPECT_EQ(form->btnOK->Caption(), "&Finish");
  form->btnOK->Click();
  EXPECT_TRUE(answers.Texts().empty());
  // This is read before the pending events run, because the form may not be used after them.
  EXPECT_TRUE(form->FCanClose);
  ProcessEvents();
  form = nullptr;
  // The sets must be equal: no default row is missing and no other sample was added.
  EXPECT_EQ(Chart(), Samples(true, "", ""));
}

TEST_F(GLSetupFormTest, AMissingCashAccountBlocksFinish) {
  // The setting is emptied before the wizard opens, so the wizard starts without a cash account.
  upSetRsc(*dbm.tblSysRsc, "AcctCash", "RscData", "");
  Open();
  while (form->PageControlSetup->ActivePage() != form->tsInventoryCategory) {
    // The business type page lets nobody pass without both choices; without them this loop would
    // stay on that page.
    if (form->PageControlSetup->ActivePage() == form->tsBusinessType) {
      form->lbxOwnership->SetItemIndex(0);
      form->lbxBusiness->SetItemIndex(0);
    }
    Next();
    // Any message means the page was refused, so the test stops here instead of looping on.
    ASSERT_TRUE(answers.Texts().empty());
  }
  EXPECT_EQ(form->btnOK->Caption(), "&Finish");
  Next();
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"Cash Account :\rThis account is not found in Chart of "
                                     "Accounts.\rPlease go to Chart of Accounts Tab to make "
                                     "correction."});
  EXPECT_FALSE(form->FCanClose);
}

TEST_F(GLSetupFormTest, ACompanyWithJournalRowsKeepsItsChartAlsoThroughCancel) {
  // A company set up with the minimal chart, which then posted a journal.
  Open();
  form->rgrUseSampleChart->SetItemIndex(1);
  // With "create my own" chosen, a single click finishes the wizard from its first page.
  Next();
  form = nullptr;
  const std::set<std::string> before = Chart();
  // An empty chart would make the later comparisons pass without proving anything.
  ASSERT_FALSE(before.empty());
  AddJournalRow();

  Open();
  Next();
  Next();
  form->lbxOwnership->SetItemIndex(1);
  form->lbxBusiness->SetItemIndex(2);
  Next();
  // A new pair of choices copies nothing here, because the company has a journal row.
  EXPECT_EQ(Chart(), before);
  answers.Answer(mrYes);
  form->btnCancel->Click();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Do you want to abort this setup?"});
  form = nullptr;
  EXPECT_EQ(Chart(), before);

  Open();
  form->rgrUseSampleChart->SetItemIndex(1);
  Next();
  form = nullptr;
  // Finishing with "create my own" does not reset the chart to the default rows either.
  EXPECT_EQ(Chart(), before);
}

TEST_F(GLSetupFormTest, MemosComeFromTheirRowsAndEveryCloseStoresTheActivationDate) {
  upSetRsc(*dbm.tblSysRsc, "mmoWelcomeMsg1", "RscMemo", "  Welcome aboard.  ");
  upSetRsc(*dbm.tblSysRsc, "mmoBusinessTypeMsg1", "RscMemo", "Pick one\r\nof each");
  Open();
  // Memo 0 shows the text without its outer blanks.
  EXPECT_EQ(form->WizardMemos[0]->Caption(), "Welcome aboard.");
  // The carriage return and the line feed each become a blank, which gives the two blanks between
  // "one" and "of".
  EXPECT_EQ(form->WizardMemos[3]->Caption(), "Pick one  of each");
  EXPECT_EQ(form->WizardMemos[4]->Caption(), "");
  // The date starts as today's, written in the program's date format.
  EXPECT_EQ(form->GLCutOffDate->Text(), ufDateToText(Settings().gDateFormat, Date()));

  const TDateTime day = EncodeDate(2027, 1, 15);
  form->GLCutOffDate->SetText(ufDateToText(Settings().gDateFormat, day));
  // A refused close stores the date too.
  form->Close();
  ProcessEvents();
  // The date is stored as its whole day number in text form, not as a formatted date, so it does
  // not depend on gDateFormat.
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "GLCutOffDate", "RscData"),
            std::to_string(static_cast<long long>(day)));
  EXPECT_EQ(Settings().gGLCutOffDate, day);

  // An empty date becomes today's when the wizard is cancelled.
  form->GLCutOffDate->SetText("");
  answers.Answer(mrYes);
  form->btnCancel->Click();
  ProcessEvents();
  form = nullptr;
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "GLCutOffDate", "RscData"),
            std::to_string(static_cast<long long>(Date())));
}

TEST_F(GLSetupFormTest, CancelTakesBackTheCategoriesButNeverTheChart) {
  Open();
  // A first run gives the company a chart, so that the second run has something it must not take
  // back.
  form->rgrUseSampleChart->SetItemIndex(1);
  Next();
  form = nullptr;
  const std::set<std::string> chart = Chart();
  Open();
  form->btnNew->Click();
  form->tblGlCat->FieldByName("GLCAT")->SetAsString("Parts");
  // The row is posted before the cancel, so the wizard has to remove a stored row and not just
  // drop an unfinished edit.
  form->tblGlCat->Post();
  answers.Answer(mrYes);
  form->btnCancel->Click();
  ProcessEvents();
  form = nullptr;
  // The category table is opened afresh, since the form and its own table object are no longer
  // available.
  TCTable glcat(nullptr);
  glcat.SetDatabaseName(kCompanyDatabase);
  glcat.SetTableName("GLCAT.DB");
  glcat.Open();
  EXPECT_FALSE(glcat.Locate("GLCAT", Variant("Parts"), {}));
  glcat.Close();
  EXPECT_EQ(Chart(), chart);
}


// The wizard's Chart of Accounts page shows the Inventory and Equity groups
// whole, and Cost of Goods Sold and Inventory Adjust can be set there.
TEST_F(GLSetupFormTest, TheChartOfAccountsPageShowsEveryGroupWhole) {
  for (int country : {15, 14}) {
    SCOPED_TRACE(country);
    // Set before Open, because each pass checks a wizard built for its own country.
    Settings().gCountry = country;
    Open();
    // CutAccounts counts a control as cut when it is not visible on screen, so the form and this
    // page must really be shown first.
    ShowFormForTest(form);
    form->PageControlSetup->SetActivePage(form->tsGLAcct);
    ProcessEvents();
    EXPECT_EQ(CutAccounts(*form), std::vector<std::string>{});
    for (const char* key : {"AcctCOGS", "AcctInventoryAdjust"}) {
      TDBLookupComboPlus* combo = form->AccountCombo(key);
      EXPECT_TRUE(combo->Showing()) << key;
      EXPECT_TRUE(combo->Enabled()) << key;
    }
    answers.Answer(mrYes);
    form->btnCancel->Click();
    ProcessEvents();
    form = nullptr;
    // Removes the abort question of this pass, so the next country starts with no recorded
    // messages.
    answers.Clear();
  }
}

TEST_F(GLSetupFormTest, TheWizardPagesSitAtNineAndTenAndTabsTurnNoPage) {
  Open();
  // PageIndex counts hidden pages as well, so these numbers are higher than the positions among
  // the visible tabs, where the two pages come second and third.
  EXPECT_EQ(form->tsWelcome->PageIndex(), 9);
  EXPECT_EQ(form->tsBusinessType->PageIndex(), 10);
  std::vector<std::string> tabs;
  std::vector<int> helpContexts;
  for (int i = 0; i < form->PageControlSetup->PageCount(); ++i) {
    TTabSheet* page = form->PageControlSetup->Pages(i);
    if (!page->TabVisible()) continue;
    tabs.push_back(page->Name());
    helpContexts.push_back(page->HelpContext());
  }
  // The two lists run in parallel: tsGeneral has 1609, tsWelcome 2501, and tsPaymentAdjust and
  // tsCheckManagement share 2504.
  EXPECT_EQ(helpContexts, (std::vector<int>{1609, 2501, 2502, 2503, 1626, 2504, 2504, 2505}));
  EXPECT_EQ(tabs, (std::vector<std::string>{"tsGeneral", "tsWelcome", "tsBusinessType", "tsGLAcct",
                                            "tsOtherAcct", "tsPaymentAdjust", "tsCheckManagement",
                                            "tsInventoryCategory"}));

  ShowFormForTest(form);
  // The tabs wrap into rows: a tab is clicked where the bar draws it.
  TPageTabBar* bar = form->PageControlSetup->TabBar();
  ASSERT_TRUE(form->PageControlSetup->MultiLine());
  auto clickTab = [&](TTabSheet* page) {
    // The bar is asked by page index, which includes hidden pages, and not by position among the
    // visible tabs.
    const QRect rect = bar->TabBounds(page->PageIndex());
    ClickWidgetAt(bar, rect.center().x(), rect.center().y());
    ProcessEvents();
  };
  TTabSheet* chartPage = form->PageControlSetup->Pages(12);
  ASSERT_EQ(chartPage->Name(), "tsGLAcct");
  clickTab(chartPage);
  // From the first page a click on a later tab changes nothing; only the buttons lead on.
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsGeneral);

  // Leaving the business type page by its tab needs both choices, and a new
  // pair of them is copied on the way out.
  Next();
  Next();
  ASSERT_EQ(form->PageControlSetup->ActivePage(), form->tsBusinessType);
  clickTab(chartPage);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please select ownership and business type."});
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsBusinessType);
  form->lbxOwnership->SetItemIndex(0);
  form->lbxBusiness->SetItemIndex(4);
  clickTab(chartPage);
  EXPECT_EQ(form->PageControlSetup->ActivePage(), chartPage);
  // The wizard remembers the pair it last copied, here 0 and 4 for A and E.
  EXPECT_EQ(form->FLastOwnership, 0);
  EXPECT_EQ(form->FLastBusiness, 4);
  const std::set<std::string> chart = Chart();
  for (const std::string& account : Samples(false, "A", "E")) {
    EXPECT_TRUE(chart.contains(account)) << account;
  }
  // Back is disabled on the first page only at the start, and it must work after a page was
  // reached by its tab too.
  EXPECT_TRUE(form->btnBack->Enabled());
}

}  // namespace
}  // namespace norvik::test
