#include "print_test_support.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/print/page_model.h"
#include "support/ui/ui_test_hooks.h"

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

std::vector<PdfWord> PdfWords(const std::string& file) {
  const std::string html = CommandOutput("pdftotext -bbox '" + file + "' -");
  const std::regex item(
      "(<page )|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<PdfWord> words;
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      ++page;
      continue;
    }
    words.push_back(
        {page, m[6], std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])});
  }
  return words;
}

}  // namespace norvik::test
