#pragma once

// The splash window shown while the program starts (TfrmSplashMain), and its
// base, a plain progress window (TfrmSplash). Closing either frees it.

#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmSplash : public TForm {
 public:
  explicit TfrmSplash(TComponent* AOwner);

  void FormClose(TComponent* Sender, TCloseAction& Action);

  TPanel* Panel1;
  TLabel* lblLoading;
  TProgressBar* ProgressBar;
};

class TfrmSplashMain : public TfrmSplash {
 public:
  explicit TfrmSplashMain(TComponent* AOwner);

  void FormCreate(TComponent* Sender);
  // Bits per pixel of the screen.
  int ufColorDepth() const;

  TLabel* Label3;
  TBevel* Bevel1;
  TImage* Image1;
};

// The picture folder for a colour depth: "Bmp16/" for 256 colours or fewer.
const char* PictureFolderForDepth(int ColorDepth);
// Loads <data root><picture folder>FileName into the image; a missing file
// leaves it empty.
void upLoadPictureFile(TImage* Image, const std::string& FileName);

}  // namespace norvik
