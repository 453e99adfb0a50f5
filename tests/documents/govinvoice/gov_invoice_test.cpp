// Government uniform invoice numbers on the fixture company: the number's
// rules (inspect numbers, successor, format), the ranges' checks and book,
// the assignment with its next number, and the two forms: the ranges from
// the menu in Taiwan and the print dialog of an invoice. With
// NORVIK_SCREENSHOT_DIR set the forms are painted into PNG files there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <cstdlib>
#include <functional>

#include "common/program_settings.h"
#include "documents/forms/gov_invoice_print_form.h"
#include "documents/forms/gov_invoice_ranges_form.h"
#include "documents/gov_invoice_assign.h"
#include "documents/gov_invoice_numbers.h"
#include "engine/query/dataset/program_table.h"
#include "masters/forms/master_forms.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/fixture_company.h"
#include "support/report_class_recorder.h"
#include "support/main_window_driver.h"
#include "support/ui/cut_texts.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// ---- The number's rules (no company needed) ----------------------------------------------

TEST(GovInvoiceNumberTest, InspectNumbersSuccessorsAndFormat) {
  // Formulas count from 1 while the array counts from 0, hence formula - 1. The results are text,
  // so formula 3 must keep its leading zero: "06", not "6".
  const char* inspect[] = {"36", "60", "06", "847"};
  for (int formula = 1; formula <= 4; ++formula) {
    EXPECT_EQ(ufInspectNo("AB12345678", formula), inspect[formula - 1]) << "formula " << formula;
  }
  // A letter among the eight digits yields an empty inspect number rather than one worked out from
  // the remaining digits.
  EXPECT_EQ(ufInspectNo("AB1234567X", 1), "");

  // The two letters are kept and the digits counted up with their leading zeros: 00000099 becomes
  // 00000100. Past 99999999 the number grows to nine digits instead of wrapping to zero or moving
  // on to the next letters. Letters without digits have no successor.
  const std::pair<const char*, const char*> successors[] = {
      {"AB00000048", "AB00000049"}, {"AB00000099", "AB00000100"}, {"AB99999999", "AB100000000"}, {"AB", ""}};
  for (const auto& [number, next] : successors) EXPECT_EQ(ufIncIrsNo(number), next) << number;

  // An empty refusal means the number is accepted. The cases differ in one fault each: "AB1234567"
  // has too few characters, while "AB1234567X" has the right ten and fails on its last one.
  const std::pair<const char*, const char*> formats[] = {
      {"", "Please Enter IRS No!"},
      {"ab12345678", "First Char. is not in English UpperCase Letter."},
      {"Ab12345678", "Second Char. is not in English UpperCase Letter."},
      {"AB1234567", "IRS No must have 2 characters and 8 digits!"},
      {"AB1234567X", "IRS No must have 8 Numeric Number!"},
      {"AB12345678", ""}};
  for (const auto& [number, refusal] : formats) EXPECT_EQ(ufIrsNoFormatRefusal(number), refusal) << number;

  EXPECT_EQ(ufIrsTypeNames({}), (std::vector<std::string>{"Three Copies", "Two Copies", "Register"}))
      << "a short list gets the default captions";
  // Defaults fill in by position: the one caption given replaces the first kind's, and the second
  // and third keep theirs.
  EXPECT_EQ(ufIrsTypeNames({"Triplicate"}), (std::vector<std::string>{"Triplicate", "Two Copies", "Register"}));
}

// Each case is tried as a second range beside AB00000000-AB00000049 of kind 1, with
// XY00000100-XY00000199 standing in another period. The table fixes the exact wording and also
// which reason wins when a range breaks several rules.
TEST(GovInvoiceNumberTest, EveryInvalidRangeIsRefusedWithItsReason) {
  TIrsPeriod period;
  period.IrshdId = "P1";
  period.Ranges.push_back({"R1", "P1", "Three Copies", "1", "AB00000000", "AB00000049"});
  const std::vector<TIrsRange> others = {{"R9", "P0", "Three Copies", "1", "XY00000100", "XY00000199"}};
  const std::string invalid = "Invalid IRS Number, please enter again! ";
  struct TCase {
    const char* Type;
    const char* Start;
    const char* End;
    std::string Refusal;
  };
  // A start equal to that of an existing range of the kind counts as a duplicate, whatever its end
  // and whatever the case of its letters: "ab00000000" meets "AB00000000". XY00000150-XY00000249
  // shares 150 to 199 with the other period's range, so overlaps are looked for across periods;
  // XY00000200 begins right behind it and passes. An empty start gets the bare message without a
  // reason.
  const TCase cases[] = {
      {"1", "AB00000000", "AB00000099", invalid + "Duplicated IRS Number!"},
      {"1", "", "AB00000099", "Invalid IRS Number, please enter again!"},
      {"1", "1B00000050", "1B00000099", invalid + "First two characters must be A..Z, a..z!"},
      {"1", "AB0000X050", "AB00000099", invalid + "IRS Number must have 2 letters and 8 digits!"},
      {"1", "AB000000050", "AB000000099", invalid + "IRS Number must have 2 letters and 8 digits!"},
      {"1", "AB00000051", "AB00000099", invalid + "Ending two numbers must be 00 or 50!"},
      {"1", "AB00000050", "AB00000098", invalid + "Ending two numbers must be 49 or 99!"},
      {"1", "AB00000050", "AC00000099", invalid + "Start and end numbers must have the same letters!"},
      {"1", "AB00000150", "AB00000099", invalid + "The start number must not be greater than the end number!"},
      {"1", "AB00000000", "AB00000149", invalid + "Duplicated IRS Number!"},
      {"1", "ab00000000", "ab00000149", invalid + "Duplicated IRS Number!"},
      {"1", "AA00000000", "AB00000099", invalid + "Start and end numbers must have the same letters!"},
      {"1", "XY00000150", "XY00000249", invalid + "The range overlaps another range!"},
      {"2", "AB00000000", "AB00000049", ""},  // another kind may repeat the numbers
      {"1", "AB00000050", "AB00000099", ""},
      {"1", "XY00000200", "XY00000299", ""},
  };
  for (const TCase& c : cases) {
    // A fresh copy for each case keeps a range tried earlier from colliding with a later one. The
    // candidate lands at index 1, and that index tells the check which range is under test, so it
    // isn't compared with itself.
    TIrsPeriod candidate = period;
    candidate.Ranges.push_back({"", "P1", "", c.Type, c.Start, c.End});
    EXPECT_EQ(ufIrsRangeRefusal(candidate, 1, others), c.Refusal) << c.Start << "-" << c.End;
  }
  // The new range 0 to 149 encloses 50 to 99. Its start differs, so it is no duplicate, and
  // neither of its ends lies inside the older range; a check that looked just at the new range's
  // ends would let it through.
  TIrsPeriod wider = period;
  wider.Ranges.push_back({"", "P1", "", "1", "AA00000050", "AA00000099"});
  wider.Ranges.push_back({"", "P1", "", "1", "AA00000000", "AA00000149"});
  EXPECT_EQ(ufIrsRangeRefusal(wider, 2, others), invalid + "The range overlaps another range!");
}

TEST(GovInvoiceNumberTest, TheKindsNextNumberFollowsItsRanges) {
  TIrsPeriod period;
  const TIrsRange first{"", "", "Two Copies", "2", "AB00000000", "AB00000049"};
  const TIrsRange second{"", "", "Two Copies", "2", "AB00000050", "AB00000099"};
  period.Ranges = {first};
  // The range goes into Ranges first and is then announced. The next number of kind 2 sits at
  // index 1, kind minus one, and takes the start of the kind's first range.
  upIrsRangeAdded(period, first);
  EXPECT_EQ(period.NextNum[1], "AB00000000");
  period.Ranges.push_back(second);
  upIrsRangeAdded(period, second);
  EXPECT_EQ(period.NextNum[1], "AB00000000") << "a second range leaves it";
  // The index refers to Ranges, and the call drops the range itself, as the test never erases one.
  // Deleting index 1 before index 0 keeps the remaining index valid.
  upIrsRangeDeleted(period, 1);
  EXPECT_EQ(period.NextNum[1], "AB00000000") << "one range of the kind is left";
  upIrsRangeDeleted(period, 0);
  EXPECT_EQ(period.NextNum[1], "") << "the kind's last range went";
}

// ---- With the company ----------------------------------------------------------------------

class GovInvoiceTest : public ShellTest {
 protected:
  // Country and forms are set up for each test anew, so a test may change gCountry without
  // touching the next one. This happens before a main window exists, since Main() makes it on
  // demand.
  GovInvoiceTest() {
    Settings().gCountry = kCountryTaiwan;
    upRegisterMasterForms(services);
    upRegisterGovInvoiceForms(services);
  }
  // The destructor's body runs before the members are destroyed, so the window goes while the
  // company and the services it was built with still exist. In a test that never called Main(),
  // main_ is still null here.
  ~GovInvoiceTest() override { upFreeTestMainWindow(main_); }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }

  // The period of June 2026 with the ranges of kind 1 given.
  TIrsPeriod AddJune(std::vector<std::pair<const char*, const char*>> Ranges) {
    // Ranges are entered as the form would do it, one by one in the order given, so the next
    // number becomes the first range's start. Save gives the period its IrshdId, which NextNum
    // needs later to find the row; that is why the saved period is returned.
    TIrsPeriod period;
    period.Year = 2026;
    period.Month = 6;
    for (const auto& [start, end] : Ranges) {
      TIrsRange range{"", "", "Three Copies", "1", start, end};
      period.Ranges.push_back(range);
      upIrsRangeAdded(period, range);
    }
    TIrsBook::Save(period, {});
    return period;
  }
  static std::string AddInvoice(const std::string& No, const std::string& IrsNo = "") {
    // The counter is static and runs on across tests, so keys are never repeated within a run. The
    // key returned, such as "G1", is what Assign and Field look for; INVO_NO is separate and may
    // repeat from test to test.
    static int key = 0;
    const std::string id = "G" + std::to_string(++key);
    Write("INVOHD.DB", [&](TCTable& Row) {
      Row.FieldByName("INVOHD_ID")->SetAsString(id);
      Row.FieldByName("INVO_NO")->SetAsString(No);
      Row.FieldByName("TRAN_TYPE")->SetAsString("INVOICE");
      // The date lies in the month that AddJune covers.
      Row.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2026, 6, 12));
      // The print dialog is expected to show this tax number as the buyer's.
      Row.FieldByName("TAX_NO")->SetAsString("12345678");
      Row.FieldByName("IRS_NO")->SetAsString(IrsNo);
    });
    return id;
  }
  // Fill must run between Append and Post: Append opens the new record for editing and Post writes
  // it. The table is opened and closed on each call, so no open record is left behind for the code
  // under test.
  static void Write(const char* Table, const std::function<void(TCTable&)>& Fill) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    table.Append();
    Fill(table);
    table.Post();
    table.Close();
  }
  static std::string Field(const char* Table, const char* KeyField, const std::string& Key, const char* Name) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    // A missing row and a blank field both come back as an empty string. The value is copied out
    // before the table closes.
    std::string value = table.Locate(KeyField, Variant(Key), {}) ? Trim(table.FieldByName(Name)->AsString()) : "";
    table.Close();
    return value;
  }
  // Reads the stored row, not the Period passed in: that copy keeps the next number it had when
  // AddJune saved it.
  static std::string NextNum(const TIrsPeriod& Period) {
    return Field("IRSHD.DB", "IRSHD_ID", Period.IrshdId, "NEXT_NUM_1");
  }
  static TGovInvoiceEntry Entry(const std::string& IrsNo) {
    TGovInvoiceEntry entry;
    entry.IrsDate = EncodeDate(2026, 6, 12);
    entry.Kind = 1;
    entry.IrsNo = IrsNo;
    entry.Formula = 4;
    entry.SellerTaxNo = "87654321";
    entry.BuyerTaxNo = "12345678";
    entry.TaxKind = 1;
    return entry;
  }
  // A refusal converts to true, so EXPECT_FALSE(Assign(...)) means that the number was assigned.
  // Each call opens the document afresh and therefore sees what earlier calls stored; a refusal on
  // opening is returned as it is.
  static TGovRefusal Assign(const std::string& Key, const std::string& IrsNo) {
    TGovInvoiceDocument doc("I", Key);
    if (TGovRefusal refusal = doc.Open()) return refusal;
    return doc.Assign(Entry(IrsNo));
  }

  // Members are built in this order, so the date is already fixed at 15 June 2026 when the company
  // is made. The ranges form relies on it when it makes this month's period.
  FixedClock clock{2026, 6, 15};
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(GovInvoiceTest, NumbersAreAssignedThroughBothRangesOfThePeriod) {
  const TIrsPeriod june = AddJune({{"AB00000000", "AB00000049"}, {"AB00000050", "AB00000099"}});
  EXPECT_EQ(NextNum(june), "AB00000000");
  const std::string first = AddInvoice("INV-1");
  const std::string second = AddInvoice("INV-2");
  const std::string third = AddInvoice("INV-3");

  // The first assignment skips 00 to 47: the next number follows the number assigned, not the one
  // that was stored before.
  EXPECT_FALSE(Assign(first, "AB00000048"));
  EXPECT_EQ(NextNum(june), "AB00000049");
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", first, "IRS_NO"), "AB00000048");
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", first, "INSPECT_NO"), ufInspectNo("AB00000048", 4));
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", first, "DOC_TYPE_ID"), "4");
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", first, "SELLER_TAXNO"), "87654321");

  EXPECT_FALSE(Assign(second, "AB00000049")) << "its successor starts the second range";
  EXPECT_EQ(NextNum(june), "AB00000050");

  EXPECT_EQ(Assign(third, "AB00000048").Message, "This IRS No already exists!");
  // The second range ends at 99, so 100 is one past the last valid number.
  EXPECT_EQ(Assign(third, "AB00000100").Message, "IRS No is not in Valid Range!");
  EXPECT_EQ(Assign(third, "").Message, "IRS No. has not been set up yet.") << "no number proposed: no range yet";
  EXPECT_EQ(Assign(third, "ab00000051").Message, "First Char. is not in English UpperCase Letter.");

  // Re-confirming the older invoice's own number: no successor test, the next number stays.
  EXPECT_FALSE(Assign(first, "AB00000048"));
  // Were the next number worked out again from 48, it would fall back to 49, which the second
  // invoice already carries.
  EXPECT_EQ(NextNum(june), "AB00000050");

  // A number a deleted document carried is never handed out again.
  Write("DELHIST.DB", [](TCTable& Row) {
    Row.FieldByName("JOURHD_ID")->SetAsString("~D0001");
    Row.FieldByName("IRS_NO")->SetAsString("AB00000050");
  });
  // AB00000050 is the stored next number, lies in the second range and is on no invoice, so the
  // deleted document's row is the one thing that can refuse it.
  EXPECT_EQ(Assign(third, "AB00000050").Message, "This IRS No has been deleted before!");
  // None of the refused attempts on the third invoice may have left a number behind.
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", third, "IRS_NO"), "");
}

TEST_F(GovInvoiceTest, TheLastNumberOfTheLastRangeIsAssignableAndEmptiesTheNextNumber) {
  const TIrsPeriod june = AddJune({{"AB00000000", "AB00000049"}});
  const std::string invoice = AddInvoice("INV-1");
  // The successor AB00000050 lies in no range here, unlike in the test before. That must not
  // refuse the number itself; it just leaves nothing to propose.
  EXPECT_FALSE(Assign(invoice, "AB00000049"));
  EXPECT_EQ(NextNum(june), "") << "the ranges are used up";
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", invoice, "IRS_NO"), "AB00000049");
}

TEST_F(GovInvoiceTest, AFailedAssignmentLeavesTheNextNumberWhereItWas) {
  const TIrsPeriod june = AddJune({{"AB00000000", "AB00000049"}});
  const std::string invoice = AddInvoice("INV-1");
  // The document is opened by hand because the Assign helper opens and assigns in one go, which
  // leaves no room to delete the record in between.
  TGovInvoiceDocument doc("I", invoice);
  ASSERT_FALSE(doc.Open());
  // The document goes between the dialog's opening and OK.
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName("INVOHD.DB");
  table.Open();
  // Delete acts on the current record, so the test must stop if the invoice wasn't found, or
  // another row would go.
  ASSERT_TRUE(table.Locate("INVOHD_ID", Variant(invoice), {}));
  table.Delete();
  table.Close();
  // The number itself is valid and would have moved the next number to AB00000001; the missing
  // record is what stops it.
  EXPECT_EQ(doc.Assign(Entry("AB00000000")).Message, "Record does not exist!");
  EXPECT_EQ(NextNum(june), "AB00000000") << "the period's row is written with the document or not at all";
}

TEST_F(GovInvoiceTest, TheBookSavesAPeriodWithItsRangesAndRefusesAnIncompleteOne) {
  TIrsPeriod period;
  period.Year = 2026;
  EXPECT_EQ(TIrsBook::SaveRefusal(period), "Please input month!");
  period.Month = 7;
  period.Ranges.push_back({"", "", "Register", "3", "CD00000000", "CD00000049"});
  // Kind 3 keeps its next number at index 2, which is checked below after loading.
  upIrsRangeAdded(period, period.Ranges.back());
  TIrsBook::Save(period, {});
  // The period began without a key; Save has to write the new one back into the caller's object.
  ASSERT_FALSE(period.IrshdId.empty());
  const std::vector<TIrsPeriod> periods = TIrsBook::LoadPeriods();
  // The size is asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].NextNum[2], "CD00000000");
  ASSERT_EQ(periods[0].Ranges.size(), 1u);
  // The range was entered with an empty IrshdId, so the stored key shows that saving ties it to
  // its period.
  EXPECT_EQ(periods[0].Ranges[0].IrshdId, period.IrshdId);

  // The twin has no key and no ranges; the same year and month are enough for the refusal.
  TIrsPeriod twin;
  twin.Year = 2026;
  twin.Month = 7;
  EXPECT_EQ(TIrsBook::SaveRefusal(twin), "This record already exist, please enter new value!");
}

TEST_F(GovInvoiceTest, TheRangesFormOpensFromTheMenuInTaiwanAndSavesItsRanges) {
  // The menu entry depends on the country, which the fixture's constructor has set to Taiwan.
  Main().upApplyMenuVisibility();
  ASSERT_TRUE(Main().MenuItem("mnuIrs")->Visible());
  EXPECT_TRUE(Main().MenuItem("mnuIrs")->Enabled());
  bool ran = false;
  // The hook drives the form while it is shown modally, inside the menu click below. Other forms
  // are passed over, and ran proves that the right one appeared; without it the expectations in
  // here could be skipped unnoticed.
  const TModalHook previous = SetModalHook([&](TForm* Form) {
    auto* form = dynamic_cast<TfrmIrs*>(Form);
    if (form == nullptr) return;
    ran = true;
    EXPECT_EQ(form->lblNextNum1->Caption(), "Three Copies") << "the delivered list names no kinds";
    EXPECT_EQ(form->Period().Month, 6) << "this month's period is made";
    form->cboIrsType->SetItemIndex(0);
    // Start 01 breaks the rule that a range begins at 00 or 50, while the end 49 is valid. After
    // the refusal just the start is replaced, and the end typed here is used again.
    TypeInto(form->edtStartNum, "AB00000001");
    TypeInto(form->edtEndNum, "AB00000049");
    ClickControl(form->btnAddRange);
    EXPECT_EQ(answers.Texts(),
              std::vector<std::string>{"Invalid IRS Number, please enter again! Ending two numbers must be 00 or 50!"});
    answers.Clear();
    form->edtStartNum->SetText("AB00000000");
    ClickControl(form->btnAddRange);
    EXPECT_TRUE(answers.Texts().empty());
    EXPECT_EQ(form->udbedtNextNum1->Text(), "AB00000000");
    EXPECT_EQ(form->grdIrsdt->Cells(1, 1), "AB00000000");
    upScreenshotForm(form, "gov-invoice-ranges");
    ClickControl(form->btnSave);
    // A new period without a month is not saved, and closing keeps the form open.
    ClickControl(form->btnNew);
    answers.Clear();
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please input month!"});
    EXPECT_TRUE(form->Changed());
    // The answer is queued before the click, as the question comes up while the click is being
    // handled.
    answers.Answer(mrYes);
    ClickControl(form->btnCancel);
    EXPECT_FALSE(form->Changed());
    // Closing works now because cancelling has dropped the unfinished period; with changes pending
    // CloseQuery would hold the form open.
    ClickControl(form->btnClose);
  });
  Main().upButtonClick(Main().MenuItem("mnuIrs"));
  ProcessEvents();
  SetModalHook(previous);
  ASSERT_TRUE(ran);
  // Read back from the tables, not from the form: the one period is the saved June, and the
  // cancelled one has left nothing.
  const std::vector<TIrsPeriod> periods = TIrsBook::LoadPeriods();
  ASSERT_EQ(periods.size(), 1u);
  ASSERT_EQ(periods[0].Ranges.size(), 1u);
  EXPECT_EQ(periods[0].Ranges[0].EndNum, "AB00000049");
  EXPECT_EQ(periods[0].NextNum[0], "AB00000000");
}

TEST_F(GovInvoiceTest, ThePrintDialogProposesAssignsAndPrintsTheGovernmentForm) {
  // Called for its effect alone: it makes the main window before the dialog opens.
  Main();
  const TIrsPeriod june = AddJune({{"AB12345600", "AB12345699"}});
  const std::string invoice = AddInvoice("INV-1");
  TPrintRecording printing;
  // Both report classes are registered with the recorder to note INVO_NO from INVOHD.DB, which is
  // where the two "INV-1" rows below come from.
  for (const char* form : {"TInvoiceFormRpt", "TIRSInvoiceRpt"}) {
    printing.Classes.Add(form, {"dbtblINVOHD", "INVOHD.DB", "INVO_NO", "", false, ""});
  }
  bool ran = false;
  const TModalHook previous = SetModalHook([&](TForm* Form) {
    auto* dialog = dynamic_cast<TfrmPrintIRSInv*>(Form);
    if (dialog == nullptr) return;
    ran = true;
    ASSERT_TRUE(dialog->chkbxIRSInvoice->Visible());
    dialog->chkbxIRSInvoice->SetChecked(true);
    // The click handler is called by hand after the box is set from code, so that the dialog turns
    // to the government page.
    dialog->chkbxIRSInvoiceClick(dialog->chkbxIRSInvoice);
    EXPECT_EQ(dialog->pgCtrlPrint->ActivePage(), dialog->tshIRSInvoice);
    EXPECT_EQ(dialog->edtIRSNO->Text(), "AB12345600") << "the period's next number";
    EXPECT_EQ(dialog->edtBuyerTaxID->Text(), "12345678");
    // The proposal may be overwritten with any free number of the range. This one with formula 4,
    // index 3, must give 847, as in the test of the rules above.
    dialog->edtIRSNO->SetText("AB12345678");
    dialog->rbtnFormula[3]->SetChecked(true);
    answers.Answer(mrYes);  // change the inspect formula
    dialog->upShowInspNo(dialog->rbtnFormula[3]);
    EXPECT_EQ(dialog->grpInspectNo->Caption(), "Inspect No. : 847");
    dialog->edtSellerTaxID->SetText("87654321");
    upScreenshotForm(dialog, "gov-invoice-print");
    // Grown for the government page, it shows every text whole.
    EXPECT_EQ(ufCutTexts(dialog->BoundsWidget()->window()), std::vector<std::string>{});
    // Forgets the formula question, so the check after the dialog sees just the messages raised
    // from OK onwards.
    answers.Clear();
    ClickControl(dialog->bbnOK);
  });
  EXPECT_TRUE(ufOpenGovInvoicePrint("I", invoice));
  ProcessEvents();
  SetModalHook(previous);
  ASSERT_TRUE(ran);
  // The text after << is evaluated only when the expectation fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(PrintedClasses(), (std::vector<std::string>{"TInvoiceFormRpt", "TIRSInvoiceRpt"}));
  EXPECT_EQ(PrintedRows(), (std::vector<std::vector<std::string>>{{"INV-1"}, {"INV-1"}}));
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", invoice, "IRS_NO"), "AB12345678");
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", invoice, "INSPECT_NO"), "847");
  // Follows the number typed, 12345678, and not the proposed 12345600; the numbers between them
  // are passed over.
  EXPECT_EQ(NextNum(june), "AB12345679");

  // Outside Taiwan an invoice prints as before.
  Settings().gCountry = 1;
  // False tells the caller that this dialog did not take the invoice over.
  EXPECT_FALSE(ufOpenGovInvoicePrint("I", invoice));
}

TEST_F(GovInvoiceTest, ThePrintDialogStaysCentredOnTheMainWindowAsItGrowsAndEscCancels) {
  TfrmMain& main = Main();
  AddJune({{"AB12345600", "AB12345699"}});
  const std::string invoice = AddInvoice("INV-1");
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  // Measured before the dialog opens, as the fixed point for all three placements.
  const QPoint mainCentre = main.BoundsWidget()->window()->frameGeometry().center();
  auto expectPlaced = [&](QWidget* Window, const char* When) {
    // The frame includes the title bar and borders, so the whole window counts and not just its
    // contents.
    const QRect frame = Window->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << When << ": whole on the screen";
    // Two pixels of slack allow for halves lost when odd sizes are centred.
    EXPECT_LE(std::abs(frame.center().x() - mainCentre.x()), 2) << When;
    // Centred on the main window where the screen has the room.
    if (mainCentre.y() - frame.height() / 2 >= screen.top() && mainCentre.y() + frame.height() / 2 <= screen.bottom()) {
      EXPECT_LE(std::abs(frame.center().y() - mainCentre.y()), 2) << When;
    }
  };
  bool ran = false;
  QSize small;
  const TModalHook previous = SetModalHook([&](TForm* Form) {
    auto* dialog = dynamic_cast<TfrmPrintIRSInv*>(Form);
    if (dialog == nullptr) return;
    ran = true;
    QWidget* window = dialog->BoundsWidget()->window();
    EXPECT_TRUE(dialog->bbnOK->Default());
    EXPECT_TRUE(dialog->bbnCancel->Cancel());
    expectPlaced(window, "opened");
    small = window->size();
    dialog->chkbxIRSInvoice->SetChecked(true);
    dialog->chkbxIRSInvoiceClick(dialog->chkbxIRSInvoice);
    // Pending resize and layout events must be handled before the window is measured.
    ProcessEvents();
    EXPECT_GT(window->height(), small.height());
    expectPlaced(window, "grown for the government form");
    dialog->chkbxIRSInvoice->SetChecked(false);
    dialog->chkbxIRSInvoiceClick(dialog->chkbxIRSInvoice);
    ProcessEvents();
    // Growing and shrinking must cancel out exactly, so that toggling the box doesn't make the
    // dialog creep larger.
    EXPECT_EQ(window->size(), small);
    expectPlaced(window, "back to the print forms");
    // A formula's first line stands beside its number, not below it.
    EXPECT_TRUE(dialog->lblFormula[0]->alignment() & Qt::AlignTop);
    // The key needs a focused control inside the dialog, from which Esc reaches the Cancel button.
    FocusControlForTest(dialog->chkbxInvoice);
    PressKey(VK_ESCAPE);
  });
  // True although the user cancelled: the result says that the dialog handled the invoice, not
  // that anything was printed.
  EXPECT_TRUE(ufOpenGovInvoicePrint("I", invoice));
  ProcessEvents();
  SetModalHook(previous);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(answers.Texts().empty()) << "Esc prints nothing: " << answers.Texts().front();
  // June has a range with free numbers, so the field is blank because of the cancelling and not
  // for want of a number.
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", invoice, "IRS_NO"), "") << "nor assigns a number";
}

}  // namespace
}  // namespace norvik::test
