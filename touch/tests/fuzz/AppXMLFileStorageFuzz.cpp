// Any window-layout file: values read, one written and read back, a subtree
// deleted. A damaged file reads as empty and is kept aside at the write.
#include "testsupport/fuzz/Fuzz.h"
#include "touch/AppXMLFileStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::InputFile file(TAppXMLFileStorage::kFileName);
    fuzz::QuietLog quiet;  // every damaged file is logged
    TAppXMLFileStorage storage(file.Write(data, size));
    // Every read loads the file again: a few of them.
    storage.ReadInteger("FTouchLogin\\ShowCmd", 3);
    storage.ReadBoolean("TouchKB\\Enabled", true);
    storage.ReadString("a\\a\\a");
    storage.WriteInteger("FTouchLogin\\ShowCmd", 3);
    FUZZ_CHECK(storage.ReadInteger("FTouchLogin\\ShowCmd", 0) == 3);
    storage.WriteString("TouchKB\\Enabled", "TRUE");
    storage.DeleteSubTree("FTouchLogin");
    FUZZ_CHECK(!storage.PathExists("FTouchLogin\\ShowCmd"));
    FUZZ_CHECK(storage.ReadBoolean("TouchKB\\Enabled", false));
    return 0;
}
