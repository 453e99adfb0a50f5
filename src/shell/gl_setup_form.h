#pragma once

// TfrmGLSetup: the setup dialog as a step-by-step wizard for a new company:
// general options, whether to use a sample chart of accounts, the type of
// ownership and business, the default posting accounts and the inventory
// categories. The chart is rebuilt only while the company has no journal
// rows, and Cancel never deletes anything.

#include <QPointer>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shell/gl_setup_rules.h"
#include "shell/setup_form.h"

namespace norvik {

class TcDateEdit;

// Hides a visible form while it lives and shows it again when it ends.
class THiddenForm {
 public:
  explicit THiddenForm(TForm* Form);
  ~THiddenForm();
  THiddenForm(const THiddenForm&) = delete;
  THiddenForm& operator=(const THiddenForm&) = delete;

 private:
  QPointer<TForm> form_;
  QPointer<QWidget> focus_;
  bool enabled_ = true;
};

class TfrmGLSetup : public TfrmSetup {
  Q_OBJECT
 public:
  explicit TfrmGLSetup(TComponent* AOwner);

  // Where the wizard's own pages go among the setup dialog's.
  static constexpr int kWizardPageIndex = 9;

  TTabSheet* tsWelcome;
  TTabSheet* tsBusinessType;
  TTabSheet* tsInventoryCategory;
  TRadioGroup* rgrUseSampleChart;
  TListBox* lbxOwnership;
  TListBox* lbxBusiness;
  TButton* btnBack;
  // mmoWelcomeMsg1..3 on tsWelcome, mmoBusinessTypeMsg1..2 on tsBusinessType.
  std::array<TMemo*, 5> WizardMemos{};
  TcDateEdit* GLCutOffDate;

  TCTable* tblChart;
  TCTable* tblSamples;

  int FLastOwnership = -2;
  int FLastBusiness = -2;

  // Rebuilds the chart from the samples (see upCopySampleChart of the rules).
  TChartCopyResult upCopySampleChart(bool UseSample);
  // The check before finishing: every default posting account is in the chart.
  bool ufCheckDefaultAccounts();

  void GLSetupCreate(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnBackClick(TComponent* Sender);
  void btnAbortClick(TComponent* Sender);
  void rgrUseSampleChartClick(TComponent* Sender);
  void GLSetupChanging(TComponent* Sender, bool& AllowChange);
  // After the setup dialog's close rule: the activation date is stored, also
  // when the close is refused.
  void GLSetupClose(TComponent* Sender, TCloseAction& Action);

 private:
  // The visible steps in order.
  std::vector<TTabSheet*> Steps() const;
  // Leaving the business type page needs both selections; a new pair of
  // selections copies the sample chart. False keeps the user on the page.
  bool LeaveBusinessType();
  void MoveBy(int Delta);
  void UpdateButtons();

  // The new-company form, out of sight while the wizard is open.
  std::optional<THiddenForm> hiddenCompanyForm_;
};

}  // namespace norvik
