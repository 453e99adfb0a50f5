#pragma once

// The two walkers that translate a form in place, control by control, and the
// translator component that forms of the shell call in their creation.
// upTranslateForm translates into the program-wide language through the
// program's dictionary; TTranslator translates into its own language through
// the dictionary it is given. Both set the language's screen font on the form
// and its controls, and the report font on report controls.

#include <string>
#include <string_view>

#include "common/forms/dictionary.h"
#include "common/locale.h"
#include "platform/data/component.h"

namespace norvik {

// The font of report controls: the language's screen font, except for
// Taiwanese, whose reports print in 新細明體 (in the installation's code page).
std::string ReportFontName(TLanguages Language);

// Translates Form (a form, or any owner of report parts) into gLanguage;
// nothing happens while that is English.
void upTranslateForm(TComponent* Form);

class TTranslator : public TComponent {
 public:
  explicit TTranslator(TComponent* AOwner);

  const std::string& GetAbout() const { return about_; }
  void SetAbout(const std::string& value) { about_ = value; }
  TLanguages GetrLanguage() const { return language_; }
  void SetrLanguage(TLanguages value) { language_ = value; }
  // The dictionary the translator reads (the main window gives it the data
  // module's); not owned.
  TDictionary* GetrDataSet() const { return dataSet_; }
  void SetrDataSet(TDictionary* value) { dataSet_ = value; }
  // When on, unknown English texts are added to the dictionary.
  bool GetrDevelopment() const { return development_; }
  void SetrDevelopment(bool value) { development_ = value; }

  // Text in rLanguage. Without a dictionary the text comes back unchanged.
  std::string ufTranslate(std::string_view Text);
  // Records an unknown English text while rDevelopment is on.
  void upAddNewText(TDictionary& Table, const std::string& Text);
  // Translates a form or report form in place into rLanguage.
  void upTranslateForm(TComponent* Form);

 private:
  std::string about_;
  TLanguages language_ = English;
  TDictionary* dataSet_ = nullptr;
  bool development_ = false;
};

}  // namespace norvik
