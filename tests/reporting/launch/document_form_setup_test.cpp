// Standard document set-up: the column lists by document kind, country and
// language, whole-item matching, how the printed columns close up, and the
// blanking of pre-printed stationery.

#include "reporting/forms/document_form_setup.h"

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/print/report_builders.h"
#include "platform/ui/form.h"
#include "reporting/document_columns.h"
#include "support/fixture_company.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Passed as the function that turns English titles into the user's language. It returns them
// unchanged, so the expected titles stay English even in the Taiwanese case.
std::string Same(const std::string& English) {
  return English;
}

// One set of stored lists serves all the cases of the table, so the differences come from caption,
// country and language. Items come out in capitals, part_no as PART_NO, and every non-empty list
// ends with a comma. In the header Sale_Id turns into SALE_NAME, and the titles are the second
// halves of the stored name and caption pairs. The delivery order ignores the stored header.
TEST(DocumentColumnsTest, ListsFollowKindCountryAndLanguage) {
  const TColumnListSettings invoice{
      "part_no,PART_DESC,QTY,UNIT_PRICE,EXT_PRICE,", "Item,Description,Qty,Price,Amount,",
      "dbcboSale_Id,dbedtTERM,dbedtPO_NO", "Sale_Id,Sales Rep,Term,Terms,Po,PO No."};
  struct Case {
    const char* what;
    TColumnSection section;
    const char* caption;
    TCountry country;
    TLanguages language;
    const char* fields;
    const char* titles;
  };
  const std::vector<Case> cases = {
      {"items as stored", TColumnSection::Items, "InvoiceForm", 24, English,
       "PART_NO,PART_DESC,QTY,UNIT_PRICE,EXT_PRICE,", "Item,Description,Qty,Price,Amount,"},
      {"USA back order after item 2", TColumnSection::Items, "InvoiceForm", kCountryUSA, English,
       "PART_NO,PART_DESC,BO,QTY,UNIT_PRICE,EXT_PRICE,", "Item,Description,B.O.,Qty,Price,Amount,"},
      {"USA sales order after item 1", TColumnSection::Items, "SaleOrderForm", kCountryUSA, English,
       "PART_NO,BO,PART_DESC,QTY,UNIT_PRICE,EXT_PRICE,", "Item,B.O.,Description,Qty,Price,Amount,"},
      {"no back order on a credit memo", TColumnSection::Items, "CreditMemoForm", kCountryUSA,
       English, "PART_NO,PART_DESC,QTY,UNIT_PRICE,EXT_PRICE,",
       "Item,Description,Qty,Price,Amount,"},
      {"no lists without a kind", TColumnSection::Items, "PaymentVoucher", 24, English, "", ""},
      {"header pairs", TColumnSection::Header, "InvoiceForm", 24, English,
       "DBCBOSALE_NAME,DBEDTTERM,DBEDTPO_NO,", "Sales Rep,Terms,PO No.,"},
      {"USA header gets the ship via", TColumnSection::Header, "InvoiceForm", kCountryUSA, English,
       "DBCBOSALE_NAME,DBEDTTERM,DBEDTPO_NO,SHIP_VIA,", "Sales Rep,Terms,PO No.,Ship Via,"},
      {"delivery order header is fixed", TColumnSection::Header, "DeliveryOrderForm", 24, English,
       "SALE_NAME,TERM,SHIP_VIA,PO_NO,DUE_DATE,", "Sales Rep.,Terms,Ship Via,PO No.,Due Date,"},
      {"four under Taiwanese", TColumnSection::Header, "DeliveryOrderForm", 24, Taiwanese,
       "SALE_NAME,TERM,SHIP_VIA,PO_NO,", "Sales Rep.,Terms,Ship Via,PO No.,"},
  };
  for (const Case& c : cases) {
    const TColumnLists lists =
        ufSectionLists(c.section, c.caption, invoice, c.country, c.language, Same);
    EXPECT_EQ(lists.Fields, c.fields) << c.what;
    EXPECT_EQ(lists.Titles, c.titles) << c.what;
  }
  // This list already holds TAX_CODE, and the tax rate and tax amount are appended behind it, with
  // their titles in the same places. It is stored without a closing comma, yet the result has one.
  const TColumnListSettings taxed{"PART_NO,PART_DESC,TAX_CODE", "Item,Description,Tax", "", ""};
  const TColumnLists australia =
      ufSectionLists(TColumnSection::Items, "InvoiceForm", taxed, 2, EnglishAustralia, Same);
  EXPECT_EQ(australia.Fields, "PART_NO,PART_DESC,TAX_CODE,LI_TAX_RATE,TAX_AMT,");
  EXPECT_EQ(australia.Titles, "Item,Description,Tax,Tax Rate,Tax Amt,");
}

// The result is the position counted from 0, or -1. In an item list, case and surrounding blanks
// do not matter, so " QTY " is found by qty at 2, but BO_QTY does not count as QTY. In a header
// list the names carry a control prefix: DBEDTPO_NO matches PO_NO, while DBEDTBO_QTY does not
// match QTY.
TEST(DocumentColumnsTest, AColumnPrintsWhenItsFieldIsAWholeItem) {
  EXPECT_EQ(ufListPosition(TColumnSection::Items, "PART_NO,BO_QTY,", "QTY"), -1);
  EXPECT_EQ(ufListPosition(TColumnSection::Items, "PART_NO,BO_QTY, QTY ,", "qty"), 2);
  EXPECT_EQ(ufListPosition(TColumnSection::Header, "DBCBOSALE_NAME,DBEDTPO_NO,", "PO_NO"), 1);
  EXPECT_EQ(ufListPosition(TColumnSection::Header, "DBEDTBO_QTY,", "QTY"), -1);
  EXPECT_EQ(ufListPosition(TColumnSection::Header, "DBEDTPO_NO,", "po_no"), -1)
      << "compared as the form writes it";
  // The closing comma leaves an empty last item, so an empty field has to be refused expressly or
  // it would be found at 1.
  EXPECT_EQ(ufListPosition(TColumnSection::Items, "PART_NO,", ""), -1);
}

// The item columns of the example: box Left/Width per field.
struct TBox {
  const char* field;
  int left;
  int width;
};
// Neighbouring boxes share a border by overlapping by one: the first ends at 100 and the second
// starts at 99. The right edge of the last is 456 + 100 = 556.
const std::vector<TBox> kItemBoxes = {{"PART_NO", 0, 100},
                                      {"PART_DESC", 99, 200},
                                      {"QTY", 298, 80},
                                      {"PRICE", 377, 80},
                                      {"AMOUNT", 456, 100}};

// A standard document: the second header and item sections with a box, a
// heading and (in the data band) a box and a data text per column.
class SetupDocument {
 public:
  // The header section is made of qrpPageHeader2 over qrpPageHeader3, the item section of
  // qrpPageHeader4 over qrpSubDetail. Only the header gets frame lines. An empty list still
  // creates both bands, without columns.
  SetupDocument(const std::string& Caption, const std::vector<TBox>& Items,
                const std::vector<TBox>& Header, bool ExtraItemBox = false) {
    EnsureTestApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetCaption(Caption);
    TForm* f = form.get();
    report = new TQuickReport(f);
    report->SetName("qrpQuickReport");
    TQRBand* company = AddBand(f, report, "qrpPageHeader1", rbPageHeader, 100);
    // A colour of its own lets the blanking test tell the old value handed back from the white
    // that replaces it.
    company->SetColor(0xE8E8E8);
    AddLabel(f, company, "qrpLblTitle", "INVOICE", 600, 10);
    AddSection(f, "qrpPageHeader2", "qrpPageHeader3", rbPageHeader, Header, true);
    AddSection(f, "qrpPageHeader4", "qrpSubDetail", rbSubDetail, Items, false);
    // The extra box has no heading and no data text, so the item heading then has six boxes
    // against five data texts. A form like that must be left as designed.
    if (ExtraItemBox) {
      AddShape(f, Band("qrpPageHeader4"), "qrpShpExtra", qrsRectangle, 600, 0, 50, 20);
    }
  }

  TQRBand* Band(const std::string& Name) const {
    // The result is null when the name is missing or belongs to another kind of component.
    return dynamic_cast<TQRBand*>(form->FindComponent(Name));
  }
  TQRPrintable* Control(const std::string& Name) const {
    return dynamic_cast<TQRPrintable*>(form->FindComponent(Name));
  }
  // "left/width", or "-" when hidden.
  std::string Geometry(const std::string& Name) const {
    const TQRPrintable* control = Control(Name);
    // A missing control gives "none" and a hidden one "-", so a misspelt name fails instead of
    // passing as hidden.
    if (control == nullptr) return "none";
    if (!control->Visible()) return "-";
    return std::to_string(control->Left()) + "/" + std::to_string(control->Width());
  }
  std::string Heading(const std::string& Field) const {
    // For fields the document was built with; the label is used without a check.
    return dynamic_cast<TQRLabel*>(form->FindComponent("qrpLbl" + Field))->Caption();
  }

  std::unique_ptr<TForm> form;
  TQuickReport* report;

 private:
  void AddSection(TForm* f, const char* HeadingName, const char* DataName, TQRBandType DataType,
                  const std::vector<TBox>& Boxes, bool Frame) {
    TQRBand* heading = AddBand(f, report, HeadingName, rbPageHeader, 20);
    TQRBand* data = AddBand(f, report, DataName, DataType, 20);
    for (const TBox& box : Boxes) {
      // H and D in the shape names tell the heading's box from the data band's box of the same
      // column, since both live on one form. Texts start 2 inside their box and are 4 narrower, so
      // PART_DESC at 99/200 has its texts at 101/196.
      AddShape(f, heading, std::string("qrpShpH") + box.field, qrsRectangle, box.left, 0, box.width,
               20);
      AddLabel(f, heading, std::string("qrpLbl") + box.field, box.field, box.left + 2, 2)
          ->SetWidth(box.width - 4);
      AddShape(f, data, std::string("qrpShpD") + box.field, qrsRectangle, box.left, 0, box.width,
               20);
      // No data source is given: these tests look at the controls after set-up and do not print
      // them.
      AddDBText(f, data, std::string("qrpDBTxt") + box.field, nullptr, box.field, box.left + 2, 2)
          ->SetWidth(box.width - 4);
    }
    // back() on an empty list is undefined, so the lines are drawn only when there are columns.
    // With four columns ending at 397, the closing vertical lines stand at 396 and the horizontal
    // one is 397 wide. The line at 0 in the data band is the left border.
    if (Frame && !Boxes.empty()) {
      const int right = Boxes.back().left + Boxes.back().width;
      AddShape(f, heading, "qrpShpBSLVRT1H", qrsVertLine, right - 1, 0, 5, 20);
      AddShape(f, heading, "qrpShpBSLHor", qrsHorLine, 0, 0, right, 1);
      AddShape(f, data, "qrpShpBSLVRT1D", qrsVertLine, right - 1, 0, 5, 20);
      AddShape(f, data, "qrpShpBSLVRT0D", qrsVertLine, 0, 0, 5, 20);
    }
  }
};

class DocumentSetupTest : public ::testing::Test {
 protected:
  // The program settings outlive a test, so both values are set anew for each one. A test that
  // switches to the USA or to Taiwanese therefore does not affect the next.
  DocumentSetupTest() {
    ProgramSettings().gCountry = 24;
    ProgramSettings().gLanguage = English;
  }

  // Values are read when the document is set up, so they must be stored first. Storing a name
  // again is expected to replace its value, as the test that runs through several lists relies on.
  static void Store(const std::string& Name, const std::string& Value) {
    TCTable settings(nullptr);
    settings.SetDatabaseName("Norvikdbase");
    settings.SetTableName("SYSRSC.DB");
    upSetRsc(settings, Name, "RscMemo", Value);
  }

  // The colour that set-up hands back is dropped here. The test that needs it calls the routine
  // itself.
  static void Setup(SetupDocument& Doc, bool PrePrinted = false) {
    TColor color = 0;
    upSetupDocumentForm(*Doc.form, PrePrinted, color);
  }

  TFixtureCompany company_;
};

// PRICE is not listed, so its 80 goes to the description: 200 + 80 is 280. QTY moves right by the
// same 80, from 298 to 378, and AMOUNT stays at 456, so the right edge of the table does not
// change. Headings and data texts move with their boxes, keeping the inset of 2. Titles go by the
// position of the field in the list, so the third one lands on QTY.
TEST_F(DocumentSetupTest, AnUnlistedItemColumnGivesItsWidthToTheDescription) {
  Store("InvoiceItemsFieldList", "PART_NO,PART_DESC,QTY,AMOUNT,");
  Store("InvoiceItemsTitle", "Item,Description,Quantity,Total,");
  SetupDocument doc("InvoiceForm", kItemBoxes, {});
  Setup(doc);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"qrpShpHPART_NO", "0/100"}, {"qrpShpHPART_DESC", "99/280"},   {"qrpShpHQTY", "378/80"},
      {"qrpShpHPRICE", "-"},       {"qrpShpHAMOUNT", "456/100"},     {"qrpLblPART_DESC", "101/276"},
      {"qrpLblPRICE", "-"},        {"qrpDBTxtPRICE", "-"},           {"qrpShpDPRICE", "-"},
      {"qrpDBTxtQTY", "380/76"},   {"qrpDBTxtPART_DESC", "101/276"}, {"qrpShpDAMOUNT", "456/100"},
  };
  for (const auto& [name, geometry] : expected) EXPECT_EQ(doc.Geometry(name), geometry) << name;
  EXPECT_EQ(doc.Heading("QTY"), "Quantity");
  EXPECT_EQ(doc.Heading("AMOUNT"), "Total");
}

// Three of the four cases leave the design alone: nothing is missing from the list, the boxes and
// data texts do not match in number, or there is no listed description to take the freed width. In
// the last, BO_QTY does not count as QTY, so QTY is hidden and the description grows by its 80 to
// 280.
TEST_F(DocumentSetupTest, ItemColumnsChangeOnlyForAFittingFormAndWholeListedFields) {
  struct Case {
    const char* what;
    const char* list;
    bool extraBox;
  };
  const std::vector<Case> cases = {
      {"every column listed", "PART_NO,PART_DESC,QTY,PRICE,AMOUNT,", false},
      {"six boxes, five data texts", "PART_NO,PART_DESC,QTY,AMOUNT,", true},
      {"no description listed", "PART_NO,QTY,AMOUNT,", false},
      {"a longer name does not list QTY", "PART_NO,PART_DESC,BO_QTY,PRICE,AMOUNT,", false},
  };
  for (const Case& c : cases) {
    Store("InvoiceItemsFieldList", c.list);
    SetupDocument doc("InvoiceForm", kItemBoxes, {}, c.extraBox);
    Setup(doc);
    // The expectation is picked by the word "longer" in the case's text, so rewording that text
    // changes what is checked.
    const bool qtyHidden = std::string(c.what).find("longer") != std::string::npos;
    EXPECT_EQ(doc.Geometry("qrpShpHPART_DESC"), qtyHidden ? "99/280" : "99/200") << c.what;
    EXPECT_EQ(doc.Geometry("qrpShpHQTY"), qtyHidden ? "-" : "298/80") << c.what;
    // PRICE stays visible even in the two cases that do not list it, because those forms are not
    // re-laid.
    EXPECT_EQ(doc.Geometry("qrpShpHPRICE"), "377/80") << c.what;
  }
}

// BO is not in the stored list but comes in as the third item for this country. All six columns
// are then listed and keep their places. Its title is inserted at the same position, so QTY still
// gets "Qty" and not the title of a neighbour.
TEST_F(DocumentSetupTest, TheUsaBackOrderColumnPrintsOnInvoices) {
  ProgramSettings().gCountry = kCountryUSA;
  Store("InvoiceItemsFieldList", "PART_NO,PART_DESC,QTY,PRICE,AMOUNT,");
  Store("InvoiceItemsTitle", "Item,Description,Qty,Price,Amount,");
  SetupDocument doc("InvoiceForm",
                    {{"PART_NO", 0, 100},
                     {"PART_DESC", 99, 200},
                     {"BO", 298, 50},
                     {"QTY", 347, 80},
                     {"PRICE", 426, 80},
                     {"AMOUNT", 505, 100}},
                    {});
  Setup(doc);
  EXPECT_EQ(doc.Geometry("qrpShpHBO"), "298/50");
  EXPECT_EQ(doc.Heading("BO"), "B.O.");
  EXPECT_EQ(doc.Heading("QTY"), "Qty");
}

// Unlike the items, the header gives no freed width to another column; the shown ones keep their
// 100 and move left. PO_NO goes from 198 to 99, one before SALE_NAME ends. RESALE_NO is hidden
// because part of a name is not a match.
TEST_F(DocumentSetupTest, TheSecondHeaderClosesUpToTheLeft) {
  Store("InvoiceSection2ComponentOn", "dbcboSale_Id,dbedtPO_NO");
  Store("InvoiceSection2CaptionOn", "Sale_Id,Rep,PO_NO,Order No.");
  SetupDocument doc(
      "InvoiceForm", {},
      {{"SALE_NAME", 0, 100}, {"TERM", 99, 100}, {"PO_NO", 198, 100}, {"RESALE_NO", 297, 100}});
  Setup(doc);
  EXPECT_EQ(doc.Geometry("qrpShpHSALE_NAME"), "0/100");
  EXPECT_EQ(doc.Geometry("qrpShpHTERM"), "-");
  EXPECT_EQ(doc.Geometry("qrpShpHPO_NO"), "99/100");
  EXPECT_EQ(doc.Geometry("qrpDBTxtPO_NO"), "101/96");
  EXPECT_EQ(doc.Geometry("qrpShpHRESALE_NO"), "-");
  EXPECT_EQ(doc.Heading("SALE_NAME"), "Rep");
  EXPECT_EQ(doc.Heading("PO_NO"), "Order No.");
  // The right edge is 199: the closing lines follow it.
  EXPECT_EQ(doc.Geometry("qrpShpBSLVRT1H"), "198/5");
  EXPECT_EQ(doc.Geometry("qrpShpBSLVRT1D"), "198/5");
  EXPECT_EQ(doc.Geometry("qrpShpBSLHor"), "0/198");
  // The left border keeps its place, as only the lines at the closing edge follow the columns.
  EXPECT_EQ(doc.Geometry("qrpShpBSLVRT0D"), "0/5");
}

// Nothing is stored here, so the columns and titles come from the fixed list of this kind. PO_NO
// stays at 297 because every column before it is shown. Taiwanese drops the due date.
TEST_F(DocumentSetupTest, ADeliveryOrderShowsItsFixedHeaderColumns) {
  const std::vector<TBox> header = {{"SALE_NAME", 0, 100},  {"TERM", 99, 100},
                                    {"SHIP_VIA", 198, 100}, {"PO_NO", 297, 100},
                                    {"DUE_DATE", 396, 100}, {"RESALE_NO", 495, 100}};
  for (const TLanguages language : {English, Taiwanese}) {
    ProgramSettings().gLanguage = language;
    SetupDocument doc("DeliveryOrderForm", {}, header);
    Setup(doc);
    EXPECT_EQ(doc.Heading("SALE_NAME"), "Sales Rep.");
    EXPECT_EQ(doc.Geometry("qrpShpHPO_NO"), "297/100");
    EXPECT_EQ(doc.Geometry("qrpShpHDUE_DATE"), language == Taiwanese ? "-" : "396/100");
    EXPECT_EQ(doc.Geometry("qrpShpHRESALE_NO"), "-");
  }
}

// The stored list names two columns, yet the data text of QTY stays visible and the description is
// not widened: a statement is not re-laid by its items. Titles and boxes are hidden and turned
// white, while the data texts stay visible to fill the printed paper.
TEST_F(DocumentSetupTest, PrePrintedPaperIsBlankedAndTheStatementKeepsItsColumns) {
  Store("InvoiceItemsFieldList", "PART_NO,PART_DESC,");
  SetupDocument doc("CustomerStatement", kItemBoxes, {});
  // Starting from 0 shows that set-up writes the header band's former colour here, although the
  // band itself is white afterwards.
  TColor color = 0;
  upSetupDocumentForm(*doc.form, true, color);
  EXPECT_EQ(color, 0xE8E8E8u);
  EXPECT_EQ(doc.Band("qrpPageHeader1")->Color(), clWhite);
  EXPECT_EQ(doc.Band("qrpSubDetail")->Frame().Color, clWhite);
  EXPECT_EQ(doc.Geometry("qrpLblTitle"), "-");
  EXPECT_EQ(doc.Geometry("qrpShpHQTY"), "-");
  EXPECT_EQ(dynamic_cast<TQRShape*>(doc.Control("qrpShpHQTY"))->Pen().Color, clWhite);
  EXPECT_EQ(doc.Geometry("qrpDBTxtQTY"), "300/76") << "data texts print, in their place";
  EXPECT_EQ(doc.Geometry("qrpDBTxtPART_DESC"), "101/196");
}

}  // namespace
}  // namespace norvik::test
