#pragma once

// TfrmMain: the program's main window, an MDI frame with the main menu, the
// toolbar and the translator, and the services child forms call: finding and
// showing child forms, marking their toolbar button and menu item, the
// caption, placing dialogs. Every command goes through the dispatcher
// upButtonClick, which opens the one form of the command's row once and
// re-shows it afterwards, after checking the command's access right (also
// when another form drills down through it). Commands whose form or run is
// not there yet are disabled.

#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/forms/translator.h"
#include "platform/core/exceptions.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/std_controls.h"
#include "shell/coach_sizing.h"
#include "shell/shell_services.h"

namespace norvik {

class TdbmMain;
class TExceptionHandler;
class TfrmSplashMain;
class TfrmCoachMemo;

// Why a command was refused; also what a refused drill-down shows.
inline constexpr const char* kNoAccessRightMessage = "You have no right to use this command.";
// Shown when the company requires a password and no login is built in.
inline constexpr const char* kNoLoginMessage =
    "This company requires a password, but this program has no login yet.";
// Shown when nobody logged in to a company the user switched to.
inline constexpr const char* kNotLoggedInMessage = "The company was not opened: no user logged in.";

// Raised by the login after another company opened when nobody logged in
// (Cancel, or five wrong tries): the switch goes back to the company the
// program was on, whose user stays logged in.
class ELoginRefused : public EAbort {
 public:
  ELoginRefused() : EAbort(kNotLoggedInMessage) {}
};

// Fits a form laid out for 640 by 480 to a screen of ScreenWidth by
// ScreenHeight: the form's size follows the screen, then the form, its
// controls and their fonts are scaled by min(ScreenWidth, 1024) : 640.
// Returns the ratio of that last scaling (1.0 on a 640 wide screen, where
// nothing changes). With TFontScaling::KeepFonts the fonts stay as they are,
// so the form reads like every other window.
enum class TFontScaling { ScaleFonts, KeepFonts };
double ufScaleFormTo(TForm* Form, int ScreenWidth, int ScreenHeight,
                     TFontScaling Fonts = TFontScaling::ScaleFonts);

// Where the dispatcher shows a child form: in the main window's work area, or
// as a window of its own (shown modally or run hidden).
enum class TChildWindow : std::uint8_t { InWorkArea, OwnWindow };

class TfrmMain;
// The program's main window among the open forms, or nullptr before it is
// created (and in dialogs run without one).
TfrmMain* ufMainWindow();

class TfrmMain : public TForm {
 public:
  // The main window of the company the data module opened.
  TfrmMain(TComponent* AOwner, TdbmMain& DataModule, TShellServices& Services);
  ~TfrmMain() override;

  // --- Start-up and end -------------------------------------------------------------
  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  // After another company opened: the login again when it requires one
  // (raises ELoginRefused when nobody logged in), then the rights on the menu.
  void upReLogin();
  // The splash window FormShow hides and frees at its end (not owned).
  void SetSplash(TfrmSplashMain* Splash) { splash_ = Splash; }

  // --- Child-form services ----------------------------------------------------------
  bool ufChildFormExists(const std::string& FormName) const;
  void upShowChildForm(const std::string& FormName);
  void upRestoreChildForms();
  void upShowForm(TForm* Form);
  void upMarkFormButton(const std::string& FormName, bool Down);
  void upChildFormClose(const std::string& FormName);
  void upSetCaption(const std::string& Text);
  // The text the caption was last set with (upSetCaption again refreshes it).
  const std::string& CaptionText() const { return captionText_; }
  // The data module the window runs on.
  TdbmMain& DataModule() const { return dbm_; }
  // Centres the dialog on the main window when it shows ("CENTER" and every
  // other position alike), on the screen before the main window shows.
  void upPlaceDialog(TForm* Form, const std::string& Position);
  double ufScaleForm(TForm* Form, TFontScaling Fonts = TFontScaling::ScaleFonts);
  double ufTotalBankBalance();
  // The open child form of that name, or nullptr.
  TForm* ChildForm(const std::string& FormName) const;
  // Open child forms in their order.
  std::vector<TForm*> ChildForms() const;
  // Closes a child form as its own Close does (its questions included) and
  // frees it; false when it refuses to close.
  bool CloseChildForm(TForm* Form);
  // Closes every child form that way; false when one of them stays open.
  bool CloseChildForms();

  // --- Dispatcher -------------------------------------------------------------------
  // The one command gate, asked by every path that runs a command or opens a
  // form: the menu, the toolbar, drill-down, opens by form name, the pick
  // lists, the layout editor and the wizard after a table upgrade. True when
  // the command of RightsItem may run (an empty item stands for the Window
  // menu, which no rights list governs); otherwise the refusal is shown.
  bool ufCommandGate(const std::string& RightsItem);
  void upButtonClick(TComponent* Sender);
  // Opens (or re-shows) the child form of FormName once the gate let the
  // command of RightsItem pass; an empty RightsItem stands for the right of
  // the form's own command (ufFormCommandRight). A new form shows in the
  // work area unless Window says it gets a window of its own. Returns the
  // form, or nullptr when the command was refused or abandoned.
  TForm* OpenChildForm(const std::string& FormName, const std::string& RightsItem = "",
                       TChildWindow Window = TChildWindow::InWorkArea);
  bool ufAnythingToView(const std::string& FormName);
  bool ufOtherFormsOpen() const;
  void upCloseFormsAndDispatch(TComponent* Sender);
  void mnuPostToGLClick(TComponent* Sender);
  void mnuCalcBalClick(TComponent* Sender);
  // The pick list of the menu item Sender, shown modally and freed after.
  void upShowPickListForm(TComponent* Sender);
  // The chart-of-accounts wizard a table upgrade asks for, shown modally
  // when the user may use the setup.
  void upShowSetupWizard();
  // The layout editor of a document form: an open one is shown as it is,
  // otherwise a new one shows FormName's layout under Caption.
  void upShowLayoutForm(std::string_view FormName, std::string_view Caption);
  void mnuCloseAllClick(TComponent* Sender);
  // The rights item a command needs: a menu item's own name, or that of its
  // ancestor directly below the menu bar; a toolbar button's menu item.
  // Empty for the Window menu, which no rights list governs.
  std::string ufCommandRightsItem(TComponent* Sender) const;
  // Whether the command's form (or run) exists in this program.
  bool ufCommandAvailable(const std::string& CommandName) const;
  // Disables every command that is not available.
  void upDisableMissingCommands();

  // --- Toolbar ----------------------------------------------------------------------
  void upCreateToolBar();
  void upArrangeToolBar(TComponent* Sender);
  void spbRightClick(TComponent* Sender);
  void upChangeButtonsDisplay(TComponent* Sender);
  void mnuShowAllClick(TComponent* Sender);
  void mnuEnableAllClick(TComponent* Sender);
  void spbMainClick(TComponent* Sender);
  void spbExitClick(TComponent* Sender);
  const std::vector<TSpeedButton*>& ToolButtons() const { return toolButtons_; }
  int FirstToolButton() const { return firstButton_; }
  int ReachedToolButton() const { return reachedButton_; }

  // --- Coach ----------------------------------------------------------------------
  // Follows the focused control: shows the tip stored for it beside it.
  void upActiveControlChange(TComponent* Sender);
  // The coach keys of the main window and the child forms: F5, and in
  // developer mode Enter, Esc, F7 and F8.
  void upCoachKeyUp(Word& Key);
  void mnuShowCoachClick(TComponent* Sender);
  bool ufCoachApplies() const;
  // The screen rectangle of the active form's control (or of a grid's
  // current cell); all zeros when there is nothing to place the tip by.
  void upGetControlRect(const std::string& ControlName, const std::string& ClassWord,
                        TCoachRect& Rect);
  bool CoachOn() const { return coachOn_; }
  // The tip window once a tip was asked for, or nullptr.
  TfrmCoachMemo* CoachWindow() const;

  // --- Menu -------------------------------------------------------------------------
  // The menu item of that component name ("mnuInvoice"), or nullptr.
  TMenuItem* MenuItem(const std::string& Name) const;
  // The entries of the menu bar in order (the last is mnuWindow).
  std::vector<TMenuItem*> TopLevelItems() const;
  // Menu visibility by country and settings.
  void upApplyMenuVisibility();
  // The access list on the menu and the toolbar, then the toolbar laid out
  // again and the missing commands disabled.
  void upApplyMenuRights();
  // After the company settings changed (the setup dialog's OK): the menu
  // visibility, the Access Control item and the rights follow them.
  void upApplySettings();

  TMainMenu* mnuMain;
  TPanel* pnlToolBar;
  TSpeedButton* spbExit;
  TSpeedButton* spbMain;
  TSpeedButton* spbSnapShot;
  TSpeedButton* spbLeft;
  TSpeedButton* spbRight;
  TTranslator* cTranslator;

 private:
  void BuildMenu();
  void BindHandler(TMenuItem* Item, int Handler);
  void SetButtonGlyph(TSpeedButton* Button, const std::string& Name, bool WithGlyph);
  int TextWidth(const std::string& Text) const;
  void RefuseCommand();
  void ReportSettingsWarnings();
  void RunDispatchRow(const std::string& CommandName, int RowIndex, const std::string& RightsItem);
  void ChildFormGone(const std::string& FormName);
  TfrmCoachMemo& EnsureCoachWindow();
  void HideCoachWindow();
  // A child form the main window makes shows inside its work area when it
  // has one.
  void ShowInWorkArea(TForm& Form);

  TdbmMain& dbm_;
  TShellServices& services_;
  TfrmSplashMain* splash_ = nullptr;
  std::unique_ptr<TDictionary> dictionary_;
  std::vector<TSpeedButton*> toolButtons_;
  int firstButton_ = 0;
  int reachedButton_ = 0;
  std::string captionText_;
  bool coachOn_ = false;
  QPointer<TfrmCoachMemo> coachWindow_;
  bool noTip_ = false;
  bool tipShown_ = false;
  bool shown_ = false;
};

}  // namespace norvik
