// The settings file reader on any bytes: the interface part and the whole
// file over the defaults. Reading never fails loudly, so beyond not crashing
// there is nothing to check.
#include <cstdint>

#include "FuzzInput.h"
#include "settings/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  const fuzz::TMemoryFile file(data, size);
  LoadInterfaceSettings(file.Path());
  LoadSettings(file.Path(), DefaultStoredSettings(4));
  return 0;
}
