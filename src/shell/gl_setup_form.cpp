/*
 * Turns the inherited setup dialog into a wizard with two extra pages, a Back button and an OK
 * button that serves as Next or Finish. Creation hides the pages the wizard leaves out, fills
 * lists and texts from the settings rows and starts on the general page; Next and Back then walk
 * the list that Steps builds. Leaving the business type page copies the sample chart when the
 * selected pair differs from the last one copied. Next on the category page checks the posting
 * accounts before it finishes, while declining the sample chart finishes from whatever page is
 * open. Closing stores the activation date, and hiding the wizard brings back the company form it
 * had put out of sight.
 */
#include "shell/gl_setup_form.h"

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/ui/application.h"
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

// Each name is both the control's name and the settings row its text comes from. The constructor
// puts the first three on the welcome page and the last two on the business type page, so the
// order matters.
constexpr std::array<std::string_view, 5> kWizardMemos = {
    "mmoWelcomeMsg1", "mmoWelcomeMsg2", "mmoWelcomeMsg3", "mmoBusinessTypeMsg1",
    "mmoBusinessTypeMsg2"};

TLabel* NewLabel(TComponent* Owner, TControl* Parent, std::string_view Name, int Top,
                 const std::string& Caption) {
  auto* label = MakeControl<TLabel>(Owner, Parent, Name, 8, Top, 600, 17);
  label->SetCaption(Caption);
  return label;
}

TMemo* NewMemo(TComponent* Owner, TControl* Parent, std::string_view Name, int Left, int Top,
               int Width) {
  auto* memo = MakeControl<TMemo>(Owner, Parent, Name, Left, Top, Width, 40);
  memo->SetReadOnly(true);
  return memo;
}

// The new-company form when it is open and visible.
TForm* VisibleCompanyForm() {
  if (Screen == nullptr) return nullptr;
  // The first match wins. A null result can be handed straight to THiddenForm, which then does
  // nothing.
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TForm* form = Screen->Forms(i);
    if (form->Name() == "frmCompany" && form->Visible()) return form;
  }
  return nullptr;
}

}  // namespace

THiddenForm::THiddenForm(TForm* Form) : form_(Form) {
  if (Form == nullptr) return;
  // The focus is noted before the form is disabled and hidden, since either step can take it away.
  if (TControl* active = Form->ActiveControl()) focus_ = active->Widget();
  // Disabled while out of sight, so that a late activation of its window
  // cannot move the focus inside it and run the exit checks of a control
  // the user never left.
  enabled_ = Form->Enabled();
  Form->SetEnabled(false);
  Form->Hide();
}

THiddenForm::~THiddenForm() {
  // The pointer clears itself when the form is destroyed in the meantime, and then there is
  // nothing to bring back.
  if (form_.isNull()) return;
  // A form that was already disabled before comes back disabled. This precedes the focus step,
  // because a control in a disabled form cannot take the focus.
  form_->SetEnabled(enabled_);
  form_->Show();
  // The remembered control may be gone, hidden or disabled by now; the focus is then not forced
  // onto it.
  if (!focus_.isNull() && focus_->isVisible() && focus_->isEnabled()) {
    focus_->setFocus(Qt::OtherFocusReason);
  }
}

TfrmGLSetup::TfrmGLSetup(TComponent* AOwner) : TfrmSetup(AOwner) {
  SetName("frmGLSetup");
  // The two wizard pages go in at the indexes 9 and 10, so that the tabs
  // read in the order of the steps: the pages from the password page on
  // leave the page control and come back after them.
  const std::vector<TTabSheet*> later(Pages.begin() + kWizardPageIndex, Pages.end());
  for (TTabSheet* page : later) page->SetPageControl(nullptr);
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
  for (TTabSheet* page : later) page->SetPageControl(PageControlSetup);
  // UpdateButtons and btnNextClick compare the active page with this pointer to recognize the last
  // step.
  tsInventoryCategory = Page("tsInventoryCategory");
  // The wizard's steps have help topics of their own.
  for (auto [name, context] : {std::pair{"tsGLAcct", 2503}, std::pair{"tsOtherAcct", 1626},
                               std::pair{"tsPaymentAdjust", 2504},
                               std::pair{"tsCheckManagement", 2504},
                               std::pair{"tsInventoryCategory", 2505}}) {
    Page(name)->SetHelpContext(context);
  }

  NewLabel(this, tsWelcome, "lblWelcome1", 8, "Welcome to the General Ledger Setup process!");
  for (int i = 0; i < 3; ++i) {
    // Memos 40 high at steps of 44 get the tops 30, 74 and 118; the last ends at 158, just above
    // the radio group at 164.
    WizardMemos[i] = NewMemo(this, tsWelcome, kWizardMemos[i], 8, 30 + i * 44, 600);
  }
  rgrUseSampleChart =
      MakeControl<TRadioGroup>(this, tsWelcome, "rgrUseSampleChart", 8, 164, 400, 70);
  rgrUseSampleChart->SetCaption("Do you want to use the sample Chart of Account?");
  rgrUseSampleChart->Items().Assign({"Yes", "No, I would like to create my own"});
  // Item 0 takes the sample chart. Item 1 is the one UpdateButtons and btnNextClick test for, and
  // it makes the wizard finish at once.
  rgrUseSampleChart->SetItemIndex(0);
  rgrUseSampleChart->OnClick = Handler(this, &TfrmGLSetup::rgrUseSampleChartClick);

  auto* activation =
      MakeControl<TGroupBox>(this, tsWelcome, "grbGLCutOffDate", 8, 240, 400, 50);
  activation->SetCaption("General Ledger Activation Date");
  GLCutOffDate = MakeControl<TcDateEdit>(this, activation, "GLCutOffDate", 8, 20, 120, 21);
  NewLabel(this, tsWelcome, "lblWelcome2", 300, "Click Next to continue the process");

  NewLabel(this, tsBusinessType, "lblOwnership", 8, "Select your type of ownership");
  WizardMemos[3] = NewMemo(this, tsBusinessType, kWizardMemos[3], 8, 28, 250);
  NewLabel(this, tsBusinessType, "lblBusiness", 76, "Select your type of business");
  WizardMemos[4] = NewMemo(this, tsBusinessType, kWizardMemos[4], 8, 96, 250);
  auto* ownership = MakeControl<TPanel>(this, tsBusinessType, "pnlOwnership", 8, 140, 250, 20);
  ownership->SetCaption("Ownership");
  auto* business = MakeControl<TPanel>(this, tsBusinessType, "pnlBusiness", 280, 140, 250, 20);
  business->SetCaption("Business");
  lbxOwnership = MakeControl<TListBox>(this, tsBusinessType, "lbxOwnership", 8, 162, 250, 200);
  // These entries stand until GLSetupCreate finds a list in the settings row. The position counts,
  // not the text: ufTypeLetter turns entry 0 into "A" and entry 3 into "D", which the sample rows
  // are matched against.
  lbxOwnership->Items().Assign({"Corporation", "S Corporation", "Partnership",
                                "Sole Proprietorship"});
  lbxBusiness = MakeControl<TListBox>(this, tsBusinessType, "lbxBusiness", 280, 162, 250, 200);
  lbxBusiness->Items().Assign({"Accounting/CPA", "Advertising/PR", "Architecture",
                               "Construction/Contracting", "Consulting", "Legal"});

  btnBack = MakeControl<TButton>(this, this, "btnBack", 285, kButtonTop, 75, 25,
                                 Handler(this, &TfrmGLSetup::btnBackClick));
  btnBack->SetCaption("<<   &Back");
  btnOK->SetCaption(std::string(kNext));
  // Takes the place of the inherited OK action; btnNextClick calls btnOKClick itself once the
  // wizard may finish.
  btnOK->OnClick = Handler(this, &TfrmGLSetup::btnNextClick);
  btnCancel->OnClick = Handler(this, &TfrmGLSetup::btnAbortClick);
  PageControlSetup->OnChanging = Handler(this, &TfrmGLSetup::GLSetupChanging);
  PageControlSetup->OnChange = [this](TComponent*) { UpdateButtons(); };

  tblChart = NewTable(this, "tblChart", kCompanyDatabase, "GLCHART.DB");
  tblSamples = NewTable(this, "tblSamples", kCompanyDatabase, "GLCHARTS.DB");

  dbgrdGlCat->r_Displays = "Category,Inventory,Purchase Return,Sales Return,Revenue,Cost of Goods Sold";
  OnClose = Handler(this, &TfrmGLSetup::GLSetupClose);
  // Finish and Cancel bring the new-company form back once the wizard is out
  // of sight; that form then closes.
  OnHide = [this](TComponent*) { hiddenCompanyForm_.reset(); };

  // Keeps the handler that the base class set, so that its work runs first and the wizard's
  // changes come on top. The lambda needs this copy, as calling OnCreate from inside it would call
  // itself.
  const TNotifyEvent setupCreate = OnCreate;
  OnCreate = [this, setupCreate](TComponent* Sender) {
    if (setupCreate) setupCreate(Sender);
    GLSetupCreate(Sender);
  };
}

void TfrmGLSetup::GLSetupCreate(TComponent*) {
  // The guard hides the company form from here on, until OnHide resets it or the wizard is
  // destroyed.
  hiddenCompanyForm_.emplace(VisibleCompanyForm());
  for (std::string_view name : kHiddenPages) Page(name)->SetTabVisible(false);
  // No valid selection equals -2, so the first complete pair always counts as new and gets its
  // chart copied.
  FLastOwnership = -2;
  FLastBusiness = -2;
  for (auto [list, row] : {std::pair{lbxOwnership, "SampleOwnershipType"},
                           std::pair{lbxBusiness, "SampleBusinessType"}}) {
    const std::vector<std::string> items = CommaListItems(ufGetRsc(*tblRsc, row, "RscMemo"));
    // A settings row without entries leaves the list from the constructor in place.
    if (!items.empty()) list->Items().Assign(items);
  }
  for (std::size_t i = 0; i < kWizardMemos.size(); ++i) {
    std::string text = Trim(ufGetRsc(*tblRsc, kWizardMemos[i], "RscMemo"));
    for (char& c : text) {
      // Breaks inside the text become blanks, so that it reads as one paragraph; a CR LF pair
      // gives two blanks. Those at the ends are already trimmed away.
      if (c == '\r' || c == '\n') c = ' ';
    }
    WizardMemos[i]->SetCaption(text);
  }
  // Set before the date is filled in. GLSetupClose parses the text with the same program setting,
  // so the two have to agree.
  GLCutOffDate->SetrDateFormat(ProgramSettings().gDateFormat);
  GLCutOffDate->upSetDate(Date());
  PageControlSetup->SetActivePage(tsGeneral);
  // Called directly, so the buttons are right even if setting the page raises no OnChange.
  UpdateButtons();
}

void TfrmGLSetup::GLSetupClose(TComponent* Sender, TCloseAction& Action) {
  FormClose(Sender, Action);
  TProgramSettings& settings = ProgramSettings();
  // A field the user emptied counts as today, so it does not end in the early return meant for
  // unreadable texts.
  if (Trim(GLCutOffDate->Text()).empty()) GLCutOffDate->upSetDate(Date());
  // The cast cuts off any time of day, so the settings row gets a whole day number.
  const auto day = static_cast<long long>(
      ufDateTextToDate(Trim(GLCutOffDate->Text()), settings.gDateFormat));
  // A text that is no date keeps the activation date as it was.
  if (day <= 0) return;
  // The running program and the stored row change together, so both hold the same activation date.
  settings.gGLCutOffDate = static_cast<TDateTime>(day);
  upSetRsc(*tblRsc, "GLCutOffDate", "RscData", std::to_string(day));
}

std::vector<TTabSheet*> TfrmGLSetup::Steps() const {
  // The first three steps are always there; the other five join only while their tabs are visible.
  // This order, not that of the tabs, is what Next and Back follow.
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
  // With item 1 chosen every page offers Finish, because btnNextClick then finishes from any of
  // them.
  const bool finish = page == tsInventoryCategory || rgrUseSampleChart->ItemIndex() == 1;
  btnOK->SetCaption(ufTranslateText(std::string(finish ? kFinish : kNext)));
  btnBack->SetEnabled(page != tsGeneral);
}

void TfrmGLSetup::MoveBy(int Delta) {
  const std::vector<TTabSheet*> steps = Steps();
  TTabSheet* page = PageControlSetup->ActivePage();
  // A page that is not among the steps matches nothing, so the wizard stays where it is.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] != page) continue;
    // Worked out as a signed number: Back on the first step has to give -1, which the range check
    // refuses, and not a huge unsigned value. With all eight steps visible, Next on index 7 gives
    // 8 and is refused as well.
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
  // Tested first, since the two single checks below would each name only one of the missing
  // selections.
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
  // A copy rebuilds the chart, so going back and forth with the same pair does not repeat it.
  // Either selection changing is enough for a new copy.
  if (ownership != FLastOwnership || business != FLastBusiness) {
    upCopySampleChart(true);
    // Remembered only after the copy, so that a copy ending in an exception is tried again the
    // next time the page is left.
    FLastOwnership = ownership;
    FLastBusiness = business;
  }
  return true;
}

TChartCopyResult TfrmGLSetup::upCopySampleChart(bool UseSample) {
  TSampleChoice choice;
  choice.UseSample = UseSample;
  // Without the sample chart both letters stay empty; the rules then go by the default mark of the
  // sample rows instead.
  if (UseSample) {
    choice.OwnerLetter = ufTypeLetter(lbxOwnership->ItemIndex());
    choice.BusinessLetter = ufTypeLetter(lbxBusiness->ItemIndex());
  }
  // Looks up the stored account numbers, unlike ufCheckDefaultAccounts, which reads what the
  // combos show.
  const TSettingValue setting = [this](std::string_view Key) {
    return ufGetRsc(*tblRsc, Key, "RscData");
  };
  // The namespace has to be written out: inside the class the plain name finds this method and
  // hides the free function.
  return norvik::upCopySampleChart({*tblChart, *tblSamples, *tblID, *tblJourHd, *tblJourDt},
                                   choice, setting);
}

bool TfrmGLSetup::ufCheckDefaultAccounts() {
  const TProgramSettings& settings = ProgramSettings();
  TAccountCheckContext context;
  context.Country = settings.gCountry;
  context.RetentionTaxMode = settings.gRetentionTaxMode;
  context.MultipleCurrency = settings.gMultipleCurrency;
  // Adds the purchase, beginning inventory and ending inventory accounts to those that must exist.
  context.Physical = InventoryMethod->ItemIndex() == 1;
  // The accounts as the combos show them now.
  const TSettingValue setting = [this](std::string_view Key) { return ufAccountValue(Key); };
  const auto missing = ufFindMissingAccount(*tblChart, *tblGlCat, setting, context);
  if (!missing) return true;
  // Only the first missing account is reported. Label, sentence and hint are translated one by
  // one, since the account number between them varies.
  ufInform(ufTranslateText(missing->Label) + " :" + missing->AcctNo + "\r" +
           ufTranslateText("This account is not found in Chart of Accounts.") + "\r" +
           ufTranslateText(missing->Hint));
  return false;
}

void TfrmGLSetup::btnNextClick(TComponent* Sender) {
  // Comes before the page checks, so neither the type selections nor the later steps are asked for
  // when the user wants no sample chart.
  if (rgrUseSampleChart->ItemIndex() == 1) {
    upCopySampleChart(false);
    btnOKClick(Sender);
    return;
  }
  TTabSheet* page = PageControlSetup->ActivePage();
  if (page == tsInventoryCategory) {
    // When an account is missing the wizard stays open on this page, after the message, so that it
    // can be corrected.
    if (ufCheckDefaultAccounts()) btnOKClick(Sender);
    return;
  }
  if (page == tsBusinessType && !LeaveBusinessType()) return;
  MoveBy(1);
}

void TfrmGLSetup::btnBackClick(TComponent*) {
  // Going back follows the same rule as Next: both selections are needed, and a new pair is copied
  // before the page changes.
  if (PageControlSetup->ActivePage() == tsBusinessType && !LeaveBusinessType()) return;
  MoveBy(-1);
}

void TfrmGLSetup::btnAbortClick(TComponent*) {
  // The chart stays as it is: a company that already has one keeps it.
  if (!ufConfirm(ufTranslateText("Do you want to abort this setup?"))) return;
  upCancelCategories();
  upFinish(mrCancel);
}

void TfrmGLSetup::rgrUseSampleChartClick(TComponent*) { UpdateButtons(); }

void TfrmGLSetup::GLSetupChanging(TComponent*, bool& AllowChange) {
  // Pages change through Next and Back; a tab leaves only the business type
  // page, and only with a new pair of selections, which it copies.
  AllowChange = false;
  if (PageControlSetup->ActivePage() != tsBusinessType) return;
  const int ownership = lbxOwnership->ItemIndex();
  const int business = lbxBusiness->ItemIndex();
  if (ownership >= 0 && business >= 0 && ownership == FLastOwnership &&
      business == FLastBusiness) {
    return;
  }
  // An incomplete pair also gets here, so a click on a tab tells the user which selection is
  // missing.
  AllowChange = LeaveBusinessType();
}

}  // namespace norvik
