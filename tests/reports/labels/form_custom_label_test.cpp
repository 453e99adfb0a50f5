// The label, check and 1099 layout editor offscreen, opened from the report
// selection form's "Setup" and driven through its controls: settings typed
// and kept by OK, thrown away by Cancel after its question, a number that
// does not convert refused, the titles of each kind, a failed save writing
// nothing, Default written at once; and the delivered layouts of the six
// forms holding a captioned row for every field their design places.

#include "reports/labels/form_custom_label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../documents/forms/invoice_rows.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "reporting/forms/form_layout.h"
#include "reporting/forms/layout_store.h"
#include "reporting/forms/print_launcher.h"
#include "reporting/forms/report_select_form.h"
#include "reports/checks/payment_voucher.h"
#include "reports/labels/label_forms.h"
#include "support/fixture_company.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

using TEditorWork = std::function<void(TfrmFormCustomLabel&)>;

// The tests open the layout editor through the selection form's "Setup", drive its controls from a
// modal hook and then read the stored layout back. OpenFromSetup carries that path: it installs
// the hook, clicks the button and returns once the editor has closed, so checks on the stored rows
// follow the call. Scripted answers must be queued before the control that asks is clicked. The
// last test skips the editor and compares the delivered layouts with the ones the report forms
// create.
class FormCustomLabelTest : public ::testing::Test {
 protected:
  FormCustomLabelTest() {
    EnsureTestApplication();
    upRegisterLabelForms();
    upRegisterCheckForms();
  }
  // Both registrations outlive the fixture object, so they are emptied here. This also covers an
  // OpenFromSetup that returned early on a failed assertion with its hook still set.
  ~FormCustomLabelTest() override {
    SetModalHook({});
    RegisterLabelLayoutEditor({});
  }

  // Opens the selection form of the report key and clicks its "Setup"; Work
  // drives the editor while it is shown. The editor is cancelled afterwards
  // when Work left it open.
  void OpenFromSetup(const std::string& ReportKey, const TEditorWork& Work) {
    // The hook has to be in place before the click, which does not return until the modal editor
    // is closed. A failed assertion in here leaves only the lambda, not the test.
    SetModalHook([Work](TForm* Form) {
      auto* editor = dynamic_cast<TfrmFormCustomLabel*>(Form);
      ASSERT_NE(editor, nullptr);
      SaveShot(*editor);
      Work(*editor);
      // A result already set by OK or Cancel is kept; only an editor still at mrNone is closed
      // here, so that the click below can return.
      if (editor->ModalResult() == mrNone) editor->SetModalResult(mrCancel);
    });
    auto select = std::make_unique<TUsrSelect>(nullptr, ReportKey, "Labels - " + ReportKey);
    ShowFormForTest(select.get());
    ASSERT_TRUE(select->btnSetup->Visible());
    ClickControl(select->btnSetup);
    SetModalHook({});
    select.reset();
    ProcessEvents();
  }

  // Under NORVIK_SCREENSHOT_DIR each kind's editor is saved once as shown.
  static void SaveShot(TfrmFormCustomLabel& Editor) {
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    std::filesystem::create_directories(folder);
    const std::string file = std::string(folder) + "/label-editor-" + Editor.Kind() + ".png";
    // An existing picture is never overwritten, so a kind opened by several tests keeps its first
    // one, even from an earlier run in the same folder.
    if (std::filesystem::exists(file)) return;
    EXPECT_TRUE(SaveScreenshot(Editor.BoundsWidget()->window(), file));
  }

  // The stored BandHeight of a form's Section row; -1 without one.
  static double Stored(const std::string& FormName, const std::string& Section) {
    const std::vector<TFormLayoutRow> rows = ufLoadFormLayout(FormName);
    const TFormLayoutRow* row = ufLayoutSectionRow(rows, Section);
    // Each setting is kept in BandHeight, whatever it measures: section 1 holds the width, 3 the
    // height and 6 the vertical gap. A row without a value gives -1 just like a missing row.
    return row == nullptr ? -1 : row->BandHeight.value_or(-1);
  }

  // Returns the first match as a pointer into Rows, or null. With a temporary vector the result
  // may be used only within the same expression, as the tests do when they read Column directly.
  static const TFormLayoutRow* Row(const std::vector<TFormLayoutRow>& Rows, const std::string& Component) {
    for (const TFormLayoutRow& row : Rows) {
      if (row.ComponentName == Component) return &row;
    }
    return nullptr;
  }

  // Types a cell of the grid as the user does: a click on it, the text, Enter.
  static void TypeCell(TfrmFormCustomLabel& Editor, int Column, int Line, const std::string& Text) {
    // Field lines start at 1, so a Line of 0 or less stops before the grid is touched.
    ASSERT_GT(Line, 0);
    Editor.grdLayout->SetCol(Column);
    Editor.grdLayout->SetRow(Line);
    FocusControlForTest(Editor.grdLayout);
    // F2 opens the cell for editing, Ctrl+A selects the old text so that the typed text replaces
    // it, and Enter commits the cell.
    PressKey(VK_F2);
    PressKey('A', {ssCtrl});
    TypeText(Text);
    PressKey(VK_RETURN);
  }

  TFixtureCompany company_;
  // Supplies the replies to message boxes and records their texts in order, so an empty list
  // proves that nothing was shown.
  TScriptedAnswerer answers_;
};

TEST_F(FormCustomLabelTest, SettingsAndFieldsTypedInTheEditorAreWrittenByOk) {
  OpenFromSetup("VendorLabelCMZ", [this](TfrmFormCustomLabel& Editor) {
    EXPECT_EQ(Editor.Caption(), "Customize Form - Vendor Label");
    EXPECT_EQ(Editor.FormName(), "VendorLabelCMZ");
    const std::vector<std::string> shown = {Editor.edtWidth->Text(), Editor.edtHeight->Text(),
                                            Editor.edtNumLabelAcross->Text(), Editor.edtLabelColMargin->Text(),
                                            Editor.edtLabelRowMargin->Text()};
    EXPECT_EQ(shown, (std::vector<std::string>{"2.63", "1.00", "3", "1", "0.000"}));
    for (int r = 1; r < Editor.grdLayout->RowCount(); ++r) {
      // Sections are compared as text. Those up to "6" belong to the settings, which have their
      // own edits, so a listed row must sort after "6".
      EXPECT_GT(Editor.grdLayout->Cells(1, r), "6") << "only field rows are listed";
    }
    TypeInto(Editor.edtWidth, "2.75");
    TypeInto(Editor.edtLabelRowMargin, "0.125");
    TypeCell(Editor, 4, Editor.LineOf("Name"), "12");
    ClickControl(Editor.btnOK);
    EXPECT_EQ(Editor.ModalResult(), mrOk);
    EXPECT_TRUE(answers_.Texts().empty());
  });
  EXPECT_DOUBLE_EQ(Stored("VendorLabelCMZ", "1"), 2.75);
  // The height was not typed, so its row must still hold the delivered 1.00.
  EXPECT_DOUBLE_EQ(Stored("VendorLabelCMZ", "3"), 1.0);
  EXPECT_DOUBLE_EQ(Stored("VendorLabelCMZ", "6"), 0.125);
  const std::vector<TFormLayoutRow> rows = ufLoadFormLayout("VendorLabelCMZ");
  ASSERT_NE(Row(rows, "qrpDBTxtName"), nullptr);
  EXPECT_EQ(Row(rows, "qrpDBTxtName")->Column, 12);
  // The label form reads what the editor wrote.
  TLabelSettings settings;
  EXPECT_TRUE(ufReadLabelSettings("VendorLabelCMZ", settings, true).empty());
  // At 96 units to one, the vertical gap of 0.125 gives 12 and the label height of 1.00 gives 96,
  // so the band is 108 high.
  EXPECT_EQ(ufLabelGrid(settings).BandHeight, 12 + 96);
}

TEST_F(FormCustomLabelTest, CancelAsksAndOnlyYesClosesWithTheTableUnchanged) {
  // The whole layout is kept, so the comparison at the end would also notice a changed row that
  // this test did not edit.
  const std::vector<TFormLayoutRow> before = ufLoadFormLayout("CustomerLabelCMZ");
  // The replies are used in order: the first Cancel gets No and leaves the editor open, the second
  // gets Yes and closes it.
  answers_.Answer(mrNo);
  answers_.Answer(mrYes);
  OpenFromSetup("CustomerLabelCMZ", [this](TfrmFormCustomLabel& Editor) {
    TypeInto(Editor.edtNumLabelAcross, "2");
    TypeCell(Editor, 4, Editor.LineOf("Name"), "30");
    ClickControl(Editor.btnCancel);
    EXPECT_EQ(Editor.ModalResult(), mrNone) << "No stays";
    ClickControl(Editor.btnCancel);
    EXPECT_EQ(Editor.ModalResult(), mrCancel);
    EXPECT_EQ(answers_.Texts(), std::vector<std::string>(2, "Do you want to exit without save?"));
  });
  EXPECT_EQ(ufLoadFormLayout("CustomerLabelCMZ"), before);
}

TEST_F(FormCustomLabelTest, ATextThatIsNoNumberIsRefusedOnLeavingAndOkWaitsForANumber) {
  OpenFromSetup("ShippingLabelCMZ", [this](TfrmFormCustomLabel& Editor) {
    const double width = Editor.Edited().Width;
    TypeInto(Editor.edtWidth, "abc");
    // Moving the focus away triggers the check. The refusal puts the focus back on the width, and
    // Edited keeps the last valid number.
    FocusControlForTest(Editor.edtHeight);
    EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"'abc' is not a valid floating number!"});
    EXPECT_EQ(FocusedControl(), Editor.edtWidth);
    EXPECT_EQ(Editor.Edited().Width, width);
    // Leaving the edit for OK refuses the text again; OK itself says nothing more.
    ClickControl(Editor.btnOK);
    EXPECT_EQ(Editor.ModalResult(), mrNone);
    // Two texts in total: one from moving to the height and one from leaving for OK. A third would
    // mean that OK had complained as well.
    EXPECT_EQ(answers_.Texts(), std::vector<std::string>(2, "'abc' is not a valid floating number!"));
    EXPECT_EQ(FocusedControl(), Editor.edtWidth);
    TypeInto(Editor.edtWidth, "3.5");
    ClickControl(Editor.btnOK);
    EXPECT_EQ(Editor.ModalResult(), mrOk);
  });
  EXPECT_DOUBLE_EQ(Stored("ShippingLabelCMZ", "1"), 3.5);
}

TEST_F(FormCustomLabelTest, EachKindShowsItsTitlesAndTheCheckSavesOnlyItsTwoHeights) {
  // A stray across row of the check's layout: the check editor neither shows nor writes it.
  upAppendCompanyRow("FMLAYOUT.DB", {{"FormName", Variant("PrintCheckCMZ")},
                                     {"ComponentName", Variant("SettingAcross")},
                                     {"Section", Variant("4")},
                                     {"BandHeight", Variant(7.0)}});
  // Titles lists the captions in the order of the five labels below, and its size also tells
  // whether the kind uses the vertical gap: five titles for labels and the 1099, two for the
  // check.
  struct Case {
    std::string Key;
    std::string Caption;
    std::vector<std::string> Titles;  // of the shown edits
  };
  const std::vector<Case> cases = {
      {"CustomerLabelCMZ", "Customize Form - Customer Label",
       {"Label Width", "Label Height", "Number of Labels Across", "Label Across Gap", "Label Vertical Gap"}},
      {"SOShippingsLabelCMZ", "Customize Form - Shipping Label",
       {"Label Width", "Label Height", "Number of Labels Across", "Label Across Gap", "Label Vertical Gap"}},
      {"Print1099FormMiscCMZ", "Customize Form - Print 1099-MISC Form",
       {"Form Width", "Form Height", "Number of Forms Across", "Form Across Gap", "Form Vertical Gap"}},
      {"PrintCheckCMZ", "Customize Form - Print Check", {"Page Header", "Page Footer"}},
  };
  for (const Case& c : cases) {
    OpenFromSetup(c.Key, [&c](TfrmFormCustomLabel& Editor) {
      EXPECT_EQ(Editor.Caption(), c.Caption);
      std::vector<std::string> titles;
      for (TLabel* title : {Editor.lblWidth, Editor.lblHeight, Editor.lblNumLabelAcross, Editor.lblLabelColMargin,
                            Editor.lblLabelRowMargin}) {
        // Hidden labels are skipped, so the check yields just the titles of its first two edits.
        if (title->Visible()) titles.push_back(title->Caption());
      }
      EXPECT_EQ(titles, c.Titles) << c.Key;
      EXPECT_EQ(Editor.edtLabelRowMargin->Visible(), c.Titles.size() == 5) << c.Key;
      EXPECT_EQ(Editor.edtLabelRowMargin->Enabled(), c.Titles.size() == 5) << c.Key;
      // Leaves the lambda only. The editors of the other kinds are still open at this point and
      // are cancelled by OpenFromSetup.
      if (c.Key != "PrintCheckCMZ") return;
      // For the check the width edit holds the page header and the height edit the page footer,
      // stored in the same sections 1 and 3.
      EXPECT_EQ(Editor.edtWidth->Text(), "2.40");
      TypeInto(Editor.edtWidth, "2.5");
      TypeInto(Editor.edtHeight, "1.25");
      ClickControl(Editor.btnOK);
    });
  }
  EXPECT_DOUBLE_EQ(Stored("PrintCheckCMZ", "1"), 2.5);
  EXPECT_DOUBLE_EQ(Stored("PrintCheckCMZ", "3"), 1.25);
  // The stray row keeps its 7.0, which shows that OK did not write a setting the check editor
  // hides.
  EXPECT_DOUBLE_EQ(Stored("PrintCheckCMZ", "4"), 7.0);
}

TEST_F(FormCustomLabelTest, AFailedSaveWritesNothingAndKeepsTheEditsForTheNextOk) {
  const std::vector<TFormLayoutRow> before = ufLoadFormLayout("VendorLabelCMZ");
  OpenFromSetup("VendorLabelCMZ", [&](TfrmFormCustomLabel& Editor) {
    // The exception comes after a row has been written, so the unchanged table checked below shows
    // that the save is undone as a whole and not merely stopped.
    Editor.SaveOptions.AfterRowWritten = [](std::size_t Row) {
      if (Row == 3) throw std::runtime_error("disk full");
    };
    TypeInto(Editor.edtWidth, "3.25");
    TypeCell(Editor, 4, Editor.LineOf("Name"), "21");
    ClickControl(Editor.btnOK);
    EXPECT_EQ(Editor.ModalResult(), mrNone);
    EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"disk full"});
    EXPECT_EQ(ufLoadFormLayout("VendorLabelCMZ"), before);
    // Removing the callback lets the second OK succeed. Nothing is typed again, so the stored 3.25
    // and 21 must come from the edits kept after the failure.
    Editor.SaveOptions = {};
    ClickControl(Editor.btnOK);
    EXPECT_EQ(Editor.ModalResult(), mrOk);
  });
  EXPECT_DOUBLE_EQ(Stored("VendorLabelCMZ", "1"), 3.25);
  EXPECT_EQ(Row(ufLoadFormLayout("VendorLabelCMZ"), "qrpDBTxtName")->Column, 21);
}

TEST_F(FormCustomLabelTest, DefaultWritesTheDesignAtOnceAndKeepsTheSettings) {
  answers_.Answer(mrYes);
  OpenFromSetup("VendorLabelCMZ", [](TfrmFormCustomLabel& Editor) {
    // The first opening stores values that differ from the design. Without them, a column of 0 and
    // a kept width of 4.00 would prove nothing about Default.
    TypeCell(Editor, 4, Editor.LineOf("Name"), "40");
    TypeInto(Editor.edtWidth, "4");
    ClickControl(Editor.btnOK);
  });
  ASSERT_EQ(Row(ufLoadFormLayout("VendorLabelCMZ"), "qrpDBTxtName")->Column, 40);
  OpenFromSetup("VendorLabelCMZ", [](TfrmFormCustomLabel& Editor) {
    // This 50 is never saved by OK. Default replaces it with the design's 0, both in the grid and
    // in the table.
    TypeCell(Editor, 4, Editor.LineOf("Name"), "50");
    ClickControl(Editor.btnDefault);
    EXPECT_EQ(Editor.grdLayout->Cells(4, Editor.LineOf("Name")), "0");
    EXPECT_EQ(Editor.edtWidth->Text(), "4.00") << "the settings rows are no fields of the design";
    ClickControl(Editor.btnCancel);
    EXPECT_EQ(Editor.ModalResult(), mrCancel);
  });
  const std::vector<TFormLayoutRow> rows = ufLoadFormLayout("VendorLabelCMZ");
  EXPECT_EQ(Row(rows, "qrpDBTxtName")->Column, 0) << "Cancel does not bring the edits back";
  EXPECT_DOUBLE_EQ(Stored("VendorLabelCMZ", "1"), 4.0);
}

// What the default layout of each form writes must be delivered with a
// caption, or the editor would list none of the form's fields.
TEST_F(FormCustomLabelTest, TheDeliveredLayoutsCaptionEveryFieldTheFormsPlace) {
  // Pairs of layout name and report form class; the class name is what CreateReportForm takes.
  const char* classes[][2] = {{"VendorLabelCMZ", "TVendorLabelCMZRpt"},
                              {"CustomerLabelCMZ", "TCustomerLabelCMZRpt"},
                              {"ShippingLabelCMZ", "TShippingLabelCMZRpt"},
                              {"SOShippingsLabelCMZ", "TSOShippingsLabelCMZRpt"},
                              {"PrintCheckCMZ", "TPrintCheckCMZRpt"},
                              {"Print1099FormMiscCMZ", "TPrint1099FormMiscCMZRpt"}};
  for (const auto& [name, className] : classes) {
    // The delivered rows must be read before upCreateDefaultFormLayout runs, since it writes to
    // the same layout.
    const std::vector<TFormLayoutRow> delivered = ufLoadFormLayout(name);
    // The form is created without an owner, so the unique_ptr alone destroys it.
    std::unique_ptr<TForm> form(CreateReportForm(className, nullptr));
    ASSERT_NE(form, nullptr) << className;
    upCreateDefaultFormLayout(*form);
    form.reset();
    const std::vector<TFormLayoutRow> defaults = ufLoadFormLayout(name);
    // Equal counts mean that creating the default layout added no row, so each placed field
    // already had a delivered one.
    EXPECT_EQ(defaults.size(), delivered.size()) << name << ": a field without a delivered row";
    for (const TFormLayoutRow& row : defaults) {
      const std::string section = row.Section.value_or("");
      // Settings rows need no caption and are skipped. A row without a section counts as empty
      // text, which sorts before "6", and is skipped too.
      if (section <= "6") continue;
      EXPECT_FALSE(row.Caption.value_or("").empty()) << name << " " << row.ComponentName;
    }
  }
  EXPECT_TRUE(answers_.Texts().empty()) << "every settings row is delivered";
}

}  // namespace
}  // namespace norvik::test
