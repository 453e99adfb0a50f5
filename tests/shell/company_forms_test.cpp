// The company dialogs driven through the main window's commands on a seeded
// data root: a company created from the default data, switched to (settings
// loaded and the login run again), backed up, deleted and restored; the
// refusals of the delete and open dialogs; and a switch that fails half-way.

#include <cstdlib>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/zip/file_tree.h"
#include "seeded_root.h"
#include "shell/backup_form.h"
#include "shell/backup_rules.h"
#include "shell/company_list_form.h"
#include "shell/company_rules.h"
#include "shell/gl_setup_form.h"
#include "shell/main_window.h"
#include "shell/open_company_form.h"
#include "shell/shell_forms.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Holds the part of a company list row that the cases compare. The defaulted equality takes all
// three fields, so comparing two vectors of rows also checks their number and order.
struct TCompanyRow {
  std::string Id;
  std::string Name;
  bool StartUp = false;
  bool operator==(const TCompanyRow&) const = default;
};

// Lets a failed comparison print a readable row: the second company as start-up company comes out
// as 01|Second Company|1, the flag as 0 or 1.
std::ostream& operator<<(std::ostream& Out, const TCompanyRow& Row) {
  return Out << Row.Id << "|" << Row.Name << "|" << Row.StartUp;
}

// A case passes Run a command and a hook. The command opens a real modal form, the hook works its
// controls, and the case then checks the settings, the list on disk and the message texts gathered
// in answers. Those texts pile up until answers.Clear(), so a case clears them between two
// dialogs.
class CompanyFormsTest : public SeededRootTest {
 protected:
  // The order matters: the stub services are in place before the main window is created with them,
  // and the data module is started before the window that takes it.
  CompanyFormsTest() {
    services.LoginUser = [this](TfrmMain&) {
      ++logins;
      // Each login that runs grants the four commands the cases use, so they stay allowed after a
      // switch that logs in again.
      for (const char* item : {"mnuOpenCo", "mnuNewCompany", "mnuDeleteCompany", "mnuBackup"}) {
        Settings().gAccessRights.Add(item);
      }
      return true;
    };
    services.ApplyMenuRights = [this](TfrmMain&, const TStringList&) { ++rightsApplied; };
    // main_ is still null here. The lambda reads it only when called, by which time CreateForm has
    // filled it in.
    upRegisterShellForms(services, [this] { return main_; });
    StartDataModule();
    Application->CreateForm(main_, DataModule(), services);
    // A re-login asked for by the data module is passed on to the main window, whose login service
    // is the counting stub above.
    DataModule().OnReLogin = [this] { main_->upReLogin(); };
    main_->Show();
    ProcessEvents();
  }
  ~CompanyFormsTest() override {
    // main_ is null when a case has already freed the window itself. Freeing it in the body keeps
    // services alive until the window is gone.
    if (main_ != nullptr) main_->Free();
    ProcessEvents();
  }

  // Runs a command of the main window; Drive fills in each modal form it shows.
  void Run(const std::string& Command, TModalHook Drive) {
    // The hook is called for every modal form, including one opened from inside another, so a hook
    // that expects two kinds tells them apart by dynamic_cast. An ASSERT in a hook leaves only the
    // hook, not the test case.
    const TModalHook saved = SetModalHook(std::move(Drive));
    main_->upButtonClick(main_->MenuItem(Command));
    SetModalHook(saved);
    ProcessEvents();
  }

  fs::path ListFile() const { return Root() / "SysData" / "COMPANY.DB"; }
  // Opens a table of its own on each call, so the rows come from the stored list and not from the
  // cursor of some form.
  std::vector<TCompanyRow> Rows() {
    TTesselTable table(nullptr);
    table.SetTableName(ufResolveName(ListFile().string()));
    table.Open();
    std::vector<TCompanyRow> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      rows.push_back({table.FieldByName("CompanyId")->AsString(), table.FieldByName("CompanyName")->AsString(),
                      table.FieldByName("StartUp")->AsBoolean()});
    }
    return rows;
  }
  // Adds the list row only. A case that needs the company's folder creates it itself, and some
  // cases rely on its absence.
  void AddRow(const TCompanyRow& Row) {
    TTesselTable table(nullptr);
    table.SetTableName(ufResolveName(ListFile().string()));
    table.Open();
    table.Append();
    table.FieldByName("CompanyId")->SetAsString(Row.Id);
    table.FieldByName("CompanyName")->SetAsString(Row.Name);
    table.FieldByName("StartUp")->SetAsBoolean(Row.StartUp);
    table.FieldByName("LanguageIndex")->SetAsInteger(2);
    table.Post();
  }
  // Visits every row and writes the flag as true or false, so the old start-up company is cleared
  // in the same pass. An id that no row has would leave no start-up company.
  void SetStartUp(const std::string& Id) {
    TTesselTable table(nullptr);
    table.SetTableName(ufResolveName(ListFile().string()));
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
      table.Edit();
      table.FieldByName("StartUp")->SetAsBoolean(table.FieldByName("CompanyId")->AsString() == Id);
      table.Post();
    }
  }
  // Opened read-only, as it also looks into tables of companies the program may have open.
  std::vector<std::string> ColumnOf(const fs::path& Table, const char* Field) {
    TTesselTable table(nullptr);
    table.SetTableName(ufResolveName(Table.string()));
    table.SetReadOnly(true);
    table.Open();
    std::vector<std::string> values;
    for (table.First(); !table.Eof(); table.Next()) values.push_back(table.FieldByName(Field)->AsString());
    return values;
  }
  static bool Holds(const std::vector<std::string>& Values, const std::string& Value) {
    return std::find(Values.begin(), Values.end(), Value) != Values.end();
  }

  // A case may replace a service after the window exists: the cancelled login below does so and
  // expects the window to call the new one.
  TShellServices services;
  TfrmMain* main_ = nullptr;
  // Counts the logins run by the stub. It stays at 0 as long as no opened company requires a
  // password.
  int logins = 0;
  int rightsApplied = 0;
};

TEST_F(CompanyFormsTest, ACompanyIsCreatedSwitchedToBackedUpDeletedAndRestoredThroughTheDialogs) {
  // The first company asks for a password from now on: opening it again logs in.
  upSetRsc(*DataModule().tblSysRsc, "PasswordRequired", "RscBinary", "Yes");
  // Rights may already have been applied while the window was set up, so the later check compares
  // with this count and not with zero.
  const int rightsAtStart = rightsApplied;

  bool wizardShown = false;
  // Saving the company form opens the wizard inside that click, so this hook is entered a second
  // time, for the wizard, before the first call has returned.
  Run("mnuNewCompany", [&](TForm* Form) {
    if (auto* wizard = dynamic_cast<TfrmGLSetup*>(Form)) {
      wizardShown = true;
      // The reply is queued before the click, because the question is asked and answered within
      // it.
      answers.Answer(mrYes);
      wizard->btnCancel->Click();
      return;
    }
    auto* form = dynamic_cast<TfrmCompany*>(Form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "New Company");
    EXPECT_FALSE(form->btnDelete->Visible());
    // A name in the list is refused.
    form->dbcboCompanyName->SetCaption("my company");
    // "my company" differs from "My Company" only in case, so the duplicate check must ignore
    // case. The form stays open with the name emptied, ready for the second try.
    form->btnSave->Click();
    EXPECT_EQ(form->dbcboCompanyName->Text(), "");
    form->dbcboCompanyName->SetCaption("Second Company");
    form->btnSave->Click();
  });
  ASSERT_EQ(answers.Texts(), (std::vector<std::string>{
                                "The company name already exists.\nPlease enter a different company name.",
                                "Do you want to abort this setup?"}));
  answers.Clear();
  EXPECT_TRUE(wizardShown);
  // The program runs on the new company, with its own settings and rights.
  const TProgramSettings& s = Settings();
  // The seeded list holds only 00, so the new company gets 01.
  EXPECT_EQ(s.gCompanyId, "01");
  EXPECT_EQ(s.gCompanyName, "Second Company");
  // The password setting was written to the first company's own table and must not carry over.
  // That is also why no login has run yet.
  EXPECT_FALSE(s.gPasswordRequired);
  EXPECT_EQ(logins, 0);
  EXPECT_GT(rightsApplied, rightsAtStart);
  EXPECT_NE(main_->Caption().find("Second Company"), std::string::npos);
  EXPECT_TRUE(DataModule().tblCustomer->Active());
  // Creating a company moves the start-up flag to it; the first company loses it.
  EXPECT_EQ(Rows(), (std::vector<TCompanyRow>{{"00", "My Company", false}, {"01", "Second Company", true}}));
  EXPECT_TRUE(Holds(ColumnOf(Root() / "01" / "ID" / "AUDITLOG.DB", "note"), "Second Company"));

  // Some data of its own, then the backup.
  TCTable& customers = *DataModule().tblCustomer;
  // The customer is posted through the table the program itself has open, so the backup must
  // include what was entered in the running session.
  customers.Append();
  customers.FieldByName("CUST_ID")->SetAsString("C-KEPT");
  customers.FieldByName("CUST_NAME")->SetAsString("Kept Customer");
  customers.Post();
  Run("mnuBackup", [&](TForm* Form) {
    auto* form = dynamic_cast<TfrmBackup*>(Form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->rgrBackupDrive->Items().ToVector(), (std::vector<std::string>{"Hard Drive", "Other Folder"}));
    form->btnBackup->Click();
    form->btnClose->Click();
  });
  const std::string archive = ufBackupArchiveName(Root().string() + "/", "01");
  // The user is told the backup is done and where its archive is.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Backup complete. The archive is:\n" + archive});
  answers.Clear();
  // The system's unzip tests the archive, so the check does not depend on the program's own zip
  // code.
  ASSERT_EQ(std::system(("unzip -tq '" + archive + "' >/dev/null").c_str()), 0);
  EXPECT_TRUE(DataModule().tblCustomer->Active());  // the company opened again afterwards
  const fs::path unpacked = dir.path() / "unpacked";
  // Unpacked now, as the folder itself is deleted further down and this copy is what the restored
  // one is compared with.
  ASSERT_EQ(std::system(("unzip -q '" + archive + "' -d '" + unpacked.string() + "'").c_str()), 0);

  // Back to the first company, made the start-up company again: it logs in.
  Run("mnuOpenCo", [&](TForm* Form) {
    auto* form = dynamic_cast<TfrmOpenCo*>(Form);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->btnOpen->Enabled());  // the company already open
    form->dbcboCompanyName->SetCaption("My Company");
    // The script sets the text and then calls the change handler itself, which makes the form load
    // the chosen company and enable Open.
    form->dbcboCompanyNameChange(form->dbcboCompanyName);
    EXPECT_TRUE(form->btnOpen->Enabled());
    form->dbchkStartup->SetChecked(true);
    // The focus never leaves the check box here, so its exit handler is called directly.
    form->dbchkStartupExit(form->dbchkStartup);
    form->btnOpen->Click();
  });
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Current company is My Company"});
  answers.Clear();
  EXPECT_EQ(s.gCompanyId, "00");
  EXPECT_TRUE(s.gPasswordRequired);
  // The first company still has PasswordRequired set to Yes from the top of this case, so this
  // switch is the first to log in.
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(Rows(), (std::vector<TCompanyRow>{{"00", "My Company", true}, {"01", "Second Company", false}}));

  Run("mnuDeleteCompany", [&](TForm* Form) {
    auto* form = dynamic_cast<TfrmCompany*>(Form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Delete Company");
    EXPECT_FALSE(form->btnSave->Visible());
    form->dbcboCompanyName->SetCaption("Second Company");
    form->dbcboCompanyNameChange(form->dbcboCompanyName);
    answers.Answer(mrYes);
    form->btnDelete->Click();
    // The name list is refreshed while the form is still open, so a deleted company cannot be
    // picked again.
    EXPECT_EQ(form->dbcboCompanyName->Items().ToVector(), std::vector<std::string>{"My Company"});
    form->btnClose->Click();
  });
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Delete company and its data?"});
  answers.Clear();
  EXPECT_FALSE(fs::exists(Root() / "01"));
  EXPECT_EQ(Rows(), (std::vector<TCompanyRow>{{"00", "My Company", true}}));

  // The archive of the deleted company, picked as a file, brings it back.
  Run("mnuBackup", [&](TForm* Form) {
    auto* form = dynamic_cast<TfrmBackup*>(Form);
    ASSERT_NE(form, nullptr);
    // The archive is read from the path typed below only when this choice is set.
    form->rgrRestoreDrive->SetItemIndex(TfrmBackup::kOtherFolder);
    form->edtRestoreArchive->SetCaption(archive);
    answers.Answer(mrYes);
    form->btnRestore->Click();
    form->btnClose->Click();
  });
  // The first text is the question answered with Yes, the second reports the result.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Restore will replace your current data with backup data.",
                                                       "Restore complete: company 01."}));
  EXPECT_EQ(FileTree(Root() / "01"), FileTree(unpacked / "01"));
  // Company 01 was the start-up company when it was backed up, yet its row returns with the flag
  // off: 00 keeps it, and the list still has one start-up company.
  EXPECT_EQ(Rows(), (std::vector<TCompanyRow>{{"00", "My Company", true}, {"01", "Second Company", false}}));
  EXPECT_TRUE(Holds(ColumnOf(Root() / "01" / "CUSTOMER.DB", "CUST_ID"), "C-KEPT"));
  // The restore is noted in the log of company 00, the one open at the time, and not in the
  // restored company's log.
  EXPECT_TRUE(Holds(ColumnOf(Root() / "00" / "ID" / "AUDITLOG.DB", "note"), "Company 01 restored"));
  EXPECT_EQ(s.gCompanyId, "00");
}

TEST_F(CompanyFormsTest, TheNewCompanyFormHidesWhileTheWizardRunsAndClosesAfterFinishOrCancel) {
  const struct {
    const char* name;
    bool finish;
    std::vector<std::string> asked;
  } cases[] = {
      {"Cancelled Wizard", false, {"Do you want to abort this setup?"}},
      // "create my own" finishes at once.
      {"Finished Wizard", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.Clear();
    // Kept outside the hook so that the nested call for the wizard can look at the company form
    // waiting behind it.
    TfrmCompany* company = nullptr;
    bool wizardShown = false;
    bool visibleAfterWizard = false;
    TModalResult resultAfterWizard = mrNone;
    Run("mnuNewCompany", [&](TForm* Form) {
      if (auto* wizard = dynamic_cast<TfrmGLSetup*>(Form)) {
        wizardShown = true;
        ASSERT_NE(company, nullptr);
        // Checks both the form's own property and the state of the underlying widget, as the two
        // must agree.
        EXPECT_FALSE(company->Visible());
        EXPECT_FALSE(company->isVisible());
        if (c.finish) {
          wizard->rgrUseSampleChart->SetItemIndex(1);
          wizard->btnOK->Click();
        } else {
          answers.Answer(mrYes);
          wizard->btnCancel->Click();
        }
        return;
      }
      company = dynamic_cast<TfrmCompany*>(Form);
      ASSERT_NE(company, nullptr);
      EXPECT_TRUE(company->Visible());
      company->dbcboCompanyName->SetCaption(c.name);
      // Returns only once the wizard has closed, so the lines after it see the form as the wizard
      // left it.
      company->btnSave->Click();
      // The wizard is done: the form is back and on its way out.
      visibleAfterWizard = company->Visible();
      resultAfterWizard = company->ModalResult();
    });
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(answers.Texts(), c.asked);
    EXPECT_TRUE(visibleAfterWizard);
    EXPECT_NE(resultAfterWizard, mrNone);
    // Holds for the cancelled wizard too: aborting the setup keeps the new company and leaves it
    // open.
    EXPECT_EQ(Settings().gCompanyName, c.name);
    // The dialog has closed: nothing named frmCompany is showing.
    for (int i = 0; i < Screen->FormCount(); ++i) {
      EXPECT_FALSE(Screen->Forms(i)->Name() == "frmCompany" && Screen->Forms(i)->Visible());
    }
  }
}

TEST_F(CompanyFormsTest, DeletingTheCurrentTheStartUpOrAnIdLessCompanyIsRefusedThroughTheDialog) {
  AddRow({"03", "Third Company", false});
  AddRow({"", "Nameless Folder", false});
  // The third company gets a real folder, so its refusal can come only from the start-up rule.
  fs::create_directories(Root() / "03");
  // Company 00 is open throughout. With 00 as start-up company both rules apply to it and the
  // start-up message wins; with the flag moved to 03, only the rule on the current company is
  // left.
  const struct {
    const char* name;
    const char* startUp;
    const char* message;
  } cases[] = {
      {"My Company", "00", "Cannot delete startup company."},
      {"My Company", "03", "Cannot delete current company."},
      {"Nameless Folder", "00", "The company has no valid id."},
      {"Third Company", "03", "Cannot delete startup company."},
  };
  for (const auto& c : cases) {
    SetStartUp(c.startUp);
    const auto rows = Rows();
    // An empty id added to the root path names the root itself, so the snapshot covers the whole
    // data root and not just one company.
    const auto files = FileTree(Root());
    Run("mnuDeleteCompany", [&](TForm* Form) {
      auto* form = dynamic_cast<TfrmCompany*>(Form);
      ASSERT_NE(form, nullptr);
      form->dbcboCompanyName->SetCaption(c.name);
      form->dbcboCompanyNameChange(form->dbcboCompanyName);
      // No reply is queued: the refusal must come before the question whether to delete, and the
      // single expected text proves it.
      form->btnDelete->Click();
      form->btnClose->Click();
    });
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{c.message}) << c.name;
    answers.Clear();
    EXPECT_EQ(Rows(), rows) << c.name;
    // Compared inside EXPECT_TRUE so that a failure does not print the contents of every file.
    EXPECT_TRUE(FileTree(Root()) == files) << c.name;
  }
}

TEST_F(CompanyFormsTest, OpeningACompanyWithoutAFolderOrIdLeavesTheProgramWhereItWas) {
  AddRow({"04", "Gone Company", false});
  AddRow({"", "Nameless Folder", false});
  for (const char* name : {"Gone Company", "Nameless Folder"}) {
    Run("mnuOpenCo", [&](TForm* Form) {
      auto* form = dynamic_cast<TfrmOpenCo*>(Form);
      ASSERT_NE(form, nullptr);
      form->dbcboCompanyName->SetCaption(name);
      form->dbcboCompanyNameChange(form->dbcboCompanyName);
      form->btnOpen->Click();
    });
    // A missing folder and an empty id give the same message.
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Company data not found."}) << name;
    answers.Clear();
    EXPECT_EQ(Settings().gCompanyId, "00");
    EXPECT_TRUE(DataModule().tblCustomer->Active());
  }
  // The failed attempt must not create the folder it looked for.
  EXPECT_FALSE(fs::exists(Root() / "04"));
}

// A company whose folder holds no tables cannot be opened: the program goes
// back to the company it was on and the error reaches the caller.
TEST_F(CompanyFormsTest, ASwitchThatFailsGoesBackToTheCompanyItWasOn) {
  fs::create_directories(Root() / "05");
  const std::string name = Settings().gCompanyName;
  // Called directly and not through the menu, so that the exception arrives here.
  EXPECT_THROW(upSwitchCompany({&DataModule(), main_}, {"05", 2, 0}), std::exception);
  EXPECT_EQ(Settings().gCompanyId, "00");
  EXPECT_EQ(Settings().gCompanyName, name);
  EXPECT_TRUE(DataModule().tblCustomer->Active());
  // Moving the cursor shows that the reopened table can be used, beyond being marked active.
  DataModule().tblCustomer->First();
  // Going back to the former company does not ask for its password again.
  EXPECT_EQ(logins, 0);
}

// Cancel at the login of a company being opened ends the program, after
// putting back the company it was on: nothing stays half-open.
TEST_F(CompanyFormsTest, CancelAtTheLoginOfAnotherCompanyEndsTheProgramOnTheCompanyItWasOn) {
  upSetRsc(*DataModule().tblSysRsc, "PasswordRequired", "RscBinary", "Yes");
  // Copied from the template and not from the live folder, so company 01 lacks the password
  // setting just written to 00.
  fs::copy(SeededTemplate() / "00", Root() / "01", fs::copy_options::recursive);
  AddRow({"01", "Second Company", false});
  // Moves to 01 first, so that opening 00 later is a switch to a company that requires a login.
  upSwitchCompany({&DataModule(), main_}, {"01", 2, 0});
  ASSERT_EQ(Settings().gCompanyId, "01");
  ASSERT_FALSE(Settings().gPasswordRequired);
  int refused = 0;
  // Replaces the stub only now, after the switch above, so the count covers just the login under
  // test.
  services.LoginUser = [&refused](TfrmMain&) {
    ++refused;
    return false;
  };
  Run("mnuOpenCo", [&](TForm* Form) {
    auto* form = dynamic_cast<TfrmOpenCo*>(Form);
    ASSERT_NE(form, nullptr);
    form->dbcboCompanyName->SetCaption("My Company");
    form->dbcboCompanyNameChange(form->dbcboCompanyName);
    form->btnOpen->Click();
  });
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{kNotLoggedInMessage});
  EXPECT_TRUE(Application->Terminated());
  // The settings are back on 01, including its lack of a password, although those of 00 had been
  // loaded for the login.
  EXPECT_EQ(Settings().gCompanyId, "01");
  EXPECT_EQ(Settings().gCompanyName, "Second Company");
  EXPECT_FALSE(Settings().gPasswordRequired);
  EXPECT_TRUE(DataModule().tblCustomer->Active());
  // The application ended for good; the next cases get a new one. The main
  // window goes first, as the application owns it.
  main_->Free();
  // Keeps the fixture's destructor from freeing the window a second time.
  main_ = nullptr;
  // Events left over from freeing the window are handled while the application still exists.
  ProcessEvents();
  delete Application;
  EnsureTestApplication();
}

TEST_F(CompanyFormsTest, EnterUpAndDownMoveBetweenTheOpenDialogsFields) {
  // The checks sit inside the hook, so without this flag the case would pass even if the dialog
  // never opened.
  bool driven = false;
  Run("mnuOpenCo", [&](TForm* Form) {
    auto* form = dynamic_cast<TfrmOpenCo*>(Form);
    ASSERT_NE(form, nullptr);
    driven = true;
    FocusControlForTest(form->dbedtADD1);
    PressKey(VK_DOWN);
    EXPECT_EQ(FocusedControl(), form->dbedtADD2);
    // Enter moves on to the next field just as Down does.
    PressKey(VK_RETURN);
    EXPECT_EQ(FocusedControl(), form->dbedtADD3);
    PressKey(VK_UP);
    EXPECT_EQ(FocusedControl(), form->dbedtADD2);
    // A focused button is clicked by Enter: Close ends the dialog.
    FocusControlForTest(form->btnClose);
    PressKey(VK_RETURN);
    EXPECT_NE(form->ModalResult(), mrNone);
    // A failed EXPECT does not stop the hook, so the dialog is still closed here if Enter did not
    // do it.
    if (form->ModalResult() == mrNone) form->btnClose->Click();
  });
  EXPECT_TRUE(driven);
}

TEST_F(CompanyFormsTest, EscClosesTheCompanyDialogs) {
  for (const char* command : {"mnuDeleteCompany", "mnuNewCompany"}) {
    TModalResult result = mrNone;
    Run(command, [&](TForm* Form) {
      auto* form = dynamic_cast<TfrmCompany*>(Form);
      ASSERT_NE(form, nullptr);
      FocusControlForTest(form->dbcboCompanyName);
      PressKey(VK_ESCAPE);
      // Read while the form is still being shown, since it may be gone once Run returns.
      result = form->ModalResult();
      if (result == mrNone) form->btnClose->Click();
    });
    EXPECT_EQ(result, mrCancel) << command;
  }
  // Esc leaves the name field without the demand for a company name.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{});
}

// New, Delete and Open Company open centred on the main window, their
// buttons inside the dialog, and call the FAX field "Fax" alike.
TEST_F(CompanyFormsTest, TheCompanyDialogsOpenCentredOnTheMainWindowWithTheirButtonsInside) {
  // Placed away from the screen's corner and at a fixed size, its centre near 420, 300, so a
  // dialog placed elsewhere, say at the screen's origin, would show up.
  main_->SetBounds(40, 30, 760, 540);
  ProcessEvents();
  const QPoint centre = main_->frameGeometry().center();
  for (const char* command : {"mnuNewCompany", "mnuDeleteCompany", "mnuOpenCo"}) {
    bool driven = false;
    Run(command, [&](TForm* Form) {
      // The common base class lets one hook serve all three dialogs.
      auto* form = dynamic_cast<TCompanyDialog*>(Form);
      ASSERT_NE(form, nullptr);
      driven = true;
      const QPoint off = form->frameGeometry().center() - centre;
      // The distance is the sum of both offsets: 1 and 1 pass, 2 and 1 fail. The slack allows for
      // rounding when sizes are odd.
      EXPECT_LE(off.manhattanLength(), 2) << command << " " << off.x() << "," << off.y();
      for (int i = 0; i < form->pnlControls->ControlCount(); ++i) {
        TControl* button = form->pnlControls->Controls(i);
        // New and Delete each hide the button of the other, and a hidden button's position does
        // not matter.
        if (!button->Visible()) continue;
        EXPECT_GE(button->Left(), 0) << command << " " << button->Name();
        EXPECT_LE(button->Left() + button->Width(), form->ClientWidth()) << command << " " << button->Name();
      }
      auto* fax = dynamic_cast<TLabel*>(form->FindComponent("lblFAX"));
      ASSERT_NE(fax, nullptr);
      EXPECT_EQ(fax->Caption(), "Fax") << command;
      // Ends the dialog without clicking a button, so no button's handler runs.
      form->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(driven) << command;
  }
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(CompanyFormsTest, LeavingAnEmptyNameAsksForOneUnlessTheFocusGoesToClose) {
  const auto rows = Rows();
  bool driven = false;
  Run("mnuNewCompany", [&](TForm* Form) {
    auto* form = dynamic_cast<TfrmCompany*>(Form);
    ASSERT_NE(form, nullptr);
    driven = true;
    // The name field must hold the focus first, or moving to the address field would not count as
    // leaving it.
    FocusControlForTest(form->dbcboCompanyName);
    form->dbcboCompanyName->SetCaption("");
    FocusControlForTest(form->dbedtADD1);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter company name."});
    // After the message the focus is back in the name field, so the next move leaves it empty a
    // second time.
    EXPECT_EQ(form->ActiveControl(), form->dbcboCompanyName);
    // Moving the focus to Close is enough to end the dialog. The unchanged list of texts below
    // shows that the question was not asked again.
    FocusControlForTest(form->btnClose);
    EXPECT_NE(form->ModalResult(), mrNone);
    if (form->ModalResult() == mrNone) form->btnClose->Click();
  });
  EXPECT_TRUE(driven);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter company name."});
  EXPECT_EQ(Rows(), rows);
}

}  // namespace
}  // namespace norvik::test
