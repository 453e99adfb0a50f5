/*
 * Fits the general catalog TCatalogForm to graphs, with a set of texts and with overrides that
 * make, identify and close TfrmgphUS windows. The base hands its windows over as plain TForm, and
 * the overrides cast them without a check; this holds as long as NewSlotWindow makes nothing but
 * TfrmgphUS.
 */
#include "graphs/forms/graph_catalog_form.h"

#include "engine/query/dataset/program_table.h"
#include "common/forms/dictionary.h"
#include "graphs/forms/graph_setup_form.h"
#include "graphs/yearly_graphs.h"
#include "platform/ui/application.h"
#include "reporting/forms/scope_callers.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

// The message stands as the report catalog words it, untranslated.
const TCatalogFormText kGraphCatalogText{"frmGraph",        "Graphs",     "lblGraphs", "Graphs",
                                         "Graph Description", "BitBtn1",  "BitBtn2",   kGraphCatalogTable,
                                         "GraphCategory",   kGraphCaller, "frmgphUS",  "You can only open 10 reports at one time.",
                                         false,             true};

}  // namespace

TfrmGraph::TfrmGraph(TComponent* AOwner) : TCatalogForm(AOwner, kGraphCatalogText) {}

// The windows are closed here because, once the base destructor runs, virtual calls such as
// CloseSlotWindow no longer reach this class.
TfrmGraph::~TfrmGraph() { CloseSlotWindows(); }

TfrmgphUS* TfrmGraph::SlotForm(int Slot) const { return static_cast<TfrmgphUS*>(SlotWindow(Slot)); }

TForm* TfrmGraph::NewSlotWindow(const std::string& Key, const std::string& Caption, std::function<void()> OnFree) {
  auto* form = new TfrmgphUS(Application, Key, Caption);
  // The setup window passes itself along when it gives up its slot; the base's callback takes no
  // argument, so the window is dropped here.
  form->OnSlotFree = [OnFree = std::move(OnFree)](TfrmgphUS&) { OnFree(); };
  return form;
}

const std::string& TfrmGraph::SlotKey(const TForm& Window) const {
  return static_cast<const TfrmgphUS&>(Window).GraphKey();
}

TDataSet* TfrmGraph::SlotCriteria(TForm& Window) const { return static_cast<TfrmgphUS&>(Window).tblCriteria; }

TCloseAction TfrmGraph::CloseSlotWindow(TForm& Window) { return static_cast<TfrmgphUS&>(Window).CloseNow(); }

void upRegisterGraphForms(TShellServices& Services) {
  Services.Forms.Register("frmGraph", {[](TComponent* Owner) -> TForm* { return new TfrmGraph(Owner); }, {}, {}});
  upRegisterYearlyGraphs([](std::string_view Text) { return ufTranslateText(Text); });
}

}  // namespace norvik
