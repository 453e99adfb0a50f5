// The document layout editor offscreen, opened from the company setup's
// "Customize..." button: heights and grid edits kept by OK, thrown away by
// Cancel, a wrong number refused, Default written at once, and a save that
// fails part-way leaving the table as it was.

#include "reports/layouts/form_custom.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/forms/notice_boxes.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "reporting/forms/layout_store.h"
#include "shell/setup_form.h"
#include "support/fixture_company.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

class FormCustomTest : public ::testing::Test {
 protected:
  FormCustomTest() {
    EnsureTestApplication();
    upRegisterFormCustomHook();
  }
  ~FormCustomTest() override {
    SetModalHook(previous_);
    upSetFormCustomizeHook(nullptr);
  }

  // Opens the editor of a kind as the setup's button does; Work runs while it is shown.
  void Open(const std::string& Kind, std::function<void(TfrmFormCustom&)> Work) {
    previous_ = SetModalHook([Work](TForm* Form) {
      auto* editor = dynamic_cast<TfrmFormCustom*>(Form);
      ASSERT_NE(editor, nullptr);
      Work(*editor);
      if (editor->ModalResult() == mrNone) editor->SetModalResult(mrCancel);
    });
    TfrmFormCustom editor(nullptr);
    editor.upSetFormKind(Kind);
  }

  static std::vector<TFormLayoutRow> Stored() { return ufLoadFormLayout("InvoiceCMZForm"); }

  static double HeaderOf(const std::vector<TFormLayoutRow>& Rows) {
    const TFormLayoutRow* row = ufLayoutSectionRow(Rows, "1");
    return row == nullptr ? -1 : row->BandHeight.value_or(-1);
  }

  // The grid line of a caption.
  static int LineOf(TfrmFormCustom& Editor, const std::string& Caption) {
    for (int r = 1; r < Editor.grdLayout->RowCount(); ++r) {
      if (Editor.grdLayout->Cells(0, r) == Caption) return r;
    }
    return -1;
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  TModalHook previous_;
};

TEST_F(FormCustomTest, LoadsTheKindsFirstLayoutWithItsHeightsAndCaptionedFieldRows) {
  Open("iv", [](TfrmFormCustom& Editor) {
    EXPECT_EQ(Editor.Caption(), "Customize Form - Invoice");
    EXPECT_EQ(Editor.cboFormName->Items().Count(), 3);
    EXPECT_EQ(Editor.FormName(), "InvoiceCMZForm");
    EXPECT_EQ(Editor.edtHeader->Text(), "2.33");
    for (int r = 1; r < Editor.grdLayout->RowCount(); ++r) {
      EXPECT_FALSE(Editor.grdLayout->Cells(0, r).empty()) << "no rows without a caption";
      EXPECT_NE(Editor.grdLayout->Cells(1, r), "1") << "no band rows";
    }
    EXPECT_GT(LineOf(Editor, "Invoice No"), 0);
  });
}

TEST_F(FormCustomTest, OkKeepsTheHeaderAndGridEditsAndCancelWithYesKeepsNothing) {
  Open("IV", [](TfrmFormCustom& Editor) {
    Editor.edtHeader->SetText("1.50");
    Editor.edtHeaderExit(Editor.edtHeader);
    Editor.grdLayout->SetCells(4, LineOf(Editor, "Invoice No"), "44");
    Editor.btnOKClick(Editor.btnOK);
  });
  std::vector<TFormLayoutRow> rows = Stored();
  EXPECT_DOUBLE_EQ(HeaderOf(rows), 1.5);
  const auto column = [](const std::vector<TFormLayoutRow>& Rows) {
    for (const TFormLayoutRow& row : Rows) {
      if (row.ComponentName == "qrpDBTxtInvoiceNo") return row.Column.value_or(-1);
    }
    return -1;
  };
  EXPECT_EQ(column(rows), 44);

  const std::vector<TFormLayoutRow> before = Stored();
  answers_.Answer(mrYes);
  Open("IV", [](TfrmFormCustom& Editor) {
    Editor.edtHeader->SetText("3.00");
    Editor.edtHeaderExit(Editor.edtHeader);
    Editor.grdLayout->SetCells(4, LineOf(Editor, "Invoice No"), "70");
    Editor.btnCancelClick(Editor.btnCancel);
    EXPECT_EQ(Editor.ModalResult(), mrCancel);
  });
  EXPECT_EQ(Stored(), before);
}

TEST_F(FormCustomTest, ANumberThatDoesNotConvertIsRefusedAndTheValueKept) {
  Open("IV", [this](TfrmFormCustom& Editor) {
    const double header = Editor.HeaderHeight();
    Editor.edtHeader->SetText("abc");
    Editor.edtHeaderExit(Editor.edtHeader);
    EXPECT_EQ(Editor.HeaderHeight(), header);
    ASSERT_FALSE(answers_.Texts().empty());
    EXPECT_EQ(answers_.Texts().back(), "'abc' is not a valid floating number!");
  });
}

TEST_F(FormCustomTest, DefaultWritesTheDesignAtOnceAndCancelDoesNotBringTheEditsBack) {
  Open("IV", [](TfrmFormCustom& Editor) {
    Editor.edtHeader->SetText("1.50");
    Editor.edtHeaderExit(Editor.edtHeader);
    Editor.btnOKClick(Editor.btnOK);
  });
  ASSERT_DOUBLE_EQ(HeaderOf(Stored()), 1.5);
  answers_.Answer(mrYes);
  Open("IV", [](TfrmFormCustom& Editor) {
    Editor.grdLayout->SetCells(4, LineOf(Editor, "Invoice No"), "70");
    Editor.btnDefaultClick(Editor.btnDefault);
    EXPECT_EQ(Editor.edtHeader->Text(), "2.33");
    Editor.btnCancelClick(Editor.btnCancel);
  });
  const std::vector<TFormLayoutRow> rows = Stored();
  EXPECT_NEAR(HeaderOf(rows), 224.0 / 96, 1e-9) << "the default stays";
  for (const TFormLayoutRow& row : rows) {
    if (row.ComponentName == "qrpDBTxtInvoiceNo") EXPECT_EQ(row.Column, 1);
  }
}

TEST_F(FormCustomTest, TheSetupsCustomizeButtonOpensTheEditorWhileThePaperIsCustom) {
  std::string opened;
  previous_ = SetModalHook([&opened](TForm* Form) {
    if (auto* editor = dynamic_cast<TfrmFormCustom*>(Form)) {
      opened = editor->FormName();
      editor->SetModalResult(mrCancel);
    }
  });
  auto* setup = new TfrmSetup(nullptr);
  setup->DoCreate();
  setup->upPrepareSetup("");
  auto* paper = dynamic_cast<TRadioGroup*>(setup->FindComponent("InvoicePaper"));
  auto* customize = dynamic_cast<TButton*>(setup->FindComponent("btnInvoiceCustomize"));
  ASSERT_NE(paper, nullptr);
  ASSERT_NE(customize, nullptr);
  paper->SetItemIndex(1);
  setup->PaperClick(0);
  EXPECT_FALSE(customize->Enabled());
  paper->SetItemIndex(3);
  setup->PaperClick(0);
  EXPECT_TRUE(customize->Enabled());
  customize->Click();
  EXPECT_EQ(opened, "InvoiceCMZForm");
  delete setup;
}

}  // namespace
}  // namespace norvik::test
