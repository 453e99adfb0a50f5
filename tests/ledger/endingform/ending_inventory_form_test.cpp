// The ending physical inventory form in the main window over the fixture
// company, offscreen: it opens modally from its menu command, a refused
// as-of date cannot be confirmed, "No" to the confirmation keeps the form
// open with nothing written, and "Yes" saves the count and its journal.
// NORVIK_SCREENSHOT_DIR set: the form is painted there.

#include <gtest/gtest.h>

#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "../rules/ledger_company.h"
#include "common/forms/date_edit.h"
#include "common/program_settings.h"
#include "ledger/ending_inventory.h"
#include "ledger/forms/ending_inventory_form.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/forms/ledger_forms.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "support/main_window_driver.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

class EndingInventoryFormTest : public LedgerCompanyTest {
 protected:
  EndingInventoryFormTest() {
    EnsureShellApplication();
    upRegisterLedgerForms(services);
    ProgramSettings().gUserName = "Manager";
    ProgramSettings().gInventoryMethod = 1;
  }
  ~EndingInventoryFormTest() override {
    SetModalHook(savedHook_);
    upFreeTestMainWindow(main_);
  }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  // Runs the menu command; Drive is called with the form while it is shown.
  bool RunCommand(const std::function<void(TfrmPhyend&)>& Drive) {
    bool opened = false;
    savedHook_ = SetModalHook([&](TForm* Dialog) {
      auto* form = dynamic_cast<TfrmPhyend*>(Dialog);
      if (form == nullptr) return;
      opened = true;
      Drive(*form);
      if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    Main().upButtonClick(Main().MenuItem("mnuPhyend"));
    ProcessEvents();
    SetModalHook(savedHook_);
    return opened;
  }
  static void Screenshot(TForm* Form, const std::string& Name) { upScreenshotForm(Form, Name); }
  int EndingJournals() {
    TCTable& t = NewTable("JOURHD.DB");
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) n += t.FieldByName("Post_Code")->AsString() == "EB";
    t.Close();
    return n;
  }
  static int RowOf(const TfrmPhyend& Form, const std::string& PartNo, const std::string& WhNo) {
    for (std::size_t i = 0; i < Form.Rows().size(); ++i) {
      if (Form.Rows()[i].PartNo == PartNo && Form.Rows()[i].WhNo == WhNo) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  TScriptedAnswerer answers;
  TShellServices services;
  TfrmMain* main_ = nullptr;
  TModalHook savedHook_;
};

TEST_F(EndingInventoryFormTest, ConfirmsOnlyAnAcceptedDateAndStaysOpenAfterNo) {
  const TDateTime today = std::floor(Date());
  ASSERT_TRUE(Main().MenuItem("mnuPhyend")->Visible());
  const bool opened = RunCommand([&](TfrmPhyend& form) {
    const int widget = RowOf(form, fixture::kStockItem, fixture::kMainWarehouse);
    ASSERT_GT(widget, 0);
    form.upSetCell(TfrmPhyend::colQty, widget, "45");
    form.upSetCell(TfrmPhyend::colCost, widget, "10");
    EXPECT_EQ(form.Rows()[static_cast<std::size_t>(widget - 1)].QtyOnHand, 45);
    EXPECT_EQ(form.lblTotalDisplay->Caption(), ufAmountCellText(ufEndingTotal(form.Rows())));
    Screenshot(&form, "ending-inventory");

    // A date after today is refused at OK, with no question asked.
    form.edtAsOfDate->upSetDate(today + 1);
    form.btnOKClick(form.btnOK);
    EXPECT_EQ(form.ModalResult(), mrNone);
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_NE(answers.Texts().front().find("As Of Date must be prior or equal to today"), std::string::npos);
    EXPECT_EQ(EndingJournals(), 0);

    // "No" to the confirmation writes nothing and keeps the form open.
    answers.Clear();
    form.edtAsOfDate->upSetDate(today);
    answers.Answer(mrNo);
    form.btnOKClick(form.btnOK);
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(EndingJournals(), 0);

    // "Yes" saves the count and its journal, and closes the form.
    answers.Answer(mrYes);
    form.btnOKClick(form.btnOK);
    EXPECT_EQ(form.ModalResult(), mrOk);
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(EndingJournals(), 1);
  const std::optional<TEndingJournal> last = ufLastEndingJournal();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->JourDate, today);
  EXPECT_EQ(Main().ChildForm("frmPhyend"), nullptr) << "the form is freed after the run";
}

}  // namespace
}  // namespace norvik::test
