/*
 * Puts a form's texts into another language by walking its components and changing fonts and
 * captions by the type each one turns out to have. One walker is a free function that takes its
 * language from the program settings; the other belongs to TTranslator and uses the object's own
 * language and dictionary table. Both treat the form itself first, then offer each owned component
 * to the shared rules, and only what those leave goes through the walker's own chain of type
 * tests. The first matching type ends the search, so the order of the tests counts.
 */
#include "common/forms/translator.h"

#include <functional>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/code_page.h"
#include "platform/data/field.h"
#include "platform/print/print_controls.h"
#include "platform/ui/containers.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

namespace {

using Translate = std::function<std::string(std::string_view)>;

// The class library's default font size, which a size of 0 stands for.
constexpr int kDefaultFontSize = 8;

bool IsFarEastern(TLanguages language) {
  return language == Taiwanese || language == Japanese || language == Chinese || language == Korean;
}

// Raises a font of AtMost points or less to To points.
void RaiseFontSize(TFont& font, int atMost, int to) {
  // Size 0 counts as 8 points, so with AtMost 8 and To 9 a font left at the default becomes 9,
  // while one of 10 stays. A second run changes nothing more, as To is never below AtMost in the
  // calls here.
  const int size = font.Size == 0 ? kDefaultFontSize : font.Size;
  if (size <= atMost) font.Size = to;
}

void SetFontName(TControl* control, const std::string& name) {
  TFont font = control->Font();
  font.Name = name;
  control->SetFont(font);
}

void TranslateCaption(TControl* control, const Translate& translate) {
  control->SetCaption(translate(control->Caption()));
}

void TranslateItems(TItemList& items, const Translate& translate) {
  for (int i = 0; i < items.Count(); ++i) items.Put(i, translate(items.Strings(i)));
}

// Sets the form's font name and caption, raising the font size by the
// walker's rule; owners that are not forms have neither.
void TranslateFormItself(TComponent* component, const std::string& fontName, int atMost, int to,
                         bool raise, const Translate& translate) {
  auto* form = dynamic_cast<TForm*>(component);
  if (form == nullptr) return;
  TFont font = form->Font();
  font.Name = fontName;
  if (raise) RaiseFontSize(font, atMost, to);
  form->SetFont(font);
  TranslateCaption(form, translate);
}

// The rules both walkers share: menu items, buttons, check and radio boxes,
// group boxes, radio groups, page controls and data grids. True when the
// component was one of them (data-aware texts count as handled: no rule
// touches them).
bool TranslateSharedControl(TComponent* component, const std::string& fontName,
                            const Translate& translate) {
  if (auto* item = dynamic_cast<TMenuItem*>(component)) {
    item->SetCaption(translate(item->Caption()));
    return true;
  }
  if (dynamic_cast<TDBText*>(component) != nullptr) return true;
  if (auto* speed = dynamic_cast<TSpeedButton*>(component)) {
    SetFontName(speed, fontName);
    TranslateCaption(speed, translate);
    speed->SetHint(translate(speed->Hint()));
    return true;
  }
  // Tested before the group box rule, because its items need translating as well and the first
  // match ends the search.
  if (auto* group = dynamic_cast<TRadioGroup*>(component)) {
    SetFontName(group, fontName);
    TranslateCaption(group, translate);
    TranslateItems(group->Items(), translate);
    return true;
  }
  if (dynamic_cast<TButton*>(component) != nullptr ||
      dynamic_cast<TGroupBox*>(component) != nullptr ||
      dynamic_cast<TCheckBox*>(component) != nullptr ||
      dynamic_cast<TRadioButton*>(component) != nullptr) {
    auto* control = dynamic_cast<TControl*>(component);
    SetFontName(control, fontName);
    TranslateCaption(control, translate);
    return true;
  }
  if (auto* pages = dynamic_cast<TPageControl*>(component)) {
    SetFontName(pages, fontName);
    for (int i = 0; i < pages->PageCount(); ++i) TranslateCaption(pages->Pages(i), translate);
    return true;
  }
  if (auto* grid = dynamic_cast<TDBGrid*>(component)) {
    // The title row shows in the grid's font.
    SetFontName(grid, fontName);
    for (int i = 0; i < grid->Columns().Count(); ++i) {
      TColumn* column = grid->Columns().Items(i);
      std::string title = column->Title().Caption;
      // A column without a title of its own takes its field's label; the translation is stored as
      // the column title and the field is left alone. With neither text the column is skipped.
      if (title.empty() && column->Field() != nullptr) title = column->Field()->DisplayLabel();
      if (!title.empty()) column->SetTitleCaption(translate(title));
    }
    return true;
  }
  return false;
}

void SetReportFont(TQRCustomLabel* label, const std::string& name, bool noUnderline) {
  label->Font().Name = name;
  if (noUnderline) label->Font().Style.Exclude(fsUnderline);
}

}  // namespace

std::string ReportFontName(TLanguages Language) {
  if (Language == Taiwanese) return Utf8ToCodePage("新細明體");
  return ufGetLanguageFont(Language);
}

void upTranslateForm(TComponent* Form) {
  const TProgramSettings& settings = ProgramSettings();
  const TLanguages language = settings.gLanguage;
  // English leaves the form untouched, fonts included, so this call does not turn a translated
  // form back.
  if (language == English || Form == nullptr) return;
  const std::string fontName = ufGetLanguageFont(language);
  const std::string reportFont = ReportFontName(language);
  const Translate translate = [](std::string_view text) { return ufTranslateText(text); };
  // Report captions are translated from gPreviousLanguage, not through ufTranslateText as screen
  // texts are, so that setting must still name their present language when this runs.
  const Translate fromPrevious = [&settings, language](std::string_view text) {
    return ufTranslateTextBetween(settings.gPreviousLanguage, language, text);
  };
  TranslateFormItself(Form, fontName, 8, 9, IsFarEastern(language), translate);

  for (int i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* component = Form->Components(i);
    if (TranslateSharedControl(component, fontName, translate)) continue;
    if (auto* label = dynamic_cast<TLabel*>(component)) {
      SetFontName(label, fontName);
      // Only label captions are trimmed here; the TTranslator walker does not trim them.
      label->SetCaption(ufTrimStr(translate(label->Caption())));
    } else if (auto* panel = dynamic_cast<TPanel*>(component)) {
      SetFontName(panel, fontName);
      TranslateCaption(panel, translate);
    } else if (auto* qrLabel = dynamic_cast<TQRLabel*>(component)) {
      SetReportFont(qrLabel, reportFont, language == Taiwanese);
      qrLabel->SetCaption(fromPrevious(qrLabel->Caption()));
    } else if (auto* text = dynamic_cast<TQRDBText*>(component)) {
      text->Font().Name = reportFont;
    } else if (auto* sysData = dynamic_cast<TQRSysData*>(component)) {
      sysData->Font().Name = reportFont;
      if (sysData->Data() == qrsDate || sysData->Data() == qrsPageNumber) {
        sysData->SetText(fromPrevious(sysData->Text()));
      }
    }
  }
}

TTranslator::TTranslator(TComponent* AOwner) : TComponent(AOwner) {}

std::string TTranslator::ufTranslate(std::string_view Text) {
  // An empty caption never reaches the lookup, so it is not recorded as a new text.
  if (Text.empty()) return {};
  // Without a dictionary the text stays as it is (an empty text would blank
  // every caption).
  if (dataSet_ == nullptr) return std::string(Text);
  // The key is the English text whatever the target language, so a caption translated earlier is
  // normally not found and stays as it is.
  if (auto row = dataSet_->Find("English", Text)) {
    std::string translated = ufGetLanguageText(language_, *row);
    // A row without a text for this language gives the English one back, not a blank caption.
    return translated.empty() ? std::string(Text) : translated;
  }
  // Unknown texts are recorded only while the language is English; in another language the caption
  // may already be a translation and would enter as an English key.
  if (language_ == English) upAddNewText(*dataSet_, std::string(Text));
  return std::string(Text);
}

void TTranslator::upAddNewText(TDictionary& Table, const std::string& Text) {
  if (!development_) return;
  RecordUnknownText(Table, Text, "The following message is greater than 60 characters.\r\n");
}

// Works for English too: the walk then sets fonts and lets ufTranslate record unknown captions,
// which happens only in development mode.
void TTranslator::upTranslateForm(TComponent* Form) {
  if (Form == nullptr) return;
  const TLanguages target = language_;
  // Follows the program setting, not target: it governs the size raise of report controls, while
  // target picks the fonts and texts.
  const bool farEastern = IsFarEastern(ProgramSettings().gLanguage);
  const std::string fontName = ufGetLanguageFont(target);
  const std::string reportFont = ReportFontName(target);
  const Translate translate = [this](std::string_view text) { return ufTranslate(text); };
  TranslateFormItself(Form, fontName, 9, 10, target == Taiwanese, translate);

  for (int i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* component = Form->Components(i);
    if (TranslateSharedControl(component, fontName, translate)) continue;
    if (auto* label = dynamic_cast<TLabel*>(component)) {
      SetFontName(label, fontName);
      TranslateCaption(label, translate);
    } else if (auto* panel = dynamic_cast<TPanel*>(component)) {
      if (!panel->Caption().empty()) TranslateCaption(panel, translate);
      SetFontName(panel, fontName);
    } else if (auto* grid = dynamic_cast<TStringGrid*>(component)) {
      SetFontName(grid, fontName);
    } else if (auto* qrLabel = dynamic_cast<TQRLabel*>(component)) {
      SetReportFont(qrLabel, reportFont, target == Taiwanese);
      if (farEastern) RaiseFontSize(qrLabel->Font(), 9, 10);
      qrLabel->SetCaption(translate(qrLabel->Caption()));
    } else if (auto* sysData = dynamic_cast<TQRSysData*>(component)) {
      sysData->Font().Name = reportFont;
      // Sizes below 9 become 9 here, not 10 as for report labels.
      if (farEastern) RaiseFontSize(sysData->Font(), 9, 9);
      // The old text is replaced from a fixed English key, so this works again after a language
      // change, unlike captions that serve as their own key.
      if (sysData->Data() == qrsDate) sysData->SetText(translate("Date :"));
      if (sysData->Data() == qrsPageNumber) sysData->SetText(translate("Page :"));
    } else if (auto* field = dynamic_cast<TQRDataControl*>(component)) {
      field->Font().Name = reportFont;
      if (farEastern) RaiseFontSize(field->Font(), 9, 10);
    } else if (auto* shape = dynamic_cast<TQRShape*>(component)) {
      // Done for each target language: a grey pen turns black and a clNone brush turns white;
      // other colours stay.
      if (shape->Pen().Color == clGray) shape->Pen().Color = clBlack;
      if (shape->Brush().Color == clNone) shape->Brush().Color = clWhite;
    }
  }
}

}  // namespace norvik
