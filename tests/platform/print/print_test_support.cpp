#include "print_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/print/page_model.h"
#include "platform/ui/ui_test_hooks.h"

namespace norvik::test {

namespace {

// Widgets, fonts and painting need the application objects for the whole run.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureTestApplication(); }
};

const ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

TMemoryDataSet* MakeTable(TComponent* owner, const std::string& name,
                          const std::vector<FieldSpec>& fields,
                          const std::vector<std::vector<Variant>>& rows) {
  auto* table = new TMemoryDataSet(owner);
  table->SetName(name);
  for (const FieldSpec& f : fields) table->FieldDefs().Add(f.name, f.type, f.size);
  table->Open();
  for (const std::vector<Variant>& row : rows) table->AppendRecord(row);
  table->First();
  return table;
}

TDataSource* MakeSource(TComponent* owner, const std::string& name, TDataSet* dataSet) {
  auto* source = new TDataSource(owner);
  source->SetName(name);
  source->SetDataSet(dataSet);
  return source;
}

TQRBand* AddBand(TComponent* owner, TQuickReport* report, const std::string& name, TQRBandType type,
                 int height) {
  auto* band = new TQRBand(owner, report, type);
  band->SetName(name);
  band->SetHeight(height);
  return band;
}

TQRLabel* AddLabel(TComponent* owner, TQRBand* band, const std::string& name,
                   const std::string& caption, int left, int top) {
  auto* label = new TQRLabel(owner, band);
  label->SetName(name);
  label->SetCaption(caption);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

TQRDBText* AddDBText(TComponent* owner, TQRBand* band, const std::string& name, TDataSource* source,
                     const std::string& field, int left, int top) {
  auto* text = new TQRDBText(owner, band);
  text->SetName(name);
  text->SetDataSource(source);
  text->SetDataField(field);
  text->SetLeft(left);
  text->SetTop(top);
  return text;
}

TQRDBCalc* AddDBCalc(TComponent* owner, TQRBand* band, const std::string& name, TDataSource* source,
                     const std::string& field, TQRBand* resetBand, int left, int top) {
  auto* calc = new TQRDBCalc(owner, band);
  calc->SetName(name);
  calc->SetDataSource(source);
  calc->SetDataField(field);
  calc->SetResetBand(resetBand);
  calc->SetLeft(left);
  calc->SetTop(top);
  return calc;
}

TQRShape* AddShape(TComponent* owner, TQRBand* band, const std::string& name, TQRShapeType shape,
                   int left, int top, int width, int height) {
  auto* s = new TQRShape(owner, band);
  s->SetName(name);
  s->SetShape(shape);
  s->SetBounds(left, top, width, height);
  return s;
}

TFormatSettings ReportFormats() {
  TFormatSettings fs = DefaultFormatSettings();
  fs.CurrencyString.clear();
  return fs;
}

std::string PrintedText(const TPageModel& model, int page, const std::string& band,
                        const std::string& control, int occurrence) {
  if (page < 1 || page > model.PageCount()) return "<no page>";
  const TPrintedBand* b = model.Page(page).Band(band, occurrence);
  if (b == nullptr) return "<no band>";
  const TPrintedControl* c = b->Control(control);
  return c == nullptr ? "<none>" : c->Text;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::vector<std::string> PdfPageTexts(const std::string& file) {
  const std::string text = CommandOutput("pdftotext -layout '" + file + "' -");
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  return pages;
}

}  // namespace norvik::test
