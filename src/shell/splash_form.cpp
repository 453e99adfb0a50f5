/*
 * Builds the splash windows in code. The base constructor makes the panel, label and progress bar;
 * the derived one runs after it, makes the window taller, moves those controls and adds the
 * picture area. The picture itself is loaded in FormCreate, from a folder chosen by the screen's
 * colour depth.
 */
#include "shell/splash_form.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "platform/ui/control_builders.h"

namespace norvik {

TfrmSplash::TfrmSplash(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmSplash");
  SetBorderStyle(bsNone);
  SetPosition(poScreenCenter);
  SetCaption("Splash Repository");
  SetClientWidth(275);
  SetClientHeight(87);
  Panel1 = MakeControl<TPanel>(this, this, "Panel1", 0, 0, 275, 87);
  Panel1->SetAlign(alClient);
  Panel1->SetBevelInner(bvLowered);
  Panel1->SetColor(clWindow);
  lblLoading = MakeControl<TLabel>(this, Panel1, "lblLoading", 16, 20, 243, 16);
  lblLoading->SetAlignment(taCenter);
  lblLoading->SetCaption("Loading...");
  ProgressBar = MakeControl<TProgressBar>(this, Panel1, "ProgressBar", 16, 48, 243, 16);
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(100);
  OnClose = Handler(this, &TfrmSplash::FormClose);
}

void TfrmSplash::FormClose(TComponent* /*Sender*/, TCloseAction& Action) {
  // The window is freed once closed, so a pointer kept to it must not be used afterwards.
  Action = caFree;
}

TfrmSplashMain::TfrmSplashMain(TComponent* AOwner) : TfrmSplash(AOwner) {
  SetName("frmSplashMain");
  SetCaption("Norvik Transactions");
  SetClientHeight(327);
  Panel1->SetColor(clWhite);
  Label3 = MakeControl<TLabel>(this, Panel1, "Label3", 16, 208, 241, 24);
  Bevel1 = MakeControl<TBevel>(this, Panel1, "Bevel1", 12, 15, 249, 190);
  Bevel1->SetStyle(bsRaised);
  // The image sits 4 pixels inside Bevel1 on each side, such as left 16 against 12.
  Image1 = MakeControl<TImage>(this, Panel1, "Image1", 16, 19, 241, 182);
  Image1->SetStretch(true);
  Image1->SetEnabled(false);
  lblLoading->SetBounds(16, 250, 243, 16);
  ProgressBar->SetBounds(16, 280, 243, 16);
  OnCreate = Handler(this, &TfrmSplashMain::FormCreate);
}

void TfrmSplashMain::FormCreate(TComponent* /*Sender*/) {
  // The pictures lie below the data root; the process's folder is not used.
  ProgramSettings().gBmpDir = PictureFolderForDepth(ufColorDepth());
  // The path is built from gBmpDir, so the folder must be set before this call.
  upLoadPictureFile(Image1, "Splash.bmp");
  lblLoading->SetCaption("Loading Main...");
  lblLoading->SetAlignment(taCenter);
  Label3->SetCaption(" Norvik");
}

int TfrmSplashMain::ufColorDepth() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the depth counts as 24, which selects "Bmp/".
  return screen != nullptr ? screen->depth() : 24;
}

const char* PictureFolderForDepth(int ColorDepth) {
  // A depth of 8 gives "Bmp16/" and 9 gives "Bmp/"; the closing slash is needed because the file
  // name is appended directly.
  return ColorDepth < 9 ? "Bmp16/" : "Bmp/";
}

void upLoadPictureFile(TImage* Image, const std::string& FileName) {
  Image->LoadFromFile(ufDataRootFile(ProgramSettings().gBmpDir + FileName));
}

}  // namespace norvik
