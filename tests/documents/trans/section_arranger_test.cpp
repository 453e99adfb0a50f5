// Grids and header sections from comma lists: insertion before a marker,
// the optional controls, the arrangement of a section with its alignment
// and unknown names, and the items grid's columns.

#include "documents/section_arranger.h"

#include <gtest/gtest.h>

#include <map>

namespace norvik::test {
namespace {

// Records what the arranger sets on a control. Left and tab order start at -1, which no expected
// placement uses, so a control that was never placed can be told from one placed at 0.
struct TProbe : TSectionControl {
  TSectionControlKind kind = TSectionControlKind::Edit;
  int width = 50;
  int left = -1, tabOrder = -1;
  bool visible = false;
  std::string caption;
  TSectionControlKind Kind() const override { return kind; }
  int Width() const override { return width; }
  void SetLeft(int Left) override { left = Left; }
  void SetVisible(bool Visible) override { visible = Visible; }
  void SetTabOrder(int Order) override { tabOrder = Order; }
  void SetCaption(const std::string& Caption) override { caption = Caption; }
};

struct TProbes : TSectionControls {
  std::map<std::string, TProbe> controls;
  // Gives a pointer to the stored probe, so the arranger's changes show up in the map the test
  // reads; an unknown name gives null.
  TSectionControl* Find(const std::string& Name) override {
    auto it = controls.find(Name);
    return it == controls.end() ? nullptr : &it->second;
  }
};

TEST(SectionArrangerTest, InsertBeforeAMarkerAndRemoveAnItem) {
  std::string list = "a, LeftMostPosition, b";
  // The inserted text carries its own ", ", since the insertion adds no separator. The marker
  // stays in the list and can serve the next insertion.
  upInsertBefore(list, "x, ", "LeftMostPosition");
  upInsertBefore(list, "y, ", "LeftMostPosition");
  EXPECT_EQ(list, "a, x, y, LeftMostPosition, b") << "before the same marker: in order";
  std::string front = "a, b";
  // This list has no marker, so each text goes to the very front and the later one ends up ahead
  // of the earlier.
  upInsertBefore(front, "x, ", "LeftMostPosition");
  upInsertBefore(front, "y, ", "LeftMostPosition");
  EXPECT_EQ(front, "y, x, a, b") << "at the front: reversed";
  // The item is named with its comma, and the blank after it goes too: "y, x, a, b" becomes "y, a,
  // b" with no gap left.
  upRemoveItem(front, "x,");
  EXPECT_EQ(front, "y, a, b");
  upRemoveItem(front, "missing");
  EXPECT_EQ(front, "y, a, b");
}

TEST(SectionArrangerTest, OptionalItemsComeInTheirOrder) {
  // The flags are, in order, a section that has a price level, price levels in use, and more than
  // one currency. The price level needs the first two together; the currency needs only the third.
  TOptionalFields both{true, true, true};
  // A caption list takes two entries for each optional control, the panel name and its caption,
  // while an edit list takes the name alone. Both lists must get the controls in the same order,
  // or captions and edits would no longer line up.
  EXPECT_EQ(ufListItems(ufAddOptionalFields("pnlA, Caption A", true, both)),
            (std::vector<std::string>{"pnlCUR_ID", "Currency", "pnlPRICE_DESC", "Price Level", "pnlA", "Caption A"}));
  EXPECT_EQ(ufListItems(ufAddOptionalFields("dbedtA", false, both)),
            (std::vector<std::string>{"dbedtCUR_ID", "dbedtPRICE_DESC", "dbedtA"}));
  // With the marker the order turns round: the price level goes in first, then the currency.
  // Before a marker that order is kept, at the front it is reversed.
  EXPECT_EQ(ufListItems(ufAddOptionalFields("dbedtA, LeftMostPosition, dbedtB", false, both)),
            (std::vector<std::string>{"dbedtA", "dbedtPRICE_DESC", "dbedtCUR_ID", "LeftMostPosition", "dbedtB"}));
  EXPECT_EQ(ufAddOptionalFields("dbedtA", false, {true, false, false}), "dbedtA") << "no price levels, one currency";
  EXPECT_EQ(ufAddOptionalFields("dbedtA", false, {false, true, false}), "dbedtA") << "section without price level";
}

TEST(SectionArrangerTest, ArrangingASectionPlacesCaptionsAndReportsUnknownNames) {
  TProbes probes;
  probes.controls["dbedtA"].width = 50;
  probes.controls["dbedtB"].width = 30;
  // Right alignment fills from the right edge inwards: dbedtA, 50 wide, sits at 518 and so ends at
  // 568, and dbedtB, 30 wide, goes to its left at 518 - 30 = 488.
  auto right = upArrangeSection(probes, "dbedtA, dbedtB", true, false, true, "RightAlignment");
  EXPECT_TRUE(right.empty());
  EXPECT_EQ(probes.controls["dbedtA"].left, 518);
  EXPECT_EQ(probes.controls["dbedtB"].left, 488);
  EXPECT_EQ(probes.controls["dbedtB"].tabOrder, 1);
  EXPECT_TRUE(probes.controls["dbedtB"].visible);

  // The alignment name is matched without regard to case. Places now run from 0, each control
  // starting where the one before it ends, so dbedtB lands at 0 + 50.
  upArrangeSection(probes, "dbedtA, dbedtB", true, false, false, "leftalignment");
  EXPECT_EQ(probes.controls["dbedtA"].left, 0);
  EXPECT_EQ(probes.controls["dbedtB"].left, 50);
  upArrangeSection(probes, "dbedtA", false, false, false, "Center");
  EXPECT_EQ(probes.controls["dbedtA"].left, 0) << "another alignment leaves the place";
  EXPECT_FALSE(probes.controls["dbedtA"].visible);

  probes.controls["pnlA"].kind = TSectionControlKind::Captioned;
  probes.controls["lblA"].kind = TSectionControlKind::Label;
  // The list is read in pairs of name and caption. A name without a control is reported and its
  // caption skipped with it, so "Due" still reaches lblA. The marker has no probe here and is
  // reported like any other unknown name. The lambda's brackets show that the message text passes
  // through the translation and the control name does not.
  const auto missing = upArrangeSection(probes, "pnlA, Terms, pnlGone, Nothing, lblA, Due, LeftMostPosition, x",
                                        true, true, true, "LeftAlignment",
                                        [](std::string_view English) { return "[" + std::string(English) + "]"; });
  EXPECT_EQ(missing, (std::vector<std::string>{"pnlGone [not found.]", "LeftMostPosition [not found.]"}));
  EXPECT_EQ(probes.controls["pnlA"].caption, "Terms");
  EXPECT_EQ(probes.controls["lblA"].caption, "Due");
  EXPECT_EQ(probes.controls["lblA"].tabOrder, -1) << "labels take no tab order";
  EXPECT_EQ(probes.controls["lblA"].left, 50) << "placed after pnlA; the missing one takes no room";
}

TEST(SectionArrangerTest, ItemsGridColumnsAndTheWarehouseColumn) {
  const std::string fields = "part_no, part_desc, qty, unit_price, disc_pct, ext_price";
  const std::string titles = "Item, Description, Qty, Price, %Disc, Amount";
  TGridSetupOptions options{true, true, "frmInvoice"};
  // Six fields give seven columns: with several warehouses WH_NO goes in just before unit_price,
  // at index 3, and its title goes to the same place among the titles. Field names come out in
  // upper case.
  const TItemsGridSetup grid = ufItemsGridSetup(fields, titles, options);
  std::vector<std::string> shown;
  for (const TGridColumn& c : grid.Columns) shown.push_back(c.Field + ":" + c.Title + ":" + c.Attr + ":" + std::to_string(c.Width));
  EXPECT_EQ(shown, (std::vector<std::string>{"PART_NO:Item:EllipsisNoFormat:12", "PART_DESC:Description:Default:20",
                                             "QTY:Qty:NoFormat:10", "WH_NO:Warehouse:Default:8",
                                             "UNIT_PRICE:Price:EllipsisNoFormat:10", "DISC_PCT:%Disc:Default:8",
                                             "EXT_PRICE:Amount:ReadOnlyNoFormat:10"}));
  EXPECT_EQ(grid.WarehouseColumn, 3);

  // No "unit_price" text: the warehouse comes first.
  const TItemsGridSetup first = ufItemsGridSetup("part_no, qty", "Item, Qty", {true, false, "frmSO"});
  EXPECT_EQ(first.Columns[0].Field, "WH_NO");
  EXPECT_EQ(first.WarehouseColumn, 0);
  // Single warehouse: WH_NO and its title go.
  const TItemsGridSetup single =
      ufItemsGridSetup("part_no, WH_NO, unit_price", "Item, Warehouse, Price", {false, true, "frmReceive"});
  // Stops here on a wrong count, because the checks below index the second column.
  ASSERT_EQ(single.Columns.size(), 2u);
  EXPECT_EQ(single.Columns[1].Title, "Price");
  EXPECT_EQ(single.Columns[1].Attr, "NoFormat") << "price levels only on sales forms";
  // -1 stands for a grid without a warehouse column, so the value must be tested before it is used
  // as an index.
  EXPECT_EQ(single.WarehouseColumn, -1);

  const auto history = ufHistoryGridSetup("invo_date, paid_type", "Date, Paid by");
  EXPECT_EQ(history[1].Width, 20);
  EXPECT_TRUE(history[0].ReadOnly());
}

}  // namespace
}  // namespace norvik::test
