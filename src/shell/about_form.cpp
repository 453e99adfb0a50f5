/*
 * Builds the about box in code and answers its clicks. The constructor creates the controls, sets
 * their texts and hooks FormCreate, which later loads the picture and translates the finished
 * form. The translator pointer is only stored at construction and first used in FormCreate, so it
 * must still be valid then.
 */
#include "shell/about_form.h"

#include "common/forms/system_helpers.h"
#include "common/forms/translator.h"
#include "platform/ui/control_builders.h"
#include "shell/splash_form.h"

namespace norvik {

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be local to this file.
const char* const kNorvikVersion = NORVIK_VERSION;

TfrmAbout::TfrmAbout(TComponent* AOwner, TTranslator* Translator)
    : TForm(AOwner), translator_(Translator) {
  SetName("frmAbout");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetCaption("About Norvik");
  SetClientWidth(344);
  SetClientHeight(253);
  pnlAbout = MakeControl<TPanel>(this, this, "pnlAbout", 8, 8, 328, 193);
  pnlAbout->SetBevelInner(bvLowered);
  Image1 = MakeControl<TImage>(this, pnlAbout, "Image1", 16, 16, 93, 79);
  Image1->SetStretch(true);
  Label1 = MakeControl<TLabel>(this, pnlAbout, "Label1", 128, 24, 180, 24);
  Label1->SetCaption("Norvik");
  // The product name stands out above the version.
  TFont title = Label1->Font();
  title.Size = 14;
  title.Style.Include(fsBold);
  Label1->SetFont(title);
  lblVersion = MakeControl<TLabel>(this, pnlAbout, "lblVersion", 128, 56, 180, 17);
  // The std::string is needed because two character pointers cannot be joined with +.
  lblVersion->SetCaption("Version " + std::string(kNorvikVersion));
  Label7 = MakeControl<TLabel>(this, pnlAbout, "Label7", 128, 150, 180, 16,
                               Handler(this, &TfrmAbout::Label7Click));
  Label7->SetCaption(kNorvikWebAddress);
  BitBtn1 = MakeControl<TBitBtn>(this, this, "BitBtn1", 135, 215, 75, 25,
                                 Handler(this, &TfrmAbout::BitBtn1Click));
  BitBtn1->SetKind(bkOK);
  // Esc closes the box as OK does.
  BitBtn1->SetCancel(true);
  OnCreate = Handler(this, &TfrmAbout::FormCreate);
}

void TfrmAbout::FormCreate(TComponent* /*Sender*/) {
  upLoadPictureFile(Image1, "About.bmp");
  if (translator_ != nullptr) translator_->upTranslateForm(this);
}

void TfrmAbout::BitBtn1Click(TComponent* /*Sender*/) {
  // The sound is played asynchronously, so closing does not wait for it to end.
  upPlaySound(ufDataRootFile("SOUND/Ding.wav"), TSoundMode::Async);
  Close();
}

void TfrmAbout::Label7Click(TComponent* /*Sender*/) {
  // The label's caption is also the target, so changing the shown text changes what a click opens.
  ufExecuteFile(Label7->Caption(), "", "");
}

}  // namespace norvik
