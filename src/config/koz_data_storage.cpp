#include "config/koz_data.h"

namespace koz {

// Non-const so it lands in .data, where the installer patches it inside the file;
// constinit so the defaults exist only as these bytes, never as start-up code.
[[gnu::used]] constinit KozData koz_data = default_koz_data();

}  // namespace koz
