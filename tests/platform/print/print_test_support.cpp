/*
 * Builds the open tables, data sources and money formats that report tests feed to their reports,
 * and registers an environment that readies the application objects.
 */
#include "print_test_support.h"

#include <gtest/gtest.h>

#include "platform/print/page_model.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

namespace {

// Widgets, fonts and painting need the application objects for the whole run.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureTestApplication(); }
};

// The initializer runs before main, so the environment is known when the tests start; googletest
// owns the object and deletes it.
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
  // Whatever row the appends left current, callers start on the first one and can read its fields
  // at once.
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
  // Money then prints as 1,234.50, whatever symbol the defaults hold.
  fs.CurrencyString.clear();
  return fs;
}

}  // namespace norvik::test
