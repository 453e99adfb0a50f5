// A sales document is never saved without its customer: the lines can be
// typed first, the customer box stays open for the customer, and a save
// without one says so, puts the focus on the box and writes nothing.

#include <gtest/gtest.h>

#include <QtGlobal>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "documents/forms/order_forms.h"
#include "documents/forms/sale_form.h"
#include "../forms/trans_form_driver.h"
#include "engine/query/dataset/program_table.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Runs each sales form test against its own fixture company, with a real main window whose menu
// commands open the forms. The tests type into grid cells and click controls, then compare what
// the form holds with the rows stored in the tables. Members are destroyed only after the
// destructor body has run, so the window is freed while the company and services it was created
// with still exist.
class SaleFormPartyTest : public ::testing::Test {
 protected:
  SaleFormPartyTest() {
    EnsureTestApplication();
    ProgramSettings().gUserId = "100001";
    upRegisterSaleForms(services);
    upRegisterOrderForms(services);
    Application->CreateForm(main_, company.DataModule(), services);
    main_->Show();
    ProcessEvents();
  }
  ~SaleFormPartyTest() override {
    main_->Free();
    ProcessEvents();
  }
  // Counts by walking a table object of its own from First to Eof, so the result reflects stored
  // rows and not what an open form holds. Invoices and credit memos both add their header here.
  static int Headers() {
    TCTable headers(nullptr);
    headers.SetDatabaseName("Norvikdbase");
    headers.SetTableName("INVOHD.DB");
    headers.Open();
    int n = 0;
    for (headers.First(); !headers.Eof(); headers.Next()) ++n;
    headers.Close();
    return n;
  }

  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(SaleFormPartyTest, LinesWithoutACustomerAreNotSavedUntilOneIsChosen) {
  struct Case {
    const char* Menu;
    const char* Form;
    const char* Qty;
  } cases[] = {{"mnuInvoice", "frmInvoice", "1"}, {"mnuCrMemo", "frmCrMemo", "1"}};
  // Each pass takes its own baseline and its own answerer: if the invoice pass starts from 0
  // headers, the credit memo pass starts from 1, and its message list begins empty again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Form);
    TScriptedAnswerer answers;
    const int before = Headers();
    main_->upButtonClick(main_->MenuItem(c.Menu));
    ProcessEvents();
    auto* form = dynamic_cast<TfrmTrans*>(main_->ChildForm(c.Form));
    ASSERT_NE(form, nullptr);
    TypeTransCell(form, 1, "PART_NO", fixture::kServiceItem);
    TypeTransCell(form, 1, "QTY", c.Qty);
    ASSERT_EQ(form->Document().LineCount(), 1u);
    EXPECT_TRUE(form->dbcboCust_Id->Enabled()) << "the customer can still be chosen";

    ClickControl(form->btnSave);
    ProcessEvents();
    // Exactly one message must have come up. The ASSERT also guarantees that the back() further
    // down has a text to print.
    ASSERT_EQ(answers.Texts(), std::vector<std::string>{"Please select a customer."});
    EXPECT_EQ(Headers(), before) << "nothing written";
    EXPECT_EQ(form->Presenter().State(), TTransState::Insert);
    EXPECT_EQ(form->ActiveControl(), form->dbcboCust_Id);
    EXPECT_EQ(form->Document().LineCount(), 1u) << "the lines stay";

    // The same unsaved document is completed here, customer after line, so the second save has to
    // work with the line typed before the refusal.
    ChooseFixtureCustomer(form);
    ClickControl(form->btnSave);
    ProcessEvents();
    EXPECT_EQ(answers.Texts().size(), 1u) << answers.Texts().back();
    EXPECT_EQ(Headers(), before + 1);
    EXPECT_EQ(form->Presenter().State(), TTransState::Browse);
    form->Close();
    ProcessEvents();
  }
}

// Qt's warnings while a test types, gathered.
std::vector<std::string>* gWarnings = nullptr;
// Qt takes a plain function pointer as its message handler, so no vector can be captured; the
// messages reach the test through gWarnings. Messages of other types are dropped while this
// handler is installed.
void GatherWarnings(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (gWarnings != nullptr && Type == QtWarningMsg) gWarnings->push_back(Message.toStdString());
}

TEST_F(SaleFormPartyTest, TypingIntoAFilledLineCellReplacesItsTextWithoutStrayEditors) {
  std::vector<std::string> warnings;
  gWarnings = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler(GatherWarnings);
  TScriptedAnswerer answers;
  main_->upButtonClick(main_->MenuItem("mnuInvoice"));
  ProcessEvents();
  auto* form = dynamic_cast<TfrmTrans*>(main_->ChildForm("frmInvoice"));
  ASSERT_NE(form, nullptr);
  ChooseFixtureCustomer(form);
  TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
  TypeTransCell(form, 1, "QTY", "3");
  // The grid wants a column number, so the column is looked up by its field name; -1 means not
  // found and stops the test below.
  int col = -1;
  for (std::size_t c = 0; c < form->ItemsColumns().Columns.size(); ++c) {
    if (form->ItemsColumns().Columns[c].Field == "QTY") col = static_cast<int>(c);
  }
  ASSERT_GE(col, 0);
  // As a user does: onto the filled cell, then type, then Enter.
  FocusControlForTest(form->ItemsGrid);
  form->ItemsGrid->setCurrentCell(1, col);
  ProcessEvents();
  TypeText("12");
  PressKey(VK_RETURN);
  ProcessEvents();
  // A scanned item moves the cursor to the next new line from inside the
  // commit of its cell.
  ProgramSettings().gBarCodeInvoice = true;
  // With the setting on, committing the part in row 2 must leave the cursor at row 3, column 0.
  // The settings object is shared, so the flag is switched off again right after.
  TypeTransCell(form, 2, "PART_NO", fixture::kComponentItem);
  EXPECT_EQ(form->ItemsGrid->Row(), 3);
  EXPECT_EQ(form->ItemsGrid->Col(), 0);
  ProgramSettings().gBarCodeInvoice = false;
  qInstallMessageHandler(previous);
  gWarnings = nullptr;
  EXPECT_EQ(form->Document().LineText(0, "QTY"), "12.00");
  for (const std::string& warning : warnings) {
    EXPECT_EQ(warning.find("closeEditor"), std::string::npos) << warning;
  }
  // Closing a form with a pending document tries to save it, so the invoice is cancelled first.
  form->Document().Cancel();
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
