// The main window's toolbar: one speed button per frequent command, laid out
// from the first shown button to the right with two arrows that scroll when
// the window is too narrow for all of them.

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>
#include <algorithm>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "platform/ui/application.h"
#include "shell/command_table.h"
#include "shell/main_window.h"
#include "shell/splash_form.h"

namespace norvik {

int TfrmMain::TextWidth(const std::string& Text) const {
  // Qt's buttons keep a margin around their text; without it they elide it.
  constexpr int kButtonMargin = 10;
  return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(Text)) + kButtonMargin;
}

namespace {

// The picture of each button stem in the desktop's icon theme, for the
// buttons whose glyph file the picture folder does not hold.
struct TThemeIcon {
  std::string_view Stem;
  const char* Icon;
};
constexpr TThemeIcon kThemeIcons[] = {
    {"Invo", "x-office-document"},     {"Rece", "document-save"},
    {"Cash", "emblem-downloads"},      {"ApAp", "document-send"},
    {"Cust", "user-info"},             {"Vend", "x-office-address-book"},
    {"Inve", "x-package-repository"},  {"Sale", "system-users"},
    {"Bill", "text-x-generic"},        {"Repo", "x-office-spreadsheet"},
    {"SOrd", "x-office-document-template"}, {"InvT", "view-refresh"},
    {"POrd", "document-new"},          {"PQ", "document-properties"},
    {"ARCh", "emblem-mail"},           {"APCh", "mail-send"},
    {"GlAc", "accessories-dictionary"}, {"Bank", "security-high"},
    {"Jour", "accessories-text-editor"}, {"Depo", "list-add"},
    {"With", "list-remove"},           {"Exit", "application-exit"},
    {"Main", "go-home"},               {"Snap", "applets-screenshooter"},
};
// The theme that supplies the icons a desktop theme lacks (or when there is
// no desktop): installed with the program's packages.
constexpr const char* kFallbackIconTheme = "Adwaita";

QIcon ThemeIcon(std::string_view Stem) {
  for (const TThemeIcon& icon : kThemeIcons) {
    if (icon.Stem == Stem) return QIcon::fromTheme(QString::fromLatin1(icon.Icon));
  }
  return {};
}

}  // namespace

void TfrmMain::SetButtonGlyph(TSpeedButton* Button, const std::string& Name, bool WithGlyph) {
  Button->setIcon(QIcon());
  if (!WithGlyph) return;
  Button->SetLayout(blGlyphTop);
  const TProgramSettings& s = ProgramSettings();
  const std::string folder = s.gBmpDir.empty() ? "Bmp/" : s.gBmpDir;
  const std::string stem = ufButtonStem(Name);
  const std::string file = s.gExeDir + folder + stem + ".bmp";
  if (QFileInfo::exists(QString::fromStdString(file))) {
    Button->LoadGlyph(file);
  } else {
    Button->setIcon(ThemeIcon(stem));
  }
}

void TfrmMain::upCreateToolBar() {
  // The installed icon themes are searched also where no desktop told the
  // toolkit where they are; without a desktop theme the fallback set is the theme.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory)) {
    if (!paths.contains(folder)) paths << folder;
  }
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackIconTheme));
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QString::fromLatin1(kFallbackIconTheme));
  // The program's windows and the frames of its child forms show the same
  // set's picture, not the toolkit's logo.
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("accessories-calculator")));
  SetWidth(Screen->Width());
  pnlToolBar->SetAlign(alTop);
  pnlToolBar->Show();
  if (ProgramSettings().gLanguage != Taiwanese) {
    for (TSpeedButton* button : {spbExit, spbMain}) {
      TFont font = button->Font();
      font.Size = 9;
      button->SetFont(font);
    }
  }
  const int height = pnlToolBar->Height();
  for (const TToolButtonDef& def : norvik::ToolButtons()) {
    auto* button = new TSpeedButton(this);
    button->SetName(def.Name);
    button->SetParent(pnlToolBar);
    button->SetHeight(height);
    button->SetWidth(height);
    button->SetGroupIndex(static_cast<int>(toolButtons_.size()) + 1);
    button->SetAllowAllUp(true);
    button->SetCaption(cTranslator->ufTranslate(def.Caption));
    button->SetFont(spbExit->Font());
    button->OnClick = [this](TComponent* Sender) { upButtonClick(Sender); };
    toolButtons_.push_back(button);
  }
}

void TfrmMain::upArrangeToolBar(TComponent* Sender) {
  const TProgramSettings& s = ProgramSettings();
  for (TSpeedButton* button : {spbExit, spbMain}) {
    button->SetWidth(std::max(button->Width(), TextWidth(button->Caption())));
  }
  const int count = static_cast<int>(toolButtons_.size());
  for (TSpeedButton* button : toolButtons_) {
    button->SetAlign(alNone);
    button->Hide();
    button->SetWidth(std::max(spbExit->Width(), TextWidth(button->Caption())));
  }
  if (count == 0) return;
  // Buttons left out for the country or the user's rights take no room.
  auto placeable = [&](const TSpeedButton* Button) {
    const std::string& name = Button->Name();
    if (name.find("CheckManager") != std::string::npos && s.gCountry != kCountryTaiwan) return false;
    return !s.gPasswordRequired || s.gAccessRights.IndexOf(ufToolButtonRightsItem(name)) >= 0;
  };
  const int snapShot = spbSnapShot->Visible() ? spbSnapShot->Width() : 0;
  const int panelWidth = pnlToolBar->Width();
  // Captions wider than the exit button need more room than N exit buttons:
  // the arrows also come when the buttons as wide as they are do not fit, so
  // every button stays reachable.
  int needed = 2 * spbExit->Width() + snapShot + 20;
  for (const TSpeedButton* button : toolButtons_) {
    if (placeable(button)) needed += button->Width();
  }
  const bool arrows = panelWidth < (count + 2) * spbExit->Width() + 2 * spbRight->Width() ||
                      panelWidth < needed;
  spbLeft->SetVisible(arrows);
  spbRight->SetVisible(arrows);
  if (arrows) {
    spbRight->SetEnabled(true);
    spbLeft->SetEnabled(false);
  }

  for (;;) {
    int x = 0;
    int w = 0;
    if (arrows) {
      x = spbLeft->Width();
      spbLeft->SetLeft(0);
      w = panelWidth - 2 * spbRight->Width() - spbExit->Width() - snapShot - 20;
    } else {
      w = panelWidth - 2 * spbExit->Width() - snapShot - 20;
    }
    firstButton_ = std::clamp(firstButton_, 0, count - 1);
    for (TSpeedButton* button : toolButtons_) button->Hide();

    bool restart = false;
    int i = firstButton_;
    for (; i < count; ++i) {
      TSpeedButton* button = toolButtons_[i];
      if (w < button->Width()) {
        const int step = Sender == spbRight ? 1 : -1;
        const int next = firstButton_ + step;
        // Nothing more fits, or moving the first button would not help.
        if (Sender == spbLeft || i > reachedButton_ || i == count - 1 || i == firstButton_ ||
            next < 0 || next >= count) {
          break;
        }
        firstButton_ = next;
        restart = true;
        break;
      }
      if (!placeable(button)) continue;
      button->SetLeft(x);
      button->SetTop(0);
      button->Show();
      x += button->Width();
      w -= button->Width();
    }
    if (restart) continue;
    reachedButton_ = i;
    break;
  }
  if (spbLeft->Visible()) spbLeft->SetAlign(alLeft);
}

void TfrmMain::spbRightClick(TComponent* Sender) {
  const int count = static_cast<int>(toolButtons_.size());
  if (Sender == spbLeft && firstButton_ > 0) {
    --firstButton_;
    upArrangeToolBar(spbLeft);
  } else if (Sender == spbRight && reachedButton_ < count) {
    ++firstButton_;
    upArrangeToolBar(spbRight);
  }
  spbRight->SetEnabled(reachedButton_ < count);
  spbLeft->SetEnabled(firstButton_ > 0);
}

void TfrmMain::upChangeButtonsDisplay(TComponent* Sender) {
  static constexpr const char* kModes[] = {"mnuTextOnly", "mnuIconOnly", "mnuBoth"};
  for (const char* mode : kModes) MenuItem(mode)->SetChecked(false);
  const std::string mode = Sender != nullptr ? Sender->Name() : "mnuBoth";
  const bool text = mode != "mnuIconOnly";
  const bool glyph = mode != "mnuTextOnly";
  spbSnapShot->SetFont(spbExit->Font());
  const std::pair<TSpeedButton*, const char*> fixed[] = {
      {spbExit, "Exit"}, {spbMain, "Main"}, {spbSnapShot, "SnapShot"}};
  for (const auto& [button, caption] : fixed) {
    button->SetCaption(text ? ufTranslateText(caption) : "");
    SetButtonGlyph(button, button == spbSnapShot ? "spbSnapshot" : button->Name(), glyph);
  }
  pnlToolBar->SetHeight(mode == "mnuBoth" ? 60 : mode == "mnuIconOnly" ? 50 : 30);
  MenuItem(mode)->SetChecked(true);
  // Pictures as large as the panel leaves room for beside the caption.
  const QSize iconSize = text ? QSize(24, 24) : QSize(32, 32);
  for (TSpeedButton* button : {spbExit, spbMain, spbSnapShot}) button->setIconSize(iconSize);
  const std::vector<TToolButtonDef>& defs = norvik::ToolButtons();
  for (std::size_t i = 0; i < toolButtons_.size(); ++i) {
    TSpeedButton* button = toolButtons_[i];
    button->SetCaption(text ? cTranslator->ufTranslate(defs[i].Caption) : "");
    button->SetHeight(pnlToolBar->Height());
    button->setIconSize(iconSize);
    SetButtonGlyph(button, button->Name(), glyph);
  }
}

void TfrmMain::mnuShowAllClick(TComponent* /*Sender*/) {
  TMenuItem* item = MenuItem("mnuShowAll");
  item->SetChecked(!item->Checked());
  item->SetCaption(ufTranslateText(item->Checked() ? "Hide All" : "Show All"));
  pnlToolBar->SetVisible(item->Checked());
}

void TfrmMain::mnuEnableAllClick(TComponent* /*Sender*/) {
  TMenuItem* item = MenuItem("mnuEnableAll");
  item->SetChecked(!item->Checked());
  item->SetCaption(ufTranslateText(item->Checked() ? "Disable All" : "Enable All"));
  for (TSpeedButton* button : toolButtons_) button->SetEnabled(item->Checked());
  pnlToolBar->Show();
  upDisableMissingCommands();
}

}  // namespace norvik
