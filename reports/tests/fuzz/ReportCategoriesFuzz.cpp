// Any report categories file: loaded, every field of every category read,
// the colours converted. A bad file or field gives ECategoriesError.
#include "reports/ReportCategories.h"
#include "testsupport/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::InputFile file("categorias.xml");
    IXMLRptCategoriesType set;
    try {
        set = LoadReportCategories(file.Write(data, size));
    } catch (const ECategoriesError &) {
        return 0;
    }
    const int count = set->GetCount();
    for (int i = 0; i < count; ++i) {
        const IXMLCategoryType c = set->GetCategory(i);
        // Each getter has its own try, so one bad field does not keep the others from being read.
        for (auto read : {&TXMLCategoryType::GetID, &TXMLCategoryType::GetDescription, &TXMLCategoryType::GetIcon}) {
            try {
                (c.get()->*read)();
            } catch (const ECategoriesError &) {
            }
        }
        try {
            c->GetOrder();
        } catch (const ECategoriesError &) {
        }
        try {
            StringToColor(c->GetColor());
        } catch (const ECategoriesError &) {
        }
    }
    // Valid indexes run from 0 to count - 1, so asking for count must throw, also for an empty
    // set, where count is 0.
    bool outOfRange = false;
    try {
        set->GetCategory(count);
    } catch (const ECategoriesError &) {
        outOfRange = true;
    }
    FUZZ_CHECK(outOfRange);
    // Inserting at 0 must put the new category first: the count grows by one, and the order 5 is
    // read back from index 0.
    set->Insert(0)->SetOrder(5);
    FUZZ_CHECK(set->GetCount() == count + 1 && set->GetCategory(0)->GetOrder() == 5);
    return 0;
}
