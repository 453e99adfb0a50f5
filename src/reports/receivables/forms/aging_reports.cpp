/*
 * Builds and runs the aging reports for customers and vendors, as a grouped detail list or as one
 * line per party. The constructor lays out the bands, opens the filtered master table and creates
 * an empty work table. InsertData then sets the as-of date and has ParseTable fill the work table
 * and link it to the master. While printing, the band events add the printed lines to party_ and
 * report_, and the labels read those totals at the moment they print. The order of band events
 * therefore decides what each total shows.
 */
#include "reports/receivables/forms/aging_reports.h"

#include <array>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reports/common/forms/print_rules.h"
#include "reports/receivables/forms/receivables_layout.h"

namespace norvik {

namespace {

// Indexed by the bucket number from ufAgingBucket, so the order here must match its return values
// 0 to 3. The captions, suffixes and column positions below follow the same order.
constexpr std::array<const char*, kAgingBuckets> kBucketFields = {"Balance30", "Balance31",
                                                                  "Balance61", "Balance90"};
constexpr std::array<const char*, kAgingBuckets> kBucketCaptions = {"Under 30", "31 ~ 60",
                                                                    "61 ~ 90", "90 +"};
// The fifth entry stands for the balance, which lets one loop over kAgingBuckets + 1 cover the
// buckets and their total.
constexpr std::array<const char*, kAgingBuckets + 1> kAmountSuffixes = {"30", "31", "61", "90",
                                                                        "Balance"};

// Field names of the detail work table, by side.
struct TAgingFields {
  const char* Key;
  const char* Date;
  const char* Number;
};
// Key names the party column of the work table, and it also forms the index name that
// LinkWorkTable selects. The detail columns for date and number differ by side, so the band texts
// and WriteDetailRows both take them from here.
TAgingFields ufAgingFields(TPartyKind Kind) {
  return Kind == TPartyKind::Customer ? TAgingFields{"Cust_ID", "Invo_Date", "Invo_No"}
                                      : TAgingFields{"Vend_ID", "Rece_Date", "Rece_No"};
}

// Describes the work table for one side and shape. The summary leaves out date, number and type
// because it holds one row per party.
TWorkTableDef AgingTableDef(TPartyKind Kind, TAgingShape Shape) {
  const TAgingFields fields = ufAgingFields(Kind);
  TWorkTableDef def;
  def.Fields.push_back({fields.Key, ftString, 6});
  if (Shape == TAgingShape::Detail) {
    def.Fields.push_back({fields.Date, ftDate, 0});
    def.Fields.push_back({fields.Number, ftString, 10});
    def.Fields.push_back({"Tran_Type", ftString, 20});
  }
  for (const char* bucket : kBucketFields) def.Fields.push_back({bucket, ftCurrency, 0});
  def.Fields.push_back({"TotalBalance", ftCurrency, 0});
  const std::string key = fields.Key;
  // The party key comes first because the link to the master selects rows by it. In the detail the
  // rest of the index orders the lines within a party by number, then date, for example
  // "Cust_ID;Invo_No;Invo_Date", whatever order ufAgingItems returned them in.
  def.Indexes.push_back({"by" + key, Shape == TAgingShape::Detail
                                         ? key + ";" + fields.Number + ";" + fields.Date
                                         : key});
  return def;
}

// The columns of the two shapes: left edges of the four buckets and the balance.
constexpr std::array<int, kAgingBuckets + 1> kDetailAmountLefts = {295, 390, 485, 580, 675};
constexpr std::array<int, kAgingBuckets + 1> kSummaryAmountLefts = {540, 635, 730, 825, 920};
// Columns start 95 apart, so this width leaves a gap of 5: the first detail column ends at 385 and
// the next starts at 390.
constexpr int kAmountWidth = 90;

}  // namespace

// The order of steps matters. Data sources exist before the bands that bind to them, and the bands
// exist before the criteria lines are placed on them. Criteria and order are applied to the master
// before it is opened. The work table is only created here; its rows come with ParseTable.
TAgingReportForm::TAgingReportForm(TComponent* AOwner, std::string_view Caption, TPartyKind Kind,
                                   TAgingShape Shape, std::string_view Title)
    : TReportForm(AOwner, Caption), kind_(Kind), shape_(Shape) {
  // The report works from a single as-of date, which InsertData reads itself, so the period step
  // is switched off.
  GenerationSteps.ReadPeriod = false;
  const TPartyTables& tables = ufPartyTables(Kind);
  const bool customer = Kind == TPartyKind::Customer;
  dbtblMaster = new TCTable(this);
  dbtblMaster->SetName(customer ? "dbtblCustomer" : "dbtblVendor");
  dbtblMaster->SetDatabaseName(kCompanyDatabase);
  dbtblMaster->SetTableName(tables.Master);
  dbtblMaster->SetIndexName(tables.NameIndex);
  dbsrcMaster = new TDataSource(this);
  dbsrcMaster->SetName(customer ? "dbsrcCustomer" : "dbsrcVendor");
  dbsrcMaster->SetDataSet(dbtblMaster);
  dbtblAging = new TCTable(this);
  dbtblAging->SetName("dbtblAging");
  dbtblAging->SetTableName(Shape == TAgingShape::Detail ? (customer ? "caging.DB" : "Vaging.DB")
                                                        : (customer ? "aging.DB" : "Vaging.DB"));
  dbsrcAging = new TDataSource(this);
  dbsrcAging->SetName("dbsrcAging");
  dbsrcAging->SetDataSet(dbtblAging);
  qrpQuickReport->SetDataSource(dbsrcMaster);
  qrpQuickReport->SetReportTitle(Title);
  // The summary also carries phone and contact, which pushes its amount columns out to 920, past
  // the 768 width of the detail layout.
  if (Shape == TAgingShape::Summary) qrpQuickReport->Page().Orientation = poLandscape;

  BuildTitle(Title);
  if (Shape == TAgingShape::Detail) {
    BuildDetailBands();
  } else {
    BuildSummaryBands();
  }

  // Steps A.
  upTranslate();
  // The customer summary prints its criteria on an empty band of its own.
  if (customer && Shape == TAgingShape::Summary) {
    upAddCriteriaLines(*qrpPageHeader1, 0);
  } else {
    upAddCriteriaLines(*qrpPageHeader, qrpPageHeader->Height());
  }
  upApplyCriteria(*dbtblMaster);
  // The customer detail keeps its name order; the others follow the stored order.
  if (!(customer && Shape == TAgingShape::Detail)) upApplyOrder();
  upOpenData(*dbtblMaster);
  CreateTempTable(*dbtblAging, AgingTableDef(Kind, Shape));
}

void TAgingReportForm::BuildTitle(std::string_view Title) {
  qrpPageHeader = upAddTitleBand(Title);
  // The label asks for its text when it prints. AsOfDate is still 0 at this point and gets its
  // value in InsertData.
  upUseAsOfLabel(*this, [this](TComponent* Sender, std::string& Value) { qrpLblAsofDatePrint(Sender, Value); });
}

// Lays out the detail report as master and detail: the master drives the groups, and the linked
// work table supplies the lines of each group. The handlers set here keep party_ in step with the
// printed lines, so the footer and the vendor's running balance need no second pass over the data.
void TAgingReportForm::BuildDetailBands() {
  const TPartyTables& tables = ufPartyTables(kind_);
  const TAgingFields fields = ufAgingFields(kind_);
  const bool customer = kind_ == TPartyKind::Customer;

  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 20);
  AddLabel(this, qrpPageHeader1, "qrpLblCustNo", customer ? "Customer No." : "Vendor No.", 0, 2)
      ->SetWidth(115);
  AddLabel(this, qrpPageHeader1, "qrpLblCustName", customer ? "Customer " : "Vendor ", 120, 2)
      ->SetWidth(200);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
  upAddHeadingBox(this, qrpPageHeader2, "qrpRecHeading", 768);
  AddLabel(this, qrpPageHeader2, "qrpLblDate", "Date", 2, 3);
  AddLabel(this, qrpPageHeader2, "qrpLblNo", customer ? "Invoice No." : "Invoice/Ref No.", 85, 3)
      ->SetWidth(95);
  const bool chile = !customer && ProgramSettings().gLanguage == CastellanoChile;
  AddLabel(this, qrpPageHeader2, "qrpLblType", chile ? "General Type" : "Type", 185, 3)->SetWidth(105);
  for (int i = 0; i < kAgingBuckets; ++i) {
    upAddAmountCaption(this, qrpPageHeader2, std::string("qrpLbl") + kAmountSuffixes[i],
                       kBucketCaptions[i], kDetailAmountLefts[i], 3, kAmountWidth);
  }
  upAddAmountCaption(this, qrpPageHeader2, "qrpLblBalance", "Balance", kDetailAmountLefts[4], 3,
                     kAmountWidth);

  // One group per customer or vendor: header, the lines, footer.
  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 20);
  AddDBText(this, qrpGroupHeader, "qrpDBTxtCustNo", dbsrcMaster, tables.NoField, 0, 2)->SetWidth(115);
  AddDBText(this, qrpGroupHeader, "qrpDBTxtCustName", dbsrcMaster, tables.NameField, 120, 2)
      ->SetWidth(400);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  qrpgroup = new TQRGroup(this, qrpQuickReport);
  qrpgroup->SetName("qrpgroup");
  // Grouping goes by the ID and not by the printed name, so parties that share a name but have
  // different IDs are not merged.
  qrpgroup->SetDataField(tables.IdField);
  qrpgroup->SetHeaderBand(qrpGroupHeader);

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  AddDBText(this, qrpSubDetail, "qrpDBTxtDate", dbsrcAging, fields.Date, 2, 1)->SetWidth(80);
  AddDBText(this, qrpSubDetail, "qrpDBTxtNo", dbsrcAging, fields.Number, 85, 1)->SetWidth(95);
  TQRDBText* type = AddDBText(this, qrpSubDetail, "qrpDBTxtType", dbsrcAging, "Tran_Type", 185, 1);
  type->SetWidth(105);
  // Document types are stored in the work table as they were read and translated only on printing.
  type->OnPrint = [](TComponent*, std::string& Value) { Value = ufTranslateText(Value); };
  for (int i = 0; i < kAgingBuckets; ++i) {
    TQRDBText* amount = upAddAmountText(this, qrpSubDetail, std::string("qrpDBTxt") + kAmountSuffixes[i],
                                        dbsrcAging, kBucketFields[i], kDetailAmountLefts[i], 1,
                                        kAmountWidth);
    upPrintAsLineAmount(*amount, Formats());
  }
  TQRDBText* balance = upAddAmountText(this, qrpSubDetail, "qrpDBTxtBalance", dbsrcAging,
                                       "TotalBalance", kDetailAmountLefts[4], 1, kAmountWidth);
  if (customer) {
    upPrintAsLineAmount(*balance, Formats());
  } else {
    // The vendor's open amount up to this line, also when it is zero.
    balance->OnPrint = [this](TComponent*, std::string& Value) {
      // party_ already includes the current line, because qrpSubDetailBeforePrint adds it before
      // the band's texts print. Lines of 100, -40 and 25 thus show 100, 60 and 85. The customer
      // side prints the line's own amount instead.
      Value = ufNumberText(party_.Total, Formats());
    };
  }
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpSubDetailBeforePrint(Sender, PrintBand);
  };
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcAging);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  // Once the linked rows of the current party are used up, Eof ends its lines. The Active test
  // comes first so that a closed table is not asked for its position.
  qrpDetailLink->OnFilter = [this](bool& PrintRecord) {
    PrintRecord = dbtblAging->Active() && !dbtblAging->Eof();
  };

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 22);
  TQRLabel* number = AddLabel(this, qrpGroupFooter, "qrpLblCustNoSfx", "", 85, 3);
  number->SetWidth(200);
  number->OnPrint = [this](TComponent*, std::string& Value) { Value = "<< " + groupNumber_ + " >>"; };
  // The labels keep a reference to party_ and show its value at print time. For a vendor the
  // balance is printed even at zero, as on the lines above it.
  AddAmountLabels(qrpGroupFooter, "qrpLblGroup", 3, party_, !customer, false);
  // The rule starts at the first amount column, 295, and is 473 wide, so it ends at 768 like the
  // heading box.
  upAddRule(this, qrpGroupFooter, "qrpHrzGroupFooter", kDetailAmountLefts[0], 0, 768 - kDetailAmountLefts[0]);
  qrpgroup->SetFooterBand(qrpGroupFooter);
  qrpGroupFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupFooterBeforePrint(Sender, PrintBand);
  };
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooterAfterPrint(Sender, BandPrinted);
  };

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  upAddRule(this, qrpSummary, "qrpHrzSummary", 0, 1, 768);
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", 85, 5);
  // The prefix may equal the name of the "Total" label because AddAmountLabels extends it, giving
  // names such as "qrpLblTotal30Sfx" and "qrpLblTotalBalanceSfx".
  AddAmountLabels(qrpSummary, "qrpLblTotal", 5, report_, false, true);
}

// Lays out the summary with one detail band per master row. The names come from the master and the
// amounts from the linked work table row, so a line is only complete once LinkWorkTable has run.
void TAgingReportForm::BuildSummaryBands() {
  const TPartyTables& tables = ufPartyTables(kind_);
  const bool customer = kind_ == TPartyKind::Customer;
  const int width = 1008;
  TQRBand* captions = nullptr;
  if (customer) {
    // The customer side needs this band of height 0 because the constructor puts the criteria
    // lines on it; the captions move to the second band. On the vendor side qrpPageHeader2 stays
    // null.
    qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 0);
    qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
    captions = qrpPageHeader2;
  } else {
    qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 22);
    captions = qrpPageHeader1;
  }
  upAddHeadingBox(this, captions, "qrpRecHeading", width);
  AddLabel(this, captions, "qrpLblCustNo", customer ? "Cust. No." : "Vendor No.", 2, 3)->SetWidth(70);
  AddLabel(this, captions, "qrpLblCustName", customer ? "Customer " : "Vendor ", 75, 3)->SetWidth(200);
  AddLabel(this, captions, "qrpLblPhone", "Phone", 280, 3)->SetWidth(100);
  AddLabel(this, captions, "qrpLblContact", "Contact", 385, 3)->SetWidth(150);
  for (int i = 0; i < kAgingBuckets; ++i) {
    upAddAmountCaption(this, captions, std::string("qrpLbl") + kAmountSuffixes[i], kBucketCaptions[i],
                       kSummaryAmountLefts[i], 3, kAmountWidth);
  }
  upAddAmountCaption(this, captions, "qrpLblBalance", "Balance", kSummaryAmountLefts[4], 3,
                     kAmountWidth);

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  AddDBText(this, qrpDetail, "qrpDBTxtCustNo", dbsrcMaster, tables.NoField, 2, 1)->SetWidth(70);
  AddDBText(this, qrpDetail, "qrpDBTxtCustName", dbsrcMaster, tables.NameField, 75, 1)->SetWidth(200);
  AddDBText(this, qrpDetail, "qrpDBTxtPhone", dbsrcMaster, tables.PhoneField, 280, 1)->SetWidth(100);
  AddDBText(this, qrpDetail, "qrpDBTxtContact", dbsrcMaster, tables.ContactField, 385, 1)
      ->SetWidth(150);
  for (int i = 0; i < kAgingBuckets; ++i) {
    TQRDBText* amount = upAddAmountText(this, qrpDetail, std::string("qrpDBTxt") + kAmountSuffixes[i],
                                        dbsrcAging, kBucketFields[i], kSummaryAmountLefts[i], 1,
                                        kAmountWidth);
    upPrintAsLineAmount(*amount, Formats());
  }
  upPrintAsLineAmount(*upAddAmountText(this, qrpDetail, "qrpDBTxtBalance", dbsrcAging, "TotalBalance",
                                       kSummaryAmountLefts[4], 1, kAmountWidth),
                      Formats());
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpDetailBeforePrint(Sender, PrintBand);
  };

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 44);
  upAddRule(this, qrpSummary, "qrpHrzSummary", 0, 1, width);
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", 75, 5);
  AddAmountLabels(qrpSummary, "qrpLblTotal", 5, report_, false, true);
  AddLabel(this, qrpSummary, "qrpLblRatio", "Ratio", 75, 24);
  // Plain fractions with two decimals, also when zero.
  TReportFormats ratioFormats = Formats();
  // Only this copy is changed, so the amounts keep their own decimals. Each ratio label captures
  // the copy by value, since the local variable is gone by the time the report prints.
  ratioFormats.CurrencyDecimals = 2;
  for (int i = 0; i <= kAgingBuckets; ++i) {
    TQRLabel* ratio = upAddAmountLabel(this, qrpSummary, std::string("qrpLblRatio") + kAmountSuffixes[i] + "Sfx",
                                       kSummaryAmountLefts[static_cast<std::size_t>(i)], 24, kAmountWidth);
    ratio->OnPrint = [this, i, ratioFormats](TComponent*, std::string& Value) {
      Value = ufNumberText(ratios_[static_cast<std::size_t>(i)], ratioFormats);
    };
  }
  // The ratios need the finished report total, so they are worked out just before the summary band
  // prints, after the detail bands have added their rows.
  qrpSummary->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpSummaryBeforePrint(Sender, PrintBand);
  };
}

// Creates five labels, four buckets and the balance, that read Amounts when they print. Amounts is
// held by reference, so it must outlive the labels; callers pass the members party_ and report_,
// never a temporary. ReportTotals selects the format for totals and takes precedence over
// BalanceAlways.
void TAgingReportForm::AddAmountLabels(TQRBand* Band, std::string_view Prefix, int Top,
                                       const TAgingAmounts& Amounts, bool BalanceAlways,
                                       bool ReportTotals) {
  const std::array<int, kAgingBuckets + 1>& lefts =
      shape_ == TAgingShape::Detail ? kDetailAmountLefts : kSummaryAmountLefts;
  for (int i = 0; i <= kAgingBuckets; ++i) {
    const auto index = static_cast<std::size_t>(i);
    TQRLabel* label = upAddAmountLabel(this, Band, std::string(Prefix) + kAmountSuffixes[index] + "Sfx",
                                       lefts[index], Top, kAmountWidth);
    // Applies to the last column only; the bucket columns keep the line format even when
    // BalanceAlways is set.
    const bool always = BalanceAlways && i == kAgingBuckets;
    label->OnPrint = [this, &Amounts, index, always, ReportTotals](TComponent*, std::string& Value) {
      const Currency amount = index < kAgingBuckets ? Amounts.Buckets[index] : Amounts.Total;
      if (ReportTotals) {
        Value = ufTotalText(amount, Formats(), TZeroTotal::Blank);
      } else {
        Value = always ? ufNumberText(amount, Formats()) : ufLineAmountText(amount, Formats());
      }
    };
  }
}

// ---- Steps B ------------------------------------------------------------------------------

void TAgingReportForm::InsertData() {
  // The date must be set before ParseTable, which builds the aging options from it. Caption() is
  // the key under which the date is looked up.
  AsOfDate = ufGetReportAsOfDate(Caption());
  ParseTable();
}

// The print events only ever add to report_, so a run that started without this reset would carry
// over the totals of the one before.
void TAgingReportForm::ResetTotals() {
  groupPrinted_ = false;
  groupNumber_.clear();
  party_ = {};
  report_ = {};
  ratios_ = {};
}

// Walks the filtered master and writes the open items, or their sum, of each party. The work table
// is detached first because the loop moves the master, and a linked table would follow it. A party
// without open items leaves no row, and the print events later use that to suppress its group or
// line.
void TAgingReportForm::ParseTable() {
  // Rows are written unlinked; the link to the master follows the fill.
  dbtblAging->SetMasterSource(nullptr);
  dbtblAging->SetIndexName("");
  const TPartyTables& tables = ufPartyTables(kind_);
  // One reader and one set of options serve the whole loop, so all parties are aged by the same
  // date and rule.
  TPartyBooks books(kind_);
  const TAgingOptions options = ufAgingOptions(kind_, AsOfDate);
  for (dbtblMaster->First(); !dbtblMaster->Eof(); dbtblMaster->Next()) {
    const std::string id = dbtblMaster->FieldByName(tables.IdField)->AsString();
    const std::vector<TAgingItem> items = ufAgingItems(books, id, options);
    if (shape_ == TAgingShape::Detail) {
      WriteDetailRows(id, items);
    } else if (const std::optional<TAgingAmounts> row = ufAgingSummary(kind_, items)) {
      WriteSummaryRow(id, *row);
    }
  }
  LinkWorkTable();
}

// Writes one row per open item. The amount goes into the field of its bucket and into
// TotalBalance: an unapplied payment of 40 aged 45 days sets Balance31 and TotalBalance to -40.
// The other three bucket fields are not written.
void TAgingReportForm::WriteDetailRows(const std::string& PartyId, const std::vector<TAgingItem>& Items) {
  const TAgingFields fields = ufAgingFields(kind_);
  const std::string prepayment = ufTranslateText("Prepayment");
  for (const TAgingItem& item : Items) {
    dbtblAging->Append();
    dbtblAging->FieldByName(fields.Key)->SetAsString(PartyId);
    dbtblAging->FieldByName(fields.Date)->SetAsDateTime(item.Date);
    dbtblAging->FieldByName(fields.Number)->SetAsString(item.Number);
    dbtblAging->FieldByName("Tran_Type")->SetAsString(item.Payment ? prepayment : item.TranType);
    dbtblAging->FieldByName(kBucketFields[static_cast<std::size_t>(item.Bucket)])->SetAsCurrency(item.Open);
    dbtblAging->FieldByName("TotalBalance")->SetAsCurrency(item.Open);
    dbtblAging->Post();
  }
}

// Unlike a detail row, this one sets all four bucket fields, including those that are zero.
void TAgingReportForm::WriteSummaryRow(const std::string& PartyId, const TAgingAmounts& Amounts) {
  dbtblAging->Append();
  dbtblAging->FieldByName(ufAgingFields(kind_).Key)->SetAsString(PartyId);
  for (std::size_t i = 0; i < kAgingBuckets; ++i) {
    dbtblAging->FieldByName(kBucketFields[i])->SetAsCurrency(Amounts.Buckets[i]);
  }
  dbtblAging->FieldByName("TotalBalance")->SetAsCurrency(Amounts.Total);
  dbtblAging->Post();
}

void TAgingReportForm::LinkWorkTable() {
  // The name must match the index that AgingTableDef defines, for example "byCust_ID". That index
  // starts with the party key, which the link to the master's ID field relies on.
  dbtblAging->SetIndexName("by" + std::string(ufAgingFields(kind_).Key));
  upLinkDetail(*dbtblAging, *dbsrcMaster, ufPartyTables(kind_).IdField);
}

// Reads the row the work table stands on, so it is valid only while that row is being printed. The
// total comes from the stored TotalBalance and is not summed again from the buckets.
TAgingAmounts TAgingReportForm::LineAmounts() const {
  TAgingAmounts amounts;
  for (std::size_t i = 0; i < kAgingBuckets; ++i) {
    amounts.Buckets[i] = dbtblAging->FieldByName(kBucketFields[i])->AsCurrency();
  }
  amounts.Total = dbtblAging->FieldByName("TotalBalance")->AsCurrency();
  return amounts;
}

// ---- Print events ---------------------------------------------------------------------------

void TAgingReportForm::qrpLblAsofDatePrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ufAsOfDateText(AsOfDate, Formats());
}

void TAgingReportForm::qrpGroupHeaderBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // Only a customer or vendor with a line in the work table gets a group.
  groupPrinted_ = dbtblAging->Active() && !dbtblAging->Eof();
  PrintBand = groupPrinted_;
  // The number is copied while the master stands on this party, so the footer label "<< number >>"
  // does not depend on the master's position later.
  groupNumber_ = dbtblMaster->FieldByName(ufPartyTables(kind_).NoField)->AsString();
}

void TAgingReportForm::qrpGroupFooterBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // The header's test cannot be repeated here: after the last line the work table is at its end,
  // and every footer would be suppressed. The flag remembers the result instead.
  PrintBand = groupPrinted_;
}

// The totals move on after printing because the footer labels read party_ while the band prints;
// clearing it earlier would blank them. party_ is added to report_ before it is emptied, so each
// party counts once and the next one starts from zero.
void TAgingReportForm::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  report_.Add(party_);
  party_ = {};
  groupPrinted_ = false;
}

void TAgingReportForm::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  // Adding before the line prints is what makes the vendor's balance column include the current
  // line.
  party_.Add(LineAmounts());
}

void TAgingReportForm::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // A customer or vendor without a row prints nothing.
  PrintBand = dbtblAging->Active() && !dbtblAging->Eof();
  // Only printed rows are added, so the total under the list equals the sum of the lines above it.
  if (PrintBand) report_.Add(LineAmounts());
}

void TAgingReportForm::qrpSummaryBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  // This must run before the ratio labels print, since they read ratios_, which ResetTotals leaves
  // at zero.
  ratios_ = ufAgingRatios(report_);
}

// ---- The four members -----------------------------------------------------------------------

TCustomerAgingDetailRpt::TCustomerAgingDetailRpt(TComponent* AOwner)
    : TAgingReportForm(AOwner, "CustomerAgingDetail", TPartyKind::Customer, TAgingShape::Detail,
                       "Customer Aging Detail") {}

// The caption does more than name the form: InsertData passes it on to find the as-of date, so
// changing it can change which stored date is used.
TCustomerAgingSummaryRpt::TCustomerAgingSummaryRpt(TComponent* AOwner)
    : TAgingReportForm(AOwner, "CustomerAgingSummary", TPartyKind::Customer, TAgingShape::Summary,
                       "Customer Aging Summary") {}

// The vendor side differs by more than its table: the balance column runs on from line to line,
// the stored sort order is applied, and a Malaysian company dates application lines by Paid_Date.
TVendorAgingDetailRpt::TVendorAgingDetailRpt(TComponent* AOwner)
    : TAgingReportForm(AOwner, "VendorAgingDetail", TPartyKind::Vendor, TAgingShape::Detail,
                       "Vendor Aging Detail") {}

// Vendors whose items cancel out to zero are missing from this list, while the customer summary
// would still show them when payments offset documents.
TVendorAgingSummaryRpt::TVendorAgingSummaryRpt(TComponent* AOwner)
    : TAgingReportForm(AOwner, "VendorAgingSummary", TPartyKind::Vendor, TAgingShape::Summary,
                       "Vendor Aging Summary") {}

}  // namespace norvik
