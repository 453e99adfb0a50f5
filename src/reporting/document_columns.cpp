/*
 * Decides which columns of a printed document section appear, under which headings, and where they
 * move. ufSectionLists finds the document kind from the caption and builds two comma lists, fields
 * and headings, that are matched by position. ufPlanColumns then looks up each column's field with
 * ufListPosition, takes the heading at the same position, and closes the gaps that hidden columns
 * leave. An item added to the fields therefore needs a partner at the same place in the headings,
 * or later headings end up over the wrong columns.
 */
#include "reporting/document_columns.h"

#include <cctype>

#include "platform/core/conversions.h"

namespace norvik {

namespace {

bool Holds(const std::string& Text, const char* Part) {
  return Text.find(Part) != std::string::npos;
}

// The items between commas, trimmed; a final comma ends the list.
std::vector<std::string> Items(const std::string& List) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < List.size()) {
    const std::size_t comma = List.find(',', start);
    const std::size_t end = comma == std::string::npos ? List.size() : comma;
    // Empty items in the middle are kept, so that positions still agree between two lists: "A,,B,"
    // gives "A", "" and "B".
    items.push_back(Trim(List.substr(start, end - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// Puts Text in front of the comma that ends item N; a list with fewer
// commas stays as it is.
std::string InsertAfterItem(const std::string& List, int N, const std::string& Text) {
  // With N = 2, "A,B,C" and ",BO" the second comma is found and the result is "A,B,BO,C". N must
  // be at least 1: with 0 the position stays npos and the last substr throws.
  std::size_t at = std::string::npos;
  for (int i = 0; i < N; ++i) {
    at = List.find(',', at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return List;
  }
  return List.substr(0, at) + Text + List.substr(at);
}

std::string WithFinalComma(const std::string& List) {
  // An empty list stays empty, so what is appended becomes its first item instead of following an
  // empty one.
  return List.empty() || List.back() == ',' ? List : List + ",";
}

bool LettersOnly(const std::string& Text) {
  for (char c : Text) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TColumnLists HeaderLists(const TDocumentKind& Kind, const std::string& Caption,
                         const TColumnListSettings& Settings, TCountry Country, TLanguages Language,
                         const TTranslate& Translate) {
  TColumnLists lists;
  if (!Kind.Prefix.empty()) {
    lists.Fields = UpperCase(Settings.Section2ComponentOn);
    lists.Titles = Settings.Section2CaptionOn;
  }
  if (!lists.Titles.empty()) {
    // Caption pairs: every second item is a heading.
    std::string titles;
    const std::vector<std::string> pairs = Items(lists.Titles);
    // Starts at 1 and steps by 2, which leaves one heading for each pair.
    for (std::size_t i = 1; i < pairs.size(); i += 2) titles += pairs[i] + ",";
    lists.Titles = titles;
    std::string fields;
    for (const std::string& item : Items(lists.Fields)) {
      // The column to be matched is SALE_NAME, while the controls are named after an id. Both the
      // sales and the purchasing control are renamed so that the letters before SALE_NAME count as
      // a prefix in ufListPosition.
      const bool salesRep = item == "DBCBOSALE_ID" || item == "DBCBOPURC_ID";
      fields += (salesRep ? std::string("DBCBOSALE_NAME") : item) + ",";
    }
    lists.Fields = fields;
    if (Country == kCountryUSA &&
        ufListPosition(TColumnSection::Header, lists.Fields, "SHIP_VIA") < 0) {
      // Both lists were just rebuilt with a comma after each item, so the new pair can simply be
      // appended.
      lists.Fields += "SHIP_VIA,";
      lists.Titles += "Ship Via,";
    }
  } else if (Country == kCountryUSA && Kind.BackOrderAfter > 0) {
    lists.Fields = InsertAfterItem(lists.Fields, Kind.BackOrderAfter, ",BO");
    lists.Titles = InsertAfterItem(lists.Titles, Kind.BackOrderAfter, ",B.O.");
  }
  if (Holds(UpperCase(Caption), "DELIVERYORDER")) {
    const bool taiwanese = Language == Taiwanese;
    // A delivery order replaces whatever was built above. Taiwanese leaves out the due date in
    // both lists, which keeps them in step.
    lists.Titles = Translate("Sales Rep.") + "," + Translate("Terms") + "," +
                   Translate("Ship Via") + "," + Translate("PO No.") + "," +
                   (taiwanese ? std::string() : Translate("Due Date") + ",");
    lists.Fields =
        taiwanese ? "SALE_NAME,TERM,SHIP_VIA,PO_NO," : "SALE_NAME,TERM,SHIP_VIA,PO_NO,DUE_DATE,";
  }
  return lists;
}

TColumnLists ItemLists(const TDocumentKind& Kind, const TColumnListSettings& Settings,
                       TCountry Country, TLanguages Language, const TTranslate& Translate) {
  TColumnLists lists;
  if (!Kind.Prefix.empty()) {
    lists.Fields = UpperCase(Settings.ItemsFieldList);
    lists.Titles = Settings.ItemsTitle;
  }
  if (Country == kCountryUSA && Kind.BackOrderAfter > 0) {
    // The same item number is used for both lists, so BO and its heading land at the same
    // position.
    lists.Fields = InsertAfterItem(lists.Fields, Kind.BackOrderAfter, ",BO");
    lists.Titles = InsertAfterItem(lists.Titles, Kind.BackOrderAfter, ",B.O.");
  }
  if (Language == EnglishAustralia && Holds(lists.Fields, "TAX_CODE")) {
    lists.Fields = WithFinalComma(lists.Fields) + "LI_TAX_RATE,TAX_AMT,";
    lists.Titles =
        WithFinalComma(lists.Titles) + Translate("Tax Rate") + "," + Translate("Tax Amt") + ",";
  }
  return lists;
}

}  // namespace

TDocumentKind ufDocumentKind(const std::string& Caption) {
  const std::string caption = UpperCase(Caption);
  struct TKindRow {
    const char* Word;
    const char* Prefix;
    int BackOrderAfter;
  };
  // The first word found wins, so the order of rows counts when a caption holds two of them. The
  // words have no blanks, and a caption written "Purchase Order" does not match PURCHASEORDER.
  // DELIVERY has no prefix, so its lists start out empty.
  static constexpr TKindRow kKinds[] = {
      {"INVOICE", "Invoice", 2},  {"RECEIV", "Receive", 4}, {"CREDITMEMO", "CrMemo", 0},
      {"DEBITMEMO", "DbMemo", 0}, {"QUOTATION", "PQ", 0},   {"PURCHASEORDER", "PO", 0},
      {"SALEORDER", "SO", 1},     {"DELIVERY", "", 5},
  };
  for (const TKindRow& kind : kKinds) {
    if (Holds(caption, kind.Word)) return {kind.Prefix, kind.BackOrderAfter};
  }
  return {};
}

TColumnLists ufSectionLists(TColumnSection Section, const std::string& Caption,
                            const TColumnListSettings& Settings, TCountry Country,
                            TLanguages Language, const TTranslate& Translate) {
  const TDocumentKind kind = ufDocumentKind(Caption);
  return Section == TColumnSection::Header
             ? HeaderLists(kind, Caption, Settings, Country, Language, Translate)
             : ItemLists(kind, Settings, Country, Language, Translate);
}

int ufListPosition(TColumnSection Section, const std::string& Fields, const std::string& Field) {
  // Without this test an empty field would match an empty item in the list.
  if (Field.empty()) return -1;
  // Header fields are compared as given, so they must arrive in upper case to match the
  // upper-cased list.
  const std::string field = Section == TColumnSection::Items ? UpperCase(Field) : Field;
  const std::vector<std::string> items = Items(Fields);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item == field) return static_cast<int>(i);
    // For PO_NO, "DBEDTPO_NO" leaves the prefix "DBEDT", all letters, and matches. For QTY,
    // "BO_QTY" leaves "BO_", and the underscore rules it out.
    if (Section == TColumnSection::Header && item.size() > field.size() &&
        item.compare(item.size() - field.size(), field.size(), field) == 0 &&
        LettersOnly(item.substr(0, item.size() - field.size()))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TColumnPlan ufPlanColumns(TColumnSection Section, std::vector<TSetupColumn> Columns, int DataTexts,
                          const TColumnLists& Lists) {
  TColumnPlan plan;
  plan.Columns = std::move(Columns);
  const int count = static_cast<int>(plan.Columns.size());
  // If the columns and the data texts do not pair up one to one, the plan is returned with Adapted
  // false and the columns as they came.
  if (count == 0 || count != DataTexts) return plan;
  const std::vector<std::string> titles = Items(Lists.Titles);
  for (TSetupColumn& column : plan.Columns) {
    const int position = ufListPosition(Section, Lists.Fields, column.Field);
    column.Prints = position >= 0;
    // A headings list shorter than the field list leaves the title empty; the column still prints.
    column.Title = position >= 0 && position < static_cast<int>(titles.size()) ? titles[position]
                                                                               : std::string();
  }
  if (Section == TColumnSection::Items) {
    for (int i = 0; i < count; ++i) {
      if (UpperCase(plan.Columns[i].Field) == "PART_DESC") plan.Description = i;
    }
    int listed = static_cast<int>(Items(Lists.Fields).size());
    if (!Lists.Fields.empty() && Lists.Fields.back() == ',') --listed;
    if (plan.Description < 0 || !plan.Columns[plan.Description].Prints ||
        listed < plan.Description + 1) {
      // The item lines need a printing description column to take up the freed width. Without one
      // Adapted stays false, though the columns already carry Prints and Title.
      plan.Description = -1;
      return plan;
    }
  }
  plan.Adapted = true;
  // The total is needed before any shift is set, because columns right of the description move by
  // it, including width freed further to the right.
  int freed = 0;
  for (const TSetupColumn& column : plan.Columns) {
    if (!column.Prints) freed += column.Width;
  }
  int hiddenWidth = 0;
  int hiddenCount = 0;
  int printedWidth = 0;
  int printedCount = 0;
  for (int i = 0; i < count; ++i) {
    TSetupColumn& column = plan.Columns[i];
    if (!column.Prints) {
      hiddenWidth += column.Width;
      ++hiddenCount;
      continue;
    }
    if (Section == TColumnSection::Items) {
      // Widths 50 (hidden), 100 (description), 30 (hidden), 40 free 80 pixels. The description
      // shifts by -50 and grows by 80; the last column shifts by -80 + 80 = 0, so the right side
      // of the table stays put.
      column.Shift = -hiddenWidth + (i > plan.Description ? freed : 0);
      if (i == plan.Description) column.Grow = freed;
    } else {
      // Neighbouring boxes share a pixel.
      column.Shift = -hiddenWidth + hiddenCount;
    }
    printedWidth += column.Width + column.Grow;
    ++printedCount;
  }
  plan.AnyPrints = printedCount > 0;
  // Printed boxes overlap by one pixel at each joint: three boxes of 50 end at 150 - 3 + 1 = 148.
  // With nothing printed this is 1, so AnyPrints has to be checked as well.
  plan.RightEdge = printedWidth - printedCount + 1;
  return plan;
}

}  // namespace norvik
