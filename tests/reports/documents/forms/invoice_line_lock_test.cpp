// Printing an assembly's components never touches the stored line: while
// the printed pages of the invoice are open, another process locks, edits
// and posts that very line.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "engine/storage/file_layer.h"
#include "invoice_rows.h"
#include "platform/data/field.h"
#include "platform/print/page_model.h"
#include "platform/print/quick_report.h"
#include "reports/documents/forms/invoice_form.h"
#include "support/forked_process.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// A second workstation with its own session on the company folder, so its
// locks are its own: it puts the KIT line into edit state (locking it),
// says "editing", and posts its change when told "post".
void EditKitLineElsewhere(const std::string& Folder, StepChannel& Channel) {
  TFileList files;
  TDataSession session(&files);
  TDataDirectory* company = session.OpenDirectory("Company", Folder);
  {
    TCTable lines(nullptr);
    lines.SetDataDirectory(company);
    lines.SetTableName("INVODT.DB");
    lines.Open();
    bool found = false;
    for (lines.First(); !lines.Eof(); lines.Next()) {
      found = lines.FieldByName("PART_NO")->AsString() == "KIT";
      if (found) break;
    }
    try {
      if (!found) throw std::runtime_error("no KIT line");
      lines.Edit();
      lines.FieldByName("PART_DESC")->SetAsString("Kit, edited elsewhere");
      lines.FieldByName("UNIT_MEAS")->SetAsString("BOX");
      Channel.Send("editing");
      if (Channel.Receive() == "post") {
        lines.Post();
        Channel.Send("posted");
      }
    } catch (const std::exception& error) {
      Channel.Send(std::string("refused ") + error.what());
    }
    lines.Close();
  }
  session.CloseDirectory(company);
}

TEST(InvoiceLineLock, TheAssemblyLinePrintsWhileAnotherProcessEditsItAndItsEditIsKept) {
  EnsureTestApplication();
  TFixtureCompany company;
  upPinDocumentLocale();
  upSetSetting("IVPrintAssemblyDetail", "RscData", "Y");
  upAddInvoice(company, "L00001", "L-1", ufInvoiceTotals(),
               {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}, {"KIT", "Kit", 1, 1, 20, 2000, "Y", ""}});
  const std::string folder = company.CompanyFolder();
  ForkedProcess other([folder](StepChannel& Channel) { EditKitLineElsewhere(folder, Channel); });
  ASSERT_EQ(other.Receive(), "editing");

  // The other process holds the line: the print reads it and needs no lock.
  auto form = std::make_unique<TInvoiceFormRpt>(nullptr);
  ASSERT_TRUE(form->qrpQuickReport->Prepare());
  const TPrintedBand* kit = form->qrpQuickReport->PageModel()->Page(1).Band("qrpSubdetail", 1);
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->Control("qrpDBTxtPartDesc")->Text, "Kit\r\nBOLT @4 x 1\r\n");

  // With the pages still open, the other process posts its edit.
  EXPECT_EQ(other.Ask("post"), "posted");
  EXPECT_EQ(other.Wait(), 0);
  form.reset();
  EXPECT_EQ(ufCompanyFieldWhere("INVODT.DB", "PART_NO", "KIT", "UNIT_MEAS"), "BOX");
  EXPECT_EQ(ufCompanyFieldWhere("INVODT.DB", "PART_NO", "KIT", "PART_DESC"), "Kit, edited elsewhere");
}

}  // namespace
}  // namespace norvik::test
