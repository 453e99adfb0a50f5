// The data-aware date edit over an engine table: a typed date reaches the
// table file, an invalid text never does, and the calendar's refusal of a
// date speaks the program's language through Dic.db.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/dic_dictionary.h"
#include "date_popup_test_support.h"
#include "engine_fixture.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"

namespace norvik::test {
namespace {

using CalendarScript = PopupScript<TfrmDate>;

class DateEditEngineTest : public PopupEditTest {
 protected:
  void SetUp() override {
    PopupEditTest::SetUp();
    ProgramSettings().gDateFormat = dfBritish;
    other = MakeControl<TEdit>(form, form, "edtOther", 8, 200, 100, 22);
    TTesselTable& create = folder.NewTable("INVOICE");
    create.FieldDefs().Add("INV_ID", ftAutoInc);
    create.FieldDefs().Add("INV_DATE", ftDate);
    create.IndexDefs().Add("", "INV_ID", {ixPrimary, ixUnique});
    create.CreateTable();
  }

  // The invoice table open on its one row (holding Date, none for 0), shown
  // through a date edit on the form.
  TTesselTable& OpenInvoice(TDateTime date) {
    TTesselTable& table = folder.NewTable("INVOICE");
    table.SetDateTextHook(&hook);
    table.Open();
    if (table.IsEmpty()) {
      table.Append();
      if (date != 0) table.FieldByName("INV_DATE")->SetAsDateTime(date);
      table.Post();
    }
    auto* source = new TDataSource(form);
    source->SetDataSet(&table);
    edit = MakeDBControl<TDBDateEdit>(form, form, "dbdeDate", 8, 8, 120, 22, source, "INV_DATE");
    ShowFormForTest(form);
    return table;
  }

  // The date in the table file, read by a component of its own (0 for none).
  TDateTime StoredDate() {
    TTesselTable& reader = folder.NewTable("INVOICE");
    reader.Open();
    reader.First();
    TField* field = reader.FieldByName("INV_DATE");
    const TDateTime value = field->IsNull() ? 0 : field->AsDateTime();
    reader.Close();
    return value;
  }

  EngineFolder folder;
  TProgramDateTextHook hook;
  FixedClock clock{2026, 5, 3};
  TEdit* other = nullptr;
  TDBDateEdit* edit = nullptr;
};

TEST_F(DateEditEngineTest, TypedDateIsPostedToTheTableInTheCompanysFormat) {
  struct Case {
    TDateFormat format;
    const char* typed;
  };
  const TDateTime newYearsEve = EncodeDate(1998, 12, 31);
  for (const Case& c : {Case{dfBritish, "31/12/1998"}, Case{dfAmerican, "12/31/1998"},
                        Case{dfTaiwan, "87/12/31"}}) {
    SCOPED_TRACE(c.typed);
    ProgramSettings().gDateFormat = c.format;
    TTesselTable& table = OpenInvoice(0);
    EXPECT_EQ(edit->rDateFormat(), c.format);
    TypeInto(edit, c.typed);
    FocusControlForTest(other);
    ASSERT_EQ(FocusedControl(), other);
    table.Post();
    table.Close();
    EXPECT_EQ(StoredDate(), newYearsEve);

    // Opened again, the edit shows the stored date in the company's format.
    delete edit;
    TTesselTable& again = OpenInvoice(0);
    EXPECT_EQ(edit->Text(), c.typed);
    // Cleared for the next format.
    again.Edit();
    again.FieldByName("INV_DATE")->Clear();
    again.Post();
    again.Close();
    delete edit;
  }
}

TEST_F(DateEditEngineTest, InvalidTextNeverReachesTheTable) {
  const TDateTime stored = EncodeDate(1999, 3, 1);
  TTesselTable& table = OpenInvoice(stored);
  EXPECT_EQ(edit->Text(), "1/3/1999");
  TypeInto(edit, "31/13/1998");
  FocusControlForTest(other);
  EXPECT_EQ(FocusedControl(), edit) << "the edit keeps the focus";
  EXPECT_EQ(edit->SelText(), "31/13/1998");
  EXPECT_TRUE(answers.Shown().empty());
  // Saving anyway fails on the text, and the row keeps its date.
  EXPECT_ANY_THROW(table.Post());
  table.Cancel();
  EXPECT_EQ(StoredDate(), stored);
}

TEST_F(DateEditEngineTest, CalendarRefusesAMissingDayInTheProgramsLanguage) {
  folder.CreateDicDb({{{"English", "Invalid date specified."}, {"French", "Date invalide."}}});
  TDictionaryScope none(nullptr);
  SetDictionaryLoader(DicDbLoader(folder.NewTable("Dic.db")));
  ProgramSettings().gLanguage = French;
  const TDateTime stored = EncodeDate(2026, 1, 31);
  TTesselTable& table = OpenInvoice(stored);
  CalendarScript script([](TfrmDate* f) {
    f->cbxMonths->SetItemIndex(1);  // February has no 31st
    f->cbxMonthsChange(f->cbxMonths);
    EXPECT_EQ(f->ufGetDate(), EncodeDate(2026, 1, 31));
    f->SetModalResult(mrCancel);
  });
  FocusControlForTest(edit);
  ClickControl(edit->Button());
  EXPECT_EQ(script.shown, 1);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Date invalide."}));
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(StoredDate(), stored);
}

}  // namespace
}  // namespace norvik::test
