// The report catalog: categories by the user's rights, ten slots with their
// free and used lists, bringing an open report to the front, and closing.

#include <gtest/gtest.h>

#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/std_controls.h"
#include "selection_fixture.h"

namespace norvik::test {
namespace {

class ReportCatalogTest : public SelectionTest {
 protected:
  // Eleven reports are one more than the ten slots. The numbers are padded to two digits, giving
  // keys from "Report01" to "Report11".
  ReportCatalogTest() {
    for (int i = 1; i <= 11; ++i) {
      const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
      AddCatalogRow("Inventory", "Report " + number, "Report" + number);
    }
  }
};

TEST_F(ReportCatalogTest, CategoriesFollowTheUsersRights) {
  EXPECT_EQ(Catalog().lbxCategory->Items().ToVector(),
            (std::vector<std::string>{"Financial", "Accounts Receivable", "Accounts Payable", "Documents", "Sales",
                                      "Purchases", "Inventory"}));
  // A new catalog already stands on the first report of its first category, and the description
  // box shows the text of that report.
  EXPECT_EQ(Catalog().tblCategory->FieldByName("ReportName")->AsString(), "Profit and Loss");
  EXPECT_EQ(Catalog().dbmmoDescription->Text(), "Income and expenses.");
  // The catalog is freed and its events are run before the rights change, so that the next call to
  // Catalog() builds its lists from the new rights.
  Catalog().Free();
  ProcessEvents();

  // With a password required, the list shrinks to the categories named in the access rights. The
  // first report is then taken from the first category left, here Accounts Receivable.
  ProgramSettings().gPasswordRequired = true;
  ProgramSettings().gAccessRights.Clear();
  ProgramSettings().gAccessRights.Add("Accounts Receivable");
  ProgramSettings().gAccessRights.Add("Inventory");
  EXPECT_EQ(Catalog().lbxCategory->Items().ToVector(),
            (std::vector<std::string>{"Accounts Receivable", "Inventory"}));
  EXPECT_EQ(Catalog().tblCategory->FieldByName("ProgramName")->AsString(), "CustomerAgingDetail");
  EXPECT_TRUE(Catalog().btnOK->Enabled());
  Catalog().Free();
  ProcessEvents();

  // No category to see: empty lists and nothing to open.
  ProgramSettings().gAccessRights.Clear();
  EXPECT_EQ(Catalog().lbxCategory->Items().Count(), 0);
  EXPECT_FALSE(Catalog().btnOK->Enabled());
  EXPECT_FALSE(Catalog().tblCategory->Active());
  // The click on the disabled button must have no effect, so no slot is in use afterwards.
  ClickControl(Catalog().btnOK);
  EXPECT_EQ(Catalog().UsedSlots(), "");
}

TEST_F(ReportCatalogTest, TenSlotsComeBackInTheOrderFreed) {
  std::vector<TUsrSelect*> forms;
  for (int i = 1; i <= 10; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    forms.push_back(Open("Report" + number));
    ASSERT_NE(forms.back(), nullptr) << number;
    // The tag of a selection form is its slot number, counted from 0: the first report gets 0 and
    // the tenth gets 9.
    EXPECT_EQ(forms.back()->Tag(), i - 1);
  }
  EXPECT_EQ(Catalog().FreeSlots(), "");
  EXPECT_EQ(Catalog().UsedSlots(), "0,1,2,3,4,5,6,7,8,9,");

  // The eleventh is refused.
  EXPECT_EQ(Open("Report11"), nullptr);
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{kTooManyReportsMessage});

  // An open report comes to the front without a slot.
  EXPECT_EQ(Open("Report03"), forms[2]);
  EXPECT_EQ(Catalog().OpenReports().size(), 10u);
  // The count is still one, the refusal of the eleventh report. Asking for an open report gives no
  // message although no slot is free.
  EXPECT_EQ(answers_.Texts().size(), 1u);

  // Slots 2 and then 0 are freed: the next reports take 2, then 0.
  forms[2]->CloseNow();
  forms[0]->CloseNow();
  // The events are run before the lists are read, so that the closing of both forms has been dealt
  // with. The free list keeps the order of closing, "2,0", and is not sorted.
  ProcessEvents();
  EXPECT_EQ(Catalog().FreeSlots(), "2,0");
  EXPECT_EQ(Catalog().UsedSlots(), "1,3,4,5,6,7,8,9,");
  TUsrSelect* eleventh = Open("Report11");
  ASSERT_NE(eleventh, nullptr);
  // Slots are taken from the head of the free list. Taking the lowest number instead would give 0
  // here.
  EXPECT_EQ(eleventh->Tag(), 2);
  TUsrSelect* again = Open("Report01");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Tag(), 0);
  EXPECT_EQ(Catalog().SlotForm(0), again);
  EXPECT_EQ(Catalog().FreeSlots(), "");
}

TEST_F(ReportCatalogTest, ClosingTheCatalogClosesItsFormsAndDropsTheirValues) {
  TUsrSelect* sample = Open(kSampleKey);
  ASSERT_NE(sample, nullptr);
  ASSERT_NE(Open("Report05"), nullptr);
  // The ranking reads 15 while the form is open and 0 after the catalog has closed, so the value
  // lasts no longer than the open report.
  EXPECT_EQ(ufGetReportRanking(kSampleKey), 15);
  // A QPointer becomes null when its object is destroyed, so the later check proves that the form
  // was deleted and not just hidden.
  QPointer<TUsrSelect> watched(sample);
  ClickControl(Catalog().btnClose);
  ProcessEvents();
  EXPECT_TRUE(watched.isNull());
  EXPECT_TRUE(catalog_.isNull());
  // Neither the criteria nor the layout table may still resolve to a private copy for this key
  // once its form is gone.
  EXPECT_FALSE(CriteriaTableName(kReportTable, kSampleKey).PrivateCopy);
  EXPECT_FALSE(CriteriaTableName(kLayoutTable, kSampleKey).PrivateCopy);
  EXPECT_EQ(ufGetReportRanking(kSampleKey), 0);
  // The shared row is empty too, so the 15 was not written back on closing.
  EXPECT_EQ(SharedField("Ranking", "RscParaMemo"), "");
}

}  // namespace
}  // namespace norvik::test
