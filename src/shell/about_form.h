#pragma once

// The about box of the Help menu: picture, product name, version and the
// address of the maker's web site, which a click opens in the desktop's
// browser. OK and Esc close it.

#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TTranslator;

// The address the about box shows.
inline constexpr const char* kNorvikWebAddress = "https://norvik.example/";
// The program's version, as the build names it.
extern const char* const kNorvikVersion;

class TfrmAbout : public TForm {
 public:
  // Translator: the main window's, which translates the box (none: as built).
  TfrmAbout(TComponent* AOwner, TTranslator* Translator);

  void FormCreate(TComponent* Sender);
  void BitBtn1Click(TComponent* Sender);
  void Label7Click(TComponent* Sender);

  TBitBtn* BitBtn1;
  TPanel* pnlAbout;
  TImage* Image1;
  TLabel* Label1;
  TLabel* lblVersion;
  TLabel* Label7;

 private:
  TTranslator* translator_;
};

}  // namespace norvik
