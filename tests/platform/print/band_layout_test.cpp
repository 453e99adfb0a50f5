// How bands, groups, detail links, sums and events lay pages out: one table of
// cases, each a small report over a small table and the bands it must print.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/conversions.h"
#include "platform/print/page_model.h"
#include "print_test_support.h"

namespace norvik::test {
namespace {

// A report over MAIN (ID, CAT, NAME, AMOUNT, MEMO) on 816 x 300 paper without
// margins, with a 20-pixel page header PH, a 20-pixel page footer PF and a
// 20-pixel detail band DT: thirteen details fit on a page.
struct LayoutReport {
  // Every table, source, band and control is created with this as its owner. The raw pointers
  // below only refer to them.
  TComponent form{nullptr};
  TMemoryDataSet* main = nullptr;
  TDataSource* source = nullptr;
  TQuickReport* report = nullptr;
  TQRBand* ph = nullptr;
  TQRBand* pf = nullptr;
  TQRBand* dt = nullptr;
  // Notes left by handlers during the run, which the check function of a case compares afterwards.
  std::vector<std::string> log;
  // A part a handler frees during the run.
  TComponent* doomed = nullptr;

  LayoutReport() {
    main = MakeTable(&form, "MAIN",
                     {{"ID", ftInteger},
                      {"CAT", ftString, 4},
                      {"NAME", ftString, 10},
                      {"AMOUNT", ftCurrency},
                      {"MEMO", ftString, 200}},
                     {});
    source = MakeSource(&form, "srcMain", main);
    report = new TQuickReport(&form);
    report->SetName("qrpQuickReport");
    report->SetDataSource(source);
    report->SetFormatSettings(ReportFormats());
    TQRPage& page = report->Page();
    page.PaperSize = qrpsCustom;
    page.PaperHeight = 300;
    page.LeftMargin = page.RightMargin = 0;
    ph = AddBand(&form, report, "PH", rbPageHeader, 20);
    dt = AddBand(&form, report, "DT", rbDetail, 20);
    pf = AddBand(&form, report, "PF", rbPageFooter, 20);
  }

  // Rows 1..n in categories by `cats` (one letter per row, repeated).
  void Rows(int n, const std::string& cats = "A") {
    // AMOUNT equals the row number, so the total of n rows is n(n+1)/2. The letters of cats
    // repeat, so "AAB" with 3 rows gives A, A, B. It must not be empty, as its size is the
    // divisor.
    for (int i = 1; i <= n; ++i) {
      main->AppendRecord({i, std::string(1, cats[(i - 1) % cats.size()]), "N" + std::to_string(i),
                          Currency(i), Variant::Null()});
    }
  }
  TQRBand* Band(const std::string& name, TQRBandType type, int height) {
    return AddBand(&form, report, name, type, height);
  }
  // Either band may be null. Level 0 is the outermost group, and a higher level lies inside a
  // lower one.
  TQRGroup* Group(const std::string& name, const std::string& field, TQRBand* header,
                  TQRBand* footer, int level = 0) {
    auto* group = new TQRGroup(&form, report);
    group->SetName(name);
    group->SetDataField(field);
    group->SetHeaderBand(header);
    group->SetFooterBand(footer);
    group->SetLevel(level);
    return group;
  }
  // A detail link over LINES (QTY) with `quantities`, printing the 20-pixel band SD.
  TQRDetailLink* Link(const std::vector<double>& quantities) {
    std::vector<std::vector<Variant>> rows;
    for (double q : quantities) rows.push_back({q});
    TMemoryDataSet* lines = MakeTable(&form, "LINES", {{"QTY", ftFloat}}, rows);
    auto* link = new TQRDetailLink(&form, report);
    link->SetDataSource(MakeSource(&form, "srcLines", lines));
    link->SetDetailBand(Band("SD", rbSubDetail, 20));
    return link;
  }
  // A summary band SM with qrpDBCalcTotal, the report's sum of `field` of `from`
  // (the main records by default).
  TQRDBCalc* Total(TDataSource* from = nullptr, const std::string& field = "AMOUNT") {
    // With no reset band the sum runs on over the whole report. Each call adds another SM band.
    return AddDBCalc(&form, Band("SM", rbSummary, 20), "qrpDBCalcTotal",
                     from != nullptr ? from : source, field, nullptr);
  }
  int RecNo() const { return report->RecordNumber(); }
  // The pointer is cleared so that a handler may call this again on a later page or record without
  // effect.
  void FreeDoomed() {
    delete doomed;
    doomed = nullptr;
  }
};

// One layout case: setup builds on a fresh LayoutReport before it is prepared, bands is the exact
// printed sequence, and check looks at finer details afterwards and may be null.
struct LayoutCase {
  const char* name;
  std::function<void(LayoutReport&)> setup;
  // "page:band" items separated by blanks.
  const char* bands;
  std::function<void(LayoutReport&, const TPageModel&)> check;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

// Turns the model's band list, one item per line, into the blank-separated form used in the table.
// The last separator is dropped so that the text compares equal.
std::string Sequence(const TPageModel& model) {
  std::string s = model.BandSequence();
  std::replace(s.begin(), s.end(), '\n', ' ');
  if (!s.empty()) s.pop_back();
  return s;
}

const LayoutCase kCases[] = {
    {"EmptyDataSetPrintsOnePageWithSummary", [](LayoutReport& r) { r.Band("SM", rbSummary, 20); },
     "1:PH 1:SM 1:PF", nullptr},

    {"NewPageFromAfterDetailEndsThePageAtOnce",
     [](LayoutReport& r) {
       r.Rows(3);
       // NewPage must take effect at once, before the next record is fetched. The footer of page 1
       // therefore still sees record 2, and only the last footer sees the end of the data.
       r.report->AfterDetail = [&r](TComponent*) {
         if (r.RecNo() == 2) r.report->NewPage();
       };
       r.pf->BeforePrint = [&r](TQRBand*, bool&) {
         r.log.push_back(std::to_string(r.RecNo()) + (r.main->Eof() ? " eof" : ""));
       };
     },
     "1:PH 1:DT 1:DT 1:PF 2:PH 2:DT 2:PF",
     [](LayoutReport& r, const TPageModel&) {
       EXPECT_EQ(r.log, (std::vector<std::string>{"2", "3 eof"}));
     }},

    {"OnlyTheLastFooterSeesTheEndOfTheMainRecords",
     [](LayoutReport& r) {
       r.Rows(1);
       // The detail and 12 link rows fill the 13 places of page 1, and 3 rows are left for page 2.
       // The only main record is still being printed at the first footer, so Eof must not be true
       // there yet.
       r.Link(std::vector<double>(15, 1.0));
       r.pf->BeforePrint = [&r](TQRBand*, bool&) {
         r.log.push_back(r.main->Eof() ? "eof" : "record");
       };
     },
     "1:PH 1:DT 1:SD 1:SD 1:SD 1:SD 1:SD 1:SD 1:SD 1:SD 1:SD 1:SD 1:SD 1:SD 1:PF "
     "2:PH 2:SD 2:SD 2:SD 2:PF",
     [](LayoutReport& r, const TPageModel&) {
       EXPECT_EQ(r.log, (std::vector<std::string>{"record", "eof"}));
     }},

    {"NewPageWithNothingAfterItAddsNoEmptyPage",
     [](LayoutReport& r) {
       r.Rows(2);
       // A new page is asked for after record 2 as well, but nothing follows it, so no page with
       // only a header and footer may appear.
       r.report->AfterDetail = [&r](TComponent*) { r.report->NewPage(); };
     },
     "1:PH 1:DT 1:PF 2:PH 2:DT 2:PF", nullptr},

    {"BandSuppressedByBeforePrintStillRunsAfterPrint",
     [](LayoutReport& r) {
       r.Rows(3);
       // Clearing print suppresses the band for record 2. AfterPrint still runs and is told that
       // nothing was printed.
       r.dt->BeforePrint = [&r](TQRBand*, bool& print) { print = r.RecNo() != 2; };
       r.dt->AfterPrint = [&r](TQRBand*, bool printed) {
         r.log.push_back(std::to_string(r.RecNo()) + (printed ? " printed" : " suppressed"));
       };
     },
     "1:PH 1:DT 1:DT 1:PF",
     [](LayoutReport& r, const TPageModel&) {
       EXPECT_EQ(r.log, (std::vector<std::string>{"1 printed", "2 suppressed", "3 printed"}));
     }},

    {"DisabledBandRunsNoEventAndTakesNoRoom",
     [](LayoutReport& r) {
       r.Rows(1);
       // If the disabled band took its 48 pixels, DT would start at 68 and not at 20, right below
       // PH.
       TQRBand* blank = r.Band("BLNK", rbPageHeader, 48);
       blank->SetEnabled(false);
       blank->BeforePrint = [&r](TQRBand*, bool&) { r.log.push_back("blank ran"); };
     },
     "1:PH 1:DT 1:PF",
     [](LayoutReport& r, const TPageModel& m) {
       EXPECT_TRUE(r.log.empty());
       EXPECT_EQ(m.Page(1).Band("DT")->Rect.Top, 20);
     }},

    {"AutoStretchedBandCarriesItsFollowingShapes",
     [](LayoutReport& r) {
       // Four lines make the memo, and with it the band, taller than 20 pixels. The second record
       // has one line and shows that the next band starts again from the design height.
       r.main->AppendRecord({1, "A", "N1", Currency(1), "first\r\nsecond\r\nthird\r\nfourth"});
       r.main->AppendRecord({2, "A", "N2", Currency(2), "one line"});
       auto* memo = AddDBText(&r.form, r.dt, "qrpDBTxtMemo", r.source, "MEMO", 10, 2);
       memo->SetAutoStretch(true);
       memo->SetWordWrap(true);
       memo->SetWidth(300);
       // This box and the vertical line grow by as much as the band does. The box is one pixel
       // taller than the band by design and keeps that difference: 21 becomes 21 + grow. The last
       // shape isn't marked to stretch and stays at 1.
       AddShape(&r.form, r.dt, "qrpRecBox", qrsRectangle, 0, 0, 400, 21)->SetStretchWithBand(true);
       AddShape(&r.form, r.dt, "qrpbslVrt", qrsVertLine, 400, 0, 1, 20)->SetStretchWithBand(true);
       AddShape(&r.form, r.dt, "qrpHrzFixed", qrsHorLine, 0, 10, 400, 1);
     },
     "1:PH 1:DT 1:DT 1:PF",
     [](LayoutReport& r, const TPageModel& m) {
       const TPrintedBand& tall = *m.Page(1).Band("DT", 0);
       const TPrintedBand& plain = *m.Page(1).Band("DT", 1);
       EXPECT_GE(tall.Rect.Height, 4 * 11);
       const double grow = tall.Rect.Height - 20;
       EXPECT_EQ(tall.Control("qrpDBTxtMemo")->Rect.Bottom(), tall.Rect.Bottom());
       EXPECT_EQ(tall.Control("qrpRecBox")->Rect.Height, 21 + grow);
       EXPECT_EQ(tall.Control("qrpbslVrt")->Rect.Height, 20 + grow);
       EXPECT_EQ(tall.Control("qrpHrzFixed")->Rect.Height, 1);
       EXPECT_EQ(plain.Rect.Top, tall.Rect.Bottom());
       EXPECT_EQ(plain.Rect.Height, 20);
       EXPECT_EQ(plain.Control("qrpRecBox")->Rect.Height, 21);
       // The design height is untouched for the next generation.
       EXPECT_EQ(r.dt->Height(), 20);
     }},

    {"LinkBandChainMovesToTheNextPageWhole",
     [](LayoutReport& r) {
       // Twelve details leave 20 of the 260 pixels free. SM1 with its 10 would fit alone, but with
       // its linked band the chain needs 40, so both move to page 2.
       r.Rows(12);
       TQRBand* total = r.Band("SM1", rbSummary, 10);
       total->SetLinkBand(r.Band("SM2", rbSummary, 30));
     },
     "1:PH 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:PF "
     "2:PH 2:SM1 2:SM2 2:PF",
     nullptr},

    {"BandTallerThanThePagePrintsOncePerPage",
     [](LayoutReport& r) {
       r.Rows(2);
       // 500 pixels do not fit even on an empty page of 260. The band must print there anyway,
       // because moving it on again would never end.
       r.dt->SetHeight(500);
     },
     "1:PH 1:DT 1:PF 2:PH 2:DT 2:PF", nullptr},

    {"GroupWithoutFieldFollowsTheEnclosingGroup",
     [](LayoutReport& r) {
       // The inner group has no field of its own, so it breaks only when CAT changes from A to B.
       // Footers close from the inside out, and headers open from the outside in.
       r.Rows(3, "AAB");
       r.Group("qrpGroup", "CAT", r.Band("GH1", rbGroupHeader, 10),
               r.Band("GF1", rbGroupFooter, 10));
       r.Group("qrpGroup1", "", r.Band("GH2", rbGroupHeader, 10), r.Band("GF2", rbGroupFooter, 10),
               1);
     },
     "1:PH 1:GH1 1:GH2 1:DT 1:DT 1:GF2 1:GF1 1:GH1 1:GH2 1:DT 1:GF2 1:GF1 1:PF", nullptr},

    {"OuterBreakForcesInnerFootersFirstByLevelNotCreation",
     [](LayoutReport& r) {
       // Rows: A/N1, A/N1, B/N1 by CAT and a constant second key.
       r.main->AppendRecord({1, "A", "K", Currency(1), Variant::Null()});
       r.main->AppendRecord({2, "A", "K", Currency(2), Variant::Null()});
       r.main->AppendRecord({3, "B", "K", Currency(4), Variant::Null()});
       TQRBand* innerFooter = r.Band("GFN", rbGroupFooter, 10);
       // The inner group is created first and its NAME stays the same throughout. Only the CAT
       // break closes it, and its level, not the order of creation, puts its footer before the
       // outer one.
       r.Group("qrpGroupName", "NAME", nullptr, innerFooter, 1);
       TQRBand* outerFooter = r.Band("GFC", rbGroupFooter, 10);
       r.Group("qrpGroupCat", "CAT", r.Band("GHC", rbGroupHeader, 10), outerFooter, 0);
       AddDBText(&r.form, outerFooter, "qrpDBTxtCatSfx", r.source, "CAT");
       AddDBText(&r.form, outerFooter, "qrpDBTxtIdSfx", r.source, "ID");
       AddDBCalc(&r.form, outerFooter, "qrpDBCalcCatSfx", r.source, "AMOUNT", outerFooter);
     },
     "1:PH 1:GHC 1:DT 1:DT 1:GFN 1:GFC 1:GHC 1:DT 1:GFN 1:GFC 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       // The break is noticed on record 3, yet the footer must print the values of record 2. Its
       // sum is 1 + 2 = 3.00 and restarts after the footer, so the second group gives 4.00.
       EXPECT_EQ(PrintedText(m, 1, "GFC", "qrpDBTxtCatSfx", 0), "A");
       EXPECT_EQ(PrintedText(m, 1, "GFC", "qrpDBTxtIdSfx", 0), "2");
       EXPECT_EQ(PrintedText(m, 1, "GFC", "qrpDBCalcCatSfx", 0), "3.00");
       EXPECT_EQ(PrintedText(m, 1, "GFC", "qrpDBTxtCatSfx", 1), "B");
       EXPECT_EQ(PrintedText(m, 1, "GFC", "qrpDBCalcCatSfx", 1), "4.00");
       // The footer belongs to record 2; the next header to record 3.
       EXPECT_EQ(m.Page(1).Band("GFC", 0)->RecordNumber, 2);
       EXPECT_EQ(m.Page(1).Band("GHC", 1)->RecordNumber, 3);
     }},

    {"EmptyDetailLinkWithoutFilterPrintsItsBandOnce",
     [](LayoutReport& r) {
       r.Rows(2);
       // With no rows and no filter, the link's band prints once with empty fields. The brackets
       // show that OnPrint still ran and was handed an empty value.
       TQRDetailLink* link = r.Link({});
       auto* qty = AddDBText(&r.form, link->DetailBand(), "qrpDBTxtQty", link->DataSource(), "QTY");
       qty->OnPrint = [](TComponent*, std::string& value) { value = "[" + value + "]"; };
     },
     "1:PH 1:DT 1:SD 1:DT 1:SD 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 1, "SD", "qrpDBTxtQty"), "[]");
     }},

    {"DetailLinkFilterSeesTheEndOfAnEmptyDataset",
     [](LayoutReport& r) {
       r.Rows(1);
       TQRDetailLink* link = r.Link({});
       TDataSet* lines = link->DataSet();
       // The filter is also asked when the link has no rows. Eof is true then, so the band that
       // would print once for an empty link is left out.
       link->OnFilter = [lines](bool& print) { print = !lines->Eof(); };
     },
     "1:PH 1:DT 1:PF", nullptr},

    {"DetailLinkPrintBeforePrecedesTheDetailBand",
     [](LayoutReport& r) {
       r.Rows(1);
       TQRDetailLink* link = r.Link({1.0, 2.5});
       link->SetHeaderBand(r.Band("SDH", rbGroupHeader, 10));
       link->SetFooterBand(r.Band("SDF", rbGroupFooter, 10));
       // The link's header, rows and footer all come before DT of the same main record. The footer
       // sums 1.0 + 2.5 and prints 3.5.
       link->SetPrintBefore(true);
       AddDBCalc(&r.form, link->FooterBand(), "qrpDBCalcQty", link->DataSource(), "QTY",
                 link->FooterBand());
     },
     "1:PH 1:SDH 1:SD 1:SD 1:SDF 1:DT 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 1, "SDF", "qrpDBCalcQty"), "3.5");
     }},

    {"OnFilterSkipsRecordsAndTheirSums",
     [](LayoutReport& r) {
       r.Rows(3);
       // A filtered record is gone entirely: it is neither printed, summed nor numbered. The
       // record with ID 3 therefore gets number 2, and the sum is 1 + 3 = 4.00.
       r.report->OnFilter = [&r](bool& print) {
         print = r.main->FieldByName("ID")->AsInteger() != 2;
       };
       AddDBText(&r.form, r.dt, "qrpDBTxtId", r.source, "ID");
       AddDBCalc(&r.form, r.Band("SM", rbSummary, 20), "qrpDBCalcAmountSfx", r.source, "AMOUNT",
                 nullptr);
     },
     "1:PH 1:DT 1:DT 1:SM 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 1, "DT", "qrpDBTxtId", 1), "3");
       EXPECT_EQ(m.Page(1).Band("DT", 1)->RecordNumber, 2);
       EXPECT_EQ(PrintedText(m, 1, "SM", "qrpDBCalcAmountSfx"), "4.00");
     }},

    {"SumCountsSuppressedRowsAndRestartsAfterItsResetBand",
     [](LayoutReport& r) {
       r.Rows(4, "AABB");
       // Rows 2 and 4 are suppressed but, unlike filtered ones, they still count. The running sum
       // shows 1.00 on row 1 and 1 + 2 + 3 = 6.00 on row 3. The footer's sum restarts after each
       // group, giving 1 + 2 and then 3 + 4.
       r.dt->BeforePrint = [&r](TQRBand*, bool& print) { print = r.RecNo() % 2 == 1; };
       AddDBCalc(&r.form, r.dt, "qrpDBCalcRunning", r.source, "AMOUNT", nullptr);
       TQRBand* footer = r.Band("GF", rbGroupFooter, 20);
       r.Group("qrpgroup", "CAT", nullptr, footer);
       AddDBCalc(&r.form, footer, "qrpDBCalcCatSfx", r.source, "AMOUNT", footer);
     },
     "1:PH 1:DT 1:GF 1:DT 1:GF 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       // The running sum on the detail band includes the row it prints on.
       EXPECT_EQ(PrintedText(m, 1, "DT", "qrpDBCalcRunning", 0), "1.00");
       EXPECT_EQ(PrintedText(m, 1, "DT", "qrpDBCalcRunning", 1), "6.00");
       EXPECT_EQ(PrintedText(m, 1, "GF", "qrpDBCalcCatSfx", 0), "3.00");
       EXPECT_EQ(PrintedText(m, 1, "GF", "qrpDBCalcCatSfx", 1), "7.00");
     }},

    {"DetailBandsFlowAcrossColumnsThenDown",
     [](LayoutReport& r) {
       r.Rows(5);
       // Three columns with two gaps of 12 are (816 - 24) / 3 = 264 pixels wide and start at 0,
       // 276 and 552. The fourth band begins a second row at 20 + 30 = 50. The summary starts
       // below the last row at 80 and takes the full width.
       r.report->Page().Columns = 3;
       r.report->Page().ColumnSpace = 12;
       r.dt->SetHeight(30);
       r.Band("SM", rbSummary, 20);
     },
     "1:PH 1:DT 1:DT 1:DT 1:DT 1:DT 1:SM 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       const TReportPage& page = m.Page(1);
       EXPECT_EQ(page.Band("DT", 0)->Rect, (TQRRect{0, 20, 264, 30}));
       EXPECT_EQ(page.Band("DT", 1)->Rect, (TQRRect{276, 20, 264, 30}));
       EXPECT_EQ(page.Band("DT", 2)->Rect, (TQRRect{552, 20, 264, 30}));
       EXPECT_EQ(page.Band("DT", 3)->Rect, (TQRRect{0, 50, 264, 30}));
       EXPECT_EQ(page.Band("DT", 4)->Rect, (TQRRect{276, 50, 264, 30}));
       EXPECT_EQ(page.Band("SM")->Rect, (TQRRect{0, 80, 816, 20}));
     }},

    // Handlers that free or add parts while the report runs.
    {"BandFreedByAnotherBandsHandlerPrintsNoMore",
     [](LayoutReport& r) {
       r.Rows(3);
       // DT2 comes after DT in each record's pass. DT frees it on record 2 before its turn, so it
       // prints for record 1 only.
       r.doomed = r.Band("DT2", rbDetail, 20);
       r.dt->BeforePrint = [&r](TQRBand*, bool&) {
         if (r.RecNo() == 2) r.FreeDoomed();
       };
     },
     "1:PH 1:DT 1:DT2 1:DT 1:DT 1:PF", nullptr},

    {"BandFreeingItselfInBeforePrintEndsItsTurn",
     [](LayoutReport& r) {
       r.Rows(3);
       // The band is deleted inside its own event, so the run must not use it afterwards: on
       // record 2 it prints nothing and gets no further turn.
       r.Band("DT2", rbDetail, 20)->BeforePrint = [&r](TQRBand* band, bool&) {
         if (r.RecNo() == 2) delete band;
       };
     },
     "1:PH 1:DT 1:DT2 1:DT 1:DT 1:PF", nullptr},

    {"BandFreedByItsControlsOnPrintEndsItsTurn",
     [](LayoutReport& r) {
       r.Rows(3);
       // With DT gone, DT2 is the only detail band, and for records 2 and 3 nothing is left to
       // print.
       delete r.dt;
       r.dt = nullptr;
       TQRBand* band = r.Band("DT2", rbDetail, 20);
       r.doomed = band;
       // The band is freed while its controls are being printed, so its half-finished output for
       // record 2 must be dropped. Records 2 and 3 are still summed, which gives 6.00.
       AddLabel(&r.form, band, "qrpLblDoom", "x")->OnPrint = [&r](TComponent*, std::string&) {
         if (r.RecNo() == 2) r.FreeDoomed();
       };
       r.Total();
     },
     "1:PH 1:DT2 1:SM 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 1, "SM", "qrpDBCalcTotal"), "6.00");
     }},

    {"PageFooterFreesTheBandThatMovesToTheNextPage",
     [](LayoutReport& r) {
       // Thirteen details fill page 1. The fourteenth makes the footer print, and that footer
       // frees the very band waiting to move. Page 2 has only the summary, but row 14 still
       // counts: 1 + ... + 14 = 105.
       r.Rows(14);
       r.doomed = r.dt;
       r.pf->BeforePrint = [&r](TQRBand*, bool&) { r.FreeDoomed(); };
       r.Total();
     },
     "1:PH 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:PF 2:PH 2:SM 2:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 2, "SM", "qrpDBCalcTotal"), "105.00");
     }},

    {"DetailLinkBandFreedDuringTheWalkStillSumsTheRestOfTheRows",
     [](LayoutReport& r) {
       r.Rows(1);
       TQRDetailLink* link = r.Link({1.0, 2.0, 3.0});
       link->DetailBand()->AfterPrint = [&r](TQRBand* band, bool) {
         r.log.push_back("SD");
         // The log doubles as a counter, so the band deletes itself after the second row. The walk
         // over the link goes on without it, and the third row still makes the sum 6.
         if (r.log.size() == 2) delete band;
       };
       r.Total(link->DataSource(), "QTY");
     },
     "1:PH 1:DT 1:SD 1:SD 1:SM 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 1, "SM", "qrpDBCalcTotal"), "6");
     }},

    {"DetailLinkFreedByItsBandEndsItsWalk",
     [](LayoutReport& r) {
       r.Rows(2);
       TQRDetailLink* link = r.Link({1.0, 2.0});
       link->SetFooterBand(r.Band("SDF", rbGroupFooter, 10));
       r.doomed = link;
       // The link goes away after its first row, so its second row and its footer are not printed.
       // The second main record prints DT alone.
       link->DetailBand()->AfterPrint = [&r](TQRBand*, bool) { r.FreeDoomed(); };
     },
     "1:PH 1:DT 1:SD 1:DT 1:PF", nullptr},

    {"GroupFreedByItsFooterPrintsNoMoreHeaders",
     [](LayoutReport& r) {
       r.Rows(3, "AAB");
       TQRBand* footer = r.Band("GF", rbGroupFooter, 10);
       r.doomed = r.Group("qrpGroup", "CAT", r.Band("GH", rbGroupHeader, 10), footer);
       // The group is freed after its footer for A. The header for B would be due next but no
       // longer prints, and neither does a footer at the end.
       footer->AfterPrint = [&r](TQRBand*, bool) { r.FreeDoomed(); };
     },
     "1:PH 1:GH 1:DT 1:DT 1:GF 1:DT 1:PF", nullptr},

    {"SumFreedByAHandlerIsNoLongerRun",
     [](LayoutReport& r) {
       r.Rows(3);
       // Both sums sit on the same summary band, so the check can tell that freeing one of them
       // leaves the other's total intact.
       TQRBand* summary = r.Total()->Parent();
       r.doomed = AddDBCalc(&r.form, summary, "qrpDBCalcGone", r.source, "AMOUNT", nullptr);
       r.dt->BeforePrint = [&r](TQRBand*, bool&) {
         if (r.RecNo() == 2) r.FreeDoomed();
       };
     },
     "1:PH 1:DT 1:DT 1:DT 1:SM 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 1, "SM", "qrpDBCalcGone"), "<none>");
       EXPECT_EQ(PrintedText(m, 1, "SM", "qrpDBCalcTotal"), "6.00");
     }},

    {"BandsAddedByHandlersPrintFromTheNextPassAndSumFromTheirFirstRow",
     [](LayoutReport& r) {
       r.Rows(3);
       r.report->BeforeDetail = [&r](TComponent*) {
         if (r.RecNo() == 1) {
           // BeforeDetail runs before the record is summed, so a sum added here for record 1
           // includes that record, and the total is 6.00.
           r.Total();
         } else if (r.RecNo() == 2) {
           // DT2 is added during record 2 and already prints for it. Its running sum starts with
           // that row, so it shows 2.00 and then 2 + 3 = 5.00.
           AddDBCalc(&r.form, r.Band("DT2", rbDetail, 20), "qrpDBCalcRunning", r.source, "AMOUNT",
                     nullptr);
         }
       };
     },
     "1:PH 1:DT 1:DT 1:DT2 1:DT 1:DT2 1:SM 1:PF",
     [](LayoutReport&, const TPageModel& m) {
       EXPECT_EQ(PrintedText(m, 1, "DT2", "qrpDBCalcRunning", 0), "2.00");
       EXPECT_EQ(PrintedText(m, 1, "DT2", "qrpDBCalcRunning", 1), "5.00");
       EXPECT_EQ(PrintedText(m, 1, "SM", "qrpDBCalcTotal"), "6.00");
     }},

    {"ReportWithoutDataSourcePrintsItsDetailOnce",
     [](LayoutReport& r) {
       // Without a data source there are no records to walk, so the detail prints exactly once,
       // below the title and the column header.
       r.report->SetDataSource(nullptr);
       r.Band("TT", rbTitle, 20);
       r.Band("CH", rbColumnHeader, 10);
     },
     "1:PH 1:TT 1:CH 1:DT 1:PF", nullptr},
};

class BandLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BandLayoutTest, PrintsTheExpectedBands) {
  const LayoutCase& c = GetParam();
  // Each case gets its own report, so parts that a handler frees or adds can't affect another
  // case.
  LayoutReport r;
  c.setup(r);
  // The page model is dereferenced next, so a failed run has to stop here.
  ASSERT_TRUE(r.report->Prepare());
  const TPageModel& model = *r.report->PageModel();
  EXPECT_EQ(Sequence(model), c.bands);
  if (c.check) c.check(r, model);
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, BandLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Eight details fit between the page header and footer; the eighth row's memo
// stretches its band past the foot of the page, so it prints on page 2 and is
// summed there.
TEST(PageTotalTest, RowThatStretchesOntoTheNextPageIsSummedThere) {
  LayoutReport r;
  // 200 pixels less the header and footer leave 160, which is room for eight details of 20.
  r.report->Page().PaperHeight = 200;
  for (int i = 1; i <= 9; ++i) {
    r.main->AppendRecord(
        {i, "A", "N" + std::to_string(i), Currency(i),
         i == 8 ? Variant("first\r\nsecond\r\nthird\r\nfourth") : Variant::Null()});
  }
  auto* memo = AddDBText(&r.form, r.dt, "qrpDBTxtMemo", r.source, "MEMO", 10, 2);
  memo->SetAutoStretch(true);
  memo->SetWordWrap(true);
  memo->SetWidth(300);
  int memoPrints = 0;
  // Counts how often the memo's text is formed. Row 8 is laid out on page 1 and then moved, which
  // must not raise the count above one per row.
  memo->OnPrint = [&memoPrints](TComponent*, std::string&) { ++memoPrints; };
  // This sum restarts after the page footer. On the detail band it shows the page's running total,
  // including the row it prints on.
  AddDBCalc(&r.form, r.dt, "qrpDBCalcPageRunning", r.source, "AMOUNT", r.pf, 400, 2);
  AddSysData(&r.form, r.dt, "qrpSysPage", qrsPageNumber, "p", 500, 2);
  AddDBCalc(&r.form, r.pf, "qrpDBCalcPageTotal", r.source, "AMOUNT", r.pf);
  r.Total();

  ASSERT_TRUE(r.report->Prepare());
  const TPageModel& m = *r.report->PageModel();
  EXPECT_EQ(Sequence(m), "1:PH 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:DT 1:PF 2:PH 2:DT 2:DT 2:SM 2:PF");
  // Row 8 must not count on the page it failed to fit on: page 1 sums 1 to 7 = 28, and page 2 sums
  // 8 + 9 = 17. The report's total is 45 either way.
  EXPECT_EQ(PrintedText(m, 1, "PF", "qrpDBCalcPageTotal"), "28.00");
  EXPECT_EQ(PrintedText(m, 2, "PF", "qrpDBCalcPageTotal"), "17.00");
  EXPECT_EQ(PrintedText(m, 2, "SM", "qrpDBCalcTotal"), "45.00");
  // The moved band shows the page it prints on and that page's running sum.
  EXPECT_EQ(PrintedText(m, 2, "DT", "qrpDBCalcPageRunning", 0), "8.00");
  EXPECT_EQ(PrintedText(m, 2, "DT", "qrpSysPage", 0), "p2");
  EXPECT_EQ(PrintedText(m, 2, "DT", "qrpDBCalcPageRunning", 1), "17.00");
  // The moved band keeps its stretched height on the new page.
  EXPECT_GT(m.Page(2).Band("DT", 0)->Rect.Height, 20);
  // Texts the move leaves unchanged are not formed a second time.
  EXPECT_EQ(memoPrints, 9);
}

TEST(PartPageTest, PagesTakeThePartPageHeightOfTheReportPrinter) {
  ScopedReportPrinter printer;
  struct Row {
    double fraction;
    double height;
    int pages;
  };
  // 24 details of 20 pixels between a 20-pixel header and footer.
  for (const Row& row :
       {Row{1.0, 300, 2}, Row{0.5, 1397 * 96.0 / 254, 1}, Row{0.25, 698 * 96.0 / 254, 3}}) {
    // The fraction is set on the shared report printer before the report is prepared. With 1.0 the
    // custom height of 300 holds and 13 details fit. The half page is 528 pixels and holds all 24.
    // The quarter page is about 263.8 pixels and holds 11, which makes three pages.
    QRPrinter().PageFraction = row.fraction;
    LayoutReport r;
    r.Rows(24);
    ASSERT_TRUE(r.report->Prepare());
    const TPageModel& model = *r.report->PageModel();
    EXPECT_EQ(model.PageCount(), row.pages) << row.fraction;
    EXPECT_DOUBLE_EQ(model.Page(1).Height, row.height) << row.fraction;
    EXPECT_EQ(model.Page(1).Width, 816);
    EXPECT_DOUBLE_EQ(r.report->PageHeight(), row.height);
  }
}

// Page width and height follow the page settings at once, with no need to prepare the report.
// Letter paper is 8.5 by 11 inches, 816 by 1056 at 96 pixels per inch, and landscape swaps the
// two.
TEST(PaperTest, OrientationTurnsThePaper) {
  LayoutReport r;
  r.report->Page().PaperSize = qrpsLetter;
  EXPECT_EQ(r.report->PageWidth(), 816);
  EXPECT_EQ(r.report->PageHeight(), 1056);
  r.report->Page().Orientation = poLandscape;
  EXPECT_EQ(r.report->PageWidth(), 1056);
  EXPECT_EQ(r.report->PageHeight(), 816);
}

TEST(HandlerFailureTest, ExceptionFromAHandlerEndsTheGenerationWithoutPages) {
  LayoutReport r;
  r.Rows(3);
  r.dt->BeforePrint = [&r](TQRBand*, bool&) {
    // Record 1 has been laid out by now, so a partial page exists when the exception is thrown.
    // Prepare must pass the exception on, leave no page model behind and no longer report that it
    // is printing.
    if (r.RecNo() == 2) throw EAbort();
  };
  EXPECT_THROW(r.report->Prepare(), EAbort);
  EXPECT_EQ(r.report->PageModel(), nullptr);
  EXPECT_FALSE(r.report->Printing());
}

}  // namespace
}  // namespace norvik::test
