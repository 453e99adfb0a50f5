// The document print launcher: the invoice questions by country, the class
// and printer of each code, the header limited to the one document and its
// index given back, the count sheet, and the Chile numbering.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/locale.h"
#include "engine/query/dataset/program_table.h"
#include "launch_fixture.h"
#include "platform/data/field.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/print_dialogs.h"
#include "reporting/forms/print_launcher.h"

namespace norvik::test {
namespace {

// One header row of INVOHD.DB. Lines is how many INVODT.DB rows the fixture writes under it, each
// repeating Id and Number.
struct TInvoiceRow {
  const char* Id;
  const char* Number;
  const char* Type;  // DOC_TYPE_ID
  int Lines;
};

// The tests rely on these types and line counts. "900003" has two lines, so a new number has to
// reach both, and "X" is the type the Chile dialog refuses.
const std::vector<TInvoiceRow> kInvoices = {
    {"900001", "INV-1", "I", 1}, {"900002", "INV-2", "I", 2}, {"900003", "DO-3", "S", 2},
    {"900004", "DO-4", "S", 1},  {"900005", "BV-5", "V", 1},  {"900006", "XX-6", "X", 1},
};

// Shared by the classes that print from the invoice header. "byCUST_NAME" is the index a form
// starts with, and the one the test of the limited header expects to find again when the form is
// freed.
TRecordingOptions InvoiceSpec() {
  return {"dbtblINVOHD", "INVOHD.DB", "INVOHD_ID", "byCUST_NAME", false, ""};
}

class DocumentLaunchTest : public LaunchTest {
 protected:
  DocumentLaunchTest() {
    // Emptied before the forms are added, so the launcher finds the recording classes named here.
    // A test for a further code needs its class added to this constructor.
    classes_.Clear();
    for (const char* cls :
         {"TInvoiceFormRpt", "TInvoiceCMZFormRpt", "TCreditMemoFormRpt", "TCreditMemoCMZFormRpt",
          "TDeliveryOrderFormRpt", "TDeliveryOrderCMZFormRpt", "TIRSInvoiceRpt"}) {
      classes_.Add(cls, InvoiceSpec());
    }
    classes_.Add("TDebitMemoFormRpt", {"dbtblRecehd", "RECEHD.DB", "RECEHD_ID", "", false, ""});
    classes_.Add("TCashReceiptJournalRpt",
                 {"dbtblJourhd", "JOURHD.DB", "JOURHD_ID", "", false, ""});
    classes_.Add("TPhyInvRecRPT", {"dbtblPhysCont", "", "PART_NO", "", false, "dbtblInventor"});
    ProgramSettings().gJournalPrinter = "JournalJet";
    ProgramSettings().gJournalPageSize = "FULL-PAGE";
    ProgramSettings().gJournalNumberOfCopy = 1;
    TCTable headers(nullptr);
    Open(headers, "INVOHD.DB", "");
    TCTable lines(nullptr);
    Open(lines, "INVODT.DB", "");
    // Runs on across the documents and is not reset per header, so INVODT_ID stays unique: the
    // first line gets "910001" and the eighth and last "910008".
    int line = 0;
    for (const TInvoiceRow& row : kInvoices) {
      headers.Append();
      headers.FieldByName("INVOHD_ID")->SetAsString(row.Id);
      headers.FieldByName("INVO_NO")->SetAsString(row.Number);
      headers.FieldByName("DOC_TYPE_ID")->SetAsString(row.Type);
      headers.FieldByName("DOC_TYPE")->SetAsString(std::string("Type ") + row.Type);
      headers.FieldByName("TRAN_TYPE")->SetAsString("INVOICE");
      headers.Post();
      for (int i = 0; i < row.Lines; ++i) {
        lines.Append();
        lines.FieldByName("INVOHD_ID")->SetAsString(row.Id);
        lines.FieldByName("INVODT_ID")->SetAsString("9" + std::to_string(10000 + ++line));
        lines.FieldByName("INVO_NO")->SetAsString(row.Number);
        lines.Post();
      }
    }
  }

  // The index is chosen before the table is opened. Callers pick it to suit their search: Numbers
  // takes "INVOHD_ID" on the lines to set a range by document.
  static void Open(TCTable& Table, const char* Name, const char* Index) {
    Table.SetDatabaseName("Norvikdbase");
    Table.SetTableName(Name);
    Table.SetIndexName(Index);
    Table.Open();
  }

  // INVO_NO, IRS_NO and the lines' INVO_NO of a document.
  static std::string Numbers(const char* Id) {
    TCTable headers(nullptr);
    Open(headers, "INVOHD.DB", "");
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. After a failed search the text below does not describe the wanted document.
    EXPECT_TRUE(headers.FindKey({Variant(std::string(Id))}));
    std::string text = headers.FieldByName("INVO_NO")->AsString() + "/" +
                       headers.FieldByName("IRS_NO")->AsString();
    TCTable lines(nullptr);
    Open(lines, "INVODT.DB", "INVOHD_ID");
    // The same key at both ends leaves just this document's lines. An untouched "900002" gives
    // "INV-2//INV-2/INV-2": the gap is the IRS_NO the fixture does not fill, and the last two are
    // its lines.
    lines.SetRange({Variant(std::string(Id))}, {Variant(std::string(Id))});
    for (lines.First(); !lines.Eof(); lines.Next())
      text += "/" + lines.FieldByName("INVO_NO")->AsString();
    return text;
  }
};

// Answers the invoice or delivery-order dialog: what it showed, then the
// given boxes and button.
struct TChoiceScript {
  // The first three fields are the answer a test sets before the launch; the other three are
  // filled by the hook.
  bool Delivery = false;
  bool Invoice = true;
  bool Cancel = false;
  std::string Caption;
  std::string BottomCaption;
  bool InvoiceChecked = false;
};

// With NORVIK_SCREENSHOT_DIR set, the dialog is painted there.
void Screenshot(TForm* Form, const std::string& Name) {
  const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
  // Without the variable nothing is painted, so ordinary runs write no files. The names passed in
  // are fixed, so a later dialog of the same kind goes to the same path.
  if (folder == nullptr) return;
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(
      SaveScreenshot(Form->BoundsWidget()->window(), std::string(folder) + "/" + Name + ".png"));
}

TModalHook ChoiceHook(TChoiceScript& Script) {
  // Holds the script by reference, so the script must outlive the hook. The tests put the previous
  // hook back before their script goes out of scope.
  return [&Script](TForm* Form) {
    auto* dialog = dynamic_cast<TfrmPrintDO_Invo*>(Form);
    ASSERT_NE(dialog, nullptr);
    Screenshot(dialog, "print-invoice-choice");
    // Read before any box is touched, so InvoiceChecked is the state the dialog opened with and
    // not the test's answer.
    Script.Caption = dialog->Caption();
    Script.BottomCaption = dialog->chkBottomChkBox->Caption();
    Script.InvoiceChecked = dialog->chkTopChkBox->Checked();
    dialog->chkTopChkBox->SetChecked(Script.Invoice);
    // The click handlers are called directly, after the box has its new state, so that they work
    // from the answer and not from the opening state.
    dialog->chkTopChkBoxClick(dialog->chkTopChkBox);
    dialog->chkBottomChkBox->SetChecked(Script.Delivery);
    dialog->chkBottomChkBoxClick(dialog->chkBottomChkBox);
    if (Script.Cancel) {
      dialog->btnCancelClick(dialog->btnCancel);
    } else {
      dialog->btnOKClick(dialog->btnOK);
    }
  };
}

TEST_F(DocumentLaunchTest, TheInvoiceDialogChoosesWhatPrints) {
  ProgramSettings().gLanguage = English;
  ProgramSettings().gCountry = kCountryUSA;
  struct Case {
    bool invoice, delivery, cancel;
    std::vector<std::string> printed;
  };
  // When both boxes are set the invoice prints before the delivery order. The last case sets both
  // and cancels, which must print nothing.
  const std::vector<Case> cases = {
      {true, false, false, {"TInvoiceFormRpt"}},
      {true, true, false, {"TInvoiceFormRpt", "TDeliveryOrderFormRpt"}},
      {false, true, false, {"TDeliveryOrderFormRpt"}},
      {false, false, false, {}},
      {true, true, true, {}},
  };
  for (const Case& c : cases) {
    LaunchLog().clear();
    TChoiceScript script;
    script.Delivery = c.delivery;
    script.Invoice = c.invoice;
    script.Cancel = c.cancel;
    const TModalHook previous = SetModalHook(ChoiceHook(script));
    // Lower case is accepted here, while PrintDocumentByCode prints nothing for 'i'.
    upPrintDocument('i', "900002");
    SetModalHook(previous);
    EXPECT_EQ(script.Caption, "Print Invoice and Packing List");
    EXPECT_EQ(script.BottomCaption, "Packing List");
    // Holds in every round, also in the one after a case that cleared the box: an earlier answer
    // is not carried into the next dialog.
    EXPECT_TRUE(script.InvoiceChecked);
    EXPECT_EQ(PrintedClasses(), c.printed);
    // Checks nothing for the cases that print nothing; the class list above covers those.
    for (const auto& rows : PrintedRows()) EXPECT_EQ(rows, std::vector<std::string>{"900002"});
  }
  // Only the country changes, the language stays English, so the new wording of the captions
  // follows from the country alone.
  ProgramSettings().gCountry = 24;
  TChoiceScript script;
  const TModalHook previous = SetModalHook(ChoiceHook(script));
  upPrintDocument('I', "900001");
  SetModalHook(previous);
  EXPECT_EQ(script.Caption, "Print Invoice and Delivery Order");
  EXPECT_EQ(script.BottomCaption, "Delivery Order");
}

TEST_F(DocumentLaunchTest, CustomPaperChoosesTheCustomisableFormsOfTheInvoiceGroup) {
  ProgramSettings().gInvoicePaper = "custom";
  // Goes straight to the launcher, so no dialog hook is needed. 'T' gives TIRSInvoiceRpt, which
  // has no CMZ name in the fixture's list.
  for (char code : {'I', 'C', 'E', 'T'}) PrintDocumentByCode(code, "900001");
  EXPECT_EQ(PrintedClasses(),
            (std::vector<std::string>{"TInvoiceCMZFormRpt", "TCreditMemoCMZFormRpt",
                                      "TDeliveryOrderCMZFormRpt", "TIRSInvoiceRpt"}));
}

TEST_F(DocumentLaunchTest, EachGroupPrintsOnItsPrinterWithoutTheDialog) {
  PrintDocumentByCode('C', "900001");
  PrintDocumentByCode('D', "000001");
  ASSERT_EQ(output_.Outputs.size(), 2u);
  // The credit memo goes out with the invoice group's printer, copies and page fraction, the debit
  // memo with those of the receiving group.
  EXPECT_EQ(output_.Outputs[0].PrinterName, "InvoiceJet");
  EXPECT_EQ(output_.Outputs[0].Copies, 2);
  EXPECT_DOUBLE_EQ(output_.Outputs[0].PageFraction, 0.5);
  EXPECT_FALSE(output_.Outputs[0].DisplayPrintDialog);
  EXPECT_EQ(output_.Outputs[1].PrinterName, "ReceiveJet");
  EXPECT_EQ(output_.Outputs[1].Copies, 3);
  EXPECT_DOUBLE_EQ(output_.Outputs[1].PageFraction, 0.75);
  // The shared printer keeps the last name but gets its page fraction and copies back to 1, so the
  // 0.75 and 3 of the debit memo do not leak into the next report.
  EXPECT_EQ(QRPrinter().PrinterName, "ReceiveJet");
  EXPECT_DOUBLE_EQ(QRPrinter().PageFraction, 1.0);
  EXPECT_EQ(QRPrinter().Copies, 1);
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(DocumentLaunchTest, TheJournalKeepsItsOwnPrintDialog) {
  PrintDocumentByCode('J', "000001");
  ASSERT_EQ(output_.Outputs.size(), 1u);
  EXPECT_EQ(output_.Outputs[0].PrinterName, "JournalJet");
  // The opposite of the invoice and receiving groups, although a journal printer is set and valid.
  EXPECT_TRUE(output_.Outputs[0].DisplayPrintDialog);
}

TEST_F(DocumentLaunchTest, AnUnknownPrinterIsReportedAndThePrintDialogShown) {
  ProgramSettings().gInvoicePrinter = "Nowhere";
  PrintDocumentByCode('I', "900001");
  ASSERT_EQ(answers_.Texts().size(), 1u);
  EXPECT_NE(answers_.Texts()[0].find("Printer name is not valid"), std::string::npos);
  // The message does not stop the job: the document still goes out once, with the dialog left to
  // pick a printer.
  ASSERT_EQ(output_.Outputs.size(), 1u);
  EXPECT_TRUE(output_.Outputs[0].DisplayPrintDialog);
}

TEST_F(DocumentLaunchTest, TheHeaderIsLimitedToTheDocumentAndItsIndexGivenBack) {
  PrintDocumentByCode('I', "900002");
  EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{"900002"}});
  // The index is checked on the log's last entry, the freeing of the form, so it must be restored
  // before the form goes away.
  ASSERT_EQ(LaunchLog().back().What, "free");
  EXPECT_EQ(LaunchLog().back().IndexName, "byCUST_NAME");
}

TEST_F(DocumentLaunchTest, CodesOutsideTheTablePrintNothing) {
  // 'V' is a document type in the test data but not a print code. Such codes are passed over
  // silently, without a message.
  for (char code : {'i', 'G', 'V', '3', ' '}) PrintDocumentByCode(code, "900001");
  EXPECT_TRUE(LaunchLog().empty());
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(DocumentLaunchTest, TheCountSheetPrintsTheNamedTableWhole) {
  TCTable counts(nullptr);
  counts.SetDatabaseName("Norvikdbase");
  counts.SetTableName("PHYCNT77.DB");
  // The field definitions have to be in place before CreateTable, which builds the table from
  // them.
  counts.FieldDefs().Add("PART_NO", ftString, 16);
  counts.FieldDefs().Add("QTY", ftFloat, 0);
  counts.CreateTable();
  counts.Open();
  for (const char* part : {"BOLT", "KIT", "WIDGET"}) {
    counts.Append();
    counts.FieldByName("PART_NO")->SetAsString(part);
    counts.Post();
  }
  counts.Close();
  // For this code the second argument is a table name and not a document id. One form prints all
  // three parts, hence a single inner list below.
  PrintDocumentByCode('Z', "PHYCNT77.DB");
  EXPECT_EQ(PrintedRows(), (std::vector<std::vector<std::string>>{{"BOLT", "KIT", "WIDGET"}}));
  EXPECT_EQ(LaunchLog().back().What, "free");
}

// Answers the Chile dialog with a number.
TModalHook ChileHook(const std::string& Number, std::function<void()> Fail = {}) {
  // Number and Fail are copied into the hook, so unlike ChoiceHook it does not depend on the
  // caller's variables.
  return [Number, Fail](TForm* Form) {
    auto* dialog = dynamic_cast<TfrmPrintSVInv*>(Form);
    ASSERT_NE(dialog, nullptr);
    // Set before OK is clicked, since the numbering runs inside that click. By default it is an
    // empty function.
    dialog->AfterHeaderStored = Fail;
    dialog->edtIRSNO->SetText(Number);
    Screenshot(dialog, "print-chile-number");
    dialog->bbnOKClick(dialog->bbnOK);
  };
}

class ChileLaunchTest : public DocumentLaunchTest {
 protected:
  // The base constructor has already written the documents. This language makes upPrintDocument
  // open the numbering dialog in place of the one with the two boxes.
  ChileLaunchTest() { ProgramSettings().gLanguage = CastellanoChile; }

  void Run(const char* Id, const std::string& Number, std::function<void()> Fail = {}) {
    const TModalHook previous = SetModalHook(ChileHook(Number, std::move(Fail)));
    upPrintDocument('I', Id);
    SetModalHook(previous);
  }
};

TEST_F(ChileLaunchTest, TheNumberIsStoredOnHeaderAndLinesThenTheDocumentPrints) {
  Run("900003", "123");
  // Type "S" takes the prefix "G-". The parts are the header's INVO_NO, its IRS_NO without the
  // prefix, then the two lines.
  EXPECT_EQ(Numbers("900003"), "G-123/123/G-123/G-123");
  EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TDeliveryOrderFormRpt"});
  EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{"900003"}});
  EXPECT_TRUE(answers_.Texts().empty());

  LaunchLog().clear();
  Run("900004", "123");
  // The number was taken by "900003" just above. The refusal comes before anything is stored, so
  // "900004" keeps its old number and is not printed.
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"This IRS No. has been used before!"});
  EXPECT_EQ(Numbers("900004"), "DO-4//DO-4");
  EXPECT_TRUE(LaunchLog().empty());
}

TEST_F(ChileLaunchTest, EachTypeTakesItsPrefixAndForm) {
  Run("900001", "77");
  // A different number from the one before, because a repeated one would be refused as already
  // used.
  Run("900005", "78");
  EXPECT_EQ(Numbers("900001"), "F-77/77/F-77");
  EXPECT_EQ(Numbers("900005"), "B-78/78/B-78");
  // Type "V" has no form of its own: it prints as an invoice.
  EXPECT_EQ(PrintedClasses(), (std::vector<std::string>{"TInvoiceFormRpt", "TInvoiceFormRpt"}));
}

TEST_F(ChileLaunchTest, AFailureAfterTheHeaderLeavesTheDocumentAsItWas) {
  // Thrown once the header is stored and before the document is complete. Header and lines must
  // both return to their old values, and the exception ends as a message instead of leaving Run.
  Run("900002", "55", [] { throw Exception("Disk full"); });
  EXPECT_EQ(Numbers("900002"), "INV-2//INV-2/INV-2");
  EXPECT_TRUE(LaunchLog().empty());
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"Disk full"});
}

TEST_F(ChileLaunchTest, DocumentsItCannotNumberAreRefused) {
  Run("900006", "9");
  Run("999999", "9");
  // Each refusal gives two messages: the first pair belongs to the type "X" document, the second
  // to the id that is not in the table.
  EXPECT_EQ(answers_.Texts(), (std::vector<std::string>{
                                  "Invalid Documentation type!", "Invalid Documentation Type!",
                                  "This record does not exist!", "Invalid Documentation Type!"}));
  EXPECT_EQ(Numbers("900006"), "XX-6//XX-6");
  EXPECT_TRUE(LaunchLog().empty());
}

}  // namespace
}  // namespace norvik::test
