// The import, export and criteria windows through their controls on a
// seeded company.

#include <gtest/gtest.h>

#include <QPointer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "seeded_root.h"
#include "shell/export_form.h"
#include "shell/import_export_forms.h"
#include "shell/import_form.h"
#include "shell/scope_form.h"
#include "shell/shell_services.h"

namespace norvik::test {
namespace {

// Drives real windows through their controls and checks the outcome in the customer table, in
// files under the test folder and in the message texts that the answers object collects.
class ImportExportFormsTest : public SeededRootTest {
 protected:
  // The data module runs before any window is made, for each test.
  ImportExportFormsTest() { StartDataModule(); }

  // The form has no owner, and DoCreate is called by hand before showing it. Closing a window
  // deletes it, so callers keep the result in a QPointer, which turns null by itself.
  template <class Form>
  Form* Open() {
    auto* form = new Form(nullptr);
    form->DoCreate();
    ShowFormForTest(form);
    return form;
  }

  // Chooses the combo's item and picks the fields in order.
  static void Pick(TfrmFieldPicker& Form, int Item, const std::vector<std::string>& Fields) {
    Form.cboTo->SetItemIndex(Item);
    // The change handler is called directly after setting the index, so the field list belongs to
    // the chosen item before it is searched.
    Form.cboToChange(Form.cboTo);
    for (const std::string& field : Fields) {
      // The position is looked up again for each field, because moving one to the selection can
      // shift the rest.
      const int at = Form.strLstFieldDesc->Items().IndexOf(field);
      // A fatal assertion leaves just this helper; the calling test goes on.
      ASSERT_GE(at, 0) << field;
      Form.strLstFieldDesc->SetItemIndex(at);
      Form.btnForthward->Click();
    }
    // The order is compared too, since imported values are matched to fields by position.
    ASSERT_EQ(Form.SelectedNames, Fields);
  }

  // Reads through a table object of its own, apart from the form's. It also sees rows that still
  // wait in the open transaction, which the tests below rely on.
  std::vector<std::string> CustomerNames() {
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName("Customer.DB");
    table.Open();
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FieldByName("CUST_NAME")->AsString());
    table.Close();
    return names;
  }

  std::string File(const std::string& Name) const { return (dir.path() / Name).string(); }

  static bool CompanyInTransaction() {
    TTesselDatabase* company = DefaultSession().FindDatabase(kCompanyDatabase);
    // A database the session does not know counts as having no transaction.
    return company != nullptr && company->InTransaction();
  }
};

TEST_F(ImportExportFormsTest, BothWindowsAreRegisteredAndOpen) {
  TShellServices services;
  upRegisterImportExportForms(services);
  for (const char* name : {"frmImport", "frmExport"}) {
    const TFormClass* formClass = services.Forms.Find(name);
    ASSERT_NE(formClass, nullptr) << name;
    QPointer<TForm> form = formClass->Create(nullptr);
    form->DoCreate();
    ShowFormForTest(form);
    EXPECT_EQ(form->Name(), name);
    EXPECT_NE(form->FindComponent("cboTo"), nullptr);
    EXPECT_NE(form->FindComponent("strlstSelFieldDesc"), nullptr);
    form->Close();
    // Closing defers the deletion of the form, so the pointer turns null once the events have run.
    ProcessEvents();
    EXPECT_TRUE(form.isNull()) << name;
  }
  // Opening and closing untouched windows asks nothing.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{});
}

TEST_F(ImportExportFormsTest, ClosingWithoutSavingUndoesTheImportedRows) {
  const std::vector<std::string> before = CustomerNames();
  // The comma inside the quoted address must not split it, so the file gives two records of two
  // values. The temporary stream closes at the end of the statement, which puts the text on disk
  // before the import reads it.
  std::ofstream(File("in.txt")) << "\"Acme\",\"1 Main St, Springfield\"\r\n\"Bolt\",\"2 Side St\"\r\n";
  // The order matters: the unsaved round restores the starting count, so both rounds can be
  // measured against the same list. Saving first would shift the second round by two.
  for (const bool save : {false, true}) {
    QPointer<TfrmImport> form = Open<TfrmImport>();
    form->EdtFrom->SetCaption(File("in.txt"));
    Pick(*form, 0, {"CUST_NAME", "BILL_ADD1"});
    // Answers are queued before the click, because the question is asked while the click is still
    // running.
    answers.Answer(mrNo);  // not the grid
    form->btnImport->Click();
    EXPECT_EQ(CustomerNames().size(), before.size() + 2);
    // The rows wait in the company's transaction, which the answer ends.
    EXPECT_TRUE(CompanyInTransaction());
    answers.Answer(save ? mrYes : mrNo);  // "Would you like to save?"
    form->btnClose->Click();
    ProcessEvents();
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(CompanyInTransaction());
    EXPECT_EQ(answers.Texts().back(), "Would you like to save?");
    // From N customers the first round ends at N and the second at N + 2.
    EXPECT_EQ(CustomerNames().size(), before.size() + (save ? 2 : 0)) << "saved: " << save;
  }
  // Without a chosen field nothing is imported.
  QPointer<TfrmImport> form = Open<TfrmImport>();
  form->EdtFrom->SetCaption(File("in.txt"));
  form->cboTo->SetItemIndex(0);
  form->cboToChange(form->cboTo);
  form->btnImport->Click();
  EXPECT_EQ(answers.Texts().back(), "Please select an item in the List");
  // Nothing is pending, so the close below needs no queued answer.
  EXPECT_FALSE(form->ImportPending);
  form->btnClose->Click();
  ProcessEvents();
  // The two extra rows are those saved in the second round above.
  EXPECT_EQ(CustomerNames().size(), before.size() + 2);
}

// Cancel answered "No" keeps the unsaved rows, so closing still asks about
// them; "Yes" rolls them back and closes.
TEST_F(ImportExportFormsTest, CancelRollsTheImportBackOnlyWhenConfirmed) {
  const std::vector<std::string> before = CustomerNames();
  std::ofstream(File("in.txt")) << "\"Acme\"\r\n";
  QPointer<TfrmImport> form = Open<TfrmImport>();
  form->EdtFrom->SetCaption(File("in.txt"));
  Pick(*form, 0, {"CUST_NAME"});
  answers.Answer(mrNo);  // not the grid
  form->btnImport->Click();
  answers.Answer(mrNo);  // "Would you like to Cancel All Change?"
  form->btnCancel->Click();
  // The refused confirmation leaves flag, transaction and row as they were, so a second Cancel can
  // still undo them.
  EXPECT_TRUE(form->ImportPending);
  EXPECT_TRUE(CompanyInTransaction());
  EXPECT_EQ(CustomerNames().size(), before.size() + 1);
  answers.Answer(mrYes);
  form->btnCancel->Click();
  ProcessEvents();
  EXPECT_TRUE(form.isNull());
  EXPECT_FALSE(CompanyInTransaction());
  // The names are compared, not just their count, so a rollback that touched other rows would
  // show.
  EXPECT_EQ(CustomerNames(), before);
  // The last question is still the one about cancelling: after the rollback the window closes
  // without asking about saving.
  EXPECT_EQ(answers.Texts().back(), "Would you like to Cancel All Change?");
}

// A folder, or a file with a line the table cannot take, ends the import
// with its message and writes nothing.
TEST_F(ImportExportFormsTest, ARefusedFileLeavesNothingToSave) {
  const std::vector<std::string> before = CustomerNames();
  std::filesystem::create_directories(File("folder"));
  // The first line is acceptable and the second, with 60 characters, is too long for the field, so
  // a row already read has to be undone along with the failing one.
  std::ofstream(File("long.txt")) << "\"Acme\"\r\n\"" << std::string(60, 'x') << "\"\r\n";
  QPointer<TfrmImport> form = Open<TfrmImport>();
  Pick(*form, 0, {"CUST_NAME"});
  // Both files go through the same window, so a refusal must leave it ready for another attempt.
  for (const std::string& file : {File("folder"), File("long.txt")}) {
    form->EdtFrom->SetCaption(file);
    EXPECT_ANY_THROW(form->btnImport->Click()) << file;
    EXPECT_FALSE(form->ImportPending);
    EXPECT_FALSE(CompanyInTransaction());
    EXPECT_EQ(CustomerNames(), before);
  }
  // Rows of an earlier import stay unsaved when a later file is refused.
  std::ofstream(File("in.txt")) << "\"Acme\"\r\n";
  form->EdtFrom->SetCaption(File("in.txt"));
  answers.Answer(mrNo);  // not the grid
  form->btnImport->Click();
  form->EdtFrom->SetCaption(File("long.txt"));
  // The refused file takes back its own good first line but not the earlier import: the count
  // stays at one more than before, neither zero nor two more.
  EXPECT_ANY_THROW(form->btnImport->Click());
  EXPECT_TRUE(form->ImportPending);
  EXPECT_TRUE(CompanyInTransaction());
  EXPECT_EQ(CustomerNames().size(), before.size() + 1);
  // Answering no now discards the earlier import as well, which ends the transaction.
  answers.Answer(mrNo);  // "Would you like to save?"
  form->btnClose->Click();
  ProcessEvents();
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(answers.Texts().back(), "Would you like to save?");
  EXPECT_EQ(CustomerNames(), before);
  EXPECT_FALSE(CompanyInTransaction());
}

TEST_F(ImportExportFormsTest, CriteriaQuoteTheirValuesAndPreviewAppliesThemToTheExport) {
  {
    // Two customers are added so that the filter has something to leave out; the apostrophe in one
    // name tests the quoting. The block closes the table before the window opens.
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName("Customer.DB");
    table.Open();
    int id = 0;
    for (const char* name : {"O'Brien", "Other"}) {
      table.Append();
      table.FieldByName("CUST_ID")->SetAsString("T" + std::to_string(++id));
      table.FieldByName("CUST_NAME")->SetAsString(name);
      table.Post();
    }
    table.Close();
  }
  QPointer<TfrmExport> form = Open<TfrmExport>();
  Pick(*form, 0, {"CUST_NAME"});
  // The criteria button works on the field selected in the list of chosen fields.
  form->strlstSelFieldDesc->SetItemIndex(0);
  // The hook stands in for the user while the dialog is modal, so it is set before the click that
  // opens the dialog. An assertion failing inside it leaves just the hook.
  const TModalHook previous = SetModalHook([](TForm* Modal) {
    auto* scope = dynamic_cast<TfrmScope*>(Modal);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->FieldKind, "STRING");
    EXPECT_EQ(scope->EditGtrbn->Caption(), "After");
    // The blanks around the value are dropped and the apostrophe is doubled, which gives
    // 'O''Brien' in the condition.
    scope->EditEqualEdit->SetCaption(" O'Brien ");
    scope->EditDonebtn->Click();
  });
  form->btnCriterial->Click();
  // Restored at once, so later dialogs are handled as before.
  SetModalHook(previous);
  EXPECT_EQ(form->edtCriterial->Caption(), "(CUST_NAME = 'O''Brien')");

  // The preview applies the condition to the rows that the export then writes, hence one record
  // instead of the whole table.
  form->btnPreviewClick(form->btnPreview);
  EXPECT_TRUE(form->dbgrdImport->Visible());
  form->EdtFrom->SetCaption(File("out.txt"));
  form->btnExport->Click();
  // Binary mode keeps the carriage returns, so the line ending is compared as written.
  std::ifstream in(File("out.txt"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "\"O'Brien\"\r\n");
  // The export says that it is done, how many records and where.
  EXPECT_EQ(answers.Texts().back(), "The export is finished.\r\nRecords exported: 1\r\nFile: " + File("out.txt"));

  // A filter the table refuses is cleared with a message.
  form->edtCriterial->SetCaption("(CUST_NAME = ");
  // The condition breaks off after the equal sign, so it cannot be parsed.
  form->btnPreviewClick(form->btnPreview);
  EXPECT_EQ(answers.Texts().back(), "Invalid Filter");
  // The emptied edit keeps the refused text from being applied again.
  EXPECT_EQ(form->edtCriterial->Caption(), "");
  form->btnClose->Click();
  ProcessEvents();
}

TEST_F(ImportExportFormsTest, TheScopeDialogKeepsItsConditionOnEmptyOrWrongValues) {
  // The dialog is not shown or closed here, so the test owns and deletes it.
  std::unique_ptr<TfrmScope> scope(new TfrmScope(nullptr));
  scope->DoCreate();
  scope->FieldKind = "NUMBER";
  scope->lblFieldCaption->SetCaption("CRED_LIMI");
  // Kind and field name are set before the show handler runs, as the dialog takes its setup from
  // them.
  scope->FormShow(scope.get());
  // A marker text that no condition could produce, so a kept value can be told from a rebuilt one.
  scope->Criteria = "(kept)";
  scope->setCriteria();  // the equal edit is empty
  EXPECT_EQ(scope->Criteria, "(kept)");
  // Option 3 is the range between two values; its bounds come from the two edits filled next.
  scope->OptionClick(3);
  scope->EditBtwstartEdit->SetCaption("10");
  scope->EditBtwEndEdit->SetCaption("x");
  scope->setCriteria();
  EXPECT_EQ(scope->Criteria, "(kept)");
  scope->EditBtwEndEdit->SetCaption("20");
  scope->setCriteria();
  // Both bounds are included, and numbers stand without quotes.
  EXPECT_EQ(scope->Criteria, "(CRED_LIMI >= 10) and (CRED_LIMI <= 20)");
  // Equal bounds give no condition.
  scope->EditBtwEndEdit->SetCaption("10");
  scope->setCriteria();
  // Unlike wrong input, which keeps the old condition, equal bounds replace it with an empty one
  // and show no message.
  EXPECT_EQ(scope->Criteria, "");
  // One message for each refused input, in order; the accepted range and the equal bounds added
  // none.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Field should not be empty!", "Input has to be a Real Number"}));
}

TEST_F(ImportExportFormsTest, UpAndDownInTheScopeEditsGoToTheNeighbouringOption) {
  std::unique_ptr<TfrmScope> scope(new TfrmScope(nullptr));
  scope->DoCreate();
  scope->FieldKind = "STRING";
  scope->lblFieldCaption->SetCaption("CUST_NAME");
  ShowFormForTest(scope.get());
  FocusControlForTest(scope->EditEqualEdit);
  // The equal option has number 7 but stands first, so the keys walk 7, 1, 2, 3, 4.
  ASSERT_EQ(scope->CurrentOption, 7);
  // Each step: the key pressed, then the option and edit that have it.
  const struct {
    Word Key;
    int Option;
    TEdit* Edit;
  } steps[] = {
      {VK_UP, 7, scope->EditEqualEdit},        {VK_DOWN, 1, scope->EditGtedit},
      {VK_DOWN, 2, scope->EditLtEdit},         {VK_DOWN, 3, scope->EditBtwstartEdit},
      {VK_DOWN, 4, scope->EditNBtwStartEdit},  {VK_DOWN, 4, scope->EditNBtwStartEdit},
      {VK_UP, 3, scope->EditBtwstartEdit},     {VK_UP, 2, scope->EditLtEdit},
      {VK_UP, 1, scope->EditGtedit},           {VK_UP, 7, scope->EditEqualEdit},
  };
  // Each step starts where the one before ended, so the order of the table counts. The first Up
  // stays at 7 and the second Down at 4 stays there: the walk stops at its ends and does not wrap.
  for (const auto& step : steps) {
    PressKey(step.Key);
    EXPECT_EQ(scope->CurrentOption, step.Option);
    EXPECT_EQ(FocusedControl(), step.Edit) << step.Option;
    EXPECT_TRUE(step.Edit->Enabled());
  }
  // From the second edit of a range as well; the option left is greyed out.
  FocusControlForTest(scope->EditEqualEdit);
  // Three steps down lead from 7 over 1 and 2 to the range option 3.
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  ASSERT_EQ(scope->CurrentOption, 3);
  TypeInto(scope->EditBtwEndEdit, "M");
  PressKey(VK_DOWN);
  EXPECT_EQ(scope->CurrentOption, 4);
  // Leaving the option disables its second edit and empties it, so the typed "M" is gone.
  EXPECT_FALSE(scope->EditBtwEndEdit->Enabled());
  EXPECT_EQ(scope->EditBtwEndEdit->Caption(), "");
  // Enter moves from an edit to the next control instead of closing.
  FocusControlForTest(scope->EditNBtwStartEdit);
  PressKey(VK_RETURN);
  EXPECT_EQ(FocusedControl(), scope->EditNBtwEndEdit);
  // The result is still mrNone, so Enter has not accepted the dialog.
  EXPECT_EQ(scope->ModalResult(), mrNone);
}

}  // namespace
}  // namespace norvik::test
