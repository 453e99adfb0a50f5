#include "shell/gl_setup_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/ui/control_builders.h"
#include "shell/data_module.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

constexpr std::string_view kNext = ">>   &Next";
constexpr std::string_view kFinish = "&Finish";

// The pages of the document and password settings, which the wizard leaves out.
constexpr std::string_view kHiddenPages[] = {
    "tsPQ",       "tsInvoice", "tsReceive", "tsPO",   "tsDeposit", "tsJournal", "tsCheck",
    "tsStatement", "tsPassword", "tsSO",    "tsLend", "tsRLend",   "tsBorrow",  "tsRBorrow",
    "tsVoucher"};

}  // namespace

TfrmGLSetup::TfrmGLSetup(TComponent* AOwner) : TfrmSetup(AOwner) {
  SetName("frmGLSetup");
  tsWelcome = new TTabSheet(this);
  tsWelcome->SetName("tsWelcome");
  tsWelcome->SetCaption("GL Setting");
  tsWelcome->SetHelpContext(2501);
  tsWelcome->SetPageControl(PageControlSetup);
  tsBusinessType = new TTabSheet(this);
  tsBusinessType->SetName("tsBusinessType");
  tsBusinessType->SetCaption("Business Type");
  tsBusinessType->SetHelpContext(2502);
  tsBusinessType->SetPageControl(PageControlSetup);
  tsInventoryCategory = Page("tsInventoryCategory");

  rgrUseSampleChart = MakeControl<TRadioGroup>(this, tsWelcome, "rgrUseSampleChart", 8, 8, 400, 70);
  rgrUseSampleChart->SetCaption("Do you want to use the sample Chart of Account?");
  rgrUseSampleChart->Items().Assign({"Yes", "No, I would like to create my own"});
  rgrUseSampleChart->SetItemIndex(0);
  rgrUseSampleChart->OnClick = Handler(this, &TfrmGLSetup::rgrUseSampleChartClick);

  lbxOwnership = MakeControl<TListBox>(this, tsBusinessType, "lbxOwnership", 8, 8, 250, 200);
  lbxOwnership->Items().Assign({"Corporation", "S Corporation", "Partnership",
                                "Sole Proprietorship"});
  lbxBusiness = MakeControl<TListBox>(this, tsBusinessType, "lbxBusiness", 280, 8, 250, 200);
  lbxBusiness->Items().Assign({"Accounting/CPA", "Advertising/PR", "Architecture",
                               "Construction/Contracting", "Consulting", "Legal"});

  btnBack = MakeControl<TButton>(this, this, "btnBack", 285, 410, 75, 25,
                                 Handler(this, &TfrmGLSetup::btnBackClick));
  btnBack->SetCaption("<<   &Back");
  btnOK->SetCaption(std::string(kNext));
  btnOK->OnClick = Handler(this, &TfrmGLSetup::btnNextClick);
  btnCancel->OnClick = Handler(this, &TfrmGLSetup::btnAbortClick);
  // Pages change through Next and Back only.
  PageControlSetup->OnChanging = [](TComponent*, bool& AllowChange) { AllowChange = false; };

  tblChart = NewTable(this, "tblChart", kCompanyDatabase, "GLCHART.DB");
  tblSamples = NewTable(this, "tblSamples", kCompanyDatabase, "GLCHARTS.DB");
  tblJourHd = NewTable(this, "tblJourHd", kCompanyDatabase, "JOURHD.DB");
  tblJourDt = NewTable(this, "tblJourDt", kCompanyDatabase, "JOURDT.DB");
  tblGlCat = NewTable(this, "tblGlCat", kCompanyDatabase, "GLCAT.DB");

  const TNotifyEvent setupCreate = OnCreate;
  OnCreate = [this, setupCreate](TComponent* Sender) {
    if (setupCreate) setupCreate(Sender);
    GLSetupCreate(Sender);
  };
}

void TfrmGLSetup::GLSetupCreate(TComponent*) {
  for (std::string_view name : kHiddenPages) Page(name)->SetTabVisible(false);
  FLastOwnership = -2;
  FLastBusiness = -2;
  for (auto [list, row] : {std::pair{lbxOwnership, "SampleOwnershipType"},
                           std::pair{lbxBusiness, "SampleBusinessType"}}) {
    const std::vector<std::string> items = CommaListItems(ufGetRsc(*tblRsc, row, "RscMemo"));
    if (!items.empty()) list->Items().Assign(items);
  }
  PageControlSetup->SetActivePage(tsGeneral);
  UpdateButtons();
}

std::vector<TTabSheet*> TfrmGLSetup::Steps() const {
  std::vector<TTabSheet*> steps = {tsGeneral, tsWelcome, tsBusinessType};
  for (std::string_view name : {"tsGLAcct", "tsOtherAcct", "tsPaymentAdjust", "tsCheckManagement",
                                "tsInventoryCategory"}) {
    TTabSheet* page = Page(name);
    if (page->TabVisible()) steps.push_back(page);
  }
  return steps;
}

void TfrmGLSetup::UpdateButtons() {
  TTabSheet* page = PageControlSetup->ActivePage();
  const bool finish = page == tsInventoryCategory || rgrUseSampleChart->ItemIndex() == 1;
  btnOK->SetCaption(ufTranslateText(std::string(finish ? kFinish : kNext)));
  btnBack->SetEnabled(page != tsGeneral);
}

void TfrmGLSetup::MoveBy(int Delta) {
  const std::vector<TTabSheet*> steps = Steps();
  TTabSheet* page = PageControlSetup->ActivePage();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] != page) continue;
    const int next = static_cast<int>(i) + Delta;
    if (next >= 0 && next < static_cast<int>(steps.size())) {
      PageControlSetup->SetActivePage(steps[static_cast<std::size_t>(next)]);
    }
    break;
  }
  UpdateButtons();
}

bool TfrmGLSetup::LeaveBusinessType() {
  const int ownership = lbxOwnership->ItemIndex();
  const int business = lbxBusiness->ItemIndex();
  if (ownership < 0 && business < 0) {
    ufInform(ufTranslateText("Please select ownership and business type."));
    return false;
  }
  if (ownership < 0) {
    ufInform(ufTranslateText("Please select type of ownership."));
    return false;
  }
  if (business < 0) {
    ufInform(ufTranslateText("Please select type of business."));
    return false;
  }
  if (ownership != FLastOwnership || business != FLastBusiness) {
    upCopySampleChart(true);
    FLastOwnership = ownership;
    FLastBusiness = business;
  }
  return true;
}

TChartCopyResult TfrmGLSetup::upCopySampleChart(bool UseSample) {
  TSampleChoice choice;
  choice.UseSample = UseSample;
  if (UseSample) {
    choice.OwnerLetter = ufTypeLetter(lbxOwnership->ItemIndex());
    choice.BusinessLetter = ufTypeLetter(lbxBusiness->ItemIndex());
  }
  const TSettingValue setting = [this](std::string_view Key) {
    return ufGetRsc(*tblRsc, Key, "RscData");
  };
  return norvik::upCopySampleChart({*tblChart, *tblSamples, *tblID, *tblJourHd, *tblJourDt},
                                   choice, setting);
}

bool TfrmGLSetup::ufCheckDefaultAccounts() {
  const TProgramSettings& settings = ProgramSettings();
  TAccountCheckContext context;
  context.Country = settings.gCountry;
  context.RetentionTaxMode = settings.gRetentionTaxMode;
  context.MultipleCurrency = settings.gMultipleCurrency;
  context.Physical = ufGetRsc(*tblRsc, "InventoryMethod", "RscData") == "1";
  const TSettingValue setting = [this](std::string_view Key) {
    return ufGetRsc(*tblRsc, Key, "RscData");
  };
  const auto missing = ufFindMissingAccount(*tblChart, *tblGlCat, setting, context);
  if (!missing) return true;
  ufInform(ufTranslateText(missing->Label) + " :" + missing->AcctNo + "\r" +
           ufTranslateText("This account is not found in Chart of Accounts.") + "\r" +
           ufTranslateText(missing->Hint));
  return false;
}

void TfrmGLSetup::btnNextClick(TComponent* Sender) {
  if (rgrUseSampleChart->ItemIndex() == 1) {
    upCopySampleChart(false);
    btnOKClick(Sender);
    return;
  }
  TTabSheet* page = PageControlSetup->ActivePage();
  if (page == tsInventoryCategory) {
    if (ufCheckDefaultAccounts()) btnOKClick(Sender);
    return;
  }
  if (page == tsBusinessType && !LeaveBusinessType()) return;
  MoveBy(1);
}

void TfrmGLSetup::btnBackClick(TComponent*) {
  if (PageControlSetup->ActivePage() == tsBusinessType && !LeaveBusinessType()) return;
  MoveBy(-1);
}

void TfrmGLSetup::btnAbortClick(TComponent*) {
  // The chart stays as it is: a company that already has one keeps it.
  if (!ufConfirm(ufTranslateText("Do you want to abort this setup?"))) return;
  upFinish(mrCancel);
}

void TfrmGLSetup::rgrUseSampleChartClick(TComponent*) { UpdateButtons(); }

}  // namespace norvik
