/*
 * Builds the mailing labels, shipping labels and the 1099-MISC form as reports that repeat one
 * detail band per record. TLabelCMZRpt creates the band and, just before printing, sizes it and
 * the page columns from the stored label settings. The derived constructors add their tables and
 * texts, then call upReadSettings, whose result in settingsMissing_ decides later whether printing
 * may start. The label reports print straight from company tables narrowed by the criteria, while
 * the 1099 form prints from a work table that InsertData fills. upRegisterLabelForms makes the
 * classes available by name.
 */
#include "reports/labels/label_forms.h"

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "platform/ui/message_service.h"
#include "reporting/criteria_filter.h"
#include "reporting/forms/form_layout.h"
#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/slip_layout.h"
#include "reports/labels/form_custom_label.h"

namespace norvik {

namespace {

// A plain function around the translation, so that it can be passed to ufMissingSectionMessage as
// an argument.
std::string Phrase(std::string_view English) { return ufTranslateText(English); }

// The table is returned closed, which lets the constructors set index, master link, criteria and
// order before upOpenData. It is handed to Owner and not deleted here.
TCTable* NewLabelTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(TableName);
  return table;
}

TDataSource* NewLabelSource(TComponent* Owner, const char* Name, TDataSet* DataSet) {
  auto* source = new TDataSource(Owner);
  source->SetName(Name);
  source->SetDataSet(DataSet);
  return source;
}

// The program-wide company block: name, then address lines 1 to 4.
std::string CompanyLine(int Line) {
  const TProgramSettings& s = ProgramSettings();
  // Line must be 0 to 4, as there is no range check; the callers loop over exactly these values.
  // The settings are read on each call, so a label shows the company block as it is at print time.
  const std::string* lines[] = {&s.gCompanyName, &s.gCompanyAdd1, &s.gCompanyAdd2, &s.gCompanyAdd3, &s.gCompanyAdd4};
  return *lines[Line];
}

}  // namespace

// ---- The label grid ----------------------------------------------------------------------

TLabelCMZRpt::TLabelCMZRpt(TComponent* AOwner, std::string_view Caption, std::string_view Kind, bool StopAtFirst)
    : TReportForm(AOwner, Caption), kind_(Kind), stopAtFirst_(StopAtFirst) {
  // The name is the caption plus "Rpt", so "VendorLabelCMZ" gives "VendorLabelCMZRpt".
  SetName(std::string(Caption) + "Rpt");
  // The labels need no date period; the 1099 form switches this step on again in its own
  // constructor.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  qrpQuickReport->Page().LeftMargin = 9.6;
  // Despite its name this is a detail band, so it is printed once per record, and each printing
  // makes one label.
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbDetail, 96);
  qrpRec1 = AddShape(this, qrpPageHeader1, "qrpRec1", qrsRectangle, 0, 0, 252, 96);
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
}

void TLabelCMZRpt::upReadSettings() {
  // The form name comes from the same ufLabelFormName call the layout editor uses, so both work on
  // one set of settings. The mailing labels and the 1099 form pass true for stopAtFirst_, the
  // shipping labels false.
  const std::vector<std::string> missing = ufReadLabelSettings(ufLabelFormName(kind_), settings_, stopAtFirst_);
  for (const std::string& section : missing) ShowMessage(ufMissingSectionMessage(section, Phrase));
  // The constructor cannot cancel a print run, so the outcome is kept for
  // qrpQuickReportBeforePrint.
  settingsMissing_ = !missing.empty();
}

void TLabelCMZRpt::AddText(const std::string& Name, TDataSource* Source, const std::string& Field, int Left,
                           int Top, int Width) {
  upSlipText(this, qrpPageHeader1, Name, Source, Field, Left, Top, Width);
}

void TLabelCMZRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  // This comes before the inherited step, so a report without its settings stops before that step
  // does any work. The user has already seen the messages from upReadSettings.
  if (settingsMissing_) {
    PrintReport = false;
    return;
  }
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (!PrintReport) return;
  // The stored layout is applied first and the grid sizes after it, so the sizes calculated from
  // the settings have the last word on the band and the rectangle.
  upApplyFormLayout(*this);
  const TLabelGrid grid = ufLabelGrid(settings_);
  qrpRec1->SetHeight(grid.RecHeight);
  qrpRec1->SetWidth(grid.RecWidth);
  // The rectangle is given the label's size but is not printed.
  qrpRec1->SetVisible(false);
  qrpQuickReport->Page().Columns = grid.Columns;
  qrpQuickReport->Page().ColumnSpace = grid.ColumnSpace;
  qrpPageHeader1->SetHeight(grid.BandHeight);
}

// ---- Mailing labels ------------------------------------------------------------------------

TMailLabelCMZRpt::TMailLabelCMZRpt(TComponent* AOwner, const TMailLabelDef& Def)
    : TLabelCMZRpt(AOwner, Def.Caption, Def.Kind, true) {
  dbtblHeader = NewLabelTable(this, "dbtblHeader", Def.Table);
  // A null index leaves the table in its default order until upApplyOrder runs; the vendor labels
  // use this.
  if (Def.Index != nullptr) dbtblHeader->SetIndexName(Def.Index);
  dbsrcHeader = NewLabelSource(this, "dbsrcHeader", dbtblHeader);
  qrpQuickReport->SetDataSource(dbsrcHeader);
  upSlipLabel(this, qrpPageHeader1, "qrpLblAttn", "Attn:  ", 4, 4, 40);
  AddText("qrpDBTxtAttn", dbsrcHeader, Def.Contact, 44, 4, 200);
  AddText("qrpDBTxtName", dbsrcHeader, Def.Name, 4, 20, 240);
  // The field name is the prefix plus the line number, so "BILL_ADD" gives BILL_ADD1 to BILL_ADD4.
  // The lines stand at 35, 50, 65 and 80, below the name at 20.
  for (int i = 1; i <= 4; ++i) {
    AddText("qrpDBTxtAddr" + std::to_string(i), dbsrcHeader, Def.AddressPrefix + std::to_string(i), 4,
            20 + 15 * i, 240);
  }
  upTranslate();
  // Criteria and order are set while the table is still closed, so it opens with both in place.
  // The settings are read last because that step may show messages.
  upApplyCriteria(*dbtblHeader);
  upApplyOrder();
  upOpenData(*dbtblHeader);
  upReadSettings();
}

TVendorLabelCMZRpt::TVendorLabelCMZRpt(TComponent* AOwner)
    : TMailLabelCMZRpt(AOwner, {"VendorLabelCMZ", "VLB", "VENDOR.DB", nullptr, "VEND_CONT1", "VEND_NAME", "VEND_ADD"}) {}

// Unlike the vendor labels, these name an index, byCust_Name, as the starting order.
TCustomerLabelCMZRpt::TCustomerLabelCMZRpt(TComponent* AOwner)
    : TMailLabelCMZRpt(AOwner,
                       {"CustomerLabelCMZ", "CLB", "Customer.DB", "byCust_Name", "CUST_CONT1", "CUST_NAME", "BILL_ADD"}) {}

// ---- Shipping labels -------------------------------------------------------------------------

TShipLabelCMZRpt::TShipLabelCMZRpt(TComponent* AOwner, std::string_view Caption, std::string_view Kind,
                                   const char* Table)
    : TLabelCMZRpt(AOwner, Caption, Kind, false) {
  dbtblHeader = NewLabelTable(this, "dbtblHeader", Table);
  dbsrcHeader = NewLabelSource(this, "dbsrcHeader", dbtblHeader);
  dbtblShipTo = NewLabelTable(this, "dbtblShipTo", "ShipTo.db");
  // This links the ship-to table to the header: as the report moves to the next header record, the
  // ship-to table follows to the row with the same SHIPTO_ID. The index fields must match the
  // master fields for the link to work.
  dbtblShipTo->SetIndexFieldNames("SHIPTO_ID");
  dbtblShipTo->SetMasterFields("SHIPTO_ID");
  dbtblShipTo->SetMasterSource(dbsrcHeader);
  dbsrcShipTo = NewLabelSource(this, "dbsrcShipTo", dbtblShipTo);
  qrpQuickReport->SetDataSource(dbsrcHeader);
  // Two blocks side by side within the 4-inch label: the ship-to address
  // on the left, the shipper on the right, the order's references below.
  TQRBand* band = qrpPageHeader1;
  // The left block runs from 4 to 190 and the right one from 196 to 380, so a wider text on the
  // left would run into the shipper.
  upSlipLabel(this, band, "qrpLblShipTo", "SHIP TO:", 4, 4, 70);
  AddText("qrpDBTxtShipToContact", dbsrcShipTo, "SHIPTO_CONT", 74, 4, 116);
  // Name and address come from the header record itself; the linked ship-to row supplies just the
  // contact.
  AddText("qrpDBTxtName", dbsrcHeader, "CUST_NAME", 4, 20, 186);
  for (int i = 1; i <= 4; ++i) {
    AddText("qrpDBTxtAddr" + std::to_string(i), dbsrcHeader, "Ship_ADD" + std::to_string(i), 4, 20 + 15 * i, 186);
  }
  upSlipLabel(this, band, "qrpLblFrom", "FROM:", 196, 4, 60);
  const char* shipper[] = {"qrpDBTxtShipperName", "qrpDBTxtShipperAddr1", "qrpDBTxtShipperAddr2",
                           "qrpDBTxtShipperAddr3", "qrpDBTxtShipperAddr4"};
  for (int i = 0; i < 5; ++i) {
    // These texts have no data source or field; the print handler supplies the value. It captures
    // i by value because it runs long after the loop has ended.
    TQRDBText* text = upSlipText(this, band, shipper[i], nullptr, "", 196, 20 + 15 * i, 184);
    text->OnPrint = [i](TComponent*, std::string& Value) { Value = CompanyLine(i); };
  }
  upSlipLabel(this, band, "qrpLblPO", "PO #:", 4, 112, 60);
  AddText("qrpDBTxtPONumber", dbsrcHeader, "PO_NO", 64, 112, 126);
  upSlipLabel(this, band, "qrpLblShipVia", "Ship Via:", 196, 112, 60);
  AddText("qrpDBTxtShipVia", dbsrcHeader, "SHIP_VIA", 256, 112, 124);
  upTranslate();
  upApplyCriteria(*dbtblHeader);
  upApplyOrder();
  // The header is opened first, so that the linked ship-to table has a master record to follow
  // when it opens.
  upOpenData(*dbtblHeader);
  upOpenData(*dbtblShipTo);
  upReadSettings();
}

TShippingLabelCMZRpt::TShippingLabelCMZRpt(TComponent* AOwner)
    : TShipLabelCMZRpt(AOwner, "ShippingLabelCMZ", "SLB", "Invohd.DB") {}

// Same label as the one above; it differs in the table it reads and in the caption and kind, and
// the kind selects its own stored settings.
TSOShippingsLabelCMZRpt::TSOShippingsLabelCMZRpt(TComponent* AOwner)
    : TShipLabelCMZRpt(AOwner, "SOShippingsLabelCMZ", "SOSLB", "Sohd.DB") {}

// ---- 1099-MISC -------------------------------------------------------------------------------

TPrint1099FormMiscCMZRpt::TPrint1099FormMiscCMZRpt(TComponent* AOwner)
    : TLabelCMZRpt(AOwner, "Print1099FormMiscCMZ", "P1099FORM", true) {
  // Turns back on the step the base constructor switched off, because InsertData needs FromDate
  // and ToDate.
  GenerationSteps.ReadPeriod = true;
  tbl1099Form = NewLabelTable(this, "tbl1099Form", "1099Form.DB");
  dbsrcHeader = NewLabelSource(this, "dbsrc1099Form", tbl1099Form);
  qrpQuickReport->SetDataSource(dbsrcHeader);
  TQRBand* band = qrpPageHeader1;
  for (int i = 0; i < 5; ++i) {
    const std::string name = i == 0 ? "qrpLblCompanyName" : "qrpLblAddr" + std::to_string(i);
    TQRLabel* label = upSlipLabel(this, band, name, "", 4, 4 + 15 * i, 300);
    label->OnPrint = [i](TComponent*, std::string& Value) { Value = CompanyLine(i); };
  }
  AddText("qrpDBTxtPayerFedID", dbsrcHeader, "PayerFedIDNo", 4, 84, 140);
  TQRDBText* state = upSlipText(this, band, "qrpDBTxtPayerStID", dbsrcHeader, "StateTxID", 4, 100, 140);
  // A state number of "0" is printed as blank.
  state->OnPrint = [](TComponent*, std::string& Value) {
    if (Value == "0") Value.clear();
  };
  AddText("qrpDBTxtRecipientID", dbsrcHeader, "RecipientID", 150, 84, 140);
  AddText("qrpDBTxtName", dbsrcHeader, "Vend_Name", 4, 124, 300);
  AddText("qrpDBTxtAddr1", dbsrcHeader, "Vend_Add1", 4, 140, 300);
  AddText("qrpDBTxtAddr2", dbsrcHeader, "Vend_Add2", 4, 156, 300);
  AddText("qrpDBTxtAcctNo", dbsrcHeader, "AcctNo", 4, 176, 140);
  upSlipText(this, band, "qrpDBTxt2ndTINChkMk", dbsrcHeader, "Vendor2ndTINChkMk", 150, 176, 20, taCenter);
  upSlipText(this, band, "qrpDBTxtDirectSaleChkMk", dbsrcHeader, "DirectSaleChkMk", 320, 176, 20, taCenter);
  const char* amounts[][2] = {{"qrpDBTxtRent", "Rent"},
                              {"qrpDBTxtRoyalty", "Royalty"},
                              {"qrpDBTxtOthIncome", "OthIncome"},
                              {"qrpDBTxtFedIncomTxHeld", "FedIncomeTxHeld"},
                              {"qrpDBTxtFishingBoat", "FishBoatProcd"},
                              {"qrpDBTxtMedPaymt", "MedPayment"},
                              {"qrpDBTxtNonEmployCompen", "NonEmployComp"},
                              {"qrpDBTxtSubstPaymt", "SubstituePaymt"},
                              {"qrpDBTxtCropInsurProcd", "CropInsurProcd"},
                              {"qrpDBTxtStTxHeld", "StateTxHeld"},
                              {"qrpDBTxtAttorneyOrGoldPara", "LegalOrGoldnPara"}};
  // The amounts fill two columns row by row: index 0 stands at 330, 4, index 1 at 450, 4 and index
  // 10 at 330, 84. The count in the loop must match the number of entries in the array above.
  for (int i = 0; i < 11; ++i) {
    TQRDBText* text = upSlipText(this, band, amounts[i][0], dbsrcHeader, amounts[i][1], 330 + 120 * (i % 2),
                                 4 + 16 * (i / 2), 110, taRightJustify);
    const std::string field = amounts[i][1];
    text->OnPrint = [this, field](TComponent*, std::string& Value) {
      // The amount is read from the current work-table row instead of the text passed in, so it
      // can be compared as a number. Zero and negative amounts print as blank, which keeps boxes
      // that did not qualify empty.
      const Currency amount = tbl1099Form->FieldByName(field)->AsCurrency();
      Value = amount > Currency() ? ufNumberText(amount, Formats()) : std::string();
    };
  }
  // Replaces the handler set by the base constructor. The thresholds have to be in criteria_
  // before InsertData uses them, and one that is not a number cancels the run before the inherited
  // steps start.
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    std::string message;
    if (!ufRead1099Criteria(Caption(), criteria_, message)) {
      ShowMessage(message);
      PrintReport = false;
      return;
    }
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };

  upTranslate();
  // The table is created from its definition before the order is applied, because the indexes to
  // choose from are part of that definition.
  CreateTempTable(*tbl1099Form, uf1099WorkTable());
  upApplyOrder();
  // The fill appends a row for every vendor, so this filter is what keeps those without a
  // qualifying box from being printed.
  tbl1099Form->SetFilter("(Printable = 'YES')");
  tbl1099Form->SetFiltered(true);
  upReadSettings();
}

// Passes on the thresholds read in BeforePrint and the report's period; the rows go into the same
// table the report prints from.
void TPrint1099FormMiscCMZRpt::InsertData() { upFill1099WorkTable(*tbl1099Form, criteria_, FromDate, ToDate); }

// The names must stay equal to those in the layout editor's class table, because its Default
// button creates the form by that name to read its design.
void upRegisterLabelForms() {
  RegisterReportClass("TVendorLabelCMZRpt", [](TComponent* Owner) -> TForm* { return new TVendorLabelCMZRpt(Owner); });
  RegisterReportClass("TCustomerLabelCMZRpt",
                      [](TComponent* Owner) -> TForm* { return new TCustomerLabelCMZRpt(Owner); });
  RegisterReportClass("TShippingLabelCMZRpt",
                      [](TComponent* Owner) -> TForm* { return new TShippingLabelCMZRpt(Owner); });
  RegisterReportClass("TSOShippingsLabelCMZRpt",
                      [](TComponent* Owner) -> TForm* { return new TSOShippingsLabelCMZRpt(Owner); });
  RegisterReportClass("TPrint1099FormMiscCMZRpt",
                      [](TComponent* Owner) -> TForm* { return new TPrint1099FormMiscCMZRpt(Owner); });
  upRegisterLabelLayoutEditor();
}

}  // namespace norvik
